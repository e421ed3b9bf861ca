// The town block of scripted traffic, headless: ten cars drive their loop, the chasing car and
// the principal go for the walking player, and the story's destination (quest 12) is reached:
// its marker goes, "Quest" = 13 and "Scene" = "CutScene" are saved and the loading screen asks
// for the scene that follows. The script's `call` of doAction stands where the player
// controller starts it on touching the destination's "Trigger" volume.

#include "platform/core/Math.h"
#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;

Vec2 flat(const Json& value) { return {value["position"][0].get<float>(), value["position"][2].get<float>()}; }

/// Distance from the 60 x 40 road loop around the block's middle.
float offTheLoop(Vec2 p) {
    const float dx = std::abs(std::abs(p.x) - 30), dz = std::abs(std::abs(p.y) - 20);
    const bool alongX = std::abs(p.x) <= 30, alongZ = std::abs(p.y) <= 20;
    if (alongX && alongZ) return std::min(dx, dz);
    if (alongX) return dz;
    if (alongZ) return dx;
    return std::hypot(dx, dz);
}

TEST(TrafficE2E, CarsDriveTheLoopTheChaseClosesInAndQuestTwelvesDestinationOpensTheLoadingScreen) {
    e2e::ScratchDir dir{"traffic"};
    e2e::RunResult r = e2e::runPellworth(
        PELLWORTH_BINARY,
        "--headless --scene TrafficLoop --frames 3000 --script '" +
            (std::filesystem::path(PELLWORTH_E2E_SCRIPTS) / "quest12_destination.jsonl").string() + "'",
        dir, {.eventsToFile = true});
    ASSERT_EQ(r.exitCode, 0) << r.err << (r.errors().empty() ? "" : r.errors().front());

    // Every car of the loop started driving it, and they are still on the road, further along.
    EXPECT_EQ(r.eventsMatching({{"type", "motor_start"}, {"mode", "route"}}).size(), 10u);
    for (const char* car : {"TrafficCar0", "TrafficCar5"}) {
        SCOPED_TRACE(car);
        auto seen = r.values(car);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_GT(glm::distance(flat(seen[0]), flat(seen[1])), 20) << "six seconds at 8 units/s";
        EXPECT_LT(offTheLoop(flat(seen[1])), 3) << seen[1].dump();
    }

    // The principal left her desk for the player too.
    EXPECT_EQ(r.eventsMatching({{"type", "motor_start"}, {"by", "Principal"}, {"mode", "walk"}, {"target", "Player"}}).size(), 1u);

    // The chasing car came from beyond the road and is close on the player's heels.
    auto chaser = r.values("ChaseCar"), player = r.values("Player");
    ASSERT_EQ(chaser.size(), 1u);
    ASSERT_EQ(player.size(), 1u);
    EXPECT_LT(glm::distance(flat(chaser[0]), flat(player[0])), 8);
    auto siren = r.values("ChaseCar/Siren");
    ASSERT_EQ(siren.size(), 1u);
    EXPECT_EQ(siren[0]["active"], true) << "switched on when the chase began";

    // The destination: its marker removed, the story saved and the loading screen asked for the
    // scene it opens for "CutScene": its own scene-set one, the story.
    const Json reached = r.first({{"type", "destination"}});
    ASSERT_FALSE(reached.is_null());
    EXPECT_EQ(reached["removed"], "DestinationMarker");
    EXPECT_THAT(r.writes("Quest"), ElementsAre(13));
    EXPECT_THAT(r.writes("Scene"), ElementsAre("CutScene"));
    EXPECT_THAT(r.sceneNames(), ElementsAre("TrafficLoop", "Loading", "story"));
    const Json loading = r.first({{"type", "loading"}});
    ASSERT_FALSE(loading.is_null());
    EXPECT_EQ(loading["scene"], "story");
    EXPECT_TRUE(r.errors().empty());

    // And it is on disk for the next start.
    auto store = Store::open(dir.data());
    EXPECT_EQ(store->getInt("Quest"), 13);
    EXPECT_EQ(store->getString("Scene"), "CutScene");
}

} // namespace
} // namespace pw
