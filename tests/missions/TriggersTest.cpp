// The mission triggers: level-end points, tutorial pages and the "Tutorial" key, doors, the
// room switches, the camera marker and the teleporter.

#include "tests/missions/MissionWorld.h"

#include "missions/CamSwitchPoint.h"
#include "missions/DoorController.h"
#include "missions/DoubleCheck.h"
#include "missions/OutterDoubleCheck.h"
#include "missions/TeleporterC.h"
#include "missions/TriggerLevelEnd.h"
#include "missions/Tutorials.h"
#include "platform/anim/Animator.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "util/ProgressKeys.h"

#include <gtest/gtest.h>

#include <fstream>

namespace pw::test {
namespace {

using Utiltiy::LevelState;

/// An object with a collider and tag, to enter trigger volumes by hand.
Collider& visitor(MissionWorld& m, const char* name, const char* tag, int layer = 0) {
    GameObject& o = m.object(name);
    // "Untagged" is skipped and the object keeps the tag it was created with. Any other tag has to
    // be known to the world first, so the tests call defineTag, or load a build file that lists
    // the tag, before they come here.
    if (std::string(tag) != "Untagged") o.setTag(tag);
    o.setLayer(layer);
    // The collider belongs to its object, so the reference is good for as long as that object
    // lives in the mission world.
    return *o.addComponent<SphereCollider>();
}

// [SECTION] level-end points -----------------------------------------------------------------------

struct EndCase {
    const char* name;
    TriggerLevelEnd::DetectionBase base;
    TriggerLevelEnd::CallType call;
    const char* tag;
    int layer;
    // Recognised means that the point reacts at all: its effect object goes off and the arrow is
    // no longer needed.
    bool recognised;
    // Success goes further than recognition: the visitor's body is frozen and the level counts as
    // cleared.
    bool succeeds;
};

class LevelEnd : public ::testing::TestWithParam<EndCase> {};

// Sends one visitor into one configured point and checks the reaction in two stages: what changes
// during the trigger call itself, then what the director has done about 2 s later.
TEST_P(LevelEnd, RecognisesByTagOrLayerAndOnlyASuccessPointReportsSuccess) {
    const EndCase& c = GetParam();
    MissionWorld m;
    m.world.defineTag("Player");
    m.world.defineTag("Enemy");
    LevelManager& director = m.addLevelManager();
    GameObject& goal = m.object("Goal", &director.gameObject());
    auto* end = goal.addComponent<TriggerLevelEnd>();
    end->detectionBase = c.base;
    end->callType = c.call;
    end->particles = &m.object("Effect", &goal);
    Collider& other = visitor(m, "Visitor", c.tag, c.layer);
    auto* body = other.gameObject().addComponent<Rigidbody>();
    m.frames(1);
    // The flag is static and outlives the world of a single case, so it is raised here. If it
    // reads false afterwards, this trigger lowered it.
    LevelState::needarrow = true;
    m.world.sendTriggerEnter(goal, other);
    // The effect starts active, so the check is inverted: a recognised visitor switches it off.
    EXPECT_EQ(!end->particles->activeSelf(), c.recognised) << c.name;
    EXPECT_EQ(!LevelState::isArrowNeeded(), c.recognised) << c.name;
    // The "fail point" and "manager point" rows are recognised yet expect no freeze, which ties
    // the freeze to success and not to recognition.
    EXPECT_EQ(body->constraints == RigidbodyConstraints::FreezeAll, c.succeeds) << c.name;
    // The wait also runs for rows that expect no success, so a cleared flag set late by mistake
    // would still be caught.
    m.run(2.1f); // the director's success sequence sets the cleared flag 2 s later
    EXPECT_EQ(LevelState::levelCleared(), c.succeeds) << c.name;
}

using DB = TriggerLevelEnd::DetectionBase;
using CT = TriggerLevelEnd::CallType;
// Rows 3 and 4 separate the two bases: an untagged visitor on layer 8 is accepted, while one
// tagged "Player" on layer 0 is refused, so with LAYER the tag does not count. The last two rows
// keep the good visitor and change the call type alone.
INSTANTIATE_TEST_SUITE_P(Table, LevelEnd,
                         ::testing::Values(EndCase{"player by tag", DB::TAG, CT::LEVEL_SUCCESS, "Player", 0, true, true},
                                           EndCase{"enemy by tag", DB::TAG, CT::LEVEL_SUCCESS, "Enemy", 0, false, false},
                                           EndCase{"layer 8", DB::LAYER, CT::LEVEL_SUCCESS, "Untagged", 8, true, true},
                                           EndCase{"player on layer 0", DB::LAYER, CT::LEVEL_SUCCESS, "Player", 0, false, false},
                                           EndCase{"fail point", DB::TAG, CT::LEVEL_FAIL, "Player", 0, true, false},
                                           EndCase{"manager point", DB::TAG, CT::LEVEL_MANAGER, "Player", 0, true, false}));

// [SECTION] tutorial pages -------------------------------------------------------------------------

TEST(Tutorials, ShowsOnePageAPressAndThePressAfterTheLastStartsTheSearchTask) {
    MissionWorld m;
    LevelManager& director = m.addLevelManager();
    // The position differs from the origin so that the last position check cannot pass by default:
    // the ground player has to be moved here by the hand-over.
    director.m_l1playerPosition->transform().setPosition({-2, 0, -6});
    GameObject& panel = m.object("TutorialPanel", nullptr, false);
    auto* image = panel.addComponent<Image>();
    std::vector<GameObject*> pages;
    // The pages are handed to nobody; Tutorials gets the panel's image and the director. The order
    // in which they are created under the panel is therefore the order in which they must appear.
    for (int i = 0; i < 3; ++i) pages.push_back(&m.object(fmt::format("Page{}", i), &panel, false));
    auto* tutorials = m.object("Tutorials").addComponent<Tutorials>();
    tutorials->tutorialPanel = image;
    tutorials->levelManager = &director;
    m.frames(1);

    // Presses 1 to 3: page k alone is on, and the key reads 0 (not finished).
    for (int press = 0; press < 3; ++press) {
        tutorials->tutorialOk();
        EXPECT_TRUE(panel.activeSelf());
        // With press 1, press is 0 and page 0 alone must be on; with press 2, page 0 must be off
        // again and page 1 on.
        for (int k = 0; k < 3; ++k) EXPECT_EQ(pages[std::size_t(k)]->activeSelf(), k == press) << "press " << press + 1;
        // The fallback of -1 tells a key that was never written from one that holds 0.
        EXPECT_EQ(m.store->getInt(std::string(keys::Tutorial), -1), 0);
    }
    // Press 4: the panel goes, the key reads 1, time stops for the hand-over and runs again.
    tutorials->tutorialOk();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(m.store->getInt(std::string(keys::Tutorial)), 1);
    EXPECT_EQ(m.world.timeScale(), 0);
    // World frames still run at time scale 0, and two of them are enough for the hand-over to end
    // and set the scale back to 1.
    m.frames(2);
    EXPECT_EQ(m.world.timeScale(), 1);
    EXPECT_EQ(director.m_InsText->text, LevelManager::kTextSearchInstruction);
    EXPECT_EQ(director.m_groundPlayer->transform().position(), Vec3(-2, 0, -6));
    // The whole write history is compared, not just the final value: the 1 is written once, and
    // last, so a tutorial broken off half way is never stored as finished.
    EXPECT_EQ(m.writesOf("Tutorial"), (std::vector<Json>{0, 0, 0, 0, 1}));
}

TEST(Tutorials, AMissingPanelIsReportedAndNothingElseHappens) {
    MissionWorld m;
    auto* tutorials = m.object("Tutorials").addComponent<Tutorials>();
    m.frames(1);
    tutorials->tutorialOk();
    // The press must not count without a panel, so progress stays at 0 and the report appears once
    // for the one press.
    EXPECT_EQ(tutorials->progress, 0);
    EXPECT_EQ(m.countLog("Tutorials Tutorials: tutorialPanel is not set"), 1);
}

// [SECTION] doors, rooms, markers, teleporter ------------------------------------------------------

TEST(DoorController, ThePlayerGetsTheButtonAndTheButtonOrAnEnemyOpensTheDoor) {
    MissionWorld m;
    m.world.defineTag("Player");
    m.world.defineTag("Enemy");
    GameObject& door = m.object("Door");
    auto* animator = door.addComponent<Animator>();
    auto* controller = door.addComponent<DoorController>();
    // The button starts hidden and the marker starts visible, so both must change before the
    // checks below can pass.
    controller->OpenButton = &m.object("OpenButton", nullptr, false);
    controller->particles = &m.object("DoorMarker");
    Collider& player = visitor(m, "Husband", "Player");
    Collider& enemy = visitor(m, "Granny", "Enemy");
    m.frames(1);
    // The test never assigns m_Animator; the controller has to find the Animator on its own object
    // by the end of the first frame.
    ASSERT_EQ(controller->m_Animator.get(), animator);
    m.world.sendTriggerEnter(door, player);
    EXPECT_TRUE(controller->OpenButton->activeSelf());
    m.world.sendTriggerExit(door, player);
    EXPECT_FALSE(controller->OpenButton->activeSelf());
    // The player has left and the button is hidden, so a button seen after this call could come
    // from the enemy alone.
    m.world.sendTriggerEnter(door, enemy);
    EXPECT_FALSE(controller->OpenButton->activeSelf());
    // The exit above hid the button, so the player enters again before OpenDoor has to take both
    // the button and the marker away.
    m.world.sendTriggerEnter(door, player);
    controller->OpenDoor();
    EXPECT_FALSE(controller->OpenButton->activeSelf());
    EXPECT_FALSE(controller->particles->activeSelf());
}

TEST(DoubleCheck, TheCountdownSwitchesTheRoomOffUnlessThePlayerEntersFirst) {
    // Each round builds its own world, so the second countdown starts with nothing left over from
    // the first.
    for (bool entersFirst : {false, true}) {
        MissionWorld m;
        m.world.defineTag("Player");
        GameObject& room = m.object("Room");
        auto* check = room.addComponent<DoubleCheck>();
        check->RoomItems = &m.object("RoomItems");
        Collider& player = visitor(m, "Husband", "Player");
        m.frames(1);
        check->StartCountDown();
        m.run(5);
        if (entersFirst) m.world.sendTriggerEnter(room, player);
        // Together with the first 5 s this makes 10.5 s, just past the countdown of 10. An entry
        // at 5 s therefore falls in the middle of the count.
        m.run(5.5f);
        EXPECT_EQ(check->RoomItems->activeSelf(), entersFirst);
        // Both outcomes end alike, with the component disabled and the time back at 10, ready for
        // another StartCountDown.
        EXPECT_FALSE(check->enabled());
        EXPECT_FLOAT_EQ(check->time, 10);
        EXPECT_EQ(m.countLog("Update Items Off."), entersFirst ? 0 : 1);
    }
}

TEST(OutterDoubleCheck, EnteringWithinSixSecondsKeepsTheRoomOn) {
    // The value -1 stands for a player who stays outside until the switch-off.
    for (float enterAt : {3.0f, -1.0f}) {
        MissionWorld m;
        m.world.defineTag("Player");
        GameObject& room = m.object("Room");
        auto* check = room.addComponent<OutterDoubleCheck>();
        check->RoomItems = &m.object("RoomItems");
        Collider& player = visitor(m, "Husband", "Player");
        m.frames(1);
        check->SwitchOffRoom();
        if (enterAt > 0) {
            m.run(enterAt);
            m.world.sendTriggerEnter(room, player);
        }
        // Either round ends after the six seconds: 3 + 7 = 10 s with an entry, 7 s without one.
        m.run(7);
        EXPECT_EQ(check->RoomItems->activeSelf(), enterAt > 0);
        // Entering after the switch-off brings the contents back.
        m.world.sendTriggerEnter(room, player);
        EXPECT_TRUE(check->RoomItems->activeSelf());
    }
}

TEST(CamSwitchPoint, FiresOnceForItsTag) {
    MissionWorld m;
    m.world.defineTag("Player");
    m.world.defineTag("Enemy");
    GameObject& marker = m.object("Marker");
    marker.addComponent<CamSwitchPoint>()->m_Tag = "Player";
    m.frames(1);
    // The wrong tag comes first and must leave the marker active; if it used the marker up, the
    // player's entry below would prove nothing.
    m.world.sendTriggerEnter(marker, visitor(m, "Granny", "Enemy"));
    EXPECT_TRUE(marker.activeSelf());
    m.world.sendTriggerEnter(marker, visitor(m, "Husband", "Player"));
    // Firing switches off the marker's own object, and that is what keeps it from firing again.
    EXPECT_FALSE(marker.activeSelf());
}

TEST(TeleporterC, WithoutASceneServiceItReportsAndTheSceneStays) {
    MissionWorld m;
    m.world.defineTag("Player");
    GameObject& gate = m.object("Gate");
    auto* teleporter = gate.addComponent<TeleporterC>();
    // The defaults are checked before anything sets them, because the expected log line below
    // contains the default map name.
    EXPECT_EQ(teleporter->teleportToMap, "Level1");
    EXPECT_EQ(teleporter->spawnPointName, "PlayerSpawn1");
    m.frames(1);
    m.world.sendTriggerEnter(gate, visitor(m, "Husband", "Player"));
    EXPECT_EQ(m.countLog("TeleporterC Gate: no scene loading service, 'Level1' is not loaded"), 1);
    EXPECT_TRUE(gate.activeSelf());
}

TEST(TeleporterC, HandsItsSpawnPointToThePlayersStatus) {
    MissionWorld m;
    m.world.defineTag("Player");
    GameObject& gate = m.object("Gate");
    gate.addComponent<TeleporterC>()->spawnPointName = "BesideTheHouse";
    Collider& husband = visitor(m, "Husband", "Player");
    // The status sits on the object that enters, and the gate has to find it there through the
    // collider. There is no scene service in this test either, so the spawn point is passed on
    // without one.
    auto* status = husband.gameObject().addComponent<StatusC>();
    m.frames(1);
    m.world.sendTriggerEnter(gate, husband);
    EXPECT_EQ(status->spawnPointName, "BesideTheHouse");
    EXPECT_EQ(m.countLog("TeleporterC Gate: Husband has no StatusC, the spawn point is not passed on"), 0);
}

TEST(TeleporterC, LoadsItsSceneWhenThePlayerEnters) {
    MissionWorld m;
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    const auto dir = std::filesystem::temp_directory_path() / fmt::format("pw-teleporter-{}", getpid());
    std::filesystem::create_directories(dir);
    // The "Player" tag used further down comes from this list, as the test makes no defineTag
    // call.
    std::ofstream(dir / "build.json") << R"({"scenes": ["Here", "Level1"], "tags": ["Player"]})";
    std::ofstream(dir / "Here.json") << R"({"objects": []})";
    std::ofstream(dir / "Level1.json") << R"({"objects": [{"id": "spawn", "name": "PlayerSpawn1"}]})";
    {
        // The manager refers to the world and reads from the directory, so its scope ends before
        // the directory is removed.
        SceneManager scenes(m.world, dir);
        ASSERT_TRUE(scenes.loadScene("Here"));
        // The gate is made after "Here" has loaded, since loading a scene removes the objects of
        // the one before, as the check on "Gate" below shows.
        GameObject& gate = m.object("Gate");
        gate.addComponent<TeleporterC>();
        m.frames(1);
        m.world.sendTriggerEnter(gate, visitor(m, "Husband", "Player"));
        // The scene is looked at after a further frame, not straight after the trigger, which
        // leaves the change of scene time to take place.
        m.frames(1);
        EXPECT_EQ(m.world.activeScene().name, "Level1");
        EXPECT_NE(m.world.find("PlayerSpawn1"), nullptr);
        EXPECT_EQ(m.world.find("Gate"), nullptr);
        // The objects are cleared while the scene manager still exists, so none of them outlives
        // it.
        m.world.clear();
    }
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace pw::test
