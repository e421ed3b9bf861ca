// The adventure's way in, headless, through the buttons a player taps: the main menu's Adventure,
// the mode selection, career, the level map, a locked level opened by a rewarded video, and the
// loading screen that opens the town.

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

TEST_F(CareerE2E, LockedLevelOpenedByAVideoStartsThroughTheLoadingScreen) {
    RunResult r = play(R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ConsentYes"}
{"frames": 2}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
{"click": "career"}
{"until": {"type": "scene", "name": "LevelMap"}, "timeout": 3}
{"frames": 2}
{"click": "level3"}
{"until": {"type": "panel", "name": "watchvideopanel", "active": true}, "timeout": 1}
{"click": "videoYes"}
{"until": {"type": "scene", "name": "Loading"}, "timeout": 10}
{"until": {"type": "scene", "name": "MainScene"}, "timeout": 10}
{"frames": 2}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainMenu", "ModeSelect", "LevelMap", "Loading", "MainScene"));
    EXPECT_THAT(r.writes("FreeMode"), ElementsAre(0));
    EXPECT_THAT(r.writes("Level"), ElementsAre(3));
    std::vector<Json> stored = r.writes("Scene");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], "CutScene");
    EXPECT_EQ(stored[1], "MainScene");
    EXPECT_THAT(r.adPlacements("rewarded"), ElementsAre(3));
    EXPECT_THAT(r.adPlacements("rewarded_completed"), ElementsAre(3));
    EXPECT_TRUE(r.errors().empty());
}

TEST_F(CareerE2E, BackFromTheMapAndTheModeSelection) {
    RunResult r = play(R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ConsentYes"}
{"frames": 2}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
{"click": "lockImage"}
{"until": {"type": "panel", "name": "cnvFreeMode", "active": true}, "timeout": 1}
{"click": "freeOk"}
{"click": "career"}
{"until": {"type": "scene", "name": "LevelMap"}, "timeout": 3}
{"frames": 2}
{"key": "Escape", "hold": 0.5}
{"frames": 5}
{"click": "exitNo"}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
{"click": "mainMenu"}
{"until": {"type": "scene", "name": "MainMenu"}, "timeout": 3}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The back key held over many frames goes back once; the lock keeps a fresh player out of free mode.
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainMenu", "ModeSelect", "LevelMap", "MainMenu", "ModeSelect", "MainMenu"));
    EXPECT_TRUE(r.writes("FreeMode") == std::vector<Json>{0});
    EXPECT_TRUE(r.eventsOf("error").empty());
}

} // namespace
} // namespace pw
