// The choice made on the selection screen carried into the adventure, headless through real
// input: the carousel moved, then the menus, the career's yard and level map into the town, where
// the chosen pet comes to the husband and his footprints follow him; the town's gate to the pet
// park, where the chosen animal is steered by its own joystick.

#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;

using e2e::RunResult;

const std::vector<std::string> kPets = {"Dog", "Spider", "Puppy", "Cat"};

/// From the selection screen at carousel position `position` into the town.
std::string toTownAt(int position) {
    std::string script = "{\"frames\": 5}\n";
    for (int i = 0; i < position; ++i) script += "{\"press\": \"gameplay.nextteam\"}\n";
    script += R"({"press": "gameplay.MainMenu"}
{"until": {"type": "scene", "name": "MainMenu"}, "timeout": 3}
{"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ConsentYes"}
{"frames": 2}
{"click": "adventure"}
{"until": {"type": "scene", "name": "ModeSelect"}, "timeout": 3}
{"frames": 2}
{"click": "career"}
{"until": {"type": "scene", "name": "InAppPurchase"}, "timeout": 3}
{"frames": 2}
{"click": "levelMap"}
{"until": {"type": "scene", "name": "LevelMap"}, "timeout": 3}
{"frames": 2}
{"click": "level0"}
{"until": {"type": "scene", "name": "MainScene"}, "timeout": 10}
{"frames": 10}
)";
    return script;
}

struct Point {
    float x = 1e9f, y = 0, z = 1e9f;
};

/// Where the last inspection of `object` found it (far away when it was never found).
Point positionOf(const RunResult& r, const std::string& object) {
    std::vector<Json> v = r.values(object);
    if (v.empty()) return {};
    const Json& p = v.back()["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

float groundDistance(Point a, Point b) { return std::hypot(a.x - b.x, a.z - b.z); }

class PetsE2E : public ::testing::TestWithParam<int> {
protected:
    RunResult play(const std::string& start, const std::string& script) {
        auto scriptFile = dir_.write("script.jsonl", script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene " + start + " --script " + scriptFile.string(),
                                 dir_, {.eventsToFile = true, .timeoutSeconds = 60});
    }
    e2e::ScratchDir dir_{"pets"};
};

TEST_P(PetsE2E, TheTownGivesTheHusbandTheChosenPetWhichFollowsHimOverHisFootprints) {
    const int position = GetParam();
    const std::string pet = kPets[std::size_t(position)];
    RunResult r = play("VehicleSelection", toTownAt(position) + R"({"joystick": [0.0, 1.0], "hold": 2.0}
{"frames": 90}
{"inspect": "Husband"}
{"inspect": ")" + pet + R"js((Clone)"}
{"quit": true}
)js");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.errors().empty());
    EXPECT_THAT(r.sceneNames(), ElementsAre("VehicleSelection", "MainMenu", "ModeSelect", "InAppPurchase", "LevelMap",
                                            "Loading", "MainScene"));

    // The town places its own husband: the spawner keeps him where he stands.
    std::vector<Json> spawns = r.eventsOf("player_spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0]["mode"], "kept");
    EXPECT_EQ(spawns[0]["player"], "Husband");
    std::vector<Json> pets = r.eventsOf("pet_spawn");
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_EQ(pets[0]["template"], pet);
    EXPECT_EQ(pets[0]["master"], "Husband");
    EXPECT_EQ(pets[0]["position"], position);

    const Point husband = positionOf(r, "Husband");
    EXPECT_GT(husband.z, -16.0f) << "he walked up the street";
    EXPECT_LT(groundDistance(positionOf(r, pet + "(Clone)"), husband), 3.0f) << "the pet came along";

    std::vector<std::string> feet;
    for (const Json& e : r.eventsOf("footprint")) {
        EXPECT_EQ(e["by"], "Husband");
        feet.push_back(e["foot"]);
    }
    ASSERT_GE(feet.size(), 3u) << "prints behind the walking husband";
    for (std::size_t i = 0; i < feet.size(); ++i) EXPECT_EQ(feet[i], i % 2 == 0 ? "right" : "left") << i;
}

TEST_P(PetsE2E, TheTownsGateLeadsToThePetParkWhereTheChosenAnimalWalksBackToTown) {
    const int position = GetParam();
    const std::string animal = position % 2 == 0 ? "Dog" : "Spider";
    RunResult r = play("VehicleSelection", toTownAt(position) + R"({"joystick": [-1.0, 0.0], "hold": 1.0}
{"joystick": [0.0, 1.0], "hold": 3.5}
{"frames": 10}
{"inspect": ")" + animal + R"("}
{"joystick": [0.0, 1.0], "hold": 1.5}
{"frames": 5}
{"inspect": ")" + animal + R"("}
{"joystick": [0.0, 1.0], "hold": 4.0}
{"frames": 10}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.errors().empty());
    std::vector<std::string> scenes = r.sceneNames();
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[scenes.size() - 2], "PetPark") << "the husband walked into the park's gate";
    EXPECT_EQ(scenes.back(), "MainScene") << "the animal walked up the path to the gate back to town";

    std::vector<Json> plays = r.eventsOf("animal_play");
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0]["animal"], animal);
    EXPECT_EQ(plays[0]["position"], position);

    std::vector<Json> at = r.values(animal);
    ASSERT_EQ(at.size(), 2u);
    const Json& before = at[0]["position"];
    const Json& after = at[1]["position"];
    EXPECT_GT(after[2].get<float>() - before[2].get<float>(), 4.0f) << "its joystick walked it up the path";
    bool printed = false;
    for (const Json& e : r.eventsOf("footprint")) printed = printed || e["by"] == animal;
    EXPECT_TRUE(printed) << "the animal leaves prints";
}

INSTANTIATE_TEST_SUITE_P(Positions, PetsE2E, ::testing::Values(0, 1, 2, 3));

} // namespace
} // namespace pw
