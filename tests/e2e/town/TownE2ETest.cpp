// The adventure's town, headless, as a player meets it: it opens without a word on stderr, the
// joystick walks the husband (his footsteps), the camera button steps through the three views on
// foot and back to following, and night and day swap the set-ups with their cameras.

#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;

using e2e::RunResult;

class TownE2E : public ::testing::Test {
protected:
    RunResult play(const std::string& script) {
        auto scriptFile = dir_.write("script.jsonl", script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene MainScene --script " + scriptFile.string(), dir_,
                                 {.eventsToFile = true, .timeoutSeconds = 60});
    }
    e2e::ScratchDir dir_{"town"};
};

TEST_F(TownE2E, WalkTheStreetSwitchTheCameraAndSleepThroughTheNight) {
    RunResult r = play(R"({"frames": 60}
{"joystick": [0.0, 1.0], "hold": 1.5}
{"click": "CameraButton"}
{"frames": 10}
{"click": "CameraButton"}
{"frames": 10}
{"click": "CameraButton"}
{"frames": 10}
{"click": "CameraButton"}
{"frames": 10}
{"call": "DayNight.startNight"}
{"frames": 30}
{"call": "DayNight.startDay"}
{"frames": 10}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainScene"));
    EXPECT_TRUE(r.errors().empty());

    EXPECT_FALSE(r.eventsMatching({{"type", "sound"}, {"clip", "footstep"}}).empty()) << "the husband walked";

    // Four taps: views 1, 2 and 3 of the set on foot, then following again.
    std::vector<int> views;
    for (const Json& e : r.eventsOf("camera_switch")) {
        EXPECT_EQ(e["set"], "on_foot") << e.dump();
        EXPECT_EQ(e["camera"], "FollowCamera") << e.dump();
        views.push_back(e["view"].get<int>());
    }
    EXPECT_THAT(views, ElementsAre(1, 2, 3, 0));
    EXPECT_FALSE(r.eventsMatching({{"type", "sound"}, {"clip", "click"}}).empty()) << "the button sounds";

    std::vector<Json> phases = r.eventsOf("day_night");
    ASSERT_EQ(phases.size(), 2u);
    EXPECT_EQ(phases[0]["phase"], "night");
    EXPECT_EQ(phases[0]["camera"], "NightCamera");
    EXPECT_EQ(phases[1]["phase"], "day");
    EXPECT_EQ(phases[1]["camera"], "FollowCamera") << "the follow camera, active on the first frame, is the day camera";
}

} // namespace
} // namespace pw
