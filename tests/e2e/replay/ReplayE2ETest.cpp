// Replays: the same seed and script give the same events where it matters — the mission scene,
// with the car driven by its physics, granny walking her rounds in the navigation crowd and the
// contacts both make — and the autopilot's whole game gives the same stream, run after run.
// Each run starts from a fresh store of its own, as a new player's would.

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pw {
namespace {

using e2e::RunResult;

RunResult runFresh(const std::string& args, const std::function<void(Store&)>& seedStore = {}) {
    e2e::ScratchDir dir("replay");
    if (seedStore) {
        auto store = Store::open(dir.data());
        seedStore(*store);
        store->commit();
    }
    return e2e::runPellworth(PELLWORTH_BINARY, args, dir, {.eventsToFile = true, .timeoutSeconds = 300});
}

std::string firstError(const RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }

// [SECTION] the mission scene ----------------------------------------------------------------------

/// Mission 1 by the player's input: walk to the car, drive towards granny's for `driveSeconds`,
/// let the pick-up run, drive back. Where the car and granny stand is inspected along the way, so
/// the events carry the physics and the crowd, not only the frames things happened at.
std::string missionScript(double driveSeconds) {
    return R"({"until": {"type": "panel", "name": "StartPopup", "active": true}, "timeout": 5}
{"press": "GameManagerMaster.startok"}
{"inspect": "FamilyCar"}
{"inspect": "SearchTask/PatrolGranny"}
{"wait": 0.5}
{"joystick": [1.0, 0.0], "hold": 1.0}
{"joystick": [0.0, 1.0], "hold": 3.0}
{"wait": 0.5}
{"touch": [980, 610], "hold": )" +
           std::to_string(driveSeconds) + R"(}
{"inspect": "FamilyCar"}
{"inspect": "SearchTask/PatrolGranny"}
{"inspect": "chasing"}
{"wait": 3.5}
{"touch": [810, 610], "hold": 10.0}
{"inspect": "FamilyCar"}
{"inspect": "SearchTask/PatrolGranny"}
{"quit": true}
)";
}

TEST(ReplayE2E, TheMissionSceneReplaysToTheSameEventsAndAnotherScriptDoesNot) {
    e2e::ScratchDir scripts("replay-scripts");
    const std::string same = scripts.write("drive7.jsonl", missionScript(7.0)).string();
    const std::string other = scripts.write("drive4.jsonl", missionScript(4.0)).string();
    auto play = [](const std::string& script) {
        return runFresh("--headless --scene CrazyLevelScene --seed 7 --frames 20000 --script '" + script + "'");
    };
    RunResult a = play(same), b = play(same), c = play(other);
    ASSERT_EQ(a.exitCode, 0) << firstError(a);
    ASSERT_EQ(b.exitCode, 0) << firstError(b);
    ASSERT_EQ(c.exitCode, 0) << firstError(c);

    // The car left its parking place and granny her post: there is something to replay.
    auto car = a.values("FamilyCar"), granny = a.values("SearchTask/PatrolGranny");
    ASSERT_EQ(car.size(), 3u);
    ASSERT_EQ(granny.size(), 3u);
    EXPECT_NE(car[0]["position"], car[1]["position"]);
    EXPECT_NE(granny[0]["position"], granny[1]["position"]);

    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) ASSERT_EQ(a.events[i], b.events[i]) << "event " << i;

    // Three seconds less on the accelerator: the car stops short, and the comparison sees it.
    EXPECT_NE(a.events, c.events);
    auto carOther = c.values("FamilyCar");
    ASSERT_EQ(carOther.size(), 3u);
    EXPECT_EQ(carOther[0], car[0]);
    EXPECT_NE(carOther[1]["position"], car[1]["position"]);
}

// [SECTION] the autopilot's whole game -----------------------------------------------------------

/// FNV-1a over every event line as the run wrote it. Every field is game state or game time ("t"
/// is the fixed headless clock, "seconds" the game time a stage took): no wall clock to leave out.
std::uint64_t eventsHash(const RunResult& run) {
    std::uint64_t h = 14695981039346656037ull;
    for (const Json& e : run.events)
        for (char ch : e.dump() + "\n") {
            h ^= std::uint8_t(ch);
            h *= 1099511628211ull;
        }
    return h;
}

TEST(ReplayE2E, TheAutopilotsWholeGameHashesTheSameRunAfterRun) {
    const std::string args = "--headless --autoplay --frames 60000";
    RunResult a = runFresh(args), b = runFresh(args);
    ASSERT_EQ(a.exitCode, 0) << a.out;
    ASSERT_EQ(b.exitCode, 0) << b.out;
    ASSERT_FALSE(a.eventsOf("autopilot").empty());
    EXPECT_EQ(eventsHash(a), eventsHash(b)) << a.events.size() << " and " << b.events.size() << " events";

    // From stored progress the bot plays other missions: the hash tells the runs apart.
    RunResult later = runFresh(args, [](Store& s) { s.setInt("Level", 3); });
    ASSERT_EQ(later.exitCode, 0) << later.out;
    EXPECT_NE(eventsHash(later), eventsHash(a));
}

} // namespace
} // namespace pw
