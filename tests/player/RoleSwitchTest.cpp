// Role and vehicle switching: playeron by player type, boarding the car, the control panels, the
// joystick animation driver, the car's pick-up and drop-off points, the pick-up point and the doors.

#include "tests/player/PlayerWorld.h"

#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "player/EnterLawn.h"
#include "player/IKHands.h"
#include "player/TakePassenger.h"
#include "player/carcontroller.h"
#include "player/husbancontroller.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using Utiltiy::LevelState;
using PT = LevelState::playertype;

// One row of the table. A null expected sends the test down its early return, where framed is not
// read, so the car and PT(7) rows give false there without effect.
struct PlayeronCase {
    PT type;
    const char* expected; ///< name of the character made active, or nullptr for none
    bool framed;          ///< walking framing 2 / 18 / 2.2 applied
};

class Playeron : public ::testing::TestWithParam<PlayeronCase> {};

// All four characters are switched off before the call, so one found active afterwards was
// switched on by playeron and not left over from the build.
TEST_P(Playeron, SwitchesCameraJoystickAndGroundPlayerByType) {
    test::PlayerWorld w;
    w.build();
    const PlayeronCase c = GetParam();
    // 9 differs from 2, 18 and 2.2, so the final values show whether playeron wrote a framing or
    // left the old one. The boy's row expects to read 9, 9, 9 again.
    w.follow->height = 9, w.follow->Angle = 9, w.follow->distance = 9; // a previous framing
    GameObject* expected = nullptr;
    for (GameObject* o : {w.husband, w.wife, w.granny, w.kid}) {
        o->setActive(false);
        // The null check comes first because the rows without a character have no name to compare.
        // With a name that none of the four objects bears, expected would stay null and the test
        // would take the branch for no character.
        if (c.expected && o->name() == c.expected) expected = o;
    }
    LevelState::current_player_type = c.type;
    w.players->playeron();

    // For a type without a character, the camera and joystick are left with no target and nobody
    // is switched on.
    if (!expected) {
        EXPECT_EQ(w.follow->target.get(), nullptr);
        EXPECT_TRUE(w.stick->targets.empty());
        // The director's ground player is a reference apart from the active flag: it still names
        // the husband here while he himself stays switched off.
        EXPECT_EQ(w.director->m_groundPlayer.get(), w.husband);
        EXPECT_FALSE(w.husband->activeSelf());
        return;
    }
    EXPECT_EQ(w.follow->target.get(), expected);
    // Comparing whole vectors also catches a leftover or doubled target, which a search for the
    // expected object would let through.
    EXPECT_EQ(w.stickTargets(JoystickAxis::Horizontal), std::vector<GameObject*>{expected});
    EXPECT_EQ(w.stickTargets(JoystickAxis::Vertical), std::vector<GameObject*>{expected});
    EXPECT_EQ(w.director->m_groundPlayer.get(), expected);
    EXPECT_TRUE(expected->activeSelf());
    // The three camera values are packed as height, angle, distance, so one exact comparison
    // covers them and a failure prints them together.
    const Vec3 framing{w.follow->height, w.follow->Angle, w.follow->distance};
    EXPECT_EQ(framing, c.framed ? Vec3(2, 18, 2.2f) : Vec3(9, 9, 9));
}

// The boy is the one character here without a framing of his own. The last two rows, the car and a
// number cast to the enum, must both end with no character chosen.
INSTANTIATE_TEST_SUITE_P(ByPlayerType, Playeron,
                         ::testing::Values(PlayeronCase{PT::boy, "Boy", false}, PlayeronCase{PT::wife, "Wife", true},
                                           PlayeronCase{PT::granny, "Granny", true},
                                           PlayeronCase{PT::husband, "Husband", true}, PlayeronCase{PT::car, nullptr, false},
                                           PlayeronCase{PT(7), nullptr, false}));

// playeron runs first so that there is an active husband, a camera target and a ground player for
// intocar to take over or leave alone.
TEST(PlayerManager, IntoCarFramesTheCarHidesTheJoystickAndCoversTheScreenForOneSecond) {
    test::PlayerWorld w;
    w.build();
    LevelState::current_player_type = PT::husband;
    w.players->playeron();
    w.players->intocar();

    EXPECT_FALSE(w.husband->activeSelf());
    EXPECT_EQ(w.follow->target.get(), w.car);
    EXPECT_EQ(Vec3(w.follow->height, w.follow->Angle, w.follow->distance), Vec3(0.4f, 22, 7));
    EXPECT_TRUE(w.carCanvas->activeSelf());
    EXPECT_FALSE(w.joystickObject->activeSelf());
    // Exactly one fade event may be recorded; a second would mean that the cover was started twice
    // for one boarding.
    EXPECT_EQ(w.countEvents({{"type", "fade"}}), 1);
    EXPECT_TRUE(w.fader->activeSelf());
    // The two runs bracket the one-second cover: at 0.95 s it must still be up, and at 0.95 + 0.1
    // = 1.05 s it must be gone.
    w.run(0.95f);
    EXPECT_TRUE(w.fader->activeSelf());
    w.run(0.1f);
    EXPECT_FALSE(w.fader->activeSelf());
    // The role is still the husband's: nothing of the ground player changed.
    EXPECT_EQ(LevelState::current_player_type, PT::husband);
    EXPECT_EQ(w.director->m_groundPlayer.get(), w.husband);
}

// The text is matched with its case: "car" opens the car's panel, while "Car" and the empty text
// leave all three panels off. "none" still shows the other buttons.
TEST(PlayerManager, ShowGuiSwitchesThePanelsByText) {
    struct Case {
        const char* player;
        bool car, joystick, others;
    };
    for (Case c : {Case{"car", true, false, true}, Case{"human", false, true, true}, Case{"none", false, false, true},
                   Case{"Car", false, false, false}, Case{"", false, false, false}}) {
        // A new world for each text keeps the panels opened by one case out of the next.
        test::PlayerWorld w;
        w.build();
        // With the three panels hidden first, one that is on after showgui was switched on by that
        // call.
        w.players->hidegui();
        EXPECT_FALSE(w.carCanvas->activeSelf() || w.joystickObject->activeSelf() || w.otherButtons->activeSelf());
        w.players->showgui(c.player);
        EXPECT_EQ(w.carCanvas->activeSelf(), c.car) << c.player;
        EXPECT_EQ(w.joystickObject->activeSelf(), c.joystick) << c.player;
        EXPECT_EQ(w.otherButtons->activeSelf(), c.others) << c.player;
    }
}

TEST(PlayerManager, HomeAndTerrainSwap) {
    test::PlayerWorld w;
    w.build();
    // The house starts off and the yard on, the reverse of what activehome must leave, so both
    // calls have to change both objects to pass.
    GameObject& home = w.object("House", nullptr, false);
    GameObject& yard = w.object("Yard");
    w.players->indoorhome = &home;
    w.players->outerterrain = &yard;
    w.players->activehome();
    EXPECT_TRUE(home.activeSelf());
    EXPECT_FALSE(yard.activeSelf());
    w.players->deactivatehome();
    EXPECT_FALSE(home.activeSelf());
    EXPECT_TRUE(yard.activeSelf());
}

// [SECTION] joystick animation driver ----------------------------------------------------------

TEST(JoystickEvent, MovesSetWalkAndRunByAxisNameAndWalkOnlyFlag) {
    // The rows mark where running starts. At y 0.1 and 0.5 the character walks without running; at
    // 0.51, and at 0 and below, run is set as well. The walk-only flag takes run away at y 1 and
    // at y 0, and another joystick's name sets neither.
    struct Case {
        const char* name;
        float y;
        bool onlywalk;
        bool walk, run;
    };
    const Case cases[] = {
        {"joystick", 0.5f, false, true, false},  {"joystick", 0.1f, false, true, false},
        {"joystick", 0.51f, false, true, true},  {"joystick", 0.0f, false, true, true},
        {"joystick", -1.0f, false, true, true},  {"joystick", 1.0f, true, true, false},
        {"joystick", 0.0f, true, true, false},   {"OtherStick", 1.0f, false, false, false},
    };
    for (const Case& c : cases) {
        test::PlayerWorld w;
        w.build();
        // The flag is static, so each row writes it, false included, instead of relying on what
        // the row before left. The last row leaves it false for the tests that follow.
        LevelState::onlywalke = c.onlywalk;
        // The animator sits on the character's first child, the model, and not on the character
        // itself.
        auto* animator = w.wife->transform().child(0).gameObject().getComponent<Animator>();
        // The event is emitted directly, without input or playeron. x stays 0.3 in all rows, so y,
        // the name and the flag alone make the difference.
        w.ui->joystickMoved().emit(JoystickMove{c.name, {0.3f, c.y}});
        EXPECT_EQ(animator->getBool("walk"), c.walk) << c.name << " y " << c.y << " onlywalke " << c.onlywalk;
        EXPECT_EQ(animator->getBool("run"), c.run) << c.name << " y " << c.y << " onlywalke " << c.onlywalk;
    }
}

TEST(JoystickEvent, MoveEndAndStopDropBothAndADisabledDriverStopsListening) {
    test::PlayerWorld w;
    w.build();
    GameObject& model = w.husband->transform().child(0).gameObject();
    auto* animator = model.getComponent<Animator>();
    auto* driver = model.getComponent<JoystickEvent>();

    w.ui->joystickMoved().emit(JoystickMove{"joystick", {0, 1}});
    ASSERT_TRUE(animator->getBool("run"));
    // The full push before this has set run, so a driver that ignored the joystick's name would
    // drop it here and be caught.
    w.ui->joystickMoveEnded().emit(JoystickMove{"OtherStick", {0, 0}});
    EXPECT_TRUE(animator->getBool("run")) << "another joystick's release is ignored";
    w.ui->joystickMoveEnded().emit(JoystickMove{"joystick", {0, 0}});
    EXPECT_FALSE(animator->getBool("walk") || animator->getBool("run"));

    // 0.3 lies in the walking range, so Stop has a walk to clear. This push is also the last one
    // the driver hears, which the check of lastAxis at the end relies on.
    w.ui->joystickMoved().emit(JoystickMove{"joystick", {0, 0.3f}});
    driver->Stop();
    EXPECT_FALSE(animator->getBool("walk") || animator->getBool("run"));

    // Switching the component off must log once and end its listening. The next push would
    // otherwise set walk and replace the stored axis (0, 0.3) with (0, 1).
    driver->setEnabled(false);
    EXPECT_EQ(w.countLog("Disabled"), 1);
    w.ui->joystickMoved().emit(JoystickMove{"joystick", {0, 1}});
    EXPECT_FALSE(animator->getBool("walk"));
    EXPECT_EQ(driver->lastAxis(), Vec2(0, 0.3f));
}

// This runs the whole chain: queued input becomes a joystick event, the joystick moves the husband
// through the bridge, and the same event drives his animator.
TEST(JoystickEvent, TheRealJoystickMovesThePlayerThroughItsMoverAndDrivesItsWalk) {
    test::PlayerWorld w;
    w.build();
    auto* mover = w.husband->addComponent<CharacterMover>();
    // The capsule's centre is lifted to y 1, the height of the wall's centre, so the two meet when
    // he walks along z.
    mover->center = {0, 1, 0};
    GameObject& wall = w.object("Wall");
    wall.transform().setPosition({0, 1, 3});
    wall.addComponent<BoxCollider>()->size = {6, 2, 0.2f};
    // The bridge is a pair of functions: the first tells whether an object has a mover, the second
    // moves it by a displacement. Going through the mover is what lets the wall stop him; a plain
    // position change would not collide.
    w.ui->setMoverBridge({[](GameObject& o) { return o.getComponent<CharacterMover>() != nullptr; },
                          [](GameObject& o, Vec3 d) { o.getComponent<CharacterMover>()->move(d); }});
    // The target names no object yet. It has to be in the list before playeron, which binds the
    // entry to the husband.
    w.stick->targets = {JoystickTarget{{}, JoystickAxis::Vertical, JoystickAction::Translate, AxisDirection::Z, 4}};
    LevelState::current_player_type = PT::husband;
    w.players->playeron();

    w.input->queueStick({0, 1});
    w.run(2);
    auto* animator = w.husband->transform().child(0).gameObject().getComponent<Animator>();
    // He is already held by the wall, yet run stays set: the animation follows the stick and not
    // the distance covered.
    EXPECT_TRUE(animator->getBool("run"));
    // Stopped by the wall at z 3 (its face at 2.9, the capsule's radius 0.5 before it).
    EXPECT_NEAR(w.husband->transform().position().z, 2.4f, 0.1f);
    // Centring the stick has to reach the driver as a release, so a couple of frames are run
    // before the flags are read.
    w.input->queueStick({0, 0});
    w.frames(2);
    EXPECT_FALSE(animator->getBool("run") || animator->getBool("walk"));
}

// Either hold must be enough by itself: the first row takes the control without a freeze, the
// second freezes him while he keeps the control.
TEST(JoystickEvent, AHusbandHeldStillByTheKitNeitherMovesNorWalksOnTheSpot) {
    struct Case {
        const char* why;
        bool canControl;
        bool freeze;
    } cases[] = {{"an attack step takes the control", false, false}, {"a freeze ailment", true, true}};
    for (const Case& c : cases) {
        test::PlayerWorld w;
        w.build();
        w.husband->addComponent<CharacterMover>()->center = {0, 1, 0};
        w.ui->setMoverBridge({[](GameObject& o) { return o.getComponent<CharacterMover>() != nullptr; },
                              [](GameObject& o, Vec3 d) { o.getComponent<CharacterMover>()->move(d); }});
        auto* motor = w.husband->addComponent<CharacterMotorC>();
        auto* status = w.husband->addComponent<StatusC>();
        w.stick->targets = {JoystickTarget{{}, JoystickAxis::Vertical, JoystickAction::Translate, AxisDirection::Z, 4}};
        LevelState::current_player_type = PT::husband;
        w.players->playeron();
        auto* animator = w.husband->transform().child(0).gameObject().getComponent<Animator>();

        motor->canControl = c.canControl;
        status->freeze = c.freeze;
        const Vec3 start = w.husband->transform().position();
        w.input->queueStick({0, 1});
        w.run(1);
        // The stick is fully pushed for a whole second, so a hold that blocked the animation but
        // not the movement, or the reverse, fails one of these two checks.
        EXPECT_NEAR(glm::length(w.husband->transform().position() - start), 0, 1e-4f) << c.why;
        EXPECT_FALSE(animator->getBool("run") || animator->getBool("walk")) << c.why;
        // The stick is not queued again. The push from before is still held, so lifting the hold
        // alone must bring back both movement and run.
        motor->canControl = true;
        status->freeze = false;
        w.run(1);
        EXPECT_GT(w.husband->transform().position().z - start.z, 2) << c.why << ", then let go";
        EXPECT_TRUE(animator->getBool("run")) << c.why << ", then let go";
    }
}

// [SECTION] husband, car and pick-up points ----------------------------------------------------

/// Mission 1's groups on the director: part 2 with granny's view, part 3 with the drop-off view.
void addMissionOneGroups(test::PlayerWorld& w) {
    // The groups start switched off, so finding one active later shows that a step of the mission
    // was reported.
    auto group = [&](const char* name) { return &w.object(name, nullptr, false); };
    w.director->m_l1_part2_objects = group("Part2");
    GameObject& pickup = w.object("GrannyAtOldHome", w.director->m_l1_part2_objects.get());
    w.object("View", &pickup);
    w.director->m_l1_part3_objects = group("Part3");
    // Unlike the granny at the old home, this one is off herself as well. Step two switches on her
    // group, and step three has to switch on her.
    GameObject& dropoff = w.object("GrannyAtHome", w.director->m_l1_part3_objects.get(), false);
    w.object("View", &dropoff);
    // The level is static and steers what the director does with a reported step, so it must be
    // set before a marker or point is touched.
    LevelState::CurrentLevel = 1;
}

// The trigger here comes from the physics of the running world, with no direct call to
// onTriggerEnter as in the car's tests below.
TEST(husbancontroller, WalkingIntoTheBoardingMarkerPutsHimIntoTheCarAndReportsStepOne) {
    test::PlayerWorld w;
    w.world.defineTag("inpartical");
    w.build();
    addMissionOneGroups(w);
    auto* mover = w.husband->addComponent<CharacterMover>();
    mover->center = {0, 1, 0};
    w.husband->addComponent<husbancontroller>();
    GameObject& marker = w.object("CarMarker");
    marker.setTag("inpartical");
    marker.transform().setPosition({0, 1, 4});
    auto* box = marker.addComponent<BoxCollider>();
    box->isTrigger = true;
    // Centred at z 4 and 2 deep, the box reaches from z 3 to 5. The husband at the origin is clear
    // of it, and at z 3.5 he stands inside.
    box->size = {2, 2, 2};
    LevelState::current_player_type = PT::husband;
    w.players->playeron();
    // These frames run with him outside, and the assertion after them proves that he was not put
    // into the car before he reached the marker.
    w.frames(2);
    ASSERT_TRUE(w.husband->activeSelf());

    w.husband->transform().setPosition({0, 0, 3.5f});
    w.frames(3);
    EXPECT_FALSE(marker.activeSelf());
    EXPECT_FALSE(w.husband->activeSelf());
    EXPECT_EQ(w.follow->target.get(), w.car);
    // Part 2 was created switched off, so its being active shows that boarding was also reported
    // to the director.
    EXPECT_TRUE(w.director->m_l1_part2_objects->activeSelf()) << "firsttrigger(1) of mission 1";
}

TEST(husbancontroller, WheelchairOnAndOffWithTheHandsHold) {
    test::PlayerWorld w;
    w.build();
    auto* controller = w.husband->addComponent<husbancontroller>();
    GameObject& model = w.husband->transform().child(0).gameObject();
    auto* hands = model.addComponent<IKHands>();
    // The hands' hold starts off like the chair, so the unknown word can be shown to change
    // neither of them.
    hands->setEnabled(false);
    GameObject& chair = w.object("Wheelchair", w.husband, false);
    controller->modal = &model;
    controller->wheelchair = &chair;

    controller->wheelshair("maybe");
    EXPECT_FALSE(hands->enabled() || chair.activeSelf());
    controller->wheelshair("on");
    // Both must be on together: a chair without the hold, or a hold without the chair, fails.
    EXPECT_TRUE(hands->enabled() && chair.activeSelf());
    controller->wheelshair("off");
    EXPECT_FALSE(hands->enabled() || chair.activeSelf());
}

// The right hand gets a grip and a full weight but no hand object, which singles out the missing
// object as the reason it is not pinned.
TEST(IKHands, PinsOnlyTheHandsWhoseObjectIsSetToTheirGrips) {
    test::PlayerWorld w;
    w.build();
    GameObject& model = w.husband->transform().child(0).gameObject();
    auto* hands = model.addComponent<IKHands>();
    GameObject& left = w.object("GripL");
    left.transform().setPosition({-0.3f, 1, 1});
    hands->leftHandObj = &w.object("HandL", &model);
    hands->attachLeft = &left;
    hands->attachRight = &w.object("GripR");
    hands->leftHandPositionWeight = 1;
    hands->leftHandRotationWeight = 0.5f;
    hands->rightHandPositionWeight = 1;
    w.frames(2);
    auto* animator = model.getComponent<Animator>();
    // Goals left by the frames above are wiped, so the values read below come from the one IK pass
    // sent by hand.
    animator->clearIKGoals();
    w.world.sendAnimatorIK(model, 0);
    const auto& l = animator->ikGoal(AvatarIKGoal::LeftHand);
    EXPECT_EQ(l.position, Vec3(-0.3f, 1, 1));
    EXPECT_EQ(l.positionWeight, 1);
    EXPECT_EQ(l.rotationWeight, 0.5f);
    EXPECT_EQ(animator->ikGoal(AvatarIKGoal::RightHand).positionWeight, 0) << "rightHandObj is not set";
    // With the goals wiped again and the component off, the pass must write nothing, and the
    // weight stays at the cleared 0.
    hands->setEnabled(false);
    animator->clearIKGoals();
    w.world.sendAnimatorIK(model, 0);
    EXPECT_EQ(animator->ikGoal(AvatarIKGoal::LeftHand).positionWeight, 0);
}

// The tests call onTriggerEnter themselves with the point's collider, so results can be checked at
// once, without driving the car there or running frames.
class CarPoints : public ::testing::Test {
protected:
    void SetUp() override {
        w.build();
        addMissionOneGroups(w);
        w.world.defineTag("pickgranny");
        w.world.defineTag("dropgranny");
        body = w.car->addComponent<Rigidbody>();
        w.car->addComponent<BoxCollider>()->size = {2, 1, 4};
        car = w.car->addComponent<carcontroller>();
        w.frames(1);
    }
    // The tag doubles as the object's name and must already be defined. Each call replaces
    // pointCollider, which therefore belongs to the point made last.
    GameObject& point(const char* tag) {
        GameObject& p = w.object(tag);
        p.setTag(tag);
        pointCollider = p.addComponent<BoxCollider>();
        pointCollider->isTrigger = true;
        return p;
    }
    // The world holds the objects that the raw pointers below refer to, so they are good just as
    // long as w lives.
    test::PlayerWorld w;
    Rigidbody* body = nullptr;
    carcontroller* car = nullptr;
    BoxCollider* pointCollider = nullptr;
};

TEST_F(CarPoints, PickUpReportsStepTwoAndFreezesTheCarAtOnce) {
    GameObject& pickup = point("pickgranny");
    // The car is given speed so that the freeze is tried on a moving body. No frame runs between
    // the trigger and the check of the constraints.
    body->setVelocity({0, 0, 10});
    car->onTriggerEnter(*pointCollider);
    EXPECT_FALSE(pickup.activeSelf());
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeAll);
    EXPECT_TRUE(w.director->m_l1_part3_objects->activeSelf()) << "firsttrigger(2) of mission 1";
    // The ride is not over at the pick-up, so no success may be pending yet.
    EXPECT_FALSE(w.director->isInvoking("Success"));
}

TEST_F(CarPoints, DropOffReportsStepThreeFreezesAndAsksForSuccessInFourSeconds) {
    GameObject& dropoff = point("dropgranny");
    car->onTriggerEnter(*pointCollider);
    EXPECT_FALSE(dropoff.activeSelf());
    EXPECT_EQ(body->constraints, RigidbodyConstraints::FreezeAll);
    // Child 0 of part 3 is the granny at home, created switched off, so it takes step three to
    // make her active.
    EXPECT_TRUE(w.director->m_l1_part3_objects->transform().child(0).gameObject().activeSelf()) << "firsttrigger(3)";
    // No time passes in this test: the check is that the call is pending, not that the mission has
    // ended.
    EXPECT_TRUE(w.director->isInvoking("Success"));
}

TEST_F(CarPoints, OtherTagsChangeNothing) {
    GameObject& other = point("Player");
    car->onTriggerEnter(*pointCollider);
    EXPECT_TRUE(other.activeSelf());
    EXPECT_EQ(body->constraints, RigidbodyConstraints::None);
}

class PickUpPoint : public ::testing::Test {
protected:
    void SetUp() override {
        w.world.defineTag("PlayerCar");
        w.build();
        GameObject& canvas = w.object("Canvas");
        black = &w.object("BlackPanel", &canvas, false);
        // The panel is what gets switched on and off, while this image below it carries the alpha
        // that fades.
        cover = w.object("Black", black).addComponent<Image>();
        message = &w.object("Message", &canvas, false);
        label = w.object("Text", message).addComponent<Text>();
        pointObject = &w.object("PickUpPoint");
        pointObject->addComponent<BoxCollider>()->isTrigger = true;
        passenger = pointObject->addComponent<TakePassenger>();
        waiting = &w.object("Waiting");
        marker = &w.object("Marker");
        // The end position starts off, the waiting passenger and the marker on. Taking the
        // passenger must turn all three round.
        end = &w.object("EndPosition", nullptr, false);
        passenger->helpingMale = waiting;
        passenger->particles = marker;
        passenger->endPosition = end;
        passenger->BlackPanel = black;
        passenger->blackScreen = cover;
        passenger->startCanvas = message;
        passenger->startText = label;
        // The arriving collider has neither tag nor layer yet; each test gives it the one that
        // decides how it is received.
        arriving = w.object("Arriving").addComponent<BoxCollider>();
    }
    test::PlayerWorld w;
    GameObject *black = nullptr, *message = nullptr, *pointObject = nullptr, *waiting = nullptr, *marker = nullptr, *end = nullptr;
    Image* cover = nullptr;
    Text* label = nullptr;
    TakePassenger* passenger = nullptr;
    BoxCollider* arriving = nullptr;
};

// Alpha falls from 1 to 0 over two seconds, so it is near 0.5 after one. The panel is still up at
// 1.95 s and gone at 2.05 s.
TEST_F(PickUpPoint, ACarTakesThePassengerBehindACoverThatFadesOutInTwoSeconds) {
    arriving->gameObject().setTag("PlayerCar");
    passenger->onTriggerEnter(*arriving);
    EXPECT_FALSE(waiting->activeSelf());
    EXPECT_FALSE(marker->activeSelf());
    EXPECT_TRUE(end->activeSelf());
    EXPECT_FALSE(pointObject->activeSelf());
    // The collider is checked apart from the object, since switching the object off does not clear
    // the collider's own enabled flag.
    EXPECT_FALSE(pointObject->getComponent<BoxCollider>()->enabled());
    ASSERT_TRUE(black->activeSelf());
    w.run(1);
    EXPECT_NEAR(cover->alpha(), 0.5f, 0.05f);
    w.run(0.95f);
    EXPECT_TRUE(black->activeSelf());
    w.run(0.1f);
    EXPECT_FALSE(black->activeSelf()) << "the fade ran to its end although the point is off";
    EXPECT_NEAR(cover->alpha(), 0, 1e-3);
}

TEST_F(PickUpPoint, SomeoneOnFootIsToldToComeWithAVehicleAndThePointStays) {
    // The arrival has a layer but not the PlayerCar tag, so it gets the message, and nothing of
    // the pick-up may have started.
    arriving->gameObject().setLayer(10);
    passenger->onTriggerEnter(*arriving);
    EXPECT_EQ(label->text, "Come with a bike or Car");
    EXPECT_TRUE(message->activeSelf());
    EXPECT_TRUE(pointObject->activeSelf());
    EXPECT_TRUE(waiting->activeSelf());
    EXPECT_FALSE(black->activeSelf());
}

TEST(EnterLawnTest, DoorsMoveThePlayerSwapRoomsAndLiftTheBlackScreenAfterThreeSeconds) {
    test::PlayerWorld w;
    w.build();
    GameObject& kitchen = w.object("Kitchen", nullptr, false);
    GameObject& lawn = w.object("Lawn");
    auto* screen = w.object("BlackScreen", nullptr, false).addComponent<Image>();
    GameObject& house = w.object("EnterHouse");
    // The house stays at the origin, so the child's position (3, 0, 5) is also the world position
    // where the player must arrive.
    w.object("Spot", &house).transform().setPosition({3, 0, 5});
    auto* door = house.addComponent<EnterLawn>();
    door->blackScreen = screen;
    door->kitchen = &kitchen;
    door->lawn = &lawn;
    w.wife->setTag("Player");
    // The quarter turn gives the player a rotation that would visibly change if the door copied
    // the spot's rotation along with its position.
    w.wife->transform().setEulerAngles({0, 90, 0});
    auto* wifeCollider = w.wife->addComponent<BoxCollider>();

    door->onTriggerEnter(*wifeCollider);
    EXPECT_TRUE(kitchen.activeSelf());
    EXPECT_FALSE(lawn.activeSelf());
    EXPECT_EQ(w.wife->transform().position(), Vec3(3, 0, 5));
    EXPECT_NEAR(w.wife->transform().eulerAngles().y, 90, 1e-3) << "rotation unchanged";
    EXPECT_TRUE(screen->gameObject().activeSelf());
    // The screen must still be up at 2.9 s and down at 2.9 + 0.2 = 3.1 s, which brackets the three
    // seconds.
    w.run(2.9f);
    EXPECT_TRUE(screen->gameObject().activeSelf());
    w.run(0.2f);
    EXPECT_FALSE(screen->gameObject().activeSelf());

    // Used again: the screen is opaque once more; a volume of another name does nothing.
    door->onTriggerEnter(*wifeCollider);
    EXPECT_EQ(screen->alpha(), 1);
    house.setName("Door");
    // The second use put the screen up again. Waiting 3.5 s, longer than its three, makes sure
    // that a screen seen after the next call would come from that call.
    w.run(3.5f);
    door->onTriggerEnter(*wifeCollider);
    EXPECT_FALSE(screen->gameObject().activeSelf());
    w.wife->setTag("Untagged");
    // The volume gives up the name that was just shown to do nothing, so the missing player tag is
    // what this last call tries.
    house.setName("EnterLawn");
    door->onTriggerEnter(*wifeCollider);
    EXPECT_FALSE(screen->gameObject().activeSelf()) << "only the player counts";
}

} // namespace
} // namespace pw
