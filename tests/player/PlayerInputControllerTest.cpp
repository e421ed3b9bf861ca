// The player character's own state: the stamina rules and their timing (sprint drain, refill),
// the dodge roll, the jump window, eating at a food stall, the sleep through the night (the child's
// night included), the freeze stop, and what the character runs into (quest steps, enemies).

#include "tests/player/PlayerWorld.h"

#include "characters/EnemyRegistry.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/store/Store.h"
#include "player/PlayerInputControllerC.h"
#include "story/DayNight.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

namespace pw {
namespace {

// These checks call the stamina functions with plain numbers and no world, so a failure here lies
// in the arithmetic and not in the frame timing.
TEST(StaminaRules, DrainRefillRollAndFill) {
    struct Drain {
        float before, after;
    };
    // One step takes a whole point and stops at 0, so 0.5 ends at 0 and not at -0.5.
    for (const Drain& c : {Drain{10, 9}, Drain{1, 0}, Drain{0.5f, 0}, Drain{0, 0}})
        EXPECT_FLOAT_EQ(stamina::drain(c.before), c.after) << c.before;

    struct Refill {
        float before, max;
        float after;
        bool recover;
        float next;
    };
    // A step adds one point, capped at the maximum: 50 of 100 becomes 51, asks for another step
    // and turns the wait of 1.4 into 1.38. 99 reaches 100 and ends with a wait of 0, and so does
    // 0.5 of 1, which would otherwise overshoot to 1.5. A value already above the maximum, 120 of
    // 100, is pulled down to it.
    for (const Refill& c : {Refill{0.5f, 1, 1, false, 0}, Refill{50, 100, 51, true, 1.38f}, Refill{99, 100, 100, false, 0},
                            Refill{120, 100, 100, false, 0}}) {
        const stamina::Refill r = stamina::refill(c.before, c.max, 1.4f);
        EXPECT_FLOAT_EQ(r.stamina, c.after) << c.before << "/" << c.max;
        EXPECT_EQ(r.recover, c.recover) << c.before << "/" << c.max;
        EXPECT_FLOAT_EQ(r.recoverStamina, c.next) << c.before << "/" << c.max;
    }

    // The limit is inclusive: 24.9 is refused and exactly 25 is allowed. A roll already under way
    // refuses the next one even at 100.
    struct Roll {
        float stamina;
        bool dodging;
        bool allowed;
    };
    // A roll needs the stamina it takes: 10 left must not roll into -15.
    for (const Roll& c : {Roll{10, false, false}, Roll{24.9f, false, false}, Roll{25, false, true}, Roll{100, true, false}})
        EXPECT_EQ(stamina::canRoll(c.stamina, c.dodging, 25), c.allowed) << c.stamina << " dodging " << c.dodging;

    // The share is held at 0 from below, so -3 of 100 gives an empty bar, and a maximum of 0 gives
    // 0 instead of a division by zero.
    struct Fill {
        float stamina, max, fill;
    };
    // The bar shows the share of the maximum, whatever the scene sets it to (1 or 100); never NaN.
    for (const Fill& c : {Fill{50, 100, 0.5f}, Fill{1, 1, 1}, Fill{0.5f, 1, 0.5f}, Fill{5, 0, 0}, Fill{-3, 100, 0}})
        EXPECT_FLOAT_EQ(stamina::fill(c.stamina, c.max), c.fill) << c.stamina << "/" << c.max;
}

// The fixture builds a character with a status, a model and a motor but leaves out the controller,
// so that a test can set up the scene or the component's fields before scene start runs.
class PlayerController : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart and the counter keeps the tests of
        // one process apart. A folder left behind under the same name is removed before the store
        // opens.
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() / ("pw-player-controller-" + std::to_string(getpid()) + "-" +
                                                         std::to_string(counter++));
        std::filesystem::remove_all(dir_);
        store = Store::open(dir_, &w.world.events());
        // The world gets a plain pointer; the fixture keeps ownership of the store.
        w.world.services().provide(store.get());
        for (const char* tag : {"Food", "Trigger", "Enemy2"}) w.world.defineTag(tag);
        hero = &w.object("Husband");
        model = &w.object("Model", hero);
        status = hero->addComponent<StatusC>();
        status->mainModel = model;
        status->health = 30;
        motor = hero->addComponent<CharacterMotorC>();
    }
    void TearDown() override {
        // The world goes first because it holds the plain pointer to the store. Left to the
        // destructors, the store would go before w, since it is declared after it. The folder is
        // deleted once the store is closed.
        w.world.clear();
        store.reset();
        std::filesystem::remove_all(dir_);
    }
    /// Adds the controller (scene start runs on the next frame) with the scene's stamina maximum.
    PlayerInputControllerC& controller(float maxStamina = 100) {
        // The maximum has to be set between adding the component and the first frame, because
        // scene start fills stamina from it.
        pic = hero->addComponent<PlayerInputControllerC>();
        pic->maxStamina = maxStamina;
        step(1);
        return *pic;
    }
    /// The town's day and night set-ups.
    DayNight& dayNight() {
        // The night starts inactive and the day active, so a test can see both of them switch.
        GameObject& o = w.object("DayNight");
        day = &w.object("Day");
        night = &w.object("Night", nullptr, false);
        auto* cycle = o.addComponent<DayNight>();
        cycle->Day = day;
        cycle->Night = night;
        return *cycle;
    }
    // An empty tag leaves the object with the tag it was created with, which is how the volumes
    // recognised by name are made.
    GameObject& volume(const std::string& name, const std::string& tag = "") {
        GameObject& o = w.object(name);
        if (!tag.empty()) o.setTag(tag);
        o.addComponent<BoxCollider>()->isTrigger = true;
        return o;
    }
    // Both helpers call the controller's handler directly, so positions and overlaps play no part.
    // They need pic to be set and the object to carry a BoxCollider, as those from volume() do.
    void enter(GameObject& o) { pic->onTriggerEnter(*o.getComponent<BoxCollider>()); }
    void leave(GameObject& o) { pic->onTriggerExit(*o.getComponent<BoxCollider>()); }
    /// Frames of 10 ms, so the 40 ms drain and the 1 s windows fall on frame edges.
    void step(int frames) {
        for (int i = 0; i < frames; ++i) w.world.frame(0.01f);
    }
    // Rounding matters because a float product can land just under a whole number: 1.37f has to
    // give 137 frames, and a plain cast could drop one.
    void seconds(float s) { step(int(std::lround(s * 100))); }

    test::PlayerWorld w;
    std::unique_ptr<Store> store;
    GameObject *hero = nullptr, *model = nullptr, *day = nullptr, *night = nullptr;
    StatusC* status = nullptr;
    CharacterMotorC* motor = nullptr;
    // Null until controller() or the test itself sets it.
    PlayerInputControllerC* pic = nullptr;

private:
    std::filesystem::path dir_;
};

TEST_F(PlayerController, SceneStartFillsStaminaAndTakesTheStatusModel) {
    // The 3 has to lose to the 80: whatever stamina the component carries before its first frame
    // is overwritten by the maximum.
    hero->addComponent<PlayerInputControllerC>()->stamina = 3;
    pic = hero->getComponent<PlayerInputControllerC>();
    pic->maxStamina = 80;
    step(1);
    EXPECT_FLOAT_EQ(pic->stamina, 80);
    EXPECT_EQ(pic->mainModel.get(), model);
    EXPECT_FALSE(pic->tutorial);
    EXPECT_FALSE(pic->hasGameManager());
}

TEST_F(PlayerController, SprintDrainsAPointEvery40msAndTheRefillComesAfterIt) {
    controller();
    pic->setSprint(true);
    struct Mark {
        float after; ///< seconds of sprint so far
        float stamina;
    };
    float elapsed = 0;
    // The marks count from the start of the sprint, so each pass runs only the difference to the
    // one before. Three frames cost nothing, the fourth completes 40 ms and takes the first point,
    // and 1.0 s makes 25 steps, from 100 to 75.
    for (const Mark& m : {Mark{0.03f, 100}, Mark{0.04f, 99}, Mark{0.4f, 90}, Mark{1.0f, 75}}) {
        seconds(m.after - elapsed);
        elapsed = m.after;
        EXPECT_NEAR(pic->stamina, m.stamina, 0.01f) << "after " << m.after << " s of sprint";
    }
    EXPECT_FALSE(pic->recovering()) << "no refill while sprinting";
    // The 75 points left last 3 s; the fourth second shows that the drain does not go below 0.
    seconds(4);
    EXPECT_FLOAT_EQ(pic->stamina, 0) << "a long sprint stops at 0";

    pic->setSprint(false);
    EXPECT_TRUE(pic->recovering());
    step(1);
    EXPECT_FLOAT_EQ(pic->stamina, 1) << "the first refill step comes at once";
    // 137 frames after the first point the 1.38 s are not yet over. The two frames after that
    // cross the limit, with one to spare for rounding in the summed time.
    seconds(1.37f);
    EXPECT_FLOAT_EQ(pic->stamina, 1);
    seconds(0.02f);
    EXPECT_FLOAT_EQ(pic->stamina, 2) << "then one point every 1.38 s";

    // A sprint switched on through the field (the scene, another component) drains the same way.
    pic->stamina = 100;
    // The refill from above is still running. A step at the maximum has nothing left to add and
    // ends it, so the sprint below starts without one.
    pic->StaminaRecovery();
    pic->sprint = true;
    // Writing the field starts nothing by itself; the controller notices it when a frame runs. The
    // 41st frame leaves room for that, and ten steps of 40 ms lead from 100 to 90.
    seconds(0.41f);
    EXPECT_NEAR(pic->stamina, 90, 0.01f);
    pic->sprint = false;
    seconds(0.05f);
    EXPECT_TRUE(pic->recovering()) << "and refills once it stops";
}

TEST_F(PlayerController, RefillStopsAtTheMaximumOfAFreshComponent) {
    controller(1);
    pic->stamina = 0.5f;
    // The first refill step happens inside the call, so the result is there without running a
    // frame.
    pic->StaminaRecovery();
    EXPECT_FLOAT_EQ(pic->stamina, 1);
    EXPECT_FALSE(pic->recovering());
    EXPECT_FLOAT_EQ(pic->staminaFill(), 1);
}

TEST_F(PlayerController, DodgeRollTakesControlForHalfASecondAndNeedsItsStamina) {
    controller();
    pic->dodgeRollSetting.dodgeForward = "roll_forward";
    struct Case {
        float stamina;
        bool rolls;
        float after;
    };
    // A roll costs 25 points: 100 leaves 75 and exactly 25 leaves 0, while 10 is refused and costs
    // nothing.
    for (const Case& c : {Case{100, true, 75}, Case{25, true, 0}, Case{10, false, 10}}) {
        SCOPED_TRACE(c.stamina);
        pic->stamina = c.stamina;
        // Events pile up over the whole test, so they are cleared to make the counts below belong
        // to this case alone.
        w.events.clear();
        pic->Dodge("forward");
        step(1);
        EXPECT_EQ(pic->dodging, c.rolls);
        EXPECT_EQ(status->dodge, c.rolls) << "hits are evaded during the roll";
        EXPECT_EQ(motor->canControl, !c.rolls);
        EXPECT_FLOAT_EQ(pic->stamina, c.after) << "stamina never goes below 0";
        EXPECT_EQ(w.countEvents({{"type", "dodge"}, {"step", c.rolls ? "roll" : "refused"}}), 1);
        if (c.rolls) {
            EXPECT_EQ(w.countEvents({{"type", "dodge"}, {"clip", "roll_forward"}}), 1);
            pic->Dodge("back");
            EXPECT_EQ(w.countEvents({{"type", "dodge"}, {"step", "refused"}}), 1) << "one roll at a time";
        }
        // With the frame above this makes 49 frames, just short of half a second; the next two
        // carry it past the end.
        seconds(0.48f);
        EXPECT_EQ(pic->dodging, c.rolls);
        seconds(0.02f);
        EXPECT_FALSE(pic->dodging);
        EXPECT_FALSE(status->dodge);
        EXPECT_TRUE(motor->canControl);
        EXPECT_EQ(pic->recovering(), c.rolls) << "the refill follows a roll";
        // The refused roll started no refill, so this call has to start it for the 10 points. Even
        // from 0 the maximum is reached after about 99 waits of 1.38 s, some 137 s, well within
        // the 200.
        pic->setSprint(false);
        seconds(200); // back to full
        EXPECT_FLOAT_EQ(pic->stamina, 100);
    }
}

TEST_F(PlayerController, PuttingTheCharacterAwayMidRoutineLetsGoOfWhatItHeld) {
    DayNight& cycle = dayNight();
    (void)cycle;
    controller();
    struct Case {
        const char* routine;
        std::function<void()> begin;
    };
    // Both routines take control away from the motor, the roll for half a second and the child's
    // night for 5 s, and both are cut short after one frame.
    for (const Case& c : {Case{"roll", [&] { pic->Dodge("forward"); }}, Case{"child's night", [&] {
                              store->setInt("Quest", 15);
                              pic->Sleep();
                          }}}) {
        SCOPED_TRACE(c.routine);
        c.begin();
        step(1);
        ASSERT_FALSE(motor->canControl);
        // No frame runs between the switch and the checks, so control has to come back through the
        // switch itself and not through the end of the routine.
        hero->setActive(false); // the role switch puts him away
        hero->setActive(true);
        EXPECT_TRUE(motor->canControl);
        EXPECT_FALSE(status->dodge);
        EXPECT_FALSE(pic->dodging);
        pic->stamina = 100;
        pic->Dodge("forward");
        EXPECT_TRUE(pic->dodging) << "a new roll can start";
        seconds(0.6f);
        // Quest 15 would bring the child's night again. With 0 it is the ordinary night of 3 s,
        // which the 3.1 s below finish before the next case begins.
        store->setInt("Quest", 0);
        w.events.clear();
        pic->Sleep();
        EXPECT_EQ(w.countEvents({{"type", "sleep"}, {"step", "night"}}), 1) << "and a new night";
        seconds(3.1f);
    }
}

TEST_F(PlayerController, JumpWindowLastsOneSecond) {
    controller();
    pic->Jump();
    EXPECT_TRUE(pic->alwJump);
    // The window is still open after 99 frames and closed after 101, which puts its end at one
    // second within a frame.
    seconds(0.99f);
    EXPECT_TRUE(pic->alwJump);
    seconds(0.02f);
    EXPECT_FALSE(pic->alwJump);
}

TEST_F(PlayerController, EatingAtAStallHealsFortyUpToTheMaximumAndUsesTheFood) {
    controller();
    struct Case {
        int health, after;
    };
    // 90 plus 40 would be 130, so the second case shows the cap at 100.
    for (const Case& c : {Case{30, 70}, Case{90, 100}}) {
        SCOPED_TRACE(c.health);
        status->health = c.health;
        GameObject& food = volume("Sandwich", "Food");
        // The reference turns false once its object is destroyed, so it can be tested after the
        // meal, when a plain pointer would dangle.
        Ref<GameObject> eaten(&food);
        enter(food);
        EXPECT_EQ(pic->food(), &food);
        leave(food);
        EXPECT_EQ(pic->food(), &food) << "walking away does not put the food back";
        seconds(0.99f);
        EXPECT_EQ(status->health, c.health);
        seconds(0.02f);
        EXPECT_EQ(status->health, c.after);
        EXPECT_FALSE(eaten) << "the food is gone";
        // The events are not cleared between the cases; the health value, 70 or 100, tells the two
        // meals apart.
        EXPECT_EQ(w.countEvents({{"type", "meal"}, {"food", "Sandwich"}, {"health", c.after}}), 1);
    }
}

TEST_F(PlayerController, TheLastFoodEnteredIsTheOneEaten) {
    controller();
    GameObject& first = volume("Apple", "Food");
    GameObject& second = volume("Pie", "Food");
    Ref<GameObject> a(&first), b(&second);
    pic->eats = true; // busy: the second stall only changes which food is meant
    enter(first);
    enter(second);
    // Clearing the flag does not start a meal by itself, so Eat() is called by hand and takes the
    // food entered last.
    pic->eats = false;
    pic->Eat();
    seconds(1.01f);
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST_F(PlayerController, WithoutAnythingToHealTheFoodStaysUneaten) {
    GameObject& walker = w.object("Walker"); // no status, no health display
    // From here on enter() goes to the walker's controller, since it works through pic and not
    // through hero.
    pic = walker.addComponent<PlayerInputControllerC>();
    step(1);
    GameObject& food = volume("Sandwich", "Food");
    Ref<GameObject> kept(&food);
    enter(food);
    seconds(1.1f);
    EXPECT_TRUE(kept);
    EXPECT_EQ(w.countEvents({{"type", "meal"}}), 0);
    EXPECT_EQ(std::count_if(w.logs.begin(), w.logs.end(), [](const std::string& l) { return l.find("uneaten") != std::string::npos; }), 1);
}

TEST_F(PlayerController, SleepThroughTheNightAndTheChildsNightGivesControlBack) {
    DayNight& cycle = dayNight();
    (void)cycle;
    controller();
    struct Case {
        int quest;
        float night;   ///< seconds the night lasts
        bool steering; ///< whether the player steers during the night
    };
    // Quest 14 stands just below the child's night and still gives the ordinary one; 15 lasts 5 s
    // and takes the steering away.
    for (const Case& c : {Case{0, 3, true}, Case{14, 3, true}, Case{15, 5, false}}) {
        SCOPED_TRACE(c.quest);
        store->setInt("Quest", c.quest);
        GameObject& door = volume("HomeCollider");
        enter(door);
        EXPECT_TRUE(pic->showsHomePopUp());
        w.events.clear();
        pic->Sleep();
        EXPECT_FALSE(pic->showsHomePopUp());
        EXPECT_TRUE(night->activeSelf());
        EXPECT_FALSE(day->activeSelf());
        EXPECT_EQ(motor->canControl, c.steering);
        // If this press restarted the night, the morning would come late or a second night event
        // would be counted below.
        pic->Sleep(); // a second press during the night changes nothing
        seconds(c.night - 0.01f);
        EXPECT_TRUE(night->activeSelf());
        seconds(0.02f);
        EXPECT_TRUE(day->activeSelf());
        EXPECT_FALSE(night->activeSelf());
        EXPECT_TRUE(motor->canControl) << "the morning gives the character back";
        EXPECT_EQ(w.countEvents({{"type", "day_night"}, {"phase", "night"}}), 1);
        EXPECT_EQ(w.countEvents({{"type", "sleep"}, {"step", "day"}, {"child", c.quest == 15}}), 1);
        // The next case makes its own door under the same name, so this one is destroyed and a
        // frame is run first.
        w.world.destroy(door);
        step(1);
    }
}

TEST_F(PlayerController, SleepWithoutADayNightCycleKeepsTheCharacterAwake) {
    controller();
    // Quest 15 selects the night that takes control away, so a missing cycle has to be noticed
    // before that happens. The 6 s outlast that night's 5.
    store->setInt("Quest", 15);
    pic->Sleep();
    seconds(6);
    EXPECT_TRUE(motor->canControl);
    EXPECT_EQ(w.countEvents({{"type", "sleep"}}), 0);
}

TEST_F(PlayerController, OnlyTheDoorVolumeOpensAndClosesTheHomePopup) {
    controller();
    GameObject& door = volume("HomeCollider");
    enter(door);
    // These volumes stay active when entered, unlike the destination at the end of the test, which
    // is switched off.
    for (const char* name : {"Trigger2", "WalkToFly"}) {
        GameObject& o = volume(name);
        enter(o);
        EXPECT_TRUE(o.activeSelf()) << name;
    }
    for (const char* tag : {"Vehicle", "Food"}) {
        w.world.defineTag(tag);
        leave(volume("Other", tag));
    }
    EXPECT_TRUE(pic->showsHomePopUp()) << "leaving other volumes keeps the popup";
    leave(door);
    EXPECT_FALSE(pic->showsHomePopUp());

    GameObject& destination = volume("Destination");
    enter(destination);
    EXPECT_FALSE(destination.activeSelf()) << "a reached destination is put away";
}

TEST_F(PlayerController, AQuestStepWithoutItsTaskStaysForLater) {
    controller();
    GameObject& step1 = volume("QuestStep", "Trigger");
    enter(step1);
    // Staying active means the step can be entered again later; the log line is the only trace of
    // this attempt.
    EXPECT_TRUE(step1.activeSelf()) << "nothing is used up when the scene has no PointsAndDestinations";
    EXPECT_EQ(std::count_if(w.logs.begin(), w.logs.end(),
                            [](const std::string& l) { return l.find("PointsAndDestinations") != std::string::npos; }),
              1);
}

TEST_F(PlayerController, BumpingIntoAnEnemyRegistersItAndShowsTheKillButton) {
    GameObject& button = w.object("KillButton", nullptr, false);
    // The button starts inactive, so its becoming active can only come from the contact with the
    // enemy.
    controller().m_KillButton = &button;
    GameObject& bystander = w.object("Bystander");
    Collision touch;
    touch.other = &bystander;
    pic->onCollisionEnter(touch);
    EXPECT_EQ(EnemyManager::getEnemy(), nullptr);
    EXPECT_FALSE(button.activeSelf());

    GameObject& granny = w.object("Granny");
    // The tag is what makes her an enemy. The untagged bystander above was met through
    // onCollisionEnter, while she arrives through the motor's own hit callback.
    granny.setTag("Enemy2");
    ControllerHit hit;
    hit.other = &granny;
    pic->onControllerColliderHit(hit);
    EXPECT_EQ(EnemyManager::getEnemy(), &granny);
    EXPECT_TRUE(button.activeSelf());
}

TEST_F(PlayerController, FreezeHoldsTheMotorStillEveryFrame) {
    controller();
    status->freeze = true;
    for (int i = 0; i < 3; ++i) {
        // The input is written anew before each frame, as a held joystick would do, so clearing it
        // once when the freeze begins would not be enough.
        motor->inputMoveDirection = {1, 0, 1};
        step(1);
        EXPECT_EQ(motor->inputMoveDirection, Vec3(0));
    }
    status->freeze = false;
    // Without the freeze the same input has to survive the frame, which shows that the controller
    // clears it for no other reason here.
    motor->inputMoveDirection = {1, 0, 1};
    step(1);
    EXPECT_EQ(motor->inputMoveDirection, Vec3(1, 0, 1));
}

} // namespace
} // namespace pw
