// The husband's evening in the town, headless: he walks up the pavement past the food stall and
// eats there, turns to his front door, where the home popup opens; its buttons make the family stay
// behind and put him to bed through the night until the day comes back.

#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;

TEST(HomeE2E, WalkEatAtTheStallAndSleepAtHome) {
    e2e::ScratchDir dir{"home"};
    // Up the pavement (the stall is on the way), a quarter turn left, a step, a quarter turn back,
    // and up to the front door.
    auto script = dir.write("script.jsonl", R"({"frames": 30}
{"joystick": [0.0, 1.0], "hold": 3.0}
{"joystick": [-1.0, 0.0], "hold": 1.0}
{"joystick": [0.0, 1.0], "hold": 0.5}
{"joystick": [1.0, 0.0], "hold": 1.0}
{"joystick": [0.0, 1.0], "hold": 0.6}
{"frames": 5}
{"click": "LeaveCallButton"}
{"until": {"type": "companions"}, "timeout": 2}
{"click": "SleepButton"}
{"until": {"type": "sleep", "step": "day"}, "timeout": 5}
{"frames": 5}
{"quit": true}
)");
    e2e::RunResult r = e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene MainScene --script " + script.string(), dir,
                                         {.eventsToFile = true, .timeoutSeconds = 60});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.errors().empty()) << ::testing::PrintToString(r.errors());

    std::vector<Json> meals = r.eventsOf("meal");
    ASSERT_EQ(meals.size(), 1u) << "one sandwich on the stall";
    EXPECT_EQ(meals[0]["health"], 300) << "a meal never takes him past his maximum";

    EXPECT_EQ(r.eventsMatching({{"type", "panel"}, {"name", "HomePopup"}, {"active", true}}).size(), 1u)
        << "the popup opens at the front door, not before";

    std::vector<Json> family = r.eventsOf("companions");
    ASSERT_EQ(family.size(), 1u);
    EXPECT_EQ(family[0]["follow"], false) << "the mate and the child followed him; now they stay";
    EXPECT_EQ(family[0]["label"], "Call");

    std::vector<std::string> phases;
    for (const Json& e : r.eventsOf("day_night")) phases.push_back(e["phase"].get<std::string>());
    EXPECT_THAT(phases, ElementsAre("night", "day"));
    std::vector<Json> sleep = r.eventsOf("sleep");
    ASSERT_EQ(sleep.size(), 2u);
    EXPECT_NEAR(sleep[1]["t"].get<double>() - sleep[0]["t"].get<double>(), 3.0, 0.05) << "a night of 3 s";
    EXPECT_EQ(sleep[0]["child"], false);
    // The popup closes when he goes to bed.
    EXPECT_FALSE(r.eventsMatching({{"type", "panel"}, {"name", "HomePopup"}, {"active", false}}).empty());
}

} // namespace
} // namespace pw
