// Turning, swinging and bobbing objects: their paths over time, at other frame rates and with the
// game paused.

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "util/MotionRules.h"
#include "util/Rotators.h"
#include "util/UpDownObjectC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace pw {
namespace {

/// Degrees between two rotations.
float degreesBetween(Quat a, Quat b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

Quat yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0)); }

class MotionTest : public ::testing::Test {
protected:
    MotionTest() { Log::setEchoToStderr(false); }
    void frames(int n, float seconds) {
        for (int i = 0; i < n; ++i) world.frame(seconds);
    }
    World world;
    GameObject& prop = world.createObject("Prop");
};

TEST(PivotSwing, FollowsTheSineOfTheGameClock) {
    constexpr double kPi = 3.14159265358979;
    struct Case {
        const char* what;
        double t;
        bool right, left;
        int rightAngle, leftAngle;
        std::optional<float> yaw;
    };
    const Case cases[] = {
        {"right pivot at rest at t = 0", 0, true, false, 60, 40, 0.0f},
        {"right pivot at t = 1 s", 1, true, false, 60, 40, 50.488f},
        {"right pivot at its far end", kPi / 2, true, false, 60, 40, 60.0f},
        {"right pivot at its other end", 3 * kPi / 2, true, false, 60, 40, -60.0f},
        {"one period on it is back", 1 + 2 * kPi, true, false, 60, 40, 50.488f},
        {"left pivot swings about 180", kPi / 2, false, true, 60, 40, 220.0f},
        {"left pivot at rest faces 180", 0, false, true, 60, 40, 180.0f},
        {"right wins over left", kPi / 2, true, true, 60, 40, 60.0f},
        {"neither flag: left alone", 1, false, false, 60, 40, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto got = motion::pivotYaw(c.t, c.right, c.left, c.rightAngle, c.leftAngle);
        ASSERT_EQ(got.has_value(), c.yaw.has_value());
        if (c.yaw) {
            EXPECT_NEAR(*got, *c.yaw, 0.01f);
        }
    }
}

TEST_F(MotionTest, APivotTurnsInTheWorldWithTheClockAndStopsWhenPaused) {
    GameObject& parent = world.createObject("Sign");
    parent.transform().setRotation(yaw(30)); // the swing is about the world, whatever the parent does
    GameObject& gate = world.createObject("Gate", &parent.transform());
    auto* pivot = gate.addComponent<RotatePivot>();
    pivot->right = true;
    frames(60, 1.0f / 60); // t = 1 s
    EXPECT_LT(degreesBetween(gate.transform().rotation(), yaw(60 * std::sin(float(world.time().time)))), 0.01f);
    EXPECT_NEAR(world.time().time, 1.0, 1e-4);
    EXPECT_LT(degreesBetween(gate.transform().rotation(), yaw(50.49f)), 0.05f);

    const Quat paused = gate.transform().rotation();
    world.setTimeScale(0);
    frames(30, 1.0f / 60);
    EXPECT_LT(degreesBetween(gate.transform().rotation(), paused), 1e-3f);

    // With neither flag the pivot leaves whatever rotation the scene gave it.
    pivot->right = false;
    world.setTimeScale(1);
    gate.transform().setLocalRotation(eulerToQuat(Vec3(10, 20, 30)));
    frames(30, 1.0f / 60);
    EXPECT_LT(degreesBetween(gate.transform().localRotation(), eulerToQuat(Vec3(10, 20, 30))), 1e-3f);
}

TEST(RotateAroundSelf, TurnsAStepPerFrameWhateverTheFrameLengthOrPause) {
    struct Case {
        const char* what;
        float frameSeconds;
        float timeScale;
    };
    const Case cases[] = {
        {"30 frames a second", 1.0f / 30, 1},
        {"120 frames a second", 1.0f / 120, 1},
        {"paused", 1.0f / 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameObject& o = w.createObject("Windmill");
        auto* spin = o.addComponent<RotateAroundSelf>();
        spin->dir = Vec3(0, 1, 0);
        spin->speed = 2;
        w.setTimeScale(c.timeScale);
        for (int i = 0; i < 10; ++i) w.frame(c.frameSeconds);
        // 10 frames, 2 degrees each: a faster frame rate turns faster per second.
        EXPECT_LT(degreesBetween(o.transform().rotation(), yaw(20)), 0.01f);
    }
}

TEST_F(MotionTest, RotateObjectTurnsByTheSecondAboutItsOwnAxes) {
    prop.transform().setRotation(glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0))); // lying on its side
    auto* spin = prop.addComponent<RotateObjectC>();
    spin->rotateY = 90;
    const Quat start = prop.transform().rotation();
    frames(60, 1.0f / 60);
    // A quarter turn about its own y axis, which now points along the world z.
    EXPECT_LT(degreesBetween(prop.transform().rotation(), start * glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0))), 0.05f);
    EXPECT_NEAR(prop.transform().up().z, 1.0f, 1e-4f);

    const Quat paused = prop.transform().rotation();
    world.setTimeScale(0);
    frames(60, 1.0f / 60);
    EXPECT_LT(degreesBetween(prop.transform().rotation(), paused), 1e-3f);
}

TEST_F(MotionTest, UpDownRisesForItsDurationAndAFrameThenFallsBack) {
    // Eighths of a second add up exactly, so the legs are exact: 9 frames up (1 s and a frame),
    // 9 frames down, back at the start.
    auto* bob = prop.addComponent<UpDownObjectC>();
    struct Step {
        int frame;
        float y;
        float moveY;
    };
    const Step path[] = {
        {1, 0.625f, 5},     {8, 5.0f, 5},       {9, 5.625f, -5}, // turned round after the ninth frame
        {10, 5.0f, -5},     {17, 0.625f, -5},   {18, 0.0f, 5},    // back where it began
        {27, 5.625f, -5},
    };
    int done = 0;
    for (const Step& s : path) {
        frames(s.frame - done, 0.125f);
        done = s.frame;
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_NEAR(prop.transform().position().y, s.y, 1e-4f);
        EXPECT_EQ(bob->moveY, s.moveY);
    }
    // Paused: neither the move nor the wait goes on.
    const float wait = bob->wait;
    world.setTimeScale(0);
    frames(20, 0.125f);
    EXPECT_NEAR(prop.transform().position().y, 5.625f, 1e-4f);
    EXPECT_EQ(bob->wait, wait);
}

TEST_F(MotionTest, UpDownMovesAlongItsOwnAxes) {
    prop.transform().setRotation(yaw(90)); // its own x axis points along the world's -z
    auto* bob = prop.addComponent<UpDownObjectC>();
    bob->moveX = 2;
    bob->moveY = 0;
    frames(4, 0.125f);
    EXPECT_NEAR(prop.transform().position().z, -1.0f, 1e-4f);
    EXPECT_NEAR(prop.transform().position().x, 0.0f, 1e-4f);
}

} // namespace
} // namespace pw
