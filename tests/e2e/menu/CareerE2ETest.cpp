// The adventure's way in, headless, through the buttons a player taps: the main menu's Adventure,
// the mode selection, career through the chosen vehicle's yard to the level map, a locked level
// opened by a rewarded video and the loading screen opening the town; free mode through the
// loading screen to the story, which hands on to the town; the trailer and back.

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;

using e2e::RunResult;

class CareerE2E : public ::testing::Test {
protected:
    RunResult play(const std::string& script) {
        auto scriptFile = dir_.write("script.jsonl", script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --script " + scriptFile.string(), dir_, {.eventsToFile = true});
    }
    e2e::ScratchDir dir_{"career"};
};

/// The main menu's consent question answered and the mode selection opened.
constexpr const char* kToModeSelect = R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ConsentYes"}
{"frames": 2}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
)";

/// From the mode selection: career, into the vehicle yard.
constexpr const char* kIntoTheYard = R"({"click": "career"}
{"until": {"type": "scene", "name": "InAppPurchase"}, "timeout": 3}
{"frames": 2}
)";
/// The back key held, the menu's exit question declined, and Adventure again.
constexpr const char* kBackKeyThenAdventure = R"({"key": "Escape", "hold": 0.5}
{"frames": 5}
{"click": "exitNo"}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
)";

TEST_F(CareerE2E, CareerDrivesTheYardThenOpensALockedLevelByAVideo) {
    RunResult r = play(std::string(kToModeSelect) + kIntoTheYard + R"({"joystick": [0.0, 1.0], "hold": 2.0}
{"joystick": [0.0, -1.0], "hold": 1.0}
{"click": "levelMap"}
{"until": {"type": "scene", "name": "LevelMap"}, "timeout": 3}
{"frames": 2}
{"click": "level3"}
{"until": {"type": "panel", "name": "watchvideopanel", "active": true}, "timeout": 1}
{"click": "videoYes"}
{"until": {"type": "scene", "name": "Loading"}, "timeout": 10}
{"until": {"type": "loading", "scene": "MainScene"}, "timeout": 5}
{"until": {"type": "scene", "name": "MainScene"}, "timeout": 10}
{"frames": 2}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainMenu", "ModeSelect", "InAppPurchase", "LevelMap", "Loading", "MainScene"));
    EXPECT_THAT(r.writes("FreeMode"), ElementsAre(0));
    EXPECT_THAT(r.writes("Level"), ElementsAre(3));
    std::vector<Json> stored = r.writes("Scene");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], "CutScene");
    EXPECT_EQ(stored[1], "MainScene");
    EXPECT_THAT(r.adPlacements("rewarded"), ElementsAre(3));
    EXPECT_THAT(r.adPlacements("rewarded_completed"), ElementsAre(3));
    // The stick drove the family car (the selection screen's first choice) across the yard, and
    // the engine was heard.
    std::vector<Json> drives = r.eventsOf("yard_drive");
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0]["vehicle"], "FamilyCar");
    bool engine = false;
    for (auto& e : r.eventsOf("sound")) engine = engine || e.value("clip", "") == "car_engine";
    EXPECT_TRUE(engine);
    EXPECT_TRUE(r.errors().empty());
}

TEST_F(CareerE2E, FreeModeOpenedByQuestsGoesToTheStoryAndOnToTheTown) {
    {
        auto store = Store::open(dir_.data());
        store->setInt("Quest", 9);
        store->commit();
    }
    RunResult r = play(std::string(kToModeSelect) + R"({"click": "freeMode"}
{"until": {"type": "scene", "name": "Title"}, "timeout": 3}
{"click": "TitleNewGame"}
{"until": {"type": "scene", "name": "Loading"}, "timeout": 3}
{"until": {"type": "loading", "scene": "story"}, "timeout": 5}
{"until": {"type": "scene", "name": "story"}, "timeout": 5}
{"until": {"type": "loading", "scene": "MainScene"}, "timeout": 30}
{"until": {"type": "scene", "name": "MainScene"}, "timeout": 10}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainMenu", "ModeSelect", "Title", "Loading", "story", "Loading", "MainScene"));
    EXPECT_THAT(r.writes("FreeModeLock"), ElementsAre("unlocked"));
    EXPECT_THAT(r.writes("FreeMode"), ElementsAre(1));
    EXPECT_THAT(r.writes("Scene"), ElementsAre("CutScene", "MainScene"));
    // No level stored yet: the story's first three shots, their statements word for word.
    std::vector<std::string> statements;
    for (const Json& e : r.eventsOf("statement")) statements.push_back(e["text"].get<std::string>());
    EXPECT_THAT(statements, ElementsAre("Cops has found and arrested a monster Vantor Hero ",
                                        " police  transfring  Vantor Hero to most secured  jail",
                                        "Cops has moves Vantor to isolation cell "));
    EXPECT_TRUE(r.errors().empty());
}

TEST_F(CareerE2E, BackFromTheMapAndTheModeSelection) {
    const std::string yard = kIntoTheYard, back = kBackKeyThenAdventure;
    RunResult r = play(std::string(kToModeSelect) + R"({"click": "lockImage"}
{"until": {"type": "panel", "name": "cnvFreeMode", "active": true}, "timeout": 1}
{"click": "freeOk"}
)" + yard + R"({"click": "levelMap"}
{"until": {"type": "scene", "name": "LevelMap"}, "timeout": 3}
{"frames": 2}
)" + back + yard + back + yard + R"({"click": "mainMenu"}
{"until": {"type": "scene", "name": "MainMenu"}, "timeout": 3}
{"frames": 2}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
{"click": "mainMenu"}
{"until": {"type": "scene", "name": "MainMenu"}, "timeout": 3}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The back key held over many frames goes back once; the lock keeps a fresh player out of free mode.
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainMenu", "ModeSelect", "InAppPurchase", "LevelMap", "MainMenu", "ModeSelect",
                                            "InAppPurchase", "MainMenu", "ModeSelect", "InAppPurchase", "MainMenu",
                                            "ModeSelect", "MainMenu"));
    EXPECT_TRUE(r.writes("FreeMode") == (std::vector<Json>{0, 0, 0}));
    EXPECT_TRUE(r.eventsOf("error").empty());
}

TEST_F(CareerE2E, TheTrailerFromTheMainMenuPlaysToItsEndAndReturnsToTheModeSelection) {
    RunResult r = play(std::string(kToModeSelect) + R"({"click": "trailer"}
{"until": {"type": "scene", "name": "Storyboard"}, "timeout": 3}
{"until": {"type": "storyboard_end"}, "timeout": 60}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainMenu", "ModeSelect", "Storyboard", "ModeSelect"));
    std::vector<int> scenes;
    for (const Json& e : r.eventsOf("storyboard_scene")) scenes.push_back(e["scene"].get<int>());
    EXPECT_THAT(scenes, ElementsAre(0, 1, 2));
    EXPECT_EQ(r.first({{"type", "storyboard_end"}})["played"], 3);
    EXPECT_TRUE(r.errors().empty()) << r.errors().front();
    EXPECT_TRUE(r.err.empty()) << r.err;
}

} // namespace
} // namespace pw
