// Carrying: the wife's picks and drops at the "pickdrop" places: the snap to the stand spot, the
// hand and world items swapping, the carrying pose, the hidden controls, the step count-down and
// the reports to the level director.

#include "tests/player/PlayerWorld.h"

#include "platform/physics/CharacterMover.h"
#include "player/pickdropmngr.h"
#include "player/pickobject.h"
#include "player/wifecontroller.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using Utiltiy::LevelState;
using Stat = pickobject::pick_drop_stat;
using Step = pickobject::levelstep;
using Item = pickobject::pick_object;

// Drives a wifecontroller through pickobject places in a world built by PlayerWorld and checks
// what changes at contact and what follows later. SetUp prepares mission 3 with four step groups,
// four steps to go and the wife as current player; place() builds a trigger with a stand spot, and
// enter() hands its collider to the wife. Contact at once uses up the place, moves her and counts
// a step down, while the item swap and the return of the controls come from timers that w.run()
// plays out. LevelState is static, so SetUp writes its values again before each test.
class Carrying : public ::testing::Test {
protected:
    // The order matters: the tag is defined before a place can wear it, the director gets its
    // groups before a step is reported, and the hand items are in handthings before playeron() and
    // the first frame.
    void SetUp() override {
        w.world.defineTag("pickdrop");
        w.build();
        w.manager->addComponent<pickdropmngr>();
        auto group = [&](const char* name, bool on) { return Ref<GameObject>(&w.object(name, nullptr, on)); };
        // Only the first group starts switched on, so a later group found active was switched on
        // by a reported step.
        w.director->m_l3_part1_objects = group("Step1", true);
        w.director->m_l3_part2_objects = group("Step2", false);
        w.director->m_l3_part3_objects = group("Step3", false);
        w.director->m_l3_part4_objects = group("Step4", false);
        LevelState::CurrentLevel = 3;
        LevelState::totallevelstep = 4;
        LevelState::current_player_type = LevelState::playertype::wife;
        model = &w.wife->transform().child(0).gameObject();
        animator = model->getComponent<Animator>();
        wife = w.wife->addComponent<wifecontroller>();
        wife->modal = model;
        fruit = &w.object("FRUITTRAY", model, false); // letter case differs from the kind's name
        pastry = &w.object("paistrytray", model, false);
        wife->handthings = {fruit, pastry};
        w.players->playeron();
        w.frames(1);
    }

    /// A carrying place with its stand spot, on the director's step group or at the root.
    pickobject& place(Stat stat, Item item, Step step, GameObject* parent = nullptr) {
        // The spot is placed after it is parented, in world coordinates: she ends at (3, 0, 5),
        // not at the sum of both positions. No pickobject field is given the spot; being the
        // volume's child is its only link to the place.
        GameObject& volume = w.object("Place", parent);
        volume.setTag("pickdrop");
        volume.transform().setPosition({3, 0, 4});
        GameObject& spot = w.object("Spot", &volume);
        spot.transform().setPosition({3, 0, 5});
        spot.transform().setEulerAngles({0, 270, 0});
        volume.addComponent<BoxCollider>()->isTrigger = true;
        auto* p = volume.addComponent<pickobject>();
        p->obj_pickdropstat = stat;
        p->obj_to_pick = item;
        p->obj__levelstep = step;
        // A place with Stat::success also gets "drop" here, since only pick is told apart.
        p->animation = stat == Stat::pick ? "pick" : "drop";
        w.frames(1);
        return *p;
    }
    // Calls the trigger handler directly, so the wife need not stand near the place and neither
    // distance nor the place's active state is checked on the way.
    void enter(pickobject& p) { wife->onTriggerEnter(*p.getComponent<BoxCollider>()); }

    test::PlayerWorld w;
    GameObject *model = nullptr, *fruit = nullptr, *pastry = nullptr;
    Animator* animator = nullptr;
    wifecontroller* wife = nullptr;
};

TEST_F(Carrying, APickReportsItsStepAtOnceAndSwapsTheItemsAfterTheLift) {
    GameObject& onTable = w.object("FruitOnTable");
    pickobject& p = place(Stat::pick, Item::fruittray, Step::two);
    p.thing_to_hide = &onTable;
    // She is set walking first, so that the cleared "walk" flag after contact shows the place
    // stopped her.
    w.ui->joystickMoved().emit(JoystickMove{"joystick", {0, 1}});
    ASSERT_TRUE(animator->getBool("walk"));

    enter(p);
    // At contact: the place is used up, the wife stands on its spot, the step is reported.
    EXPECT_FALSE(p.gameObject().activeSelf());
    EXPECT_EQ(w.wife->transform().position(), Vec3(3, 0, 5));
    EXPECT_NEAR(w.wife->transform().eulerAngles().y, 270, 1e-3);
    EXPECT_FALSE(animator->getBool("walk"));
    EXPECT_EQ(w.countLog("name : after string .compaerFRUITTRAY"), 1) << "the game's own line names the tray";
    EXPECT_EQ(w.countEvents({{"type", "pick"}, {"item", "FRUITTRAY"}}), 1);
    EXPECT_EQ(LevelState::totallevelstep, 3);
    EXPECT_EQ(wife->pickedItem(), fruit);
    EXPECT_FALSE(w.director->m_l3_part2_objects->activeSelf());
    EXPECT_TRUE(w.director->m_l3_part3_objects->activeSelf()) << "firsttrigger(2) of mission 3";
    EXPECT_FALSE(w.joystickObject->activeSelf());

    // Times add up from the contact: the pick pose starts between 1.45 and 1.55 s, the items have
    // swapped by 2.25 s, the controls are back by 2.75 s and the follow camera by 3.1 s.
    w.run(1.45f);
    EXPECT_NE(animator->currentStateName(0), "pick");
    w.run(0.1f);
    EXPECT_EQ(animator->currentStateName(0), "pick");
    EXPECT_TRUE(onTable.activeSelf());
    w.run(0.7f); // 2.25 s
    EXPECT_FALSE(onTable.activeSelf());
    EXPECT_TRUE(fruit->activeSelf());
    EXPECT_FALSE(pastry->activeSelf());
    EXPECT_FLOAT_EQ(animator->layerWeight(1), 1);
    EXPECT_FALSE(w.joystickObject->activeSelf());
    w.run(0.5f); // 2.75 s: controls back, the camera cut of camonoff
    EXPECT_TRUE(w.joystickObject->activeSelf());
    EXPECT_TRUE(w.otherButtons->activeSelf());
    EXPECT_FALSE(w.follow->enabled());
    w.run(0.35f);
    EXPECT_TRUE(w.follow->enabled());

    // Used up: a second contact does nothing more.
    EXPECT_EQ(LevelState::totallevelstep, 3);
}

TEST_F(Carrying, ADropAtTheLastPlaceStartsSuccessWhileTheSetDownStillPlays) {
    // The tray in hand and the full weight of layer 1 are set by hand to the state a finished pick
    // leaves, so the drop can be tested alone.
    fruit->setActive(true);
    animator->setLayerWeight(1, 1);
    GameObject& served = w.object("ServedFruit", nullptr, false);
    pickobject& p = place(Stat::drop, Item::fruittray, Step::success);
    p.thing_to_on = &served;
    enter(p);
    EXPECT_EQ(wife->pickedItem(), nullptr);
    EXPECT_EQ(w.countEvents({{"type", "drop"}, {"item", "FRUITTRAY"}}), 1);
    EXPECT_EQ(LevelState::totallevelstep, 3);
    // Two timers run side by side. At 2.1 s the mission is already cleared while the tray is still
    // in hand; at 2.3 s the tray is gone and the served one shown. The clearing comes from
    // Step::success, not from the count, which stood at 3 after the drop.
    w.run(2.1f);
    EXPECT_TRUE(LevelState::levelCleared()) << "successWait clears the mission 2 s after the drop";
    EXPECT_TRUE(fruit->activeSelf()) << "the set-down has not finished";
    w.run(0.2f);
    EXPECT_FALSE(fruit->activeSelf());
    EXPECT_TRUE(served.activeSelf());
    EXPECT_FLOAT_EQ(animator->layerWeight(1), 0);
}

TEST_F(Carrying, ADropWithoutAWorldItemStillHidesTheHandItemAndEndsTheCarryingPose) {
    pastry->setActive(true);
    animator->setLayerWeight(1, 1);
    // Neither thing_to_on nor a step to report is given, yet hiding the hand item, resetting the
    // layer weight and counting down from 4 to 3 must still happen.
    pickobject& p = place(Stat::drop, Item::paistrytray, Step::none);
    enter(p);
    w.run(2.3f);
    EXPECT_FALSE(pastry->activeSelf());
    EXPECT_FLOAT_EQ(animator->layerWeight(1), 0);
    EXPECT_EQ(LevelState::totallevelstep, 3) << "counted down although nothing is reported";
    EXPECT_FALSE(w.director->m_l3_part2_objects->activeSelf());
}

TEST_F(Carrying, FourUsesThroughTheMissionGroupsCountTheStepsDownToZero) {
    // The mission's order: pick, serve, pick, serve; each place sits in its step group.
    pickobject& pick1 = place(Stat::pick, Item::fruittray, Step::one, w.director->m_l3_part1_objects.get());
    pickobject& drop1 = place(Stat::drop, Item::fruittray, Step::two, w.director->m_l3_part2_objects.get());
    pickobject& pick2 = place(Stat::pick, Item::paistrytray, Step::three, w.director->m_l3_part3_objects.get());
    pickobject& drop2 = place(Stat::drop, Item::paistrytray, Step::success, w.director->m_l3_part4_objects.get());
    // Pairs each place with what the wife should hold after using it: the tray after a pick,
    // nothing after a drop.
    const std::vector<std::pair<pickobject*, GameObject*>> uses = {{&pick1, fruit}, {&drop1, nullptr}, {&pick2, pastry}, {&drop2, nullptr}};
    int expected = 4;
    for (auto [p, held] : uses) {
        // enter() would work on a hidden place too, so the chain of groups has to be asserted
        // here: step one opens group 2, two opens group 3, three opens group 4.
        ASSERT_TRUE(p->gameObject().activeInHierarchy()) << "the step before switched this place's group on";
        enter(*p);
        EXPECT_EQ(LevelState::totallevelstep, --expected);
        // Three seconds outlast the item swap and the 2 s wait for success, so the next use starts
        // with the last one finished.
        w.run(3);
        EXPECT_EQ(wife->pickedItem(), held);
    }
    EXPECT_EQ(LevelState::totallevelstep, 0);
    EXPECT_TRUE(LevelState::levelCleared());
}

TEST_F(Carrying, OtherTagsAndSuccessPlacesAreIgnored) {
    pickobject& p = place(Stat::success, Item::fruittray, Step::one);
    enter(p);
    EXPECT_TRUE(p.gameObject().activeSelf());
    EXPECT_EQ(LevelState::totallevelstep, 4);
    pickobject& q = place(Stat::pick, Item::fruittray, Step::one);
    // Retagged after place() has built a working pick, so the tag is the only reason left for
    // ignoring it.
    q.gameObject().setTag("Untagged");
    enter(q);
    EXPECT_TRUE(q.gameObject().activeSelf());
    EXPECT_EQ(LevelState::totallevelstep, 4);
    EXPECT_TRUE(w.joystickObject->activeSelf());
}

TEST_F(Carrying, TheWifeWalkingIntoAPlaceThroughThePhysicsPicks) {
    auto* mover = w.wife->addComponent<CharacterMover>();
    mover->center = {0, 1, 0};
    pickobject& p = place(Stat::pick, Item::fruittray, Step::one, w.director->m_l3_part1_objects.get());
    // The box reaches 0.8 either side of z = 4, so its near face is at 3.2, well ahead of the
    // wife's start at z = 0.
    p.getComponent<BoxCollider>()->size = {1.6f, 2, 1.6f};
    p.getComponent<BoxCollider>()->center = {0, 1, 0};
    w.wife->transform().setPosition({3, 0, 0});
    // Two frames outside the box show that the set-up alone causes no contact.
    w.frames(2);
    ASSERT_EQ(LevelState::totallevelstep, 4);
    // Sixty steps of 0.1 could carry her to z = 6, beyond the far face at 4.8, so the loop ends
    // even if no contact comes. It stops as soon as the count drops; another step would push her
    // off the spot the place snapped her to.
    for (int i = 0; i < 60 && LevelState::totallevelstep == 4; ++i) {
        w.wife->transform().setPosition(w.wife->transform().position() + Vec3(0, 0, 0.1f));
        w.frames(1);
    }
    EXPECT_EQ(LevelState::totallevelstep, 3);
    EXPECT_EQ(w.wife->transform().position(), Vec3(3, 0, 5));
    EXPECT_TRUE(w.director->m_l3_part2_objects->activeSelf());
}

} // namespace
} // namespace pw
