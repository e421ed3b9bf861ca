// The adventure's town, headless, as a player meets it: it opens without a word on stderr, the
// joystick walks the husband (his footsteps), the camera button steps through the three views on
// foot and back to following, and night and day swap the set-ups with their cameras. The living
// town around him: the cars set off round the block, the quests start with the town, and the walk
// along the main street to the route destination moves the story on.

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

TEST_F(TownE2E, WalkingDownTheMainStreetToTheDestinationMovesTheStoryOn) {
    {
        auto store = Store::open(dir_.data());
        store->setInt("Quest", 12);
        store->commit();
    }
    // A quarter turn to the left, then along the pavement to the west corner.
    RunResult r = play(R"({"frames": 10}
{"joystick": [-1.0, 0.0], "hold": 1.0}
{"joystick": [0.0, 1.0], "hold": 13.0}
{"until": {"type": "destination"}, "timeout": 5}
{"until": {"type": "loading", "scene": "story"}, "timeout": 5}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err << (r.errors().empty() ? "" : r.errors().front());
    EXPECT_TRUE(r.errors().empty());
    EXPECT_EQ(r.err, "") << "the town, the loading screen and the story open without a word";

    // The town was alive on the way: the ten cars set off round the block, while the chasing car
    // and the principal, whose streets he kept away from, stayed where they were.
    EXPECT_EQ(r.eventsMatching({{"type", "motor_start"}, {"mode", "route"}}).size(), 10u);
    EXPECT_TRUE(r.eventsMatching({{"type", "motor_start"}, {"by", "ChaseCar"}}).empty());
    EXPECT_TRUE(r.eventsMatching({{"type", "motor_start"}, {"by", "Principal"}}).empty());
    // The park's monsters, in the far corner, never came for him on his own street.
    EXPECT_TRUE(r.eventsMatching({{"type", "hit"}, {"target", "Husband"}}).empty());
    // The quests started with the town: the first piece of meat is out, the side hint shows.
    EXPECT_FALSE(r.first({{"type", "quest_item"}, {"step", "out"}, {"quest", "TownQuests"}}).is_null());
    EXPECT_EQ(r.first({{"type", "free_quest"}}).value("hint", ""), "Go Sleep to get Baby Wolf");

    const Json reached = r.first({{"type", "destination"}});
    ASSERT_FALSE(reached.is_null());
    EXPECT_EQ(reached["removed"], "DestinationMarker");
    EXPECT_GT(reached["t"].get<double>(), 13) << "only once he got there";
    EXPECT_THAT(r.writes("Quest"), ElementsAre(13));
    EXPECT_THAT(r.writes("Scene"), ElementsAre("CutScene"));
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainScene", "Loading", "story"));
    auto store = Store::open(dir_.data());
    EXPECT_EQ(store->getInt("Quest"), 13);
}

// The gate behind the husband's front door leads to the fighting ground and the ground's gate
// back home. Each scene brings its own husband, camera and buttons; the gate only tells the next
// scene where he comes out.
TEST_F(TownE2E, TheGateToTheFightingGroundAndBackPutsTheHusbandAtEachArrivalPoint) {
    RunResult r = play(R"({"frames": 10}
{"joystick": [0.0, -1.0], "hold": 1.8}
{"frames": 5}
{"inspect": "Husband"}
{"joystick": [0.0, 1.0], "hold": 1.4}
{"frames": 5}
{"inspect": "Husband"}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err << (r.errors().empty() ? "" : r.errors().front());
    EXPECT_TRUE(r.errors().empty());
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainScene", "Level1", "MainScene"));

    // He steps back through the town's gate and, turned round on arrival, walks on through the
    // ground's gate; the steps that carry on after a gate move him a little off the point.
    // Every arrival places that scene's own husband; the first, at the town's start, names none.
    std::vector<Json> spawns = r.eventsOf("player_spawn");
    ASSERT_EQ(spawns.size(), 3u);
    const char* points[] = {"", "FromTown", "FromLevel1"};
    for (std::size_t i = 0; i < spawns.size(); ++i) {
        EXPECT_EQ(spawns[i]["mode"], "kept") << i;
        EXPECT_EQ(spawns[i]["player"], "Husband") << i;
        EXPECT_EQ(spawns[i]["point"], points[i]) << i;
    }
    std::vector<Json> at = r.values("Husband");
    ASSERT_EQ(at.size(), 2u);
    const float expected[2][2] = {{-2.0f, -1.5f}, {6.0f, -23.5f}}; // FromTown, FromLevel1 (x, z)
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(at[i]["position"][0].get<float>(), expected[i][0], 0.75f) << i;
        EXPECT_NEAR(at[i]["position"][2].get<float>(), expected[i][1], 0.75f) << i;
    }
    // The arrival point is used up on arrival: the next start of the game begins at home.
    auto store = Store::open(dir_.data());
    EXPECT_FALSE(store->hasKey("TempSpawnPoint"));
}

// The husband who goes through the gate is the one who arrives: hurt and more experienced in the
// town, he is so on the fighting ground, armed there, and still so back in the town, seen through
// one main camera in each scene.
TEST_F(TownE2E, TheHusbandKeepsHisHealthExperienceAndWeaponThroughTheGatesWithOneCamera) {
    RunResult r = play(R"({"frames": 10}
{"call": "StatusC.OnDamage", "args": [40, 0]}
{"call": "StatusC.gainEXP", "args": [25]}
{"joystick": [0.0, -1.0], "hold": 1.8}
{"frames": 5}
{"inspect": "InventoryC.weaponEquip"}
{"joystick": [0.0, 1.0], "hold": 1.4}
{"frames": 5}
{"inspect": "InventoryC.weaponEquip"}
{"inspect": "StatusC"}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err << (r.errors().empty() ? "" : r.errors().front());
    EXPECT_TRUE(r.errors().empty());
    EXPECT_THAT(r.sceneNames(), ElementsAre("MainScene", "Level1", "MainScene"));
    Json hit = r.first({{"type", "hit"}, {"target", "Husband"}});
    ASSERT_FALSE(hit.is_null());
    const int health = hit["health"];
    ASSERT_LT(health, 300);

    std::vector<Json> spawns = r.eventsOf("player_spawn");
    ASSERT_EQ(spawns.size(), 3u);
    EXPECT_EQ(spawns[0]["camera"], "FollowCamera");
    const char* cameras[] = {"FollowCamera", "PlayerCamera", "FollowCamera"};
    for (std::size_t i = 1; i < spawns.size(); ++i) {
        EXPECT_EQ(spawns[i]["player"], "Husband") << i;
        EXPECT_EQ(spawns[i]["health"], health) << i;
        EXPECT_EQ(spawns[i]["exp"], 25) << i;
        EXPECT_EQ(spawns[i]["camera"], cameras[i]) << i << ": he aims with the scene's camera";
        EXPECT_EQ(spawns[i]["cameras"], 1) << i << ": one main camera";
    }
    // Both arrivals were the traveller taking the scene's own husband's place.
    std::vector<Json> standIns = r.eventsOf("stand_in");
    ASSERT_EQ(standIns.size(), 2u);
    for (const Json& e : standIns) {
        EXPECT_EQ(e["by"], "traveller");
        EXPECT_EQ(e["object"], "Husband");
    }
    // The fighting ground armed him once, and he keeps the weapon.
    EXPECT_EQ(r.eventsMatching({{"type", "equip"}, {"by", "Husband"}, {"slot", "weapon"}}).size(), 1u);
    EXPECT_THAT(r.values("InventoryC.weaponEquip"), ElementsAre(0, 0));
    std::vector<Json> status = r.values("StatusC");
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0]["health"], health);
    EXPECT_EQ(status[0]["exp"], 25);
}

// The bump into the town's bully offers the take-down, as on the fighting ground: the button is
// only there to tap once he was bumped into.
TEST_F(TownE2E, WalkingIntoTheTownsBullyOffersTheTakeDownAndItWorks) {
    RunResult r = play(R"({"frames": 10}
{"joystick": [0.0, -1.0], "hold": 0.9}
{"joystick": [-1.0, 0.0], "hold": 1.0}
{"joystick": [0.0, 1.0], "hold": 1.3}
{"wait": 0.2}
{"click": "KillButton"}
{"until": {"type": "kill_behind"}, "timeout": 2}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err << (r.errors().empty() ? "" : r.errors().front());
    EXPECT_TRUE(r.errors().empty());
    Json kill = r.first({{"type", "kill_behind"}});
    ASSERT_FALSE(kill.is_null());
    EXPECT_EQ(kill["by"], "Husband");
    EXPECT_EQ(kill["enemy"], "TownBully");
}

} // namespace
} // namespace pw
