// The mode selection's two extra doors, headless: the props yard, whose laser gate fires from its
// button and from the pad before it and spares the player standing in the beam; and the touch
// demo, whose demon walks with one finger on RIGHT and jumps with a second on UP.

#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

using e2e::RunResult;

class PropsE2E : public ::testing::Test {
protected:
    RunResult play(const std::string& script) {
        auto scriptFile = dir_.write("script.jsonl", script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene ModeSelect --script " + scriptFile.string(), dir_,
                                 {.eventsToFile = true, .timeoutSeconds = 120});
    }
    /// Through the mode selection's `door` into `scene`, the `middle` lines, then Back to the
    /// mode selection; the run must end cleanly with nothing on stderr.
    RunResult visit(const std::string& door, const std::string& scene, const std::string& middle) {
        RunResult r = play(R"({"frames": 2}
{"click": ")" + door + R"("}
{"until": {"type": "scene", "name": ")" + scene + R"("}, "timeout": 3}
)" + middle + R"({"click": "Back"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"quit": true}
)");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.errors().empty());
        EXPECT_EQ(r.err, "");
        return r;
    }
    e2e::ScratchDir dir_{"props"};
};

TEST_F(PropsE2E, TheYardsLaserSwitchesOffCratesFromItsButtonAndPadButSparesThePlayer) {
    RunResult r = visit("propsYard", "PropsYard", R"({"frames": 10}
{"press": "lasersystem.startlaser"}
{"until": {"type": "laser", "hit": "Crate", "off": true}, "timeout": 1}
{"joystick": [0.0, 1.0], "hold": 1.3}
{"joystick": [0.0, 1.0], "hold": 1.0}
{"wait": 1.2}
{"press": "lasersystem.startlaser"}
{"until": {"type": "laser"}, "timeout": 1}
)");
    const std::vector<Json> shots = r.eventsOf("laser");
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0]["off"], true) << "the button's shot takes the top crate off the stack";
    EXPECT_EQ(shots[1]["hit"], "Crate") << "the pad's shot: the next crate on the line";
    EXPECT_EQ(shots[1]["off"], true);
    EXPECT_EQ(shots[2]["hit"], "Husband") << "the player walked into the beam";
    EXPECT_EQ(shots[2]["off"], false);
    EXPECT_EQ(r.eventsMatching({{"type", "sound"}, {"clip", "laser"}}).size(), 3u);
}

TEST_F(PropsE2E, TheDemonWalksOnOneFingerAndJumpsWithASecond) {
    RunResult r = visit("touchDemo", "TouchDemo", R"({"frames": 30}
{"touches": [{"at": [300, 600], "hold": 2.5}, {"at": [1150, 600], "after": 0.6, "hold": 0.1}]}
{"frames": 10}
)");
    const Json walk = r.first({{"type", "demon"}, {"step", "walk"}});
    const Json jump = r.first({{"type", "demon"}, {"step", "jump"}});
    const Json land = r.first({{"type", "demon"}, {"step", "land"}});
    const Json stop = r.first({{"type", "demon"}, {"step", "stop"}});
    ASSERT_FALSE(walk.is_null());
    ASSERT_FALSE(jump.is_null()) << "UP with the second finger while RIGHT is held";
    ASSERT_FALSE(land.is_null());
    ASSERT_FALSE(stop.is_null());
    EXPECT_NEAR(walk["facing"].get<float>(), 90, 0.5f);
    EXPECT_LT(walk["frame"].get<int>(), jump["frame"].get<int>());
    EXPECT_GT(land["x"].get<float>(), jump["x"].get<float>() + 0.3f) << "walked on through the jump";
    EXPECT_LT(land["frame"].get<int>(), stop["frame"].get<int>()) << "RIGHT held after the landing";
    EXPECT_NEAR(stop["x"].get<float>() - walk["x"].get<float>(), 0.7f * 2.5f, 0.15f) << "0.7 a second for the 2.5 s hold";
    EXPECT_EQ(r.eventsMatching({{"type", "demon"}, {"step", "jump"}}).size(), 1u);
    EXPECT_EQ(r.eventsMatching({{"type", "sound"}, {"clip", "jump"}}).size(), 1u);
}

TEST_F(PropsE2E, ABadTouchesLineStopsTheRunBeforeItsFirstFrame) {
    struct Case {
        const char* line;
        const char* says;
    };
    for (const Case c : {Case{R"({"touches": []})", "expected a list of fingers"},
                         Case{R"({"touches": [{"at": [2000, 10]}]})", "touches[0].at: the point must lie on the 1280x720 screen"},
                         Case{R"({"touches": [{"at": [10, 10]}, {"at": [20, 20], "finger": 0}]})", "touches[1]: finger 0 is given twice"},
                         Case{R"({"touches": [{"at": [10, 10], "for": 2}]})", "touches[0]: unknown key \"for\""}}) {
        SCOPED_TRACE(c.line);
        RunResult r = play(std::string(c.line) + "\n");
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(r.eventsOf("scene").empty()) << "no scene was played";
    }
}

// The back key leaves the yard and the demo as their Back buttons do, and one tap of it (held
// over a few frames, as a finger holds it) leaves one screen only: the mode selection stays.
TEST_F(PropsE2E, OneTapOfTheBackKeyReturnsToTheModeSelectionAndStaysThere) {
    for (const char* door : {"propsYard", "touchDemo"}) {
        RunResult r = play(std::string(R"({"frames": 2}
{"click": ")") + door + R"("}
{"frames": 10}
{"key": "Escape", "hold": 0.15}
{"frames": 30}
{"quit": true}
)");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> scenes = r.sceneNames();
        ASSERT_EQ(scenes.size(), 3u) << door;
        EXPECT_EQ(scenes.back(), "ModeSelect") << door;
    }
}

} // namespace
} // namespace pw
