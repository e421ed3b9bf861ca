// The touch demo's character: walking while Left or Right is held, jumping from the ground with
// Up, two fingers at once.

#include "platform/anim/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/DemonController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

/// A floor, the demon with its mover and clips, and three buttons the input picks by screen
/// column: Left at x < 100, Right at 100..200, Up at 200..300; nothing beyond.
class DemonTest : public ::testing::Test {
protected:
    // Builds the scene in the order it is needed: the listener first so no event is missed, then
    // floor, mover and clips, and the controller last, because it is handed none of them and has
    // to find them in the world.
    DemonTest() {
        Log::setEchoToStderr(false);
        world.events().listen([this](const Json& e) { events.push_back(e); });
        GameObject& floor = world.createObject("Floor");
        // Half the box's height below zero, which puts the walking surface at y = 0.
        floor.transform().setPosition({0, -0.5f, 0});
        floor.addComponent<BoxCollider>()->size = {40, 1, 4};
        demon.transform().setPosition({0, 0.05f, 0});
        mover = demon.addComponent<CharacterMover>();
        mover->radius = 0.3f;
        mover->height = 1.2f;
        // The centre is half the height, so the bottom of the mover is at the demon's own origin
        // and y() reads as height above the floor.
        mover->center = {0, 0.6f, 0};
        clips = demon.addComponent<ClipAnimation>();
        for (const char* c : {"idle", "walk", "jump"}) clips->addClip(ClipDef{c, 1, WrapMode::Loop, "", {}});
        clips->clip = "idle";
        input.addPicker([this](Vec2 p) -> GameObject* {
            if (p.x < 100) return &left;
            if (p.x < 200) return &right;
            if (p.x < 300) return &up;
            return nullptr;
        });
        controller = world.createObject("TouchDemo").addComponent<DemonController>();
        // Falling 0.05 at 5 units per second squared takes about 0.14 s, so a full second leaves
        // the demon at rest on the ground.
        frames(60); // falls the few centimetres onto the floor
    }
    // Clears the world while input, physics and the event list still exist, since members are
    // destroyed only after this body.
    ~DemonTest() override { world.clear(); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }
    [[nodiscard]] float x() const { return demon.transform().position().x; }
    [[nodiscard]] float y() const { return demon.transform().position().y; }
    // Looks at the clip being faded towards, not at its present weight, so it holds from the start
    // of a fade. The name must be one of the clips added above, as the state is used without a
    // check.
    [[nodiscard]] bool fadingIn(const char* clip) const { return clips->state(clip)->fadeTarget == 1 && clips->state(clip)->playing; }
    [[nodiscard]] int count(const std::string& step) const {
        int n = 0;
        // The comparison counts as 0 or 1, and the step is read only from events of type "demon".
        for (const Json& e : events) n += e["type"] == "demon" && e["step"] == step;
        return n;
    }

    // Declaration order matters: input and physics take the world, and the references below create
    // their objects in it, so the world has to come first.
    World world;
    Input input{world};
    PhysicsWorld physics{world};
    GameObject& demon = world.createObject("demon");
    GameObject& left = world.createObject("Left");
    GameObject& right = world.createObject("Right");
    GameObject& up = world.createObject("Up");
    CharacterMover* mover = nullptr;
    ClipAnimation* clips = nullptr;
    DemonController* controller = nullptr;
    std::vector<Json> events;
};

TEST_F(DemonTest, HoldingAButtonForASecondWalksPointSevenThatWayAndFacesIt) {
    struct Case {
        const char* button;
        Vec2 at;
        float distance, yaw;
    };
    for (const Case c : {Case{"Right", {150, 600}, 0.7f, 90}, Case{"Left", {50, 600}, -0.7f, -90}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(mover->isGrounded());
        // The second case starts where the first one ended, so distances are measured from here
        // and not from zero.
        const float from = x();
        input.queueTouch(0, TouchPhase::Began, c.at);
        frames(60);
        EXPECT_NEAR(x() - from, c.distance, 0.01f);
        const Quat want = eulerToQuat({0, c.yaw, 0});
        // A rotation and its negated quaternion are the same turn, hence the absolute value. A dot
        // product of 0.9999 allows about 1.6 degrees of error.
        EXPECT_GT(std::abs(glm::dot(demon.transform().localRotation(), want)), 0.9999f) << "yaw " << c.yaw << ", no pitch or roll";
        EXPECT_TRUE(fadingIn("walk"));
        input.queueTouch(0, TouchPhase::Ended, c.at);
        // Two frames let the queued release take effect before the resting place is noted.
        frames(2);
        const float stopped = x();
        frames(30);
        EXPECT_FLOAT_EQ(x(), stopped) << "released";
        EXPECT_TRUE(fadingIn("idle")) << "no finger on the screen";
    }
    EXPECT_EQ(count("walk"), 2);
    EXPECT_EQ(count("stop"), 2);
}

// The finger stays down and sends no end phase, so the walk can stop only because the place it
// moved to belongs to no button.
TEST_F(DemonTest, AFingerSlidingOffTheButtonStopsTheWalkTheNextFrame) {
    input.queueTouch(0, TouchPhase::Began, {150, 600});
    frames(20);
    input.queueTouch(0, TouchPhase::Moved, {700, 600}); // onto empty screen, still down
    frames(1);
    const float there = x();
    frames(20);
    EXPECT_FLOAT_EQ(x(), there);
    EXPECT_EQ(controller->velocity().x, 0);
}

TEST_F(DemonTest, UpJumpsOnlyFromTheGroundAndAnotherFingerKeepsWalking) {
    input.queueTouch(0, TouchPhase::Began, {150, 600}); // Right held
    frames(10);
    input.queueTouch(1, TouchPhase::Began, {250, 600}); // Up with a second finger
    frames(1);
    ASSERT_EQ(count("jump"), 1);
    EXPECT_FLOAT_EQ(controller->velocity().y, kDemonJumpSpeed) << "it left the ground this frame";
    input.queueTouch(1, TouchPhase::Ended, {250, 600});
    // After 0.2 s the upward speed is still about 3 - 5 x 0.2 = 2, so the second press surely
    // comes in mid-air.
    frames(12);
    ASSERT_FALSE(mover->isGrounded());
    EXPECT_TRUE(fadingIn("jump"));
    const float vy = controller->velocity().y;
    input.queueTouch(1, TouchPhase::Began, {250, 600}); // Up again, in the air
    frames(1);
    EXPECT_EQ(count("jump"), 1) << "no jump from the air";
    // One frame takes 5 / 60, about 0.083, off the speed; a second jump would have set it back to
    // the jump speed instead.
    EXPECT_NEAR(controller->velocity().y, vy - kDemonGravity / 60, 1e-4f) << "gravity goes on as before";
    input.queueTouch(1, TouchPhase::Ended, {250, 600});
    const float takeOff = x();
    float top = y();
    // The whole jump lasts 2 x 3 / 5 = 1.2 s, or 72 frames, so 120 is only a guard against a demon
    // that does not land.
    for (int i = 0; i < 120 && !mover->isGrounded(); ++i) {
        frames(1);
        top = std::max(top, y());
    }
    EXPECT_TRUE(mover->isGrounded());
    // The short fall in the constructor reports no landing, so this one belongs to the jump.
    EXPECT_EQ(count("land"), 1);
    EXPECT_NEAR(top, 0.9f, 0.1f) << "3 up against 5 down: 0.9 high";
    EXPECT_GT(x(), takeOff + 0.3f) << "the first finger walked it on through the jump";
    EXPECT_LT(controller->velocity().y, 0) << "keeps its falling speed on the ground";
    frames(30);
    EXPECT_TRUE(mover->isGrounded()) << "the mover holds it on the floor";
}

// The finger goes down while the controller is off and is not pressed again: a finger still held
// is enough once it is enabled. Thirty frames at 0.7 units per second give 0.35, just over the
// bound.
TEST_F(DemonTest, ADisabledControllerHearsNoTouches) {
    controller->setEnabled(false);
    input.queueTouch(0, TouchPhase::Began, {150, 600});
    frames(30);
    EXPECT_EQ(controller->velocity().x, 0);
    controller->setEnabled(true);
    frames(30);
    EXPECT_GT(x(), 0.3f) << "listening again";
}

} // namespace
} // namespace pw
