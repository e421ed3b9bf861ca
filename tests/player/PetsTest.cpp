// The chosen player and pet by carousel position, the pets' replacement, the animal scene's set-up,
// companions walking to their stop, footprints laid across the way the character faces, and the
// per-position lists that are shorter than the carousel.

#include "combat/AttackTriggerC.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/store/Store.h"
#include "platform/ui/Joystick.h"
#include "player/FootprintSystem.h"
#include "player/FriendController.h"
#include "player/PlayerDeathModel.h"
#include "player/SpawnPetC.h"
#include "player/SpawnPlayerC.h"
#include "player/VehicleCamera.h"
#include "player/dogsactive.h"
#include "shell/gameplay.h"
#include "tests/player/PlayerWorld.h"
#include "util/AttackLinks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

namespace pw {
namespace {

// Tests the components that depend on gameplay::count, the carousel position, and those that act
// on the player or pet it selects. PetsWorld gives each test a world whose template factory builds
// simple objects by name and records what was made, logged and emitted. A typical test sets the
// position, lays out objects and lists, runs a frame so the components start, and then reads the
// scene and those records. The spawners meet the attack controller only through AttackLinks, which
// lets the small LinksOnly component take its place. The later tests cover walking companions and
// the placing, pace and fading of footprints.
static_assert(std::is_base_of_v<AttackLinks, AttackTriggerC>, "the spawners reach the attack controller through AttackLinks");

/// The attack controller's links without its combo machinery.
class LinksOnly : public Component, public AttackLinks {
public:
    Ref<GameObject> cam, companion;
    [[nodiscard]] GameObject* mainCamera() const override { return cam.get(); }
    // The setters only store what they are given and destroy nothing, so a camera or pet that
    // disappears in a test was removed by the spawner.
    void setMainCamera(GameObject* c) override { cam = c; }
    [[nodiscard]] GameObject* currentPet() const override { return companion.get(); }
    void setPet(GameObject* p) override { companion = p; }
};
PW_REGISTER_COMPONENT(LinksOnly) {}

// Both lists are indexed by carousel position, so their order matters: position 2 means "Smart"
// and "Puppy". The factory also uses the pet names to decide which objects become allies.
const std::vector<std::string> kKinds = {"Casual", "Sporty", "Smart", "Outdoor"};
const std::vector<std::string> kPets = {"Dog", "Spider", "Puppy", "Cat"};

// A world with its own records of log lines, events and template names. Set gameplay::count after
// constructing one, because the constructor resets the static records and an earlier value could
// be lost.
class PetsWorld {
public:
    World world;
    std::vector<std::string> logs;
    std::vector<Json> events;
    std::vector<std::string> made;

    PetsWorld() {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        // The tags have to be defined before the factory or object() puts them on something.
        for (const char* tag : {"Player", "Enemy", "Ally", "MainCamera"}) world.defineTag(tag);
        // Called with a template's name whenever one is instantiated, so the size of made is the
        // number of instances asked for.
        world.setTemplateFactory([this](World& w, std::string_view name, Transform* parent) {
            made.emplace_back(name);
            GameObject& o = w.createObject(std::string(name), parent);
            // Pets become allies with a friend AI and a status, a footprint stays a bare object,
            // and each other name is treated as a player, with the tag and status the spawners
            // look for.
            const bool pet = std::find(kPets.begin(), kPets.end(), name) != kPets.end();
            if (pet) {
                o.setTag("Ally");
                o.addComponent<AIfriendC>();
                o.addComponent<StatusC>();
            } else if (name != "Footprint") {
                o.setTag("Player");
                o.addComponent<StatusC>();
            }
            return &o;
        });
        sink_ = Log::addSink([this](LogLevel, std::string_view text) { logs.emplace_back(text); });
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    // The listener and the log sink both capture this object, and the sink is registered with the
    // shared Log, so they go first; clearing the world then cannot write into records about to be
    // destroyed.
    ~PetsWorld() {
        world.events().unlisten(listener_);
        Log::removeSink(sink_);
        world.clear();
        StaticRecords::resetAll();
    }
    // A copy would leave the callbacks pointing at the first object and remove the same
    // registrations twice.
    PetsWorld(const PetsWorld&) = delete;
    PetsWorld& operator=(const PetsWorld&) = delete;

    GameObject& object(const std::string& name, Vec3 at = Vec3(0), const char* tag = nullptr) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(at);
        if (tag) o.setTag(tag);
        return o;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }
    [[nodiscard]] int countLogContaining(const std::string& part) const {
        return int(std::count_if(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    // Returns copies in the order they were emitted; an event without a type is passed over
    // instead of failing.
    [[nodiscard]] std::vector<Json> eventsOf(const std::string& type) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e.value("type", "") == type) out.push_back(e);
        return out;
    }

private:
    int sink_ = 0;
    int listener_ = 0;
};

std::vector<TemplateRef> refs(const std::vector<std::string>& names) {
    std::vector<TemplateRef> out;
    for (const auto& n : names) out.push_back(TemplateRef{n});
    return out;
}

// [SECTION] the chosen player and pet ---------------------------------------------------------------

class ChosenByPosition : public ::testing::TestWithParam<int> {};

// Follows one position from the spawn point to the pet: the player is created, the camera, monster
// and joystick are pointed at it, and two summons in a row must leave one pet.
TEST_P(ChosenByPosition, ANewPlayerAndItsPetAreTheChosenKindsAndASecondSummonReplacesThePet) {
    const int position = GetParam();
    PetsWorld w;
    // Set before the first frame, when the spawner reads which entry to create.
    gameplay::count = position;
    GameObject& camera = w.object("FollowCamera", {0, 3, -5}, "MainCamera");
    auto* follow = camera.addComponent<Utiltiy::VehicleCamera>();
    GameObject& monster = w.object("Monster", {10, 0, 0}, "Enemy");
    auto* ai = monster.addComponent<AIsetC>();
    // The monster is about 6.3 units from the spawn point, well within this range.
    ai->detectRange = 50;
    GameObject& stickObject = w.object("joystick");
    auto* stick = stickObject.addComponent<Joystick>();
    // Two slots, to show that the new player is put into each and not just into the first.
    stick->targets.resize(2);
    GameObject& spawnPoint = w.object("PlayerSpawn", {4, 0, -2});
    // A turn that differs from the default, so the player's heading is seen to come from the spawn
    // point, and later the pet's from the player.
    spawnPoint.transform().setEulerAngles({0, 90, 0});
    spawnPoint.addComponent<SpawnPlayerC>()->players = refs(kKinds);
    w.frames(1);

    GameObject* player = w.world.findGameObjectWithTag("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name(), kKinds[std::size_t(position)]);
    EXPECT_EQ(w.made, std::vector<std::string>{kKinds[std::size_t(position)]});
    EXPECT_NEAR(glm::distance(player->transform().position(), Vec3(4, 0, -2)), 0, 1e-4f);
    EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1e-3f);
    EXPECT_EQ(follow->target.get(), player) << "the camera follows the new player";
    EXPECT_EQ(ai->followTarget.get(), player) << "the monsters hunt the new player";
    for (const JoystickTarget& t : stick->targets) EXPECT_EQ(t.target.get(), player) << "the joystick steers it";
    ASSERT_EQ(w.eventsOf("player_spawn").size(), 1u);
    EXPECT_EQ(w.eventsOf("player_spawn")[0]["mode"], "created");
    EXPECT_EQ(w.eventsOf("player_spawn")[0]["position"], position);

    // Two summons by the player's own skill: the second pet takes the first one's place.
    auto* links = player->addComponent<LinksOnly>();
    std::vector<GameObject*> pets;
    for (int summon = 0; summon < 2; ++summon) {
        GameObject& spawner = w.object("Summon", {1, 0, 1});
        // Names the caster. The summoning object itself is not turned, so the pet's yaw of 90 can
        // come only from this player.
        spawner.addComponent<BulletStatusC>()->shooter = player;
        spawner.addComponent<SpawnPetC>()->petPrefabs = refs(kPets);
        w.frames(1);
        GameObject* pet = links->currentPet();
        ASSERT_NE(pet, nullptr);
        EXPECT_EQ(pet->name(), kPets[std::size_t(position)]);
        EXPECT_EQ(pet->getComponent<AIfriendC>()->master.get(), player);
        EXPECT_NEAR(pet->transform().position().y, 0.3f, 1e-4f) << "raised by additionY";
        EXPECT_NEAR(pet->transform().eulerAngles().y, 90, 1e-3f) << "turned as its caster";
        pets.push_back(pet);
    }
    // One more frame lets the replaced pet and the second summoning object disappear before the
    // objects are counted.
    w.frames(1);
    EXPECT_EQ(w.world.findObjectsOfType<AIfriendC>().size(), 1u) << "one pet per caster";
    EXPECT_EQ(w.world.findObjectsOfType<SpawnPetC>().size(), 0u) << "a summoning object lasts one frame";
    EXPECT_EQ(w.eventsOf("pet_spawn").size(), 2u);
}

// Four positions for lists of four, so each entry is chosen once.
INSTANTIATE_TEST_SUITE_P(Positions, ChosenByPosition, ::testing::Values(0, 1, 2, 3));

// One way a player can arrive from an earlier scene. The name becomes part of the test's name, so
// it may hold only letters, digits and underscores.
struct KeptCase {
    const char* name;
    const char* spawnPointName; ///< on the kept player's status
    bool ownCamera;             ///< the kept player's attack controller still has its camera
    Vec3 expectedAt;
    int camerasLeft;            ///< "MainCamera" objects after the spawn
    bool aimsWithSceneCamera;
};

class KeptPlayer : public ::testing::TestWithParam<KeptCase> {};

// A player already in the scene is moved, not replaced. If his own camera came along, the scene's
// cameras give way to it; if not, they stay and he takes one of them.
TEST_P(KeptPlayer, IsMovedToItsNamedPointAndKeepsOneWorkingCamera) {
    const KeptCase& c = GetParam();
    PetsWorld w;
    w.object("Gate2", {7, 0, 7});
    GameObject& sceneCamera = w.object("SceneCamera", {0, 3, 0}, "MainCamera");
    // A second scene camera shows that both are removed when he brings his own: three tagged
    // cameras become one. Without his own, these two remain.
    w.object("SceneCamera2", {0, 3, 1}, "MainCamera");
    GameObject& player = w.object("Husband", {1, 0, 1}, "Player");
    player.addComponent<StatusC>()->spawnPointName = c.spawnPointName;
    auto* links = player.addComponent<LinksOnly>();
    GameObject& own = w.object("OwnCamera", {1, 2, 0}, "MainCamera");
    if (c.ownCamera) links->cam = &own;
    else w.world.destroy(own); // its camera stayed in the scene it came from
    // Lets the destroyed camera leave the scene before the spawner looks for cameras.
    w.frames(1);
    // The spawner stands at the origin, so a player who stays at (1, 0, 1) was not moved to it
    // when his named point is missing.
    w.object("PlayerSpawn").addComponent<SpawnPlayerC>()->players = refs(kKinds);
    w.frames(2);

    EXPECT_TRUE(w.made.empty()) << "a player is there already";
    EXPECT_NEAR(glm::distance(player.transform().position(), c.expectedAt), 0, 1e-4f);
    EXPECT_EQ(int(w.world.findGameObjectsWithTag("MainCamera").objects.size()), c.camerasLeft);
    // With two scene cameras to choose from, the one created first is taken.
    if (c.aimsWithSceneCamera) EXPECT_EQ(links->mainCamera(), &sceneCamera);
    else EXPECT_EQ(links->mainCamera(), &own);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptPlayer,
                         ::testing::Values(KeptCase{"brings_its_camera", "Gate2", true, {7, 0, 7}, 1, false},
                                           // A stale camera reference destroys nothing and takes the scene's camera.
                                           KeptCase{"camera_left_behind", "Gate2", false, {7, 0, 7}, 2, true},
                                           KeptCase{"unknown_point_stays", "Nowhere", true, {1, 0, 1}, 1, false},
                                           KeptCase{"no_point_named", "", true, {1, 0, 1}, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A scene that places its own player: the arrival point a gate left in the store wins over the
// one on his status, and is used up, so the next scene (or the next start) places him as before.
TEST(ScenesOwnPlayer, ComesOutAtTheArrivalPointAGateLeftInTheStoreOnce) {
    // The process number keeps test processes that run at the same time out of each other's store,
    // and the removal below clears what an earlier run may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("pw-arrival-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    {
        // The inner block ends the life of the store and the world before the directory is
        // deleted.
        PetsWorld w;
        auto store = Store::open(dir);
        ASSERT_NE(store, nullptr);
        // The spawner reaches the store as a service of the world, so it must be provided before
        // the frame that starts the spawner.
        w.world.services().provide(store.get());
        store->setString(kArrivalPointKey, "Gate2");
        w.object("Gate2", {7, 0, 7});
        w.object("SceneCamera", {0, 3, 0}, "MainCamera");
        GameObject& player = w.object("Husband", {1, 0, 1}, "Player");
        auto* status = player.addComponent<StatusC>();
        // No object has this name, so arriving at Gate2 can come only from the value in the store.
        status->spawnPointName = "Nowhere";
        w.object("PlayerSpawn").addComponent<SpawnPlayerC>();
        w.frames(1);
        EXPECT_NEAR(glm::distance(player.transform().position(), Vec3(7, 0, 7)), 0, 1e-4f);
        EXPECT_EQ(status->spawnPointName, "Gate2") << "he carries on with the point he came out at";
        EXPECT_FALSE(store->hasKey(kArrivalPointKey));

        // A second spawner (the next scene) finds nothing left and keeps him where he stands.
        player.transform().setPosition({2, 0, 2});
        // His status took over "Gate2" from the first spawner and would send him back there;
        // clearing it leaves the store as the only thing that could move him.
        status->spawnPointName.clear();
        w.object("PlayerSpawn2").addComponent<SpawnPlayerC>();
        w.frames(1);
        EXPECT_NEAR(glm::distance(player.transform().position(), Vec3(2, 0, 2)), 0, 1e-4f);
        ASSERT_EQ(w.eventsOf("player_spawn").size(), 2u);
        EXPECT_EQ(w.eventsOf("player_spawn")[0]["point"], "Gate2");
        EXPECT_EQ(w.eventsOf("player_spawn")[1]["point"], "");
        // The store was created after the world object and so is destroyed before it. Clearing
        // here removes the components while the service they may use is still alive.
        w.world.clear();
    }
    std::filesystem::remove_all(dir);
}

TEST(PetSpawner, LaidOutInTheSceneItSummonsForThePlayerAndWithoutOneItJustGoes) {
    PetsWorld w;
    gameplay::count = 2;
    GameObject& player = w.object("Husband", {0, 0, 0}, "Player");
    // No BulletStatusC names a shooter here, so the caster has to be the object tagged "Player".
    // Position 2 makes the pet a "Puppy".
    w.object("PetSpawn", {3, 0, 3}).addComponent<SpawnPetC>()->petPrefabs = refs(kPets);
    w.frames(1);
    auto pets = w.world.findObjectsOfType<AIfriendC>();
    ASSERT_EQ(pets.size(), 1u);
    EXPECT_EQ(pets[0]->gameObject().name(), "Puppy");
    EXPECT_EQ(pets[0]->master.get(), &player);

    // A second world without a player. Its single petPrefab is set, so the missing caster is the
    // only reason nothing is made; the spawner must still remove itself and log one line.
    PetsWorld empty;
    empty.object("PetSpawn").addComponent<SpawnPetC>()->petPrefab = TemplateRef{"Dog"};
    empty.frames(2);
    EXPECT_TRUE(empty.made.empty());
    EXPECT_EQ(empty.world.findObjectsOfType<SpawnPetC>().size(), 0u);
    EXPECT_EQ(empty.countLogContaining("no caster (shooter) and no player"), 1);
}

// [SECTION] lists shorter than the carousel ---------------------------------------------------------

struct ShortCase {
    int size;     ///< entries in the per-position list
    int position; ///< gameplay::count
    int shown;    ///< the entry shown, -1: none
    // Whether a line about the missing entry is expected. An empty list shows nothing and stays
    // silent.
    bool warned;
};

class ShortLists : public ::testing::TestWithParam<ShortCase> {};

// Gives the same list length and position to three components, since the death model, the animals
// and the footprints should settle on the same entry.
TEST_P(ShortLists, ShowTheChosenEntryElseTheFirstWithALineAndNothingForAnEmptyList) {
    const ShortCase& c = GetParam();
    PetsWorld w;
    gameplay::count = c.position;
    std::vector<GameObject*> deathModels, animals, looks, walkers;
    // The components exist before their lists are filled, which works because they first read them
    // in the frame run after the loop.
    auto* death = w.object("PlayerDeathBody").addComponent<PlayerDeathModel>();
    auto* dogs = w.object("Animals").addComponent<dogsactive>();
    auto* prints = w.object("Footprints").addComponent<FootprintSystem>();
    prints->footprint = TemplateRef{"Footprint"};
    for (int i = 0; i < c.size; ++i) {
        // Created active, so the entries found hidden later were hidden by the component, and the
        // chosen one was left on or shown again.
        deathModels.push_back(&w.object("Fallen" + std::to_string(i)));
        animals.push_back(&w.object("Animal" + std::to_string(i)));
        looks.push_back(&w.object("Look" + std::to_string(i)));
        walkers.push_back(&w.object("Walker" + std::to_string(i), {float(i) * 10, 0, 0}));
        death->models.emplace_back(deathModels.back());
        dogs->models.emplace_back(animals.back());
        dogs->animalModels.emplace_back(looks.back());
        prints->players.emplace_back(walkers.back());
    }
    w.frames(1);
    for (int i = 0; i < c.size; ++i) {
        EXPECT_EQ(deathModels[std::size_t(i)]->activeSelf(), i == c.shown) << "death model " << i;
        EXPECT_EQ(animals[std::size_t(i)]->activeSelf(), i == c.shown) << "animal " << i;
        EXPECT_EQ(looks[std::size_t(i)]->activeSelf(), i == c.shown) << "look " << i;
    }
    GameObject* walker = prints->character();
    EXPECT_EQ(walker, c.shown < 0 ? nullptr : walkers[std::size_t(c.shown)]);
    // Asked for by hand while the walker stands still, so the single print is this call's; with no
    // walker the call must simply do nothing.
    prints->drawFootprint("Walking");
    EXPECT_EQ(w.made.size(), c.shown < 0 ? 0u : 1u) << "a print for the walker there is";
    // Only the presence of the line is checked, not how often it comes, since several components
    // here can each report the same short list.
    EXPECT_EQ(w.countLogContaining("has no entry for choice") > 0, c.warned);
}

// Position 3 in a list of two falls back to entry 0 with a line in the log, and so does -1 in a
// full list. Four entries with position 3 or 0 are in range and log nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ShortLists,
                         ::testing::Values(ShortCase{4, 3, 3, false}, ShortCase{4, 0, 0, false}, ShortCase{2, 3, 0, true},
                                           ShortCase{1, 2, 0, true}, ShortCase{0, 1, -1, false},
                                           ShortCase{4, -1, 0, true}));

// [SECTION] the animal scene ------------------------------------------------------------------------

struct AnimalCase {
    // Whether each animal is assigned to the component and whether it is shown are varied
    // separately, because a missing reference and a hidden animal give different answers.
    bool dogSet, spiderSet;
    bool dogShown, spiderShown;
    const char* activePlayer;   ///< "" for none
    const char* activeJoystick; ///< "" for none
};

class AnimalInPlay : public ::testing::TestWithParam<AnimalCase> {};

TEST_P(AnimalInPlay, AnswersTheAnimalAndTheJoystickInPlay) {
    const AnimalCase& c = GetParam();
    PetsWorld w;
    auto* dogs = w.object("Animals").addComponent<dogsactive>();
    GameObject& dog = w.object("Dog");
    GameObject& spider = w.object("Spider");
    // No frame is run in this test, so the component's start cannot change which animals are shown
    // and the answers rest on the flags of the case.
    dog.setActive(c.dogShown);
    spider.setActive(c.spiderShown);
    if (c.dogSet) dogs->germanshepherds = &dog;
    if (c.spiderSet) dogs->spider = &spider;
    dogs->joysticks = &w.object("DogJoystick");
    dogs->spider_joystick = &w.object("SpiderJoystick");
    GameObject* player = dogs->getActivePlayer();
    EXPECT_EQ(player ? player->name() : std::string(), c.activePlayer);
    GameObject* stick = dogs->getActiveJoystick();
    EXPECT_EQ(stick ? stick->name() : std::string(), c.activeJoystick);
}

// The two answers do not always agree. With both animals assigned but hidden, the player is the
// dog while the joystick is the spider's. With only one assigned there is no player at all, yet a
// joystick is still returned.
INSTANTIATE_TEST_SUITE_P(Cases, AnimalInPlay,
                         ::testing::Values(AnimalCase{true, true, true, false, "Dog", "DogJoystick"},
                                           AnimalCase{true, true, false, true, "Spider", "SpiderJoystick"},
                                           AnimalCase{true, true, false, false, "Dog", "SpiderJoystick"},
                                           AnimalCase{true, false, true, false, "", "DogJoystick"},
                                           AnimalCase{false, true, false, true, "", "SpiderJoystick"},
                                           AnimalCase{false, false, false, false, "", "DogJoystick"}));

class AnimalScene : public ::testing::TestWithParam<int> {};

TEST_P(AnimalScene, ShowsTheChosenAnimalWithItsOwnJoystickAndCameraThenPutsThemAway) {
    const int position = GetParam();
    PetsWorld w;
    gameplay::count = position;
    // Slowed time is left over on entry; the scene has to put it back to 1, which the timed wait
    // further down also needs in order to last as many frames as expected.
    w.world.setTimeScale(0.2f);
    GameObject& dog = w.object("Dog");
    auto* dogAnimator = dog.addComponent<Animator>();
    dogAnimator->setControllerData(test::characterController());
    GameObject& spider = w.object("Spider");
    GameObject& brown = w.object("BrownCoat");
    GameObject& black = w.object("BlackSpider");
    GameObject& white = w.object("WhiteCoat");
    GameObject& red = w.object("RedSpider");
    GameObject& dogStick = w.object("DogJoystick");
    GameObject& spiderStick = w.object("SpiderJoystick");
    // Both start hidden, so the one found active after the frame was switched on by the scene.
    dogStick.setActive(false);
    spiderStick.setActive(false);
    GameObject& camera = w.object("Camera", Vec3(0), "MainCamera");
    auto* follow = camera.addComponent<Utiltiy::VehicleCamera>();
    auto* dogs = w.object("Animals").addComponent<dogsactive>();
    dogs->germanshepherds = &dog;
    dogs->spider = &spider;
    // Each animal stands in the list twice. At position 0 the dog is also entry 2, so hiding the
    // entries not chosen must not leave the chosen animal hidden.
    dogs->models = {&dog, &spider, &dog, &spider};
    dogs->animalModels = {&brown, &black, &white, &red};
    dogs->joysticks = &dogStick;
    dogs->spider_joystick = &spiderStick;
    dogs->cams = &camera;
    w.frames(1);

    // Even positions are the dog and odd ones the spider, as in the list above; the looks are four
    // separate objects and follow the position itself.
    const bool dogInPlay = position % 2 == 0;
    EXPECT_EQ(w.world.timeScale(), 1.0f);
    EXPECT_EQ(dog.activeSelf(), dogInPlay);
    EXPECT_EQ(spider.activeSelf(), !dogInPlay);
    std::vector<GameObject*> lookList = {&brown, &black, &white, &red};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lookList[std::size_t(i)]->activeSelf(), i == position) << "look " << i;
    EXPECT_EQ(dogStick.activeSelf(), dogInPlay);
    EXPECT_EQ(spiderStick.activeSelf(), !dogInPlay);
    EXPECT_EQ(follow->target.get(), dogInPlay ? &dog : &spider);
    EXPECT_EQ(dogs->getActiveCamera(), &camera);

    // Set on the dog whichever animal is in play, so the flag must be cleared even while the dog
    // is hidden.
    dogAnimator->setBool("run", true);
    dogs->disableComponents();
    w.frames(20); // a third of a second: not yet
    EXPECT_TRUE(dogStick.activeSelf() || spiderStick.activeSelf());
    // Forty frames make two thirds of a second, so the joysticks go away somewhere between a third
    // and two thirds of a second after the call.
    w.frames(20);
    EXPECT_FALSE(dogStick.activeSelf());
    EXPECT_FALSE(spiderStick.activeSelf());
    EXPECT_FALSE(dogAnimator->getBool("run"));
}

INSTANTIATE_TEST_SUITE_P(Positions, AnimalScene, ::testing::Values(0, 1, 2, 3));

// [SECTION] companions ------------------------------------------------------------------------------

TEST(Companion, WalksToItsStoppingPointStopsWithinAUnitAndStandsWithoutOne) {
    PetsWorld w;
    GameObject& mate = w.object("Mate", {0, 0, 0});
    auto* animator = mate.addComponent<Animator>();
    animator->setControllerData(test::characterController());
    auto* walker = mate.addComponent<FriendController>();
    walker->m_StoppingPoint = &w.object("Porch", {0, 0, 6});
    w.frames(1);
    EXPECT_TRUE(animator->getBool("walk"));
    w.frames(60); // a second at 1.5 units per second
    EXPECT_TRUE(walker->isWalking());
    EXPECT_NEAR(mate.transform().position().z, 1.5f, 0.1f);
    // Five units at 1.5 per second take about 3.3 s, or 200 frames; the 241 run in total are
    // enough to arrive and be seen standing.
    w.frames(180);
    EXPECT_FALSE(walker->isWalking());
    EXPECT_FALSE(walker->enabled());
    EXPECT_FALSE(animator->getBool("walk"));
    EXPECT_LT(walker->distanceLeft(), FriendController::kStopDistance);
    // A frame covers only 0.025 units, so stopping at the first distance below 1 leaves more than
    // 0.9.
    EXPECT_GT(walker->distanceLeft(), 0.9f) << "it stops as it comes within a unit";
    EXPECT_EQ(w.eventsOf("companion_stop").size(), 1u);

    GameObject& lost = w.object("Child", {2, 0, 2});
    auto* nowhere = lost.addComponent<FriendController>();
    w.frames(30);
    EXPECT_FALSE(nowhere->enabled());
    EXPECT_NEAR(glm::distance(lost.transform().position(), Vec3(2, 0, 2)), 0, 1e-5f);
    // One line over thirty frames: the component disables itself at once and does not repeat the
    // warning.
    EXPECT_EQ(w.countLogContaining("m_StoppingPoint is not set"), 1);
}

// [SECTION] footprints ------------------------------------------------------------------------------

struct FacingCase {
    float pitch, yaw;
};

class FootprintFacing : public ::testing::TestWithParam<FacingCase> {};

// Asks for three prints in a row and compares their places with the character's right side, worked
// out separately from yaw alone.
TEST_P(FootprintFacing, PrintsLieAcrossTheWayTheCharacterFacesRightFootFirst) {
    const FacingCase& c = GetParam();
    PetsWorld w;
    GameObject& walker = w.object("Walker", {5, 0, -3});
    walker.transform().setEulerAngles({c.pitch, c.yaw, 0});
    auto* prints = w.object("Footprints").addComponent<FootprintSystem>();
    prints->footprint = TemplateRef{"Footprint"};
    // The same walker in each of the four slots makes the result independent of the carousel
    // position, which this test does not set.
    prints->players = {&walker, &walker, &walker, &walker};
    w.frames(1);

    // The character's right, level with the ground: up x forward of its own heading.
    Transform& probe = w.object("Probe").transform();
    // The probe takes the yaw but not the pitch, so a character looking down by 30 degrees is
    // still expected to leave prints level with the ground. With forward (0, 0, 1) the cross
    // product gives (1, 0, 0).
    probe.setEulerAngles({0, c.yaw, 0});
    const Vec3 right = glm::normalize(glm::cross(Vec3(0, 1, 0), probe.forward()));

    std::vector<Vec3> at;
    std::vector<std::string> feet;
    for (int i = 0; i < 3; ++i) {
        prints->drawFootprint("Walking");
        w.frames(31); // past the half-second pause
    }
    for (const Json& e : w.eventsOf("footprint")) {
        feet.push_back(e["foot"]);
        at.push_back({e["at"][0].get<float>(), e["at"][1].get<float>(), e["at"][2].get<float>()});
    }
    ASSERT_EQ(at.size(), 3u);
    EXPECT_EQ(feet, (std::vector<std::string>{"right", "left", "right"}));
    const Vec3 centre(5, 0, -3);
    for (std::size_t i = 0; i < at.size(); ++i) {
        // Right prints are offset to the positive side and left ones to the negative, both by the
        // same distance from the walker.
        const float side = feet[i] == "right" ? 1.0f : -1.0f;
        EXPECT_NEAR(glm::distance(at[i], centre + side * FootprintSystem::kFootOffset * right), 0, 1e-4f)
            << feet[i] << " print at pitch " << c.pitch << " yaw " << c.yaw;
    }
    // Each print is turned back along the heading, flat on the ground.
    GameObject* print = w.world.find("Footprint");
    ASSERT_NE(print, nullptr);
    const Vec3 e = print->transform().eulerAngles();
    // Adding 720 keeps the difference positive before the remainder is taken: at yaw 270 a print
    // turned to 90 gives 540, which leaves 180.
    EXPECT_NEAR(std::fmod(e.y - c.yaw + 720.0f, 360.0f), 180.0f, 1e-2f);
    EXPECT_NEAR(std::fmod(e.x + 360.0f, 360.0f), 0, 1e-2f);
}

// Quarter turns, one heading between the axes and one pitched character, which shows that looking
// down does not tilt or shift the prints.
INSTANTIATE_TEST_SUITE_P(Headings, FootprintFacing,
                         ::testing::Values(FacingCase{0, 0}, FacingCase{0, 90}, FacingCase{0, 180}, FacingCase{0, 270},
                                           FacingCase{0, 45}, FacingCase{30, 90}),
                         [](const auto& info) {
                             return "pitch" + std::to_string(int(info.param.pitch)) + "_yaw" + std::to_string(int(info.param.yaw));
                         });

struct PaceCase {
    const char* state;
    float seconds; ///< prints asked for every frame over this long
    int prints;
};

class FootprintPace : public ::testing::TestWithParam<PaceCase> {};

// Asks for a print in each frame and lets the pause after the last one decide how many appear. The
// walker does not move, so it adds no prints of its own.
TEST_P(FootprintPace, APauseFollowsEachPrintByGait) {
    const PaceCase& c = GetParam();
    PetsWorld w;
    GameObject& walker = w.object("Walker");
    auto* prints = w.object("Footprints").addComponent<FootprintSystem>();
    prints->footprint = TemplateRef{"Footprint"};
    prints->players = {&walker};
    w.frames(1);
    // The added half rounds to the nearest frame; 0.05 x 60 could otherwise fall just below 3 and
    // be cut to 2.
    const int frames = int(c.seconds * 60 + 0.5f);
    for (int i = 0; i < frames; ++i) {
        prints->drawFootprint(c.state);
        w.frames(1);
    }
    EXPECT_EQ(int(w.eventsOf("footprint").size()), c.prints) << c.state;
}

// Walking prints come at 0 and 0.5 s, and the next would fall outside the second. Running prints
// come at about 0, 0.3, 0.6 and 0.9 s. With no earlier print there is no pause to keep, so three
// frames of "Crawling" give three prints.
INSTANTIATE_TEST_SUITE_P(Gaits, FootprintPace,
                         ::testing::Values(PaceCase{"Walking", 1.0f, 2}, PaceCase{"Running", 1.0f, 4},
                                           // Another word keeps the pause of the last print (0 before any).
                                           PaceCase{"Crawling", 0.05f, 3}));

// Here the component draws by itself, judging the gait from how far the walker's position moves
// per frame; the test only moves the transform.
TEST(FootprintTrail, AWalkingCharacterLeavesPrintsThatFadeAndAStandingOneNone) {
    PetsWorld w;
    GameObject& walker = w.object("Walker");
    auto* prints = w.object("Footprints").addComponent<FootprintSystem>();
    prints->footprint = TemplateRef{"Footprint"};
    prints->players = {&walker};
    // Shorter than the 200 frames, about 3.3 s, that run at the end, so even the last running
    // print is gone by then.
    prints->printLifetime = 2;
    w.frames(60);
    EXPECT_TRUE(w.eventsOf("footprint").empty()) << "standing still";
    for (int i = 0; i < 60; ++i) { // a second at 3 units per second
        walker.transform().setPosition(walker.transform().position() + Vec3(0, 0, 3.0f / 60));
        w.frames(1);
    }
    EXPECT_EQ(w.eventsOf("footprint").size(), 2u) << "walking: a print every half second";
    for (int i = 0; i < 60; ++i) { // a second at 8: running
        walker.transform().setPosition(walker.transform().position() + Vec3(0, 0, 8.0f / 60));
        w.frames(1);
    }
    // Events are counted from the start of the test, so six means the two walking prints plus four
    // more in the running second.
    EXPECT_EQ(w.eventsOf("footprint").size(), 6u) << "running: the walking pause ends, then one every 0.3 s";
    w.frames(200);
    EXPECT_EQ(w.world.find("Footprint"), nullptr) << "prints fade after their lifetime";
}

} // namespace
} // namespace pw
