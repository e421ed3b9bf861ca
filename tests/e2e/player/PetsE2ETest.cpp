// The choice made on the selection screen carried into the adventure, headless through real
// input: the carousel moved, then the menus, the career's yard and level map into the town, where
// the chosen kind walks (the husband for the first choice), the chosen pet comes to it and its
// footprints follow it; the town's gate to the pet
// park, where the chosen animal is steered by its own joystick.

#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;

using e2e::RunResult;

namespace fs = std::filesystem;

const std::vector<std::string> kPets = {"Dog", "Spider", "Puppy", "Cat"};
const std::vector<std::string> kKinds = {"PlayerCasual", "PlayerSporty", "PlayerSmart", "PlayerOutdoor"};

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

/// The ids of `o` and everything under it.
void collectIds(const Json& o, std::vector<std::string>& ids) {
    if (o.contains("id")) ids.push_back(o["id"].get<std::string>());
    if (o.contains("children"))
        for (const Json& child : o["children"]) collectIds(child, ids);
}

/// Whether `j` is a reference to one of `ids` ("#id" or "#id/Component").
bool refersTo(const Json& j, const std::vector<std::string>& ids) {
    if (!j.is_string()) return false;
    const std::string ref = j.get<std::string>();
    for (const std::string& id : ids)
        if (ref == "#" + id || ref.rfind("#" + id + "/", 0) == 0) return true;
    return false;
}

/// Drops every reference to the husband and what he carries: fields naming them, them from lists,
/// and the button bindings that call them.
void forget(Json& j, const std::vector<std::string>& ids) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end();) {
            if (refersTo(*it, ids)) it = j.erase(it);
            else forget(*it++, ids);
        }
    } else if (j.is_array()) {
        Json kept = Json::array();
        for (Json& item : j)
            if (!refersTo(item, ids) && !(item.is_object() && item.contains("call") && refersTo(item.value("target", Json()), ids))) {
                forget(item, ids);
                kept.push_back(item);
            }
        j = kept;
    }
}

/// The game's scenes, with a town whose husband is not laid out in it: the references to him (the
/// follow camera, the joystick, the footprints, the camera views, the weapons he carries) are left
/// for the spawned player.
fs::path townWithoutHusband(e2e::ScratchDir& dir) {
    const fs::path source = PELLWORTH_SOURCE_DIR;
    const fs::path scenes = dir.path() / "scenes";
    fs::create_directories(scenes);
    fs::create_directory_symlink(source / "scenes" / "templates", scenes / "templates");
    fs::create_directory_symlink(source / "assets", dir.path() / "assets");
    for (const auto& entry : fs::directory_iterator(source / "scenes"))
        if (entry.is_regular_file() && entry.path().filename() != "MainScene.json")
            fs::create_symlink(entry.path(), scenes / entry.path().filename());
    Json town = Json::parse(e2e::readFile(source / "scenes" / "MainScene.json"));
    Json kept = Json::array();
    std::vector<std::string> gone;
    for (Json& o : town["objects"]) {
        if (o["id"] == "husband") collectIds(o, gone);
        else kept.push_back(o);
    }
    town["objects"] = kept;
    forget(town, gone);
    dir.write("scenes/MainScene.json", town.dump(1));
    return scenes;
}

class PetsE2E : public ::testing::TestWithParam<int> {
protected:
    RunResult play(const std::string& start, const std::string& script, const std::string& scenesDir = "") {
        auto scriptFile = dir_.write("script.jsonl", script);
        const std::string scenes = scenesDir.empty() ? "" : " --scenes-dir '" + scenesDir + "'";
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene " + start + scenes + " --script " + scriptFile.string(),
                                 dir_, {.eventsToFile = true, .timeoutSeconds = 60});
    }
    e2e::ScratchDir dir_{"pets"};
};

TEST_P(PetsE2E, TheTownGivesTheChosenKindTheChosenPetWhichFollowsItOverItsFootprints) {
    const int position = GetParam();
    const std::string pet = kPets[std::size_t(position)];
    // The first kind is the town's own husband; another choice walks in his place.
    const std::string walker = position == 0 ? "Husband" : kKinds[std::size_t(position)];
    RunResult r = play("VehicleSelection", toTownAt(position) + R"({"joystick": [0.0, 1.0], "hold": 2.0}
{"frames": 90}
{"inspect": ")" + walker + R"("}
{"inspect": ")" + pet + R"js((Clone)"}
{"quit": true}
)js");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.errors().empty());
    EXPECT_THAT(r.sceneNames(), ElementsAre("VehicleSelection", "MainMenu", "ModeSelect", "InAppPurchase", "LevelMap",
                                            "Loading", "MainScene"));

    // The town places its own husband, or the chosen kind in his place: the spawner keeps the
    // player where he stands.
    std::vector<Json> spawns = r.eventsOf("player_spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0]["mode"], position == 0 ? "kept" : "chosen");
    EXPECT_EQ(spawns[0]["player"], walker);
    if (position > 0) {
        EXPECT_EQ(spawns[0]["template"], walker);
        EXPECT_EQ(spawns[0]["position"], position);
        EXPECT_FALSE(r.first({{"type", "stand_in"}, {"object", walker}, {"by", "chosen"}}).is_null());
    }
    std::vector<Json> pets = r.eventsOf("pet_spawn");
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_EQ(pets[0]["template"], pet);
    EXPECT_EQ(pets[0]["master"], walker);
    EXPECT_EQ(pets[0]["position"], position);

    const Point player = positionOf(r, walker);
    EXPECT_GT(player.z, -16.0f) << "the joystick walked the player up the street";
    EXPECT_LT(groundDistance(positionOf(r, pet + "(Clone)"), player), 3.0f) << "the pet came along";

    std::vector<std::string> feet;
    for (const Json& e : r.eventsOf("footprint")) {
        EXPECT_EQ(e["by"], walker);
        feet.push_back(e["foot"]);
    }
    ASSERT_GE(feet.size(), 3u) << "prints behind the walking player";
    for (std::size_t i = 0; i < feet.size(); ++i) EXPECT_EQ(feet[i], i % 2 == 0 ? "right" : "left") << i;
}

TEST_P(PetsE2E, TheTownsGateLeadsToThePetParkWhereTheChosenAnimalWalksBackToTown) {
    const int position = GetParam();
    const std::string animal = position % 2 == 0 ? "Dog" : "Spider";
    RunResult r = play("VehicleSelection", toTownAt(position) + R"({"joystick": [1.0, 0.0], "hold": 1.0}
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
    EXPECT_TRUE(r.first({{"type", "stand_in"}, {"by", "traveller"}}).is_null())
        << "neither the player nor the animal is carried into a scene without its place";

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

TEST_P(PetsE2E, ATownWithoutItsHusbandSpawnsTheChosenKindWhichTheCameraJoystickAndPetFollow) {
    const int position = GetParam();
    const std::string pet = kPets[std::size_t(position)];
    const fs::path scenes = townWithoutHusband(dir_);
    RunResult r = play("VehicleSelection", toTownAt(position) + R"js({"inspect": "Player(Clone)"}
{"joystick": [0.0, 1.0], "hold": 2.0}
{"frames": 90}
{"inspect": "Player(Clone)"}
{"inspect": ")js" + pet + R"js((Clone)"}
{"inspect": "FollowCamera"}
{"quit": true}
)js", scenes.string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.errors().empty());
    ASSERT_FALSE(r.sceneNames().empty());
    EXPECT_EQ(r.sceneNames().back(), "MainScene");

    std::vector<Json> spawns = r.eventsOf("player_spawn");
    ASSERT_EQ(spawns.size(), 1u);
    EXPECT_EQ(spawns[0]["mode"], "created");
    EXPECT_EQ(spawns[0]["template"], kKinds[std::size_t(position)]);
    EXPECT_EQ(spawns[0]["position"], position);
    std::vector<Json> pets = r.eventsOf("pet_spawn");
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_EQ(pets[0]["template"], pet);
    EXPECT_EQ(pets[0]["master"], "Player(Clone)");

    std::vector<Json> at = r.values("Player(Clone)");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0]["position"][2].get<float>(), -20.6f, 0.05f) << "made at the town's PlayerSpawn";
    const Point player = positionOf(r, "Player(Clone)");
    EXPECT_GT(player.z - at[0]["position"][2].get<float>(), 4.0f) << "the joystick walks the new player";
    EXPECT_LT(groundDistance(positionOf(r, pet + "(Clone)"), player), 3.0f) << "the pet follows it";
    EXPECT_LT(groundDistance(positionOf(r, "FollowCamera"), player), 6.0f) << "the camera follows it";
}

INSTANTIATE_TEST_SUITE_P(Positions, PetsE2E, ::testing::Values(0, 1, 2, 3));

TEST(PetParkE2E, TheNeighboursPuppyWalksToThePondAndStandsThere) {
    e2e::ScratchDir dir("petpark");
    auto script = dir.write("script.jsonl", R"({"frames": 600}
{"inspect": "FriendPuppy"}
{"frames": 120}
{"inspect": "FriendPuppy"}
{"quit": true}
)");
    RunResult r = e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene PetPark --script " + script.string(), dir,
                                    {.eventsToFile = true});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_EQ(r.eventsOf("companion_stop").size(), 1u);
    std::vector<Json> at = r.values("FriendPuppy");
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[0]["position"], at[1]["position"]) << "it stands once it has stopped";
    const Point stopped{at[1]["position"][0].get<float>(), 0, at[1]["position"][2].get<float>()};
    EXPECT_LT(groundDistance(stopped, Point{4.2f, 0, 7.2f}), 1.0f) << "within a unit of the pond side";
}

} // namespace
} // namespace pw
