// The autopilot's frame: which screen is showing, the main menu, the vehicle selection, the
// mission scene's popups and goals. Walking and driving are in autopilot/Drive.cpp, the
// mini-games in autopilot/MiniGames.cpp, the adventure after the missions in
// autopilot/Adventure.cpp, the numbers it plays by in autopilot/Tuning.h.

#include "app/Autopilot.h"

#include "app/autopilot/Bot.h"
#include "platform/ads/AdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "util/SceneNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <vector>

namespace pw {

using namespace autopilot;

namespace {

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

} // namespace

// [SECTION] The frame ------------------------------------------------------------------------------

void Autopilot::State::tick() {
    if (finished || failed) return;
    if (adOnScreen()) return;
    if (familyDone) return playAdventure();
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
    } else if (scene == scenes::kMission) {
        missionScene();
    } else {
        enterStage("loading", fmt::format("screen {}", scene.empty() ? "(loading)" : scene));
    }
    if (!finished && !failed && now() - lastProgress > settings.stallSeconds)
        fail(fmt::format("no progress for {:.0f} s of game time while waiting for {}", settings.stallSeconds, waitingFor));
}

/// A full-screen ad over the game (in a window): an interstitial is closed as soon as its close
/// button shows; a rewarded video is watched to its end, for its reward. True while one is up.
bool Autopilot::State::adOnScreen() {
    AdService* ads = world.services().get<AdService>();
    if (!ads || !ads->showing()) return false;
    releaseAll();
    if (tapNamed("AdClose")) progress("the game after the ad");
    return true;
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
        if (all) return familyFinished();
        return fail(fmt::format("\"Level\" is {} but the success popups of missions {} were not seen", stored, [&] {
            std::string missing;
            for (int m = from; m <= kMissions; ++m)
                if (!succeeded[std::size_t(m)]) missing += (missing.empty() ? "" : ", ") + std::to_string(m);
            return missing;
        }()));
    }
    if (level < 1 || level > kMissions) return;
    if (stage != "mission" || run.mission != level) {
        // A mission entered, or entered again after a restart: its play starts from nothing.
        releaseAll();
        stage = "mission";
        run = MissionRun{};
        run.mission = level;
        run.start = now();
        if (firstMission == 0) firstMission = level;
        report({{"mission", level}, {"result", "started"}}, fmt::format("mission {} started", level));
        progress(fmt::format("mission {} to start", level));
    }
    playMission();
}

/// The popups of the mission scene; true when one was on screen (and so nothing else is done).
bool Autopilot::State::popups() {
    if (shown("Canvas/SuccessPopup")) {
        releaseAll();
        if (search.phase == Search::Phase::Searching) {
            // The ball was found: the search task's own success. The mission itself is then
            // played from its start.
            if (tapCalling("GameManagerMaster.Restart")) {
                awaitingReload = true;
                search.phase = Search::Phase::Done;
                report({{"stage", "search"}, {"mission", run.mission}, {"result", "success"}, {"seconds", now() - search.start}},
                       fmt::format("search task success: the ball found ({:.1f} s of game time); mission {} played from its start",
                                   now() - search.start, run.mission));
                stage.clear();
                progress("the mission to start again after the search task");
            }
            return true;
        }
        int level = currentLevel();
        if (level >= 1 && level <= kMissions && !succeeded[std::size_t(level)]) {
            succeeded[std::size_t(level)] = true;
            report({{"mission", level}, {"result", "success"}, {"seconds", now() - run.start}},
                   fmt::format("mission {} success ({:.1f} s of game time)", level, now() - run.start));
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
            if (search.phase == Search::Phase::Searching) {
                search.phase = Search::Phase::NotYet;
                report({{"stage", "search"}, {"mission", run.mission}, {"result", "caught_retry"}},
                       fmt::format("search task: caught by granny (try {}), playing it again", search.tries));
            } else {
                report({{"mission", run.mission}, {"result", "failed_retry"}},
                       fmt::format("mission {} failed, playing it again", run.mission));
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
    const int mission = run.mission;
    if (mission == kSearchMission && searchTask()) return;
    if (shown("Canvas/TherapyPanel")) return therapy();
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
    if (goalPath != run.route.goal) {
        // A new leg: its own path, and a drive that starts from rest as far as the bot knows.
        run.route = Route{};
        run.route.goal = goalPath;
        run.drive = Drive{};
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

// [SECTION] The end ----------------------------------------------------------------------------------

void Autopilot::State::familyFinished() {
    familyDone = true;
    releaseAll();
    stage = "family";
    report({{"result", "success"}, {"level", storedLevel()}},
           fmt::format("the family missions are finished: five missions done, \"Level\" = {}", storedLevel()));
}

// [SECTION] Autopilot --------------------------------------------------------------------------------

Autopilot::Autopilot(World& world, AutopilotSettings settings) : state_(std::make_unique<State>(world, settings)) {
    // Before the input service (-100), so that what it queues applies in the same frame.
    state_->system = world.addSystem(Phase::Input, [this](World&) { state_->tick(); }, -190);
    // A reload of the same scene (next mission, restart) shows only as its scene event.
    state_->listener = world.events().listen([this](const Json& e) {
        if (e.value("type", "") == "scene") state_->awaitingReload = false;
        if (state_->familyDone) state_->adventureEvent(e);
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
