#pragma once
// The World: the loaded scene (and the objects kept across loads), the clock, timed sequences,
// scheduled calls, and the frame loop that the platform services plug into.
//
// One frame, in order: input; fixed steps (fixed update, then the physics); update; scheduled
// calls and timed sequences that are due; late update; animation; GUI and UI; draw; pending
// destroys; end of frame (store commit).

#include "platform/core/AppServices.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

/// Where a platform service runs in the frame.
enum class Phase { Input, FixedStep, PreUpdate, PostUpdate, Animation, Ui, Draw, EndFrame };

class Scheduler;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Objects ------------------------------------------------------------------------------------
    /// A new active object at the scene root (or under `parent`).
    GameObject& createObject(std::string name = "GameObject", Transform* parent = nullptr);
    /// Destroys the object and its children at the end of the frame, or after `delaySeconds` of
    /// scaled time. References to them read null afterwards.
    void destroy(GameObject& object, float delaySeconds = 0);
    /// Keeps the object's root alive across scene loads.
    void dontDestroyOnLoad(GameObject& object);
    /// Carries the object's root across the next scene load only, as the traveller for `standIn`
    /// ("Player"): the new scene's root that stands in for that name is not built, the traveller
    /// takes its place and the scene's references to the stand-in reach it (SceneBuilder). A scene
    /// without that stand-in leaves the traveller behind: it goes with the old scene. A later call
    /// for the same name replaces the earlier traveller. Only the object in this scene's place for
    /// `standIn` travels (another object with the player's tag, a scene's animal, stays): false,
    /// and nothing carried, for any other.
    bool travel(GameObject& object, std::string standIn);
    /// The loader records who fills the scene's place for `standIn` (its own stand-in, a
    /// traveller, a chooser's pick); the places are forgotten with the scene.
    void fillStandIn(const std::string& standIn, GameObject& object);
    /// Who fills the scene's place for `standIn`, or null.
    [[nodiscard]] GameObject* standInFor(std::string_view standIn) const;
    /// The traveller carried for `standIn`, or null.
    [[nodiscard]] GameObject* traveller(std::string_view standIn) const;
    /// Before a load replaces the scene: only travellers for these places (the new scene's
    /// stand-ins) stay; the others are left behind and go with the old scene.
    void keepTravellersFor(const std::vector<std::string>& places);
    /// Ends a load's travels (the scene loader calls it when the new scene is built, before it
    /// wakes): travellers in `claimed` stay as objects of the new scene.
    void arrive(const std::vector<GameObject*>& claimed);
    /// After the new scene woke: every component on a kept object, or on a traveller that
    /// arrived, hears sceneLoaded().
    void tellKeptObjectsSceneLoaded();
    /// A copy of the named template, named "<name>(Clone)"; null (and a log line) when unknown.
    GameObject* instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent = nullptr);
    using TemplateFactory = std::function<GameObject*(World&, std::string_view name, Transform* parent)>;
    /// The most objects one frame may make from templates. Past it, instantiate refuses (null,
    /// one error line and `error` event a frame): templates that spawn each other, or a count
    /// gone wrong, stop there instead of eating memory. Scene checks hold spawn counts to it too.
    static constexpr std::size_t kMaxInstantiatedPerFrame = 100000;
    /// Objects made from templates since this frame began (before the first frame: since start).
    [[nodiscard]] std::size_t instantiatedThisFrame() const { return instantiatedThisFrame_; }
    void setTemplateFactory(TemplateFactory factory) { templateFactory_ = std::move(factory); }

    [[nodiscard]] const std::vector<GameObject*>& roots() const { return roots_; }
    [[nodiscard]] std::size_t objectCount() const { return objects_.size(); }

    // Finding: active objects only (unless asked), in scene order. ---------------------------------
    /// By name, or by path "Canvas/Popup/OK" from a root.
    [[nodiscard]] GameObject* find(std::string_view nameOrPath) const;
    struct TagResult {
        bool tagDefined = false;
        std::vector<GameObject*> objects;
    };
    /// Every active object with the tag; an undefined tag is an error (logged), distinct from none found.
    [[nodiscard]] TagResult findGameObjectsWithTag(std::string_view tag) const;
    [[nodiscard]] GameObject* findGameObjectWithTag(std::string_view tag) const;
    template <class T>
    [[nodiscard]] T* findObjectOfType(bool includeInactive = false) const {
        T* found = nullptr;
        visit([&](GameObject& o) { return !(found = o.getComponent<T>()); }, includeInactive);
        return found;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        visit([&](GameObject& o) {
            for (T* c : o.getComponents<T>()) out.push_back(c);
            return true;
        }, includeInactive);
        return out;
    }
    /// Depth-first over the scene in order; `fn` returns false to stop.
    void visit(const std::function<bool(GameObject&)>& fn, bool includeInactive = false) const;

    // Tags and layers ------------------------------------------------------------------------------
    void defineTag(std::string tag) { tags_.insert(std::move(tag)); }
    [[nodiscard]] bool isTagDefined(std::string_view tag) const { return tags_.contains(std::string(tag)); }
    void defineLayer(int layer, std::string name);
    /// -1 when no layer has that name.
    [[nodiscard]] int layerByName(std::string_view name) const;
    [[nodiscard]] std::string layerName(int layer) const;

    // Time -----------------------------------------------------------------------------------------
    [[nodiscard]] const Time& time() const { return time_; }
    /// Emits a `timescale` event when the value changes.
    void setTimeScale(float scale);
    [[nodiscard]] float timeScale() const { return time_.timeScale; }
    /// Seconds of scaled time per fixed (physics) step; 0.02 unless a workload needs another.
    void setFixedDeltaTime(float seconds) {
        if (seconds > 0) time_.fixedDeltaTime = seconds;
    }

    // Scheduled calls ------------------------------------------------------------------------------
    void invoke(Component& target, std::string_view op, float delaySeconds);
    void cancelInvoke(const Component& target, std::string_view op = {});
    [[nodiscard]] bool isInvoking(const Component& target, std::string_view op = {}) const;
    [[nodiscard]] Scheduler& scheduler() { return *scheduler_; }

    // Hooks the physics and animation deliver ------------------------------------------------------
    void sendTriggerEnter(GameObject& object, Component& otherCollider);
    void sendTriggerExit(GameObject& object, Component& otherCollider);
    void sendCollisionEnter(GameObject& object, const Collision& collision);
    void sendControllerHit(GameObject& object, const ControllerHit& hit);
    void sendAnimatorIK(GameObject& object, int layer);

    // Services -------------------------------------------------------------------------------------
    [[nodiscard]] Services& services() { return services_; }
    [[nodiscard]] EventStream& events() { return events_; }
    [[nodiscard]] Random& random() { return random_; }
    [[nodiscard]] AppServices& app() { return app_; }

    /// Plugs a platform service into the frame; lower priority runs first within a phase.
    int addSystem(Phase phase, std::function<void(World&)> fn, int priority = 0);
    void removeSystem(int id);

    // The frame ------------------------------------------------------------------------------------
    /// Runs one frame of `unscaledSeconds`.
    void frame(float unscaledSeconds);
    /// The most fixed steps one frame runs (8); a slower frame keeps at most one step of the time
    /// left over, so a hitch does not make the next frames catch up (physics reads the step through time()).
    [[nodiscard]] int maxFixedStepsPerFrame() const { return maxFixedSteps_; }

    // Scene loading support ------------------------------------------------------------------------
    /// While a batch is open, new objects get no awake/enable; endBatch runs them all (in
    /// execution order) so that every awake of a loaded scene runs before any start.
    void beginBatch() { ++batchDepth_; }
    void endBatch();
    /// Destroys, now, every object not kept across loads (disable and destroy hooks run).
    void unloadScene();
    /// Destroys every object now, kept ones included.
    void clear();
    struct SceneInfo {
        std::string name;
        int buildIndex = -1;
    };
    [[nodiscard]] const SceneInfo& activeScene() const { return scene_; }
    void setActiveScene(SceneInfo info) { scene_ = std::move(info); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void reparent(GameObject& object, Transform* parent);
    void registerComponent(Component& c);
    void activateComponent(Component& c);
    void propagateActive(GameObject& object, bool parentActive);
    void runPendingStarts();
    template <class Fn>
    void dispatch(std::uint32_t hook, Fn&& fn);
    void runSystems(Phase phase);
    void processDestroys(bool all);
    void destroyNow(GameObject& object);
    void freeDestroyed();
    void removeDeadRoots();
    void detach(GameObject& object);

    Time time_;
    double fixedAccumulator_ = 0;
    int maxFixedSteps_ = 8;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_; ///< in execution order
    std::vector<Component*> added_;      ///< joined to components_ at the next frame
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<Component>> batch_;
    int batchDepth_ = 0;
    std::uint64_t nextSeq_ = 1;
    struct DelayedDestroy {
        Ref<GameObject> object;
        double due;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<Ref<GameObject>> pendingDestroys_;
    struct Traveller {
        std::string standIn;
        Ref<GameObject> object;
    };
    std::vector<Traveller> travellers_;
    std::vector<Traveller> places_; ///< who fills the scene's stand-ins
    std::vector<Ref<GameObject>> arrived_; ///< the last load's travellers, until told
    std::vector<GameObject*> freed_; ///< destroyed this pass, freed together
    bool deadRoots_ = false;         ///< roots_ holds destroyed roots (removed with removeDeadRoots)
    std::size_t instantiatedThisFrame_ = 0;
    bool instantiateRefused_ = false; ///< this frame's refusal was reported
    std::unique_ptr<Scheduler> scheduler_;
    struct System {
        int id;
        Phase phase;
        int priority;
        std::function<void(World&)> fn;
    };
    std::vector<System> systems_;
    int nextSystemId_ = 1;
    std::set<std::string, std::less<>> tags_;
    std::vector<std::string> layerNames_;
    TemplateFactory templateFactory_;
    SceneInfo scene_;
    Services services_;
    EventStream events_;
    Random random_;
    AppServices app_;
};

} // namespace pw
