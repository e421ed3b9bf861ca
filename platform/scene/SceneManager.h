#pragma once
// Scene loading, the service the game asks for scene changes:
//   world.services().get<SceneManager>()->loadScene("CrazyLevelScene");
//   auto op = scenes->loadSceneAsync(1);  co_await op;   // op->progress() rises 0 -> 0.9 -> 1
//
// All-or-nothing: the file is parsed and checked in full before anything changes; any problem is
// logged, sent as an `error` event, and the running scene goes on untouched.
//
// When a load takes effect: a load asked for during a frame (from a hook, a button operation, a
// timed sequence or the script) replaces the scene at the frame's safe point, the EndFrame phase
// after pending destroys and before the store commit, so the caller always finishes its frame.
// Asked for between frames (app start, tests), a blocking load takes effect at once. A later
// request in the same frame supersedes an earlier one.
//
// A background load parses on a worker thread. Its steps are counted in frames so that a run
// with the same script gives the same events: at the safe point of the frame it was asked in, the
// parse is joined and checked (progress 0.9); at the next safe point the scene is replaced
// (progress 1, done). Objects are only ever created on the main thread.
//
// Replacing a scene: travellers without a place in the new scene are left behind, then
// World::unloadScene (kept objects, travellers, class-level records and the time scale stay),
// setActiveScene({name, index}), build inside a batch (every awake before any start; a traveller
// or a chooser's pick takes its stand-in's place), then the kept objects hear sceneLoaded, a
// `scene` event {name, index} goes out and a `stand_in` event for each stand-in replaced.

#include "platform/scene/SceneLibrary.h"

#include "platform/core/Sequence.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace pw {

class World;

/// A background scene load. Hold it in a shared_ptr; a timed sequence can co_await it.
class SceneLoadOperation : public AsyncOperation {
public:
    ~SceneLoadOperation() override;
    [[nodiscard]] float progress() const override { return progress_; }
    [[nodiscard]] bool isDone() const override { return done_; }
    /// True once done and the scene was replaced.
    [[nodiscard]] bool succeeded() const { return done_ && succeeded_; }
    [[nodiscard]] const std::string& sceneName() const { return name_; }
    [[nodiscard]] int buildIndex() const { return index_; }
    /// The problems that stopped it (empty while running or after success).
    [[nodiscard]] const std::vector<std::string>& errors() const { return errors_; }

private:
    friend class SceneManager;
    enum class Stage { Parsing, Ready, Done };
    /// Waits for the parse; without worker threads, runs it here on the calling thread.
    void join();
    /// Waits for a parse whose result nobody wants; one not started yet never runs.
    void discard();

    std::string name_;
    int index_ = -1;
    Stage stage_ = Stage::Parsing;
    float progress_ = 0;
    bool done_ = false;
    bool succeeded_ = false;
    std::vector<std::string> errors_;
    SceneDef def_;
    std::thread worker_;
    std::function<void()> deferred_; ///< the parse, where there are no worker threads
};

class SceneManager {
public:
    /// `scenesDir` holds build.json, the scene files and templates/. Installs the World's template
    /// factory, defines the build list's tags and layers, and provides itself as a service.
    SceneManager(World& world, std::filesystem::path scenesDir);
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    /// Blocking load by name or build index: parsed and checked now. Returns false (logged, with
    /// an `error` event) when the scene is unknown or broken; the current scene goes on.
    bool loadScene(std::string_view name);
    bool loadScene(int buildIndex);
    /// Background load; the operation reports failure through isDone() && !succeeded().
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(std::string_view name);
    std::shared_ptr<SceneLoadOperation> loadSceneAsync(int buildIndex);
    /// Reloads the active scene.
    bool reloadScene();

    /// Whether a load is waiting for the frame's safe point.
    [[nodiscard]] bool loadPending() const;
    /// Runs the safe point now (the EndFrame system does this each frame).
    void applyPending();

    [[nodiscard]] int sceneCount() const { return int(library_.buildList().scenes.size()); }
    [[nodiscard]] std::string sceneName(int buildIndex) const;
    [[nodiscard]] SceneLibrary& library() { return library_; }
    [[nodiscard]] World& world() { return world_; }

private:
    struct Target {
        std::string name;
        int index = -1;
    };
    /// Resolves a name or index against the build list; reports and returns false when unknown.
    bool resolve(std::string_view name, Target& out);
    bool resolve(int index, Target& out);
    bool requestBlocking(const Target& target);
    std::shared_ptr<SceneLoadOperation> requestAsync(const Target& target, bool known);
    void supersede();
    void fail(const std::vector<std::string>& errors, const std::string& what);
    void replace(const SceneDef& def, const Target& target);
    void advanceAsync();

    World& world_;
    SceneLibrary library_;
    int inputSystem_ = 0;
    int endSystem_ = 0;
    bool inFrame_ = false;
    // At most one load waits: a checked def (blocking) or a background operation.
    std::unique_ptr<SceneDef> pendingDef_;
    Target pendingTarget_;
    std::shared_ptr<SceneLoadOperation> pendingOp_;
};

} // namespace pw
