/*
 * Provides the world that the player tests run in and records what happens there. The constructor
 * attaches input, UI and physics to the world and then starts collecting log lines and events,
 * which the count helpers search afterwards. A test either adds single objects by hand or calls
 * build() for the full mission scene, and then moves time on with frames() or run(). Objects
 * belong to the world, so the references and pointers handed out last only until it is cleared.
 * The destructor stops the recording before it takes the scene apart.
 */
#pragma once
// A small mission scene built in code for the player tests: a World with input, UI (the
// joystick's events) and physics, the level director, the playermanager with its characters,
// camera, joystick and panels, and a capture of log lines. Class-level state is reset per test.

#include "missions/LevelManager.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Ui.h"
#include "player/JoystickEvent.h"
#include "player/VehicleCamera.h"
#include "player/camswipe.h"
#include "player/playermanager.h"
#include "util/LevelState.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace pw::test {

/// walk / run bools, lift and set-down states, and a carrying layer at index 1.
inline std::shared_ptr<const AnimatorControllerData> characterController() {
    // Parsed on first use and then shared by all characters. The walk transition has a duration of
    // 0, so the state changes without a blend, and the carrying layer starts at weight 0, so it
    // has no effect until something raises it.
    static auto data = parseAnimatorController(Json::parse(R"({
        "parameters": {"walk": "bool", "run": "bool", "Vertical": "float", "Horizontal": "float"},
        "layers": [
          {"name": "Base", "states": [{"name": "idle"}, {"name": "walk"}, {"name": "run"},
                                      {"name": "pick", "loop": false}, {"name": "drop", "loop": false}],
           "transitions": [{"from": "Any", "to": "walk", "duration": 0, "conditions": [{"param": "walk", "mode": "if"}]}]},
          {"name": "Carry", "weight": 0, "states": [{"name": "carry"}]}
        ]})"), "TestCharacter", "PlayerWorld.h");
    return data;
}

class PlayerWorld {
public:
    PlayerWorld() {
        Log::setEchoToStderr(false);
        // Class-level records outlive a world, so they are reset before anything is built and
        // again in the destructor; otherwise one test would see what another left behind.
        StaticRecords::resetAll();
        input = std::make_unique<Input>(world);
        ui = std::make_unique<Ui>(world);
        physics = std::make_unique<PhysicsWorld>(world);
        // Both callbacks hold this object's address. That is why copying is forbidden and why the
        // destructor has to remove them.
        logSink_ = Log::addSink([this](LogLevel, std::string_view text) { logs.emplace_back(text); });
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    ~PlayerWorld() {
        world.events().unlisten(listener_);
        Log::removeSink(logSink_);
        // The scene is cleared while physics, UI and input still exist, because its components may
        // use them as they go. These three follow in the reverse order of their creation.
        world.clear();
        physics.reset();
        ui.reset();
        input.reset();
        StaticRecords::resetAll();
    }
    PlayerWorld(const PlayerWorld&) = delete;
    PlayerWorld& operator=(const PlayerWorld&) = delete;

    GameObject& object(const std::string& name, GameObject* parent = nullptr, bool active = true) {
        GameObject& o = world.createObject(name, parent ? &parent->transform() : nullptr);
        // The object is created active and switched off afterwards.
        if (!active) o.setActive(false);
        return o;
    }
    /// A character root with a model child (animator + JoystickEvent).
    GameObject& character(const std::string& name) {
        // The animator sits on the child and not on the root, so code that starts from the
        // character has to go down to the model.
        GameObject& root = object(name);
        GameObject& model = object("Model", &root);
        model.addComponent<Animator>()->setControllerData(characterController());
        model.addComponent<JoystickEvent>();
        return root;
    }

    /// Level director, manager object (playermanager), four characters, the car, camera, joystick, panels.
    void build() {
        // The pointers to the scene's members stay null until this has run, and a second call
        // would build a second scene and point them at it.
        GameObject& lmObject = object("LevelManager");
        director = lmObject.addComponent<LevelManager>();
        husband = &character("Husband");
        wife = &character("Wife");
        granny = &character("Granny");
        kid = &character("Boy");
        car = &object("FamilyCar");
        object("Body", car);
        camera = &object("PlayerCamera");
        camera->addComponent<camswipe>();
        follow = camera->addComponent<Utiltiy::VehicleCamera>();
        joystickObject = &object("joystick");
        stick = joystickObject->addComponent<Joystick>();
        carCanvas = &object("CarControls", nullptr, false);
        otherButtons = &object("SecondaryHud");
        fader = &object("Fader", nullptr, false);
        // The director and the manager have to be wired before the frame at the end, because scene
        // start works with these references.
        director->m_groundPlayer = husband;
        director->m_Joystick = joystickObject;
        director->m_PlayerCamera = camera;
        director->m_SecondaryHud = otherButtons;
        manager = &object("GameManager");
        players = manager->addComponent<playermanager>();
        players->husband = husband;
        players->wife = wife;
        players->granny = granny;
        players->kid = kid;
        players->main_camera = camera;
        players->joystick = joystickObject;
        players->carcanvas = carCanvas;
        players->playercar = car;
        players->fader = fader;
        players->otherbuttoncanvas = otherButtons;
        frames(1); // scene start: the partners are found
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }
    // At least one frame runs, even for 0 seconds; 0.5 s makes 30 frames.
    void run(float seconds) { frames(std::max(1, int(std::lround(seconds * 60)))); }

    // A line counts only if the whole text is equal; a part of it is not enough.
    [[nodiscard]] int countLog(const std::string& text) const { return int(std::count(logs.begin(), logs.end(), text)); }
    /// Events whose fields include every field of `match`.
    [[nodiscard]] int countEvents(const Json& match) const {
        return int(std::count_if(events.begin(), events.end(), [&](const Json& e) {
            // Fields that the event has beyond the match are ignored, so a match on the type alone
            // counts every event of that type, and an empty one counts them all. The key is
            // checked before it is read, because reading a missing key of a const Json is not
            // allowed.
            for (auto& [k, v] : match.items())
                if (!e.contains(k) || e[k] != v) return false;
            return true;
        }));
    }
    /// Objects the joystick's entries of one axis move.
    [[nodiscard]] std::vector<GameObject*> stickTargets(JoystickAxis axis) const {
        std::vector<GameObject*> out;
        // The objects come in the order of the joystick's entries, and one that several entries
        // move is listed once for each of them. This needs build(), which sets the stick.
        for (auto& t : stick->targets)
            if (t.axis == axis) out.push_back(t.target.get());
        return out;
    }

    // Declared first and so destroyed last, since input, UI and physics are built on it.
    World world;
    std::unique_ptr<Input> input;
    std::unique_ptr<Ui> ui;
    std::unique_ptr<PhysicsWorld> physics;
    std::vector<std::string> logs;
    std::vector<Json> events;

    LevelManager* director = nullptr;
    GameObject *husband = nullptr, *wife = nullptr, *granny = nullptr, *kid = nullptr, *car = nullptr;
    GameObject *camera = nullptr, *joystickObject = nullptr, *carCanvas = nullptr, *otherButtons = nullptr;
    GameObject *fader = nullptr, *manager = nullptr;
    Utiltiy::VehicleCamera* follow = nullptr;
    Joystick* stick = nullptr;
    playermanager* players = nullptr;

private:
    // Both numbers are kept only so that the destructor can remove the log sink and the event
    // listener.
    int logSink_ = 0;
    int listener_ = 0;
};

} // namespace pw::test
