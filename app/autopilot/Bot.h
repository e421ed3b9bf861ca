#pragma once
// The autopilot's insides, shared by its source files: what the bot sees and how it gives input
// (Bot.cpp), the screens and the mission scene (Autopilot.cpp), walking and driving (Drive.cpp),
// the search task, arm therapy and the quiz (MiniGames.cpp).
//
// Each stage keeps its own state in a struct that is replaced whole when the stage is entered,
// so nothing of a restarted mission, a new goal or a new question carries over.

#include "app/Autopilot.h"
#include "app/autopilot/Tuning.h"
#include "platform/core/Events.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <array>
#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class Input;
class Ui;

namespace autopilot {

/// Degrees from `forward` to `toward` about the up axis, positive when the joystick's positive
/// turn (a positive rotation about y) leads there.
[[nodiscard]] float headingError(Vec3 forward, Vec3 toward);
[[nodiscard]] float flatDistance(Vec3 a, Vec3 b);

/// The way to the current goal; replaced when the goal changes.
struct Route {
    std::string goal; ///< path of the goal headed for
    std::vector<Vec3> path;
    std::size_t corner = 0;
    double replanAt = 0;
    double stuckCheck = 0;   ///< when the walk last looked whether it moves (0: not walking)
    Vec3 stuckFrom{0};       ///< where it stood then
    double backUntil = 0;    ///< stepping back from an obstacle until then
    float backTurn = 0;      ///< and turning this way meanwhile
};

/// One drive of the car toward a goal; replaced with the route.
struct Drive {
    std::optional<Vec3> lastCarPos;
    float carSpeed = 0;      ///< units per second along the car's forward
    double stuckSince = -1;  ///< when the car stopped while the bot accelerated
    double reverseUntil = 0; ///< backing out of a stuck spot until then
};

/// Arm therapy: left arm first, each exercise up then down.
struct Therapy {
    int side = 0; ///< 0 left, 1 right
    bool up = true;
    double heldSince = 0;
    float lastY = 0;
    int still = 0; ///< frames the held hand has not moved
};

/// The lessons quiz: the question on screen and the option being tried.
struct Quiz {
    std::string question;
    int option = 0;
    bool answered = false;
    int unheard = 0; ///< taps on this option that got no word back
};

/// One play of a mission, from its start (or restart) to its popup.
struct MissionRun {
    int mission = 0;
    double start = 0;
    Route route;
    Drive drive;
    Therapy therapy;
    Quiz quiz;
};

/// The tutorial and the search task, played once a run at the start of kSearchMission; its
/// tries count over the mission's restarts.
struct Search {
    enum class Phase { NotYet, Tutorial, Searching, Done } phase = Phase::NotYet;
    int tries = 0;
    double start = 0; ///< when the current try began
};

/// The adventure after the family missions: a table of stages (Adventure.cpp), played one after
/// another, each until its typed event shows.
struct Adventure {
    bool started = false;
    std::size_t stage = 0;     ///< index into the stage table
    double stageStart = 0;     ///< unscaled time the stage began
    double actAt = 0;          ///< a one-off action (a tap, a load) is tried again from then
    bool opened = false;       ///< the stage's scene load was asked for
    std::deque<Json> events;   ///< events since the stage began, oldest first
    Json last;                 ///< the event that ended the previous stage
    Route route;               ///< the walk of the stage
    double attackUntil = 0;    ///< the attack button is held until then
    double nextAttack = 0;     ///< and pressed again from then
};

} // namespace autopilot

struct Autopilot::State {
    World& world;
    AutopilotSettings settings;
    int system = 0;
    int listener = 0;

    bool finished = false;
    bool failed = false;
    std::string failure;

    std::string stage;       ///< "menu", "selection", "loading", "mission"
    std::string waitingFor;  ///< what the stage waits for now, for the stall message
    double lastProgress = 0; ///< unscaled time of the last progress
    double busyUntil = 0;    ///< no new action before this unscaled time
    std::array<bool, autopilot::kMissions + 1> succeeded{};
    int firstMission = 0;    ///< the first mission played in this run (a store may hold progress)
    std::string lastScene;
    bool awaitingReload = false; ///< a tapped button reloads the scene: nothing to do until it has

    autopilot::MissionRun run; ///< the mission being played (its number is LevelState.CurrentLevel)
    autopilot::Search search;
    bool familyDone = false;
    autopilot::Adventure adventure;

    // Held touches: finger -> the object held.
    std::map<int, Ref<GameObject>> holds;
    Vec2 stick{0};

    State(World& w, AutopilotSettings s) : world(w), settings(s) {}

    [[nodiscard]] double now() const;
    [[nodiscard]] Ui* ui() const;
    [[nodiscard]] Input* input() const;

    void tick();
    bool adOnScreen();

    // Reporting (Bot.cpp).
    void progress(std::string what);
    void report(Json fields, const std::string& line);
    void fail(const std::string& why);
    void enterStage(const std::string& name, const std::string& line);

    // Input, as a player gives it (Bot.cpp).
    bool tapCalling(const char* op);
    bool tapObject(GameObject& o);
    /// Taps the UI object of that name or path when it is on screen.
    bool tapNamed(const char* nameOrPath);
    /// Puts finger `finger` down on `o` (kept down until release); false when it cannot be held.
    bool hold(int finger, GameObject& o);
    void release(int finger);
    void setStick(Vec2 axis);
    void releaseAll();

    // What is on screen (Bot.cpp).
    [[nodiscard]] GameObject* shown(std::string_view path) const;
    [[nodiscard]] static std::string textOf(GameObject* o);
    [[nodiscard]] int currentLevel() const;
    [[nodiscard]] int storedLevel() const;
    /// The object the joystick walks (its forward axis target), or null; the first active
    /// joystick of the scene when `Canvas/joystick` is not there.
    [[nodiscard]] GameObject* walker() const;

    // Screens and the mission scene (Autopilot.cpp).
    void menu();
    void selection();
    void missionScene();
    bool popups();
    void playMission();
    void familyFinished();

    // The adventure (Adventure.cpp).
    void playAdventure();
    void adventureEvent(const Json& e);

    // Walking and driving (Drive.cpp).
    void walkTo(GameObject& player, GameObject& goalObject, const std::string& goalPath);
    void driveTo(GameObject& car, GameObject& goalObject, const std::string& goalPath);
    void walkToPoint(autopilot::Route& route, GameObject& player, Vec3 to, const std::string& goalName);
    void followPath(autopilot::Route& route, Vec3 from, Vec3 to);
    [[nodiscard]] static Vec3 nextCorner(autopilot::Route& route, Vec3 from, float reach);

    // Mini-games (MiniGames.cpp).
    bool searchTask();
    void therapy();
    void quiz(GameObject& panel);
};

} // namespace pw
