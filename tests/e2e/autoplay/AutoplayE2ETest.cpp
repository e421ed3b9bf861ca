// The autopilot plays the whole game headless from the first screen of a fresh store, through the
// player's input only: the menu, the vehicle selection, missions 1 to 5 to their success popups,
// the tutorial and the search task; then the adventure: career, the town and its quests, the
// story, the fighting ground, the pet park, free mode, the trailer and the demo scenes, until
// every scene of the build has been played. It also stops, with a message and exit 3, where it
// cannot go on.

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

using e2e::RunResult;

std::vector<Json> autopilot(const RunResult& r, const std::string& stage, const std::string& result) {
    std::vector<Json> found;
    for (auto& e : r.events)
        if (e.value("type", "") == "autopilot" && e.value("stage", "") == stage && e.value("result", "") == result)
            found.push_back(e);
    return found;
}
int panelsShown(const RunResult& r, const std::string& name) {
    int n = 0;
    for (auto& e : r.events)
        if (e.value("type", "") == "panel" && e.value("name", "") == name && e.value("active", false)) ++n;
    return n;
}

RunResult autoplayIn(e2e::ScratchDir& dir, const std::string& extra = "") {
    return e2e::runPellworth(PELLWORTH_BINARY, "--headless --autoplay --frames 60000 " + extra, dir, {.eventsToFile = true});
}

class AutoplayE2E : public ::testing::Test {
protected:
    RunResult autoplay(const std::string& extra = "") { return autoplayIn(dir_, extra); }
    int storedLevel() { return Store::open(dir_.data())->getInt("Level", -1); }
    /// A store whose family missions are done: the autopilot goes straight on to the adventure.
    void familyDone() {
        auto store = Store::open(dir_.data());
        store->setInt("Level", 5);
        store->commit();
    }

    e2e::ScratchDir dir_{"autoplay"};
};

/// One whole game from a fresh store, shared by the tests that look at its parts.
class WholeGameE2E : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new e2e::ScratchDir("autoplay-whole");
        run_ = new RunResult(autoplayIn(*dir_));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete dir_;
    }
    static e2e::ScratchDir* dir_;
    static RunResult* run_;
};
e2e::ScratchDir* WholeGameE2E::dir_ = nullptr;
RunResult* WholeGameE2E::run_ = nullptr;

TEST_F(WholeGameE2E, FreshStoreToTheEndOfTheFamilyMissions) {
    const RunResult& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The missions end with "Level" = 5 (the career's level map stores its own level later).
    auto family = autopilot(r, "family", "success");
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0]["level"], 5);
    EXPECT_THAT(r.out, HasSubstr("autopilot: the family missions are finished"));

    // The screens in order, each announced once on stdout too.
    std::vector<std::string> entered;
    for (auto& e : r.events)
        if (e.value("type", "") == "autopilot" && e.value("result", "") == "entered") entered.push_back(e["stage"]);
    EXPECT_THAT(entered, ElementsAre("menu", "selection"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: main menu\nautopilot: vehicle selection\n"));

    // Every mission to its own success popup, in order: five popups, one success line each.
    std::vector<int> missions;
    for (auto& e : autopilot(r, "mission", "success")) missions.push_back(e["mission"]);
    EXPECT_THAT(missions, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(panelsShown(r, "SuccessPopup"), 6) << "five missions and the search task";
    for (int m = 1; m <= 5; ++m) EXPECT_THAT(r.out, HasSubstr("mission " + std::to_string(m) + " success")) << m;

    // The tutorial pages and the search task, won by reaching the ball.
    EXPECT_EQ(autopilot(r, "tutorial", "started").size(), 1u);
    auto searches = autopilot(r, "search", "success");
    ASSERT_EQ(searches.size(), 1u);
    // Met in mission 1, as a new player meets it; mission 1 is then played again from its start
    // (the car must turn round at granny's old home, backing out where the turn is too tight).
    EXPECT_EQ(searches[0]["mission"], 1);
    EXPECT_EQ(panelsShown(r, "TutorialPanel"), 1);

    // Played, not skipped: mission 1 boarded the car and ran both camera cuts of the drive; the
    // bot refused no skip offer because it never failed; the end line closes the run.
    int cuts = 0;
    for (auto& e : r.events)
        if (e.value("type", "") == "camera_cut" && e.value("step", "") == "hold") ++cuts;
    EXPECT_GE(cuts, 2);
    EXPECT_EQ(panelsShown(r, "SkipPopup"), 0);
    EXPECT_EQ(autopilot(r, "done", "success").size(), 1u);
    EXPECT_THAT(r.out, HasSubstr("the game is finished"));
    EXPECT_GT(r.out.find("the game is finished"), r.out.find("the family missions are finished")) << "the adventure comes after";

    // The terminal stays readable: the game's own progress lines are debug and go only to the
    // events, which keep every one of them with its level; stderr has at most warnings.
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) EXPECT_THAT(line, ::testing::StartsWith("warning: "));
    EXPECT_FALSE(r.eventsMatching({{"type", "log"}, {"text", "WayPoint0"}, {"level", "debug"}}).empty()) << "granny's per-frame line";
}

TEST_F(AutoplayE2E, CarriesOnFromStoredProgress) {
    {
        auto store = Store::open(dir_.data());
        store->setInt("Level", 3);
        store->commit();
    }
    RunResult r = autoplay();
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<int> missions;
    for (auto& e : autopilot(r, "mission", "success")) missions.push_back(e["mission"]);
    EXPECT_THAT(missions, ElementsAre(4, 5));
    auto family = autopilot(r, "family", "success");
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0]["level"], 5);
    EXPECT_EQ(autopilot(r, "done", "success").size(), 1u) << "and on through the adventure";
}

TEST_F(WholeGameE2E, TheAdventurePlaysEverySceneOfTheBuild) {
    const RunResult& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_TRUE(r.errors().empty()) << r.errors().front();

    // Every scene of the build was reached.
    std::vector<std::string> scenes = r.sceneNames();
    const Json build = Json::parse(e2e::readFile(e2e::fs::path(PELLWORTH_SOURCE_DIR) / "scenes" / "build.json"));
    for (const Json& name : build["scenes"])
        EXPECT_NE(std::find(scenes.begin(), scenes.end(), name.get<std::string>()), scenes.end()) << name;

    // After the last mission, the screens in the order a player meets them: career through the
    // yard and the map into the town, the story quest 12 leads to and back, the fighting ground
    // (twice: the game over starts it again) and the pet park through their gates; the app opened
    // again for free mode through the title menu (its story skipped), for the title menu's load of
    // the town's save, and for the trailer, the props yard and the touch demo; then the scenes no
    // menu leads to.
    auto last = std::find(scenes.rbegin(), scenes.rend(), "CrazyLevelScene").base();
    EXPECT_THAT(std::vector<std::string>(last, scenes.end()),
                ElementsAre("MainMenu", "ModeSelect", "InAppPurchase", "LevelMap", "Loading", "MainScene", "Loading", "story",
                            "Loading", "MainScene", "Level1", "Level1", "MainScene", "PetPark", "MainScene", "MainMenu",
                            "ModeSelect", "Title", "Loading", "story", "Loading", "MainScene", "MainMenu", "ModeSelect",
                            "Title", "MainScene", "MainMenu", "ModeSelect", "Storyboard", "ModeSelect", "PropsYard",
                            "ModeSelect", "TouchDemo", "ModeSelect", "MainMenu", "DemoMenu", "DemoLevel", "TrafficLoop",
                            "PhysicsStack", "TriggerRoom", "CarRoad", "NavRoom", "MainMenu"));

    // Each stage reported its success once, in the order of the road, after the family part.
    std::vector<std::string> stages;
    bool after = false;
    for (auto& e : r.eventsOf("autopilot")) {
        if (e["stage"] == "family") after = true;
        else if (after && e.value("result", "") == "success" && e["stage"] != "done") stages.push_back(e["stage"]);
    }
    std::vector<std::string> milestones{"ending", "adventure", "free_locked", "career", "yard", "map_locked", "map_video",
                                        "town_meat_3", "town_tutorial", "town_home", "town_night", "town_save", "town_bag",
                                        "town_fight", "town_quest", "story", "town_gate", "combo", "dummy_down", "monster",
                                        "take_down", "knock_out", "game_over", "park", "relaunch", "free_play", "title_new",
                                        "story_skip", "load_slot", "trailer", "props_laser", "touch_jump", "demo_level",
                                        "traffic", "physics", "triggers", "car_road", "nav_room", "home"};
    auto at = stages.begin();
    for (const std::string& m : milestones) {
        at = std::find(at, stages.end(), m);
        ASSERT_NE(at, stages.end()) << m << " missing or out of order";
    }
    EXPECT_EQ(stages.back(), "home");

    // What the game said it did on the way. Free mode was locked for a fresh player, career
    // stored, and a locked level opened by a rewarded video.
    EXPECT_FALSE(r.first({{"type", "panel"}, {"name", "cnvFreeMode"}, {"active", true}}).is_null());
    EXPECT_THAT(r.adPlacements("rewarded_completed"), ElementsAre(3));
    EXPECT_EQ(r.writes("Level").back(), 9) << "the locked level chosen on the map";
    // The town: the three pieces of meat, the last ending the chain; a night at home; a monster hit
    // in the town and one on the fighting ground; quest 12 reached, which stored quest 13 and so
    // opened free mode.
    auto collected = r.eventsMatching({{"type", "quest_item"}, {"step", "collected"}});
    ASSERT_EQ(collected.size(), 3u);
    EXPECT_EQ(collected.back()["done"], true);
    std::vector<std::string> sleep;
    for (auto& e : r.eventsOf("sleep")) sleep.push_back(e["step"]);
    EXPECT_THAT(sleep, ElementsAre("night", "day"));
    EXPECT_GE(r.eventsMatching({{"type", "hit"}, {"target", "Monster"}}).size(), 2u);
    EXPECT_FALSE(r.first({{"type", "destination"}, {"quest", 12}}).is_null());
    EXPECT_THAT(r.writes("Quest"), ElementsAre(13));
    const Json unlocked = r.first({{"type", "store"}, {"key", "FreeModeLock"}, {"value", "unlocked"}});
    ASSERT_FALSE(unlocked.is_null());
    EXPECT_GT(unlocked["frame"], r.first({{"type", "store"}, {"key", "Quest"}})["frame"]) << "free mode opens only after quest 12";
    // Career stores 0; the title menu 1 for its new game and again for its load.
    EXPECT_THAT(r.writes("FreeMode"), ElementsAre(0, 1, 1));
    // The story played to its end once and was skipped once.
    std::vector<bool> skipped;
    for (auto& e : r.eventsOf("story_end")) skipped.push_back(e["skipped"]);
    EXPECT_THAT(skipped, ElementsAre(false, true));
    // The fighting ground: the combo's three steps on a dummy that falls, the take-down from behind.
    const Json fell = r.first({{"type", "death"}, {"object", "TrainingDummy(Clone)"}});
    ASSERT_FALSE(fell.is_null());
    std::vector<int> steps;
    for (auto& e : r.eventsMatching({{"type", "attack"}, {"by", "Husband"}}))
        if (e["frame"] <= fell["frame"]) steps.push_back(e["step"]);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(std::vector<int>(steps.end() - 3, steps.end()), (std::vector<int>{0, 1, 2})) << "the combo that felled the dummy";
    EXPECT_EQ(r.first({{"type", "kill_behind"}}).value("enemy", ""), "BullyDummy");
    // The saves: the town's tutorial read once; slot 1 saved in the town after the night; the
    // knock-out on the fighting ground ending on the game-over screen and Continue bringing the
    // husband back; the title menu later loading slot 1 into the town with its character whole.
    EXPECT_EQ(r.eventsMatching({{"type", "tutorial"}, {"step", "done"}}).size(), 1u);
    EXPECT_EQ(r.eventsMatching({{"type", "tutorial"}, {"step", "page"}, {"page", 0}}).size(), 1u) << "shown once";
    const Json saved = r.first({{"type", "save"}, {"slot", 1}});
    ASSERT_FALSE(saved.is_null());
    EXPECT_EQ(saved["scene"], "MainScene");
    EXPECT_EQ(r.first({{"type", "player_death"}}).value("outcome", ""), "game_over");
    const Json restored = r.first({{"type", "game_over"}, {"step", "restored"}});
    ASSERT_FALSE(restored.is_null());
    EXPECT_EQ(restored["snapshot"], true);
    const Json loaded = r.first({{"type", "load"}, {"slot", 1}, {"ok", true}});
    ASSERT_FALSE(loaded.is_null());
    EXPECT_EQ(loaded["level"], saved["level"]);
    EXPECT_EQ(loaded["position"], saved["position"]) << "where the save was made";
    // The props yard's laser, the touch demo's jump with a second finger.
    EXPECT_FALSE(r.first({{"type", "laser"}}).is_null());
    EXPECT_FALSE(r.first({{"type", "demon"}, {"step", "jump"}}).is_null());
    // The park's animal, the trailer's scenes, the loop's traffic.
    EXPECT_FALSE(r.first({{"type", "animal_play"}}).is_null());
    EXPECT_FALSE(r.first({{"type", "storyboard_scene"}, {"scene", 1}}).is_null());
    EXPECT_FALSE(r.first({{"type", "motor_start"}, {"mode", "route"}}).is_null());
    // The demo scenes did what each is there to show.
    for (const Json& shown : {Json{{"type", "demo_rest"}}, Json{{"type", "demo_trigger"}, {"step", "enter"}},
                              Json{{"type", "demo_drive"}, {"step", "done"}}, Json{{"type", "demo_waypoint"}}})
        EXPECT_FALSE(r.first(shown).is_null()) << shown;
}

TEST_F(AutoplayE2E, AStageWithoutProgressEndsTheRunWithExit3) {
    // A scene the bot has no way through: it waits there, then gives up with a clear message.
    RunResult r = autoplay("--scene DemoLevel");
    EXPECT_EQ(r.exitCode, 3);
    auto failed = autopilot(r, "loading", "failed");
    ASSERT_EQ(failed.size(), 1u) << r.out;
    EXPECT_THAT(failed[0].value("why", ""), HasSubstr("no progress for 120 s"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: stage loading cannot be done"));
    // It gave up after about 120 s of game time (60 frames a second), not at the frame limit.
    EXPECT_NEAR(failed[0]["frame"].get<double>(), 120 * 60, 5);
}

TEST_F(AutoplayE2E, AnAdventureStageWithoutItsEventNamesTheStageAndWhatItWaitedFor) {
    // The bot puts the phone down at the husband's front door: the home popup is never used.
    familyDone();
    RunResult r = autoplay("--autoplay-hands-off town_home");
    EXPECT_EQ(r.exitCode, 3);
    auto failed = autopilot(r, "town_home", "failed");
    ASSERT_EQ(failed.size(), 1u) << r.out;
    EXPECT_THAT(failed[0].value("why", ""), HasSubstr("no progress for 60 s of game time while waiting for the husband to go to bed"));
    EXPECT_THAT(failed[0].value("why", ""), HasSubstr(R"({"type":"sleep","step":"night"})"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: stage town_home cannot be done"));
    // The stages before it were played, and it gave up 60 s after it began.
    auto night = autopilot(r, "town_tutorial", "success");
    ASSERT_EQ(night.size(), 1u);
    EXPECT_NEAR(failed[0]["t"].get<double>() - night[0]["t"].get<double>(), 60, 0.1);
    EXPECT_TRUE(r.eventsOf("sleep").empty());

    // A stage the adventure does not have is refused before anything runs.
    RunResult unknown = autoplay("--autoplay-hands-off nowhere");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_THAT(unknown.err, HasSubstr("'nowhere' is not a stage of the adventure"));
    EXPECT_THAT(unknown.err, HasSubstr("town_home"));
}

} // namespace
} // namespace pw
