// Cameras and view controls: the follow camera's smoothing, framing, fixed views, swipe hold and
// line of sight; the orbit camera; the minimap, pointer lock and upright helpers.

#include "tests/player/PlayerWorld.h"

#include "player/CameraMath.h"
#include "player/FreezeRotation.h"
#include "player/LockMouseC.h"
#include "player/MinimapOnOffC.h"
#include "player/PlayerControllerV2.h"
#include "player/RotateAroundObject.h"
#include "player/VehicleCamera.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using Utiltiy::VehicleCamera;

// v and w carry the speed from one call to the next, so a value being smoothed needs a variable of
// its own that is passed back each step. 120 steps of 1/60 s are 2 s, well past the smoothing time
// of 0.3 s.
TEST(CameraMath, SmoothDampConvergesWithoutOvershootAndAnglesTakeTheShortWay) {
    float v = 0, x = 0;
    float previous = 0;
    for (int i = 0; i < 120; ++i) {
        x = camera::smoothDamp(x, 10, v, 0.3f, 1.0f / 60);
        EXPECT_GE(x, previous);
        EXPECT_LE(x, 10);
        previous = x;
    }
    EXPECT_NEAR(x, 10, 0.01f);

    // 350 -> 10 crosses the seam (through 360), never through 180.
    float yaw = 350, w = 0;
    // The yaw is not wrapped: it climbs from 350 past 360 to 370, which is 10 again, hence the
    // range up to 370.1.
    for (int i = 0; i < 120; ++i) {
        yaw = camera::smoothDampAngle(yaw, 10, w, 0.3f, 1.0f / 60);
        EXPECT_TRUE(yaw >= 349.9f && yaw <= 370.1f) << yaw;
    }
    EXPECT_NEAR(camera::deltaAngle(yaw, 10), 0, 0.05f);
    // The result is the signed way from the first angle to the second: 350 - 10 = 340 is longer
    // than half a turn, so 360 is taken off, giving -20.
    EXPECT_FLOAT_EQ(camera::deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(camera::deltaAngle(350, 10), 20);
}

class FollowCamera : public ::testing::Test {
protected:
    void SetUp() override {
        w.build();
        target = &w.object("Target");
        target->transform().setPosition({4, 0, -2});
        target->transform().setEulerAngles({0, 90, 0});
        w.follow->target = target;
        w.follow->height = 2;
        w.follow->Angle = 18;
        w.follow->distance = 2.2f;
    }
    /// Where the camera stands once settled for `yaw`.
    [[nodiscard]] Vec3 settled(float yaw, float distance) const {
        // Starts at the point height above the target and goes back along the view direction. With
        // Angle 0, yaw 0, height 2 and distance 5, a target at (4, 0, -2) gives (4, 2, -7).
        const Vec3 dir = eulerToQuat({w.follow->Angle, yaw, 0}) * Vec3(0, 0, -1);
        return target->transform().position() + Vec3(0, w.follow->height, 0) + dir * distance;
    }
    // Holds the key for one frame and leaves it up for another, so the next call counts as a new
    // press.
    void pressKey(Key k) {
        w.input->queueKey(k, true);
        w.frames(1);
        w.input->queueKey(k, false);
        w.frames(1);
    }
    test::PlayerWorld w;
    GameObject* target = nullptr;
};

TEST_F(FollowCamera, StartsFollowingAboutPointEightSecondsAfterTheSceneStartsThenSettlesBehindTheTarget) {
    const Vec3 start = w.camera->transform().position();
    w.run(0.7f);
    EXPECT_EQ(w.camera->transform().position(), start) << "switched off by onff twice";
    EXPECT_FALSE(w.follow->enabled());
    w.run(0.2f);
    EXPECT_TRUE(w.follow->enabled());
    EXPECT_NE(w.camera->transform().position(), start);

    w.run(3);
    EXPECT_NEAR(w.camera->transform().eulerAngles().y, 90, 0.05f);
    EXPECT_NEAR(w.camera->transform().eulerAngles().x, 18, 0.05f);
    EXPECT_LT(glm::distance(w.camera->transform().position(), settled(90, 2.2f)), 0.01f);

    // The target turns: the yaw eases after it (not a jump), and settles again.
    target->transform().setEulerAngles({0, 180, 0});
    w.frames(1);
    // One frame in, the yaw has left 90 but is far from 180. The bounds rule out both a camera
    // that stands still and one that jumps.
    const float eased = w.camera->transform().eulerAngles().y;
    EXPECT_GT(eased, 90.5f);
    EXPECT_LT(eased, 150);
    w.run(3);
    EXPECT_NEAR(w.camera->transform().eulerAngles().y, 180, 0.05f);
}

// Holding the pointer freezes the rotation while the position goes on following. The events are
// handed straight to camswipe, without going through Input.
TEST_F(FollowCamera, WhileThePointerIsHeldItMovesWithTheTargetButKeepsItsRotation) {
    w.run(4);
    auto* swipe = w.camera->getComponent<camswipe>();
    swipe->onPointerDown(PointerEvent{0, {100, 200}, {}});
    EXPECT_TRUE(swipe->_isRotating);
    EXPECT_EQ(swipe->mouseReference(), Vec3(100, 200, 0));
    const Quat held = w.camera->transform().rotation();
    target->transform().setEulerAngles({0, 0, 0});
    target->transform().setPosition({10, 0, 0});
    w.run(1);
    EXPECT_LT(glm::length(glm::eulerAngles(held) - glm::eulerAngles(w.camera->transform().rotation())), 1e-4f);
    // The target now faces 0, yet the expected spot is still worked out with the held yaw of 90,
    // about the target's new position.
    EXPECT_LT(glm::distance(w.camera->transform().position(), settled(90, 2.2f)), 0.01f);
    swipe->onPointerUp(PointerEvent{});
    EXPECT_FALSE(swipe->_isRotating);
    w.run(3);
    EXPECT_NEAR(w.camera->transform().eulerAngles().y, 0, 0.05f);
}

// Index 0 is following and index i + 1 is the view at place i, so with three views the fourth
// press comes back to 0.
TEST_F(FollowCamera, TheCKeyCyclesThroughTheFixedViewsAndBackToFollowing) {
    w.run(1);
    std::vector<GameObject*> views;
    for (int i = 0; i < 3; ++i) {
        GameObject& v = w.object("View" + std::to_string(i));
        v.transform().setPosition({float(i) * 10, 5, 0});
        v.transform().setEulerAngles({30, float(i) * 40, 0});
        w.follow->cameraSwitchView.push_back(&v);
        views.push_back(&v);
    }
    for (int i = 0; i < 3; ++i) {
        pressKey(Key::C);
        EXPECT_EQ(w.follow->switchIndex(), i + 1);
        EXPECT_EQ(w.camera->transform().position(), views[std::size_t(i)]->transform().position());
    }
    w.run(2);
    EXPECT_NEAR(w.camera->transform().eulerAngles().y, 80, 0.5f) << "eased toward the view's rotation";
    pressKey(Key::C);
    EXPECT_EQ(w.follow->switchIndex(), 0);
    w.run(3);
    EXPECT_LT(glm::distance(w.camera->transform().position(), settled(90, 2.2f)), 0.01f);

    // No views: C goes 0 -> 1 -> 0 at once.
    w.follow->cameraSwitchView.clear();
    pressKey(Key::C);
    EXPECT_EQ(w.follow->switchIndex(), 0);
}

// The mask has a bit for each layer: 1 << 3 sees the wall on layer 3 and 1 << 4 does not. Without
// a hit the full distance of 5 comes back.
TEST_F(FollowCamera, AWallOnTheMaskedLayerPullsTheCameraIn) {
    w.follow->distance = 5;
    w.follow->Angle = 0;
    target->transform().setEulerAngles({0, 0, 0});
    GameObject& wall = w.object("Wall");
    wall.setLayer(3);
    wall.transform().setPosition({4, 2, -4});
    wall.addComponent<BoxCollider>()->size = {6, 6, 0.01f};
    w.frames(2);
    const Vec3 eye = target->transform().position() + Vec3(0, 2, 0);
    EXPECT_FLOAT_EQ(w.follow->AdjustLineOfSight(eye, {0, 0, -1}), 5) << "the default mask sees nothing";
    w.follow->lineOfSightMask = 1 << 3;
    // The eye is at z = -2 and the wall's near face at -4 + 0.005, so the ray runs 1.995, which
    // the tolerance takes as 2.
    EXPECT_NEAR(w.follow->AdjustLineOfSight(eye, {0, 0, -1}), 2, 0.02f);
    w.follow->lineOfSightMask = 1 << 4;
    EXPECT_FLOAT_EQ(w.follow->AdjustLineOfSight(eye, {0, 0, -1}), 5);
    w.follow->lineOfSightMask = 1 << 3;
    w.run(4);
    // The camera itself stands in front of the wall, its own radius and a skin short of it.
    EXPECT_NEAR(w.camera->transform().position().z, -4 + VehicleCamera::kRadius + VehicleCamera::kSkin, 0.05f);
    EXPECT_NEAR(w.camera->transform().position().x, 4, 1e-3f);
}

TEST_F(FollowCamera, AWallBesideTheWayThatARayMissesStillKeepsTheCameraOut) {
    // A wall running along the view, 0.2 to the camera's left: the ray down the middle passes it,
    // the camera's sphere does not.
    w.follow->distance = 5;
    w.follow->Angle = 0;
    w.follow->lineOfSightMask = 1 << 3;
    target->transform().setEulerAngles({0, 0, 0});
    GameObject& wall = w.object("SideWall");
    wall.setLayer(3);
    // With a width of 1 the wall reaches from x = 2.8 to 3.8, 0.2 short of the ray at x = 4. Its
    // depth of 4 around z = -5 runs from -7 to -3.
    wall.transform().setPosition({4 - 0.2f - 0.5f, 2, -5});
    wall.addComponent<BoxCollider>()->size = {1, 6, 4};
    GameObject& back = w.object("BackWall"); // not on the mask: ignored
    back.transform().setPosition({4, 2, -5.5f});
    back.addComponent<BoxCollider>()->size = {6, 6, 0.1f};
    w.frames(2);
    const Vec3 eye = target->transform().position() + Vec3(0, 2, 0);
    EXPECT_FLOAT_EQ(w.follow->AdjustLineOfSight(eye, {0, 0, -1}), 5) << "the ray passes beside the wall";
    // clearPosition takes the camera's radius into account where AdjustLineOfSight follows a thin
    // ray, so the two give different answers for the same eye and direction.
    const Vec3 at = w.follow->clearPosition(eye, {0, 0, -1});
    EXPECT_GT(at.z, -3.0f) << "stopped before the wall's near end at z = -3";
    EXPECT_LT(at.z, -2 - VehicleCamera::kNearest + 1e-3f);
    EXPECT_FLOAT_EQ(at.x, 4);
    wall.setActive(false);
    w.frames(1);
    // With the side wall off, the full 5 units are free again, to (4, 2, -7), although BackWall
    // stands across the way at z = -5.5.
    EXPECT_LT(glm::distance(w.follow->clearPosition(eye, {0, 0, -1}), eye + Vec3(0, 0, -5)), 1e-4f);
}

TEST(CameraMath, LineOfSightStandsInFrontOfTheHitBetweenTheNearestSpotAndTheWantedOne) {
    const Vec3 target{1, 2, 3}, wanted{1, 2, -7}; // 10 units back along -z
    // hit is the distance from the target along the way, empty when the way is clear. The camera
    // stands at hit - skin, raised to nearest and then capped at the wanted distance: 5 - 0.05 =
    // 4.95, 0.02 - 0.05 becomes 0.5, and a nearest of 20 is cut to 10.
    struct Case {
        const char* what;
        std::optional<float> hit;
        float skin, nearest;
        float expectedZ;
    } cases[] = {
        {"clear way: the wanted spot", std::nullopt, 0.05f, 0.5f, -7},
        {"hit halfway: in front of it by the skin", 5.0f, 0.05f, 0.5f, 3 - 4.95f},
        {"hit without skin: at the hit", 4.0f, 0, 0.5f, -1},
        {"hit beyond the wanted spot: the wanted spot", 12.0f, 0.05f, 0.5f, -7},
        {"hit at the target: the nearest spot", 0.0f, 0.05f, 0.5f, 2.5f},
        {"hit nearer than the skin: the nearest spot", 0.02f, 0.05f, 0.5f, 2.5f},
        {"nearest beyond the wanted spot: the wanted spot", 1.0f, 0.05f, 20, -7},
    };
    for (const Case& c : cases) {
        const Vec3 at = camera::lineOfSight(target, wanted, c.hit, c.skin, c.nearest);
        EXPECT_NEAR(at.z, c.expectedZ, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(at.x, 1) << c.what;
        EXPECT_FLOAT_EQ(at.y, 2) << c.what;
    }
    // A slanted way: the camera stays on the line from the target to the wanted spot.
    const Vec3 slant = camera::lineOfSight({0, 0, 0}, {3, 4, 0}, 2.5f, 0, 0);
    EXPECT_NEAR(slant.x, 1.5f, 1e-5f);
    EXPECT_NEAR(slant.y, 2.0f, 1e-5f);
    // Wanted spot on the target: nothing to pull.
    EXPECT_EQ(camera::lineOfSight(target, target, 0.0f, 0.05f, 0.5f), target);
}

/// A player at (2, 0, 2) and a camera 5 units behind it and 3 up, with the orbit on the camera.
struct OrbitRig {
    // orbit is made from cam, and members are initialised in the order they are declared, so cam
    // has to stay above orbit.
    GameObject& player;
    GameObject& cam;
    RotateAroundObject* orbit;
    explicit OrbitRig(test::PlayerWorld& w)
        : player(w.object("Player")), cam(w.object("Camera")), orbit(cam.addComponent<RotateAroundObject>()) {
        player.transform().setPosition({2, 0, 2});
        cam.transform().setPosition({2, 3, -3});
    }
};

// The turn is counted per frame, not per second: one second gives 60 degrees at 60 frames and 30
// at 30.
TEST(RotateAroundObjectTest, TurnsByItsAnglePerFrameAboutThePlayer) {
    for (int fps : {60, 30}) {
        test::PlayerWorld w;
        auto [player, cam, orbit] = OrbitRig(w);
        orbit->player = &player;
        orbit->axis = {0, 1, 0};
        orbit->angle = 1;
        for (int i = 0; i < fps; ++i) w.world.frame(1.0f / float(fps));
        const Vec3 offset = cam.transform().position() - player.transform().position();
        // The camera starts at offset (0, 3, -5), where atan2(0, 5) is 0. The check takes the
        // absolute value, leaving the sense of the turn open.
        const float turned = glm::degrees(std::atan2(-offset.x, -offset.z)); // 0 when straight behind
        EXPECT_NEAR(std::abs(turned), float(fps), 0.1f) << fps << " frames a second";
        EXPECT_NEAR(glm::length(Vec2(offset.x, offset.z)), 5, 1e-3);
        EXPECT_NEAR(offset.y, 3, 1e-4);
    }
}

// angle and axis stay at their defaults here, so 90 degrees after 90 frames also depends on a
// default of one degree a frame.
TEST(RotateAroundObjectTest, KeepsTurningAboutWhereThePlayerWasOnceThePlayerIsGone) {
    test::PlayerWorld w;
    auto [player, cam, orbit] = OrbitRig(w);
    orbit->setEnabled(false);
    // The failure screen: the player dies, and in the same frame the director points the orbit at it.
    w.world.destroy(player);
    orbit->player = &player;
    orbit->setEnabled(true);
    for (int i = 0; i < 90; ++i) w.world.frame(1.0f / 60);
    EXPECT_FALSE(orbit->player);
    const Vec3 offset = cam.transform().position() - Vec3(2, 0, 2);
    EXPECT_NEAR(std::abs(glm::degrees(std::atan2(-offset.x, -offset.z))), 90, 0.1f);
    EXPECT_NEAR(glm::length(Vec2(offset.x, offset.z)), 5, 1e-3);
}

// The minimap takes x and z from the target of the follow camera and stands height above it: for
// the car, 0.5 + 40 = 40.5.
TEST(ViewHelpers, MinimapCentresOnWhatTheFollowCameraFollowsAndHidesWithoutIt) {
    test::PlayerWorld w;
    GameObject& minimap = w.object("MinimapCamera");
    minimap.transform().setPosition({45, 90, -4});
    GameObject& camera = w.object("PlayerCamera");
    auto* followCam = camera.addComponent<Utiltiy::VehicleCamera>();
    followCam->setEnabled(false); // only its target matters here
    GameObject& husband = w.object("Husband");
    husband.transform().setPosition({-3, 0, 5});
    GameObject& car = w.object("Car");
    car.transform().setPosition({20, 0.5f, -12});
    auto* map = w.object("Helpers").addComponent<MinimapOnOffC>();
    map->minimapCam = &minimap;
    map->follow = &camera;
    map->height = 40;
    followCam->target = &husband;
    w.frames(1);
    EXPECT_EQ(minimap.transform().position(), Vec3(-3, 40, 5)); // indoors, over the player
    followCam->target = &car;
    w.frames(1);
    EXPECT_EQ(minimap.transform().position(), Vec3(20, 40.5f, -12));
    EXPECT_TRUE(minimap.activeSelf());
    // The therapy and the lessons switch the player camera off: nothing to show.
    camera.setActive(false);
    w.frames(1);
    EXPECT_FALSE(minimap.activeSelf());
    camera.setActive(true);
    w.frames(1);
    EXPECT_TRUE(minimap.activeSelf());
    // The M key's choice stands while there is someone to follow.
    map->OnOffCamera();
    w.frames(1);
    EXPECT_FALSE(minimap.activeSelf());
}

TEST(ViewHelpers, MinimapKeyLockMouseUprightAndStoppedController) {
    test::PlayerWorld w;
    // Starts switched off, so the first tap shows it. No follow camera is set, which leaves the M
    // key alone in charge.
    GameObject& minimap = w.object("MinimapCamera", nullptr, false);
    GameObject& holder = w.object("Helpers");
    auto* toggle = holder.addComponent<MinimapOnOffC>();
    toggle->minimapCam = &minimap;
    holder.addComponent<LockMouseC>();
    GameObject& upright = w.object("Upright");
    upright.addComponent<FreezeRotation>();
    GameObject& walker = w.object("Walker");
    auto* animator = walker.addComponent<Animator>();
    animator->setControllerData(test::characterController());
    auto* controller = walker.addComponent<PlayerControllerV2>();
    w.frames(1);
    EXPECT_TRUE(w.input->pointerLocked());

    auto tapM = [&] {
        w.input->queueKey(Key::M, true);
        w.frames(1);
        w.input->queueKey(Key::M, false);
        w.frames(1);
    };
    tapM();
    EXPECT_TRUE(minimap.activeSelf());
    tapM();
    EXPECT_FALSE(minimap.activeSelf());
    toggle->minimapCam = nullptr;
    tapM(); // ignored without a camera

    upright.transform().setEulerAngles({10, 50, 5});
    w.frames(1);
    // The Quat constructor takes w first, so this is no rotation at all: the yaw of 50 goes too,
    // not just the tilt.
    EXPECT_EQ(upright.transform().rotation(), Quat(1, 0, 0, 0));

    // A diagonal input of (1, 1) is brought to length 1, so Vertical becomes 1 / sqrt(2) =
    // sqrt(0.5), and one frame turns 45 / 60 = 0.75 degrees.
    controller->setInput(1, 1);
    w.frames(1);
    EXPECT_NEAR(walker.transform().eulerAngles().y, 0.75f, 1e-3) << "45 degrees a second";
    EXPECT_FLOAT_EQ(animator->getFloat("Vertical"), std::sqrt(0.5f));
    // Input given after the stop has no effect: Vertical falls to 0 and the heading stays at the
    // 0.75 reached before.
    controller->StopPlayer();
    controller->setInput(1, 1);
    w.frames(2);
    EXPECT_TRUE(controller->stopped());
    EXPECT_FLOAT_EQ(animator->getFloat("Vertical"), 0);
    EXPECT_NEAR(walker.transform().eulerAngles().y, 0.75f, 1e-3);
}

} // namespace
} // namespace pw
