#include "app/Autopilot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/store/Store.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

namespace pw {
namespace {

// [SECTION] What the bot sees ---------------------------------------------------------------------

constexpr const char* kMainMenu = "MainMenu";
constexpr const char* kSelection = "VehicleSelection";
constexpr const char* kMissionScene = "CrazyLevelScene";
constexpr int kMissions = 5;
/// The mission during which the bot opens the tutorial and plays the search task, as a new
/// player meets its button first; the mission itself is then played from its start.
constexpr int kSearchMission = 1;

/// Fingers of the bot's held touches (taps use the UI's own tap finger).
constexpr int kFingerA = 11;
constexpr int kFingerB = 12;

/// Seconds (unscaled) the bot waits after a tap before it acts again: the tap lands next frame
/// and the screen it leads to needs a moment, as a player's eyes do.
constexpr double kTapPause = 0.25;

/// The goals a player is shown in each walking or driving mission, in the order they appear;
/// the bot heads for the first one that is on screen (active).
const std::map<int, std::vector<const char*>>& missionGoals() {
    static const std::map<int, std::vector<const char*>> goals{
        {1, {"Mission1/Mission1Part1/CarGoal", "Mission1/Mission1Part2/PickUpPoint", "Mission1/Mission1Part3/DropOffPoint"}},
        {2, {"Mission2/GrannysRoomGoal"}},
        {3, {"Mission3/Mission3Step1/PickTray1", "Mission3/Mission3Step2/ServeGranny", "Mission3/Mission3Step3/PickTray2",
             "Mission3/Mission3Step4/ServeBoy"}},
    };
    return goals;
}

/// Degrees from `forward` to `toward` about the up axis, positive when the joystick's positive
/// turn (a positive rotation about y) leads there.
float headingError(Vec3 forward, Vec3 toward) {
    Vec2 f{forward.x, forward.z}, d{toward.x, toward.z};
    if (glm::length(f) < 1e-4f || glm::length(d) < 1e-4f) return 0;
    f = glm::normalize(f);
    d = glm::normalize(d);
    // A positive turn about y takes +z toward +x: the sign of (f x d).y = f.z * d.x - f.x * d.z.
    float cross = f.y * d.x - f.x * d.y;
    float dot = f.x * d.x + f.y * d.y;
    return glm::degrees(std::atan2(cross, dot));
}

float flatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2{a.x - b.x, a.z - b.z}); }

} // namespace

// [SECTION] State -------------------------------------------------------------------------------

struct Autopilot::State {
    World& world;
    AutopilotSettings settings;
    int system = 0;
    int listener = 0;

    bool finished = false;
    bool failed = false;
    std::string failure;

    std::string stage;        ///< "menu", "selection", "loading", "mission"
    int mission = 0;          ///< the mission being played (LevelState.CurrentLevel)
    std::string waitingFor;   ///< what the stage waits for now, for the stall message
    double lastProgress = 0;  ///< unscaled time of the last progress
    double busyUntil = 0;     ///< no new action before this unscaled time
    std::array<bool, kMissions + 1> succeeded{};
    int firstMission = 0;     ///< the first mission played in this run (a store may hold progress)
    double missionStart = 0;
    std::string lastScene;
    bool awaitingReload = false; ///< a tapped button reloads the scene: nothing to do until it has

    // Held touches: finger -> the object held.
    std::map<int, Ref<GameObject>> holds;
    Vec2 stick{0};

    // Walking and driving.
    std::string goal;             ///< path of the goal headed for
    std::vector<Vec3> path;
    std::size_t corner = 0;
    double replanAt = 0;
    std::optional<Vec3> lastCarPos;
    float carSpeed = 0;           ///< units per second along the car's forward
    double stuckSince = -1;       ///< unscaled time the car stopped while the bot accelerated
    double reverseUntil = 0;      ///< backing out of a stuck spot until this unscaled time

    // Therapy.
    int therapySide = 0;          ///< 0 left, 1 right
    bool therapyUp = true;
    double therapyHeldSince = 0;
    float therapyLastY = 0;
    int therapyStill = 0;

    // The tutorial and the search task (played once, at the start of kSearchMission).
    enum class Search { NotYet, Tutorial, Searching, Done } search = Search::NotYet;
    int searchTries = 0;
    double searchStart = 0;

    // Quiz.
    std::string quizQuestion;
    int quizOption = 0;
    bool quizAnswered = false;

    State(World& w, AutopilotSettings s) : world(w), settings(s) {}

    [[nodiscard]] double now() const { return world.time().unscaledTime; }
    Ui* ui() const { return world.services().get<Ui>(); }
    Input* input() const { return world.services().get<Input>(); }

    void tick();

    // Reporting.
    void progress(std::string what) {
        lastProgress = now();
        waitingFor = std::move(what);
    }
    void report(Json fields, const std::string& line) {
        if (!fields.contains("stage")) fields["stage"] = stage;
        world.events().emit("autopilot", std::move(fields));
        if (settings.printLines) {
            std::fputs(fmt::format("autopilot: {}\n", line).c_str(), stdout);
            std::fflush(stdout);
        }
    }
    void fail(const std::string& why) {
        if (failed) return;
        failed = true;
        failure = fmt::format("autopilot: stage {}{} cannot be done: {}", stage,
                              stage == "mission" ? fmt::format(" {}", mission) : "", why);
        releaseAll();
        logError("{}", failure);
        world.events().emit("autopilot", {{"stage", stage}, {"mission", mission}, {"result", "failed"}, {"why", why}});
        world.events().emit("error", {{"text", failure}});
        if (settings.printLines) std::fputs((failure + "\n").c_str(), stdout);
        world.app().quit();
    }
    void enterStage(const std::string& name, const std::string& line) {
        if (stage == name) return;
        releaseAll();
        stage = name;
        report({{"result", "entered"}}, line);
        progress("the " + name + " screen to lead on");
    }

    // Input, as a player gives it.
    bool tapCalling(const char* op) {
        if (now() < busyUntil || !ui()) return false;
        std::string why;
        if (!ui()->tapButtonCalling(op, &why)) return false;
        busyUntil = now() + kTapPause;
        return true;
    }
    bool tapObject(GameObject& o) {
        if (now() < busyUntil || !ui()) return false;
        std::string why;
        if (!ui()->tap(o, &why)) return false;
        busyUntil = now() + kTapPause;
        return true;
    }
    /// Puts finger `finger` down on `o` (kept down until release); false when it cannot be held.
    bool hold(int finger, GameObject& o) {
        auto it = holds.find(finger);
        if (it != holds.end() && it->second.get() == &o) return true;
        release(finger);
        auto* rt = o.getComponent<RectTransform>();
        if (!rt || !ui() || !input() || !o.activeInHierarchy()) return false;
        ui()->layout();
        Vec2 centre = rt->screenCenter();
        input()->queueTouch(finger, TouchPhase::Began, centre);
        holds[finger] = Ref<GameObject>(o);
        return true;
    }
    void release(int finger) {
        auto it = holds.find(finger);
        if (it == holds.end()) return;
        if (input()) {
            Vec2 at{0};
            if (GameObject* o = it->second.get())
                if (auto* rt = o->getComponent<RectTransform>()) at = rt->screenCenter();
            input()->queueTouch(finger, TouchPhase::Ended, at);
        }
        holds.erase(it);
    }
    void setStick(Vec2 axis) {
        if (axis == stick || !input()) return;
        stick = axis;
        input()->queueStick(axis);
    }
    void releaseAll() {
        while (!holds.empty()) release(holds.begin()->first);
        setStick({0, 0});
    }

    // What is on screen.
    [[nodiscard]] GameObject* shown(std::string_view path) const {
        GameObject* o = world.find(path);
        return o && o->activeInHierarchy() ? o : nullptr;
    }
    [[nodiscard]] static std::string textOf(GameObject* o) {
        if (!o) return {};
        if (auto* t = o->getComponent<Text>()) return t->text;
        return {};
    }
    [[nodiscard]] int currentLevel() const {
        if (const StaticRecord* r = StaticRecords::find("LevelState")) {
            Json v = r->read();
            if (v.contains("CurrentLevel") && v["CurrentLevel"].is_number_integer()) return v["CurrentLevel"].get<int>();
        }
        return 0;
    }
    [[nodiscard]] int storedLevel() const {
        Store* store = world.services().get<Store>();
        return store ? store->getInt("Level") : 0;
    }
    /// The object the joystick walks (its forward axis target), or null.
    [[nodiscard]] GameObject* walker() const {
        GameObject* stickObject = shown("Canvas/joystick");
        if (!stickObject) return nullptr;
        auto* js = stickObject->getComponent<Joystick>();
        if (!js) return nullptr;
        for (const JoystickTarget& t : js->targets)
            if (t.axis == JoystickAxis::Vertical && t.target.get()) return t.target.get();
        return nullptr;
    }

    // Stages.
    void menu();
    void selection();
    void missionScene();
    bool popups();
    void playMission();
    void walkTo(GameObject& player, GameObject& goalObject, const std::string& goalPath);
    void driveTo(GameObject& car, GameObject& goalObject, const std::string& goalPath);
    void followPath(Vec3 from, Vec3 to);
    [[nodiscard]] Vec3 nextCorner(Vec3 from, float reach);
    bool searchTask();
    void therapy(GameObject& panel);
    void quiz(GameObject& panel);
    void finish();
};

// [SECTION] The frame ------------------------------------------------------------------------------

void Autopilot::State::tick() {
    if (finished || failed) return;
    const std::string& scene = world.activeScene().name;
    if (scene != lastScene) {
        lastScene = scene;
        awaitingReload = false;
        releaseAll();
        progress("the scene " + scene + " to be played");
    }
    if (scene == kMainMenu) {
        menu();
    } else if (scene == kSelection) {
        selection();
    } else if (scene == kMissionScene) {
        missionScene();
    } else {
        enterStage("loading", fmt::format("screen {}", scene.empty() ? "(loading)" : scene));
    }
    if (!finished && !failed && now() - lastProgress > settings.stallSeconds)
        fail(fmt::format("no progress for {:.0f} s of game time while waiting for {}", settings.stallSeconds, waitingFor));
}

// [SECTION] Main menu and vehicle selection ----------------------------------------------------------

void Autopilot::State::menu() {
    enterStage("menu", "main menu");
    // First start: the ad consent question; a stray exit confirmation is answered "no".
    if (tapCalling("mainmenu.ConsentYes")) return progress("the consent answer to close its panel");
    if (tapCalling("mainmenu.noexit")) return progress("the exit confirmation to close");
    // The play button shows after a delay; it is tapped as soon as it can be.
    if (tapCalling("mainmenu.PlayLevel")) progress("the vehicle selection to load");
}

void Autopilot::State::selection() {
    enterStage("selection", "vehicle selection");
    // A message panel (not enough score, unlocked) is closed first.
    if (tapCalling("gameplay.popupok") || tapCalling("gameplay.OK") || tapCalling("gameplay.DNTBUYCAR")) return;
    if (tapCalling("gameplay.playlevel")) return progress("the mission scene to load");
    // The carousel rests on a locked vehicle: back toward the first one, which is always owned.
    if (tapCalling("gameplay.backteam")) progress("an owned vehicle to come round");
}

// [SECTION] The mission scene ------------------------------------------------------------------------

void Autopilot::State::missionScene() {
    if (awaitingReload) return;
    if (popups()) return;
    int level = currentLevel();
    int stored = storedLevel();
    if (stored >= kMissions) {
        // Missions already done in the store before this run are not played again.
        const int from = firstMission == 0 ? kMissions + 1 : firstMission;
        bool all = std::all_of(succeeded.begin() + std::min(from, kMissions + 1), succeeded.end(), [](bool b) { return b; });
        if (all) return finish();
        return fail(fmt::format("\"Level\" is {} but the success popups of missions {} were not seen", stored, [&] {
            std::string missing;
            for (int m = from; m <= kMissions; ++m)
                if (!succeeded[std::size_t(m)]) missing += (missing.empty() ? "" : ", ") + std::to_string(m);
            return missing;
        }()));
    }
    if (level < 1 || level > kMissions) return;
    if (stage != "mission" || mission != level) {
        releaseAll();
        stage = "mission";
        mission = level;
        missionStart = now();
        if (firstMission == 0) firstMission = level;
        goal.clear();
        path.clear();
        therapySide = 0;
        therapyUp = true;
        therapyHeldSince = 0;
        quizQuestion.clear();
        report({{"mission", level}, {"result", "started"}}, fmt::format("mission {} started", level));
        progress(fmt::format("mission {} to start", level));
    }
    playMission();
}

/// The popups of the mission scene; true when one was on screen (and so nothing else is done).
bool Autopilot::State::popups() {
    if (shown("Canvas/SuccessPopup")) {
        releaseAll();
        if (search == Search::Searching) {
            // The ball was found: the search task's own success. The mission itself is then
            // played from its start.
            if (tapCalling("GameManagerMaster.Restart")) {
                awaitingReload = true;
                search = Search::Done;
                report({{"stage", "search"}, {"mission", mission}, {"result", "success"}, {"seconds", now() - searchStart}},
                       fmt::format("search task success: the ball found ({:.1f} s of game time); mission {} played from its start",
                                   now() - searchStart, mission));
                stage.clear();
                progress("the mission to start again after the search task");
            }
            return true;
        }
        int level = currentLevel();
        if (level >= 1 && level <= kMissions && !succeeded[std::size_t(level)]) {
            succeeded[std::size_t(level)] = true;
            report({{"mission", level}, {"result", "success"}, {"seconds", now() - missionStart}},
                   fmt::format("mission {} success ({:.1f} s of game time)", level, now() - missionStart));
            progress(fmt::format("the next mission after mission {}", level));
        }
        if (tapCalling("GameManagerMaster.nextLevel")) {
            awaitingReload = true;
            progress("the next mission to load");
        }
        return true;
    }
    if (shown("Canvas/SkipPopup")) {
        // The skip offer counts the mission as done without playing it: the bot says no.
        releaseAll();
        tapCalling("GameManagerMaster.SkipNoButton");
        return true;
    }
    if (shown("Canvas/FailPopup")) {
        releaseAll();
        if (tapCalling("GameManagerMaster.Restart")) {
            awaitingReload = true;
            if (search == Search::Searching) {
                search = Search::NotYet;
                report({{"stage", "search"}, {"mission", mission}, {"result", "caught_retry"}},
                       fmt::format("search task: caught by granny (try {}), playing it again", searchTries));
            } else {
                report({{"mission", mission}, {"result", "failed_retry"}}, fmt::format("mission {} failed, playing it again", mission));
            }
            stage.clear(); // the restarted mission starts afresh
        }
        return true;
    }
    for (const char* popup : {"Canvas/RateUsPopup", "Canvas/PausePopup", "Canvas/StartPopup"}) {
        if (!shown(popup)) continue;
        releaseAll();
        if (tapCalling("GameManagerMaster.later") || tapCalling("GameManagerMaster.resume") ||
            tapCalling("GameManagerMaster.startok"))
            progress("the mission to be played");
        return true;
    }
    return false;
}

void Autopilot::State::playMission() {
    if (mission == kSearchMission && searchTask()) return;
    if (GameObject* panel = shown("Canvas/TherapyPanel")) return therapy(*panel);
    if (GameObject* panel = shown("Canvas/QuizPanel")) return quiz(*panel);
    auto it = missionGoals().find(mission);
    if (it == missionGoals().end()) {
        waitingFor = fmt::format("the screen of mission {} (neither its therapy nor its quiz panel is shown)", mission);
        return;
    }
    GameObject* goalObject = nullptr;
    std::string goalPath;
    for (const char* g : it->second)
        if (GameObject* o = shown(g)) {
            goalObject = o;
            goalPath = g;
            break;
        }
    if (!goalObject) {
        releaseAll();
        waitingFor = fmt::format("a goal of mission {} to show (none of its goals is active)", mission);
        return;
    }
    if (goalPath != goal) {
        goal = goalPath;
        path.clear();
        replanAt = 0;
        report({{"mission", mission}, {"result", "goal"}, {"goal", goalPath}}, fmt::format("mission {}: heading for {}", mission, goalPath));
        progress(fmt::format("the player to reach {}", goalPath));
    }
    if (GameObject* car = shown("FamilyCar"); car && shown("Canvas/CarControls")) {
        setStick({0, 0});
        return driveTo(*car, *goalObject, goalPath);
    }
    GameObject* player = walker();
    if (!player) {
        releaseAll();
        waitingFor = fmt::format("the joystick or the driving panel to show (joystick {}, driving panel {}, car {})",
                                 shown("Canvas/joystick") ? "on" : "off", shown("Canvas/CarControls") ? "on" : "off",
                                 shown("FamilyCar") ? "on" : "off");
        return;
    }
    walkTo(*player, *goalObject, goalPath);
}

// [SECTION] Walking and driving ----------------------------------------------------------------------

void Autopilot::State::followPath(Vec3 from, Vec3 to) {
    if (now() < replanAt && !path.empty()) return;
    replanAt = now() + 0.5;
    NavMesh* nav = world.services().get<NavMesh>();
    std::optional<NavPath> found;
    if (nav) {
        if (!nav->baked()) (void)nav->bake();
        found = nav->findPath(from, to);
    }
    if (!found || found->points.empty()) {
        // No navmesh here: head straight for the goal.
        path = {from, to};
    } else {
        path = found->points;
        if (flatDistance(path.back(), to) > 0.3f) path.push_back(to);
    }
    corner = 1;
}

Vec3 Autopilot::State::nextCorner(Vec3 from, float reach) {
    while (corner + 1 < path.size() && flatDistance(from, path[corner]) < reach) ++corner;
    return path[std::min(corner, path.size() - 1)];
}

void Autopilot::State::walkTo(GameObject& player, GameObject& goalObject, const std::string& goalPath) {
    Vec3 from = player.transform().position();
    Vec3 to = goalObject.transform().position();
    followPath(from, to);
    Vec3 aim = nextCorner(from, 0.5f);
    float err = headingError(player.transform().forward(), aim - from);
    // Turn with the stick's x; walk only while roughly facing the next corner.
    float x = std::clamp(err / 25.0f, -1.0f, 1.0f);
    if (std::abs(x) < 0.15f && std::abs(err) > 2) x = err > 0 ? 0.15f : -0.15f;
    float y = std::abs(err) < 30 ? 1.0f : 0.0f;
    setStick({x, y});
    waitingFor = fmt::format("the player to reach {} ({:.0f} units away)", goalPath, flatDistance(from, to));
}

void Autopilot::State::driveTo(GameObject& car, GameObject& goalObject, const std::string& goalPath) {
    Vec3 pos = car.transform().position();
    Vec3 fwd = car.transform().forward();
    float dt = world.time().deltaTime;
    if (lastCarPos && dt > 0) carSpeed = glm::dot(pos - *lastCarPos, fwd) / dt;
    lastCarPos = pos;
    Vec3 to = goalObject.transform().position();
    followPath(pos, to);
    Vec3 aim = nextCorner(pos, 4.0f);
    float err = headingError(fwd, aim - pos);
    float distance = flatDistance(pos, to);
    waitingFor = fmt::format("the car to reach {} ({:.0f} units away)", goalPath, distance);
    GameObject* left = shown("Canvas/CarControls/Left");
    GameObject* right = shown("Canvas/CarControls/Right");
    GameObject* accelerate = shown("Canvas/CarControls/Accelerate");
    GameObject* brake = shown("Canvas/CarControls/Brake");
    if (!left || !right || !accelerate || !brake) {
        releaseAll();
        waitingFor = "the driving panel's four buttons";
        return;
    }
    // Stuck against something (a turn too tight for the road): back out, steering the other
    // way so the nose swings toward the path, as a player would.
    if (now() < reverseUntil) {
        hold(kFingerA, err > 0 ? *left : *right);
        hold(kFingerB, *brake);
        return;
    }
    auto accelerating = holds.find(kFingerB);
    if (accelerating != holds.end() && accelerating->second.get() == accelerate && std::abs(carSpeed) < 0.2f) {
        if (stuckSince < 0) stuckSince = now();
        if (now() - stuckSince > 1.0) {
            stuckSince = -1;
            reverseUntil = now() + 1.5;
            return;
        }
    } else {
        stuckSince = -1;
    }
    // Steering: one finger on left or right while the car points off the path.
    if (err > 4) {
        hold(kFingerA, *right);
    } else if (err < -4) {
        hold(kFingerA, *left);
    } else {
        release(kFingerA);
    }
    // Speed: slower in tight turns and near the goal, which the car must stop in.
    float wanted = distance < 12 ? 4.0f : (std::abs(err) > 35 ? 5.0f : 10.0f);
    if (carSpeed < wanted) {
        hold(kFingerB, *accelerate);
    } else if (carSpeed > wanted + 2) {
        hold(kFingerB, *brake);
    } else {
        release(kFingerB);
    }
}

// [SECTION] The tutorial and the search task ------------------------------------------------------

/// The tutorial pages, then the search for the ball with granny about; true while it runs.
bool Autopilot::State::searchTask() {
    if (search == Search::Done) return false;
    if (search == Search::NotYet) {
        GameObject* button = shown("Canvas/TutorialButton");
        if (!button) return false; // this mission scene has no tutorial: nothing to do
        if (searchTries >= 3) return fail("the search task: granny caught the player three times"), true;
        if (tapObject(*button)) {
            ++searchTries;
            search = Search::Tutorial;
            searchStart = now();
            releaseAll();
            report({{"stage", "tutorial"}, {"mission", mission}, {"result", "started"}}, "tutorial");
            progress("the tutorial pages");
        }
        return true;
    }
    if (search == Search::Tutorial) {
        if (GameObject* panel = shown("Canvas/TutorialPanel")) {
            for (std::size_t i = 0; i < panel->transform().childCount(); ++i) {
                GameObject& page = panel->transform().child(i).gameObject();
                if (!page.activeInHierarchy()) continue;
                for (std::size_t k = 0; k < page.transform().childCount(); ++k) {
                    GameObject& ok = page.transform().child(k).gameObject();
                    if (ok.name() == "TutorialOK" && tapObject(ok)) progress("the next tutorial page");
                }
            }
            return true;
        }
        // The pages are done once the joystick is back and time runs again.
        if (world.timeScale() > 0 && walker()) {
            search = Search::Searching;
            report({{"stage", "search"}, {"mission", mission}, {"result", "started"}}, "search task: find the ball, beware of granny");
            progress("the ball to be found");
        } else {
            waitingFor = "the search task to begin after the tutorial";
        }
        return true;
    }
    // Searching: out of hiding when granny is away, to the ball, and back under cover when she
    // comes too close while a hiding spot is at hand.
    GameObject* ball = shown("LevelManager/Ball");
    GameObject* granny = shown("SearchTask/PatrolGranny");
    GameObject* player = walker();
    GameObject* comeOut = shown("Canvas/ShowButton");
    GameObject* hideHere = shown("Canvas/HideButton");
    float grannyDistance = 1e9f;
    if (granny && player) grannyDistance = flatDistance(granny->transform().position(), player->transform().position());
    if (comeOut) {
        setStick({0, 0});
        waitingFor = "granny to walk away from the hiding spot";
        if (grannyDistance > 5.0f && tapObject(*comeOut)) progress("the ball to be found");
        return true;
    }
    if (hideHere && grannyDistance < 2.2f) {
        setStick({0, 0});
        if (tapObject(*hideHere)) progress("granny to walk away from the hiding spot");
        return true;
    }
    if (!ball || !player) {
        waitingFor = "the ball and the player of the search task";
        return true;
    }
    walkTo(*player, *ball, "LevelManager/Ball");
    return true;
}

// [SECTION] Arm therapy ------------------------------------------------------------------------------

void Autopilot::State::therapy(GameObject& panel) {
    const char* side = therapySide == 0 ? "Left" : "Right";
    GameObject* count = shown(fmt::format("Canvas/TherapyPanel/{}Count", side));
    GameObject* hand = shown(therapySide == 0 ? "Mission4/TherapyGranny/LeftHand" : "Mission4/TherapyGranny/RightHand");
    auto exercises = [&](GameObject* label) {
        std::string t = textOf(label);
        int n = 0;
        for (char c : t)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        return n;
    };
    (void)panel;
    if (!count || !hand) {
        releaseAll();
        waitingFor = "granny's hands and the exercise counts of the therapy screen";
        return;
    }
    if (exercises(count) >= 3) {
        release(kFingerA);
        if (therapySide == 0) {
            therapySide = 1;
            therapyUp = true;
            progress("the right arm's exercises");
        } else {
            waitingFor = "the therapy's success";
        }
        return;
    }
    GameObject* button = shown(fmt::format("Canvas/TherapyPanel/{}{}", side, therapyUp ? "Up" : "Down"));
    if (!button) {
        waitingFor = "the therapy buttons";
        return;
    }
    float y = hand->transform().localPosition().y;
    if (!holds.count(kFingerA)) {
        if (now() < busyUntil) return;
        hold(kFingerA, *button);
        therapyHeldSince = now();
        therapyLastY = y;
        therapyStill = 0;
        return;
    }
    // Held: the hand stops at its limit; then the other direction.
    therapyStill = std::abs(y - therapyLastY) < 1e-5f ? therapyStill + 1 : 0;
    therapyLastY = y;
    if ((therapyStill >= 3 && now() - therapyHeldSince > 0.1) || now() - therapyHeldSince > 4) {
        release(kFingerA);
        busyUntil = now() + 0.05;
        if (!therapyUp) progress(fmt::format("the {} arm's next exercise", side));
        therapyUp = !therapyUp;
    }
}

// [SECTION] Lessons quiz -----------------------------------------------------------------------------

void Autopilot::State::quiz(GameObject& panel) {
    // The question on screen and its option buttons.
    GameObject* question = nullptr;
    for (std::size_t i = 0; i < panel.transform().childCount(); ++i) {
        GameObject& c = panel.transform().child(i).gameObject();
        if (c.activeInHierarchy() && c.name().rfind("Question", 0) == 0) question = &c;
    }
    if (!question) {
        waitingFor = "the next question of the quiz";
        return;
    }
    if (question->path() != quizQuestion) {
        quizQuestion = question->path();
        quizOption = 0;
        quizAnswered = false;
        progress("an answer to " + quizQuestion);
    }
    if (now() < busyUntil) return;
    std::string feedback = textOf(shown("Canvas/QuizPanel/Feedback"));
    if (quizAnswered) {
        // A wrong answer says so; a right one moves on to the next question by itself.
        if (feedback.find("incorrect") != std::string::npos || feedback.empty() || feedback == " ") {
            if (feedback.find("Correct") == std::string::npos) ++quizOption;
            quizAnswered = false;
        } else {
            return;
        }
    }
    std::vector<GameObject*> options;
    for (std::size_t i = 0; i < question->transform().childCount(); ++i) {
        GameObject& c = question->transform().child(i).gameObject();
        if (c.activeInHierarchy() && c.name().rfind("Option", 0) == 0) options.push_back(&c);
    }
    if (quizOption >= int(options.size())) {
        fail(fmt::format("every option of {} was tried and none was taken as right", quizQuestion));
        return;
    }
    if (tapObject(*options[std::size_t(quizOption)])) {
        quizAnswered = true;
        busyUntil = now() + 0.3;
    }
}

// [SECTION] The end ----------------------------------------------------------------------------------

void Autopilot::State::finish() {
    finished = true;
    releaseAll();
    stage = "done";
    report({{"result", "success"}, {"level", storedLevel()}},
           fmt::format("the game is finished: five missions done, \"Level\" = {}", storedLevel()));
    world.app().quit();
}

// [SECTION] Autopilot --------------------------------------------------------------------------------

Autopilot::Autopilot(World& world, AutopilotSettings settings) : state_(std::make_unique<State>(world, settings)) {
    // Before the input service (-100), so that what it queues applies in the same frame.
    state_->system = world.addSystem(Phase::Input, [this](World&) { state_->tick(); }, -190);
    // A reload of the same scene (next mission, restart) shows only as its scene event.
    state_->listener = world.events().listen([this](const Json& e) {
        if (e.value("type", "") == "scene") state_->awaitingReload = false;
    });
}

Autopilot::~Autopilot() {
    state_->world.events().unlisten(state_->listener);
    state_->world.removeSystem(state_->system);
}

bool Autopilot::finished() const { return state_->finished; }
bool Autopilot::failed() const { return state_->failed; }
const std::string& Autopilot::failure() const { return state_->failure; }

} // namespace pw
