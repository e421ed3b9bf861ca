// The character mover against walls, steps and slopes, and the car on its panel.

#include "platform/input/Input.h"
#include "PhysicsFixture.h"

#include <cmath>

namespace pw::test {
namespace {

/// Walks the mover by velocity (units/s) with gravity for `n` frames.
void walk(Lab& lab, CharacterMover& m, Vec3 velocity, int n) {
    // Each round asks for one move and then runs one frame of 1/60 s, so n is also a duration: 60
    // is one second of walking, 90 one and a half.
    for (int i = 0; i < n; ++i) {
        m.simpleMove(velocity);
        lab.frames(1);
    }
}

// At 20 units/s the mover covers a third of a unit per frame, over three times the wall's
// thickness, so the wall is tested against large single moves.
TEST_F(PhysicsFixture, MoverStopsAtAWallAtTwentyUnitsPerSecondAndReportsTheHit) {
    floor();
    GameObject& wall = box("Wall", {0, 1, 5}, {10, 2, 0.1f});
    auto* wallBody = wall.addComponent<Rigidbody>();
    wallBody->isKinematic = true;
    GameObject& m = mover("Hero", {0, 0, 0});
    auto* rec = m.addComponent<Recorder>();
    auto* mv = m.getComponent<CharacterMover>();
    frames(2);
    walk(*this, *mv, {0, 0, 20}, 60);
    float z = m.transform().position().z;
    // The wall's near face is at 5 - 0.05 = 4.95 and the capsule's centre must stay its radius of
    // 0.4 before it, which gives 4.55. The two bounds accept 4.45 to 4.56, so a small gap passes
    // but sinking in does not.
    EXPECT_LT(z, 5.0f - 0.05f - 0.4f + 0.01f);
    EXPECT_GT(z, 5.0f - 0.05f - 0.4f - 0.1f);
    EXPECT_TRUE(mv->isGrounded());
    // The wall was reported on the moves that touched it, with its collider and body.
    int wallHits = 0;
    for (auto& h : rec->hits)
        if (h.other == &wall) {
            ++wallHits;
            EXPECT_EQ(h.collider, wall.getComponent<BoxCollider>());
            EXPECT_EQ(h.rigidbody, wallBody);
            EXPECT_NEAR(h.normal.z, -1.0f, 0.05f);
            EXPECT_EQ(h.controller, mv);
        }
    // The wall is reached after about 14 of the 60 frames. Asking for more than 30 hits means the
    // contact must be reported on the later moves too, not just on the first touch.
    EXPECT_GT(wallHits, 30);
    // Sliding: pushing diagonally into the wall moves along it.
    walk(*this, *mv, {10, 0, 10}, 30);
    // Half a second at 10 units/s is 5 units along x when the slide loses nothing. A longer walk
    // would run past the wall's end, which is at x = 5.
    EXPECT_GT(m.transform().position().x, 4.0f);
    EXPECT_LT(m.transform().position().z, 5.0f - 0.4f);
}

TEST_F(PhysicsFixture, MoverClimbsLowStepsOnlyAndWalkableSlopesOnly) {
    struct Case {
        const char* name;
        float stepHeight;   ///< a box step of this height ahead (0: none)
        float slopeDegrees; ///< a ramp ahead (0: none)
        bool climbs;
    };
    // A row sets either a step or a slope, with values on both sides of the limits given to the
    // mover below: 0.2 and 0.6 around 0.3, 25 and 60 around 45.
    const Case cases[] = {
        {"low step", 0.2f, 0, true},
        {"high step", 0.6f, 0, false},
        {"gentle slope", 0, 25, true},
        {"steep slope", 0, 60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case, since the step or ramp of the previous one would still stand in
        // the path.
        Lab lab;
        lab.floor();
        // Centring the box at half its height puts its bottom on the floor and its top at
        // stepHeight. Its front is at z = 2 and its back at z = 8, so the 6 unit walk ends on top
        // of it.
        if (c.stepHeight > 0) lab.box("Step", {0, c.stepHeight / 2, 5}, {10, c.stepHeight, 6});
        if (c.slopeDegrees > 0) {
            // The ramp's centre lies at floor height, so the lower half is buried and the surface
            // comes out of the floor without an edge to step over.
            GameObject& ramp = lab.box("Ramp", {0, 0, 6}, {10, 0.2f, 8});
            ramp.transform().setEulerAngles({-c.slopeDegrees, 0, 0}); // rises towards +Z
        }
        GameObject& m = lab.mover("Hero", {0, 0, 0});
        auto* mv = m.getComponent<CharacterMover>();
        mv->slopeLimit = 45;
        mv->stepOffset = 0.3f;
        lab.frames(2);
        walk(lab, *mv, {0, 0, 4}, 90);
        float y = m.transform().position().y;
        if (c.climbs)
            EXPECT_GT(y, 0.15f) << "z " << m.transform().position().z;
        else
            EXPECT_LT(y, 0.35f) << "z " << m.transform().position().z;
    }
}

TEST_F(PhysicsFixture, TeleportingAMoverMovesItsCapsule) {
    floor();
    GameObject& volume = box("Volume", {20, 1, 0}, {2, 2, 2}, true);
    auto* rec = volume.addComponent<Recorder>();
    GameObject& m = mover("Hero", {0, 0, 0});
    // The mover first runs 20 units away from the volume, so the single enter event can come only
    // from the jump.
    frames(3);
    m.transform().setPosition({20, 0, 0});
    frames(3);
    EXPECT_EQ(rec->count("enter:Hero"), 1);
    // Triggers are ignored because the volume's top at y = 2 lies above the 1.8 high capsule and
    // would otherwise be met first.
    auto hit = physics.raycast({20, 5, 0}, {0, -1, 0}, 10, kAllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &m);
}

// [SECTION] the car ----------------------------------------------------------------------------

class CarFixture : public PhysicsFixture {
protected:
    // The road's top is at y = 0 and the car is dropped from y = 1. Settling here lets the tests
    // measure from a car that already stands on its wheels.
    CarFixture() {
        box("Road", {0, -0.5f, 0}, {400, 1, 400});
        GameObject& c = world.createObject("Car");
        c.transform().setPosition({0, 1, 0});
        c.addComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
        rb = c.addComponent<Rigidbody>();
        rb->mass = 800;
        car = c.addComponent<CarController>();
        carObject = &c;
        frames(60); // settle on the suspension
    }
    Vec3 pos() const { return carObject->transform().position(); }

    // Borrowed pointers to things that live in the world. The initialisers run before the
    // constructor's body, so they do not undo what it assigns.
    GameObject* carObject = nullptr;
    Rigidbody* rb = nullptr;
    CarController* car = nullptr;
};

// The phases share one car, and each starts from where the previous one left it, so their order
// matters.
TEST_F(CarFixture, DrivesForwardTurnsAndBrakesToAStop) {
    EXPECT_EQ(car->wheelsOnGround(), 4);
    Vec3 start = pos();
    ASSERT_TRUE(callOperation(*car, "accelerateDown") == std::nullopt);
    frames(120);
    EXPECT_GT(pos().z - start.z, 5.0f);
    EXPECT_NEAR(pos().x, start.x, 0.3f);
    EXPECT_GT(car->speed(), 3.0f);

    car->accelerateUp();
    car->brakeDown();
    int framesToStop = 0;
    // The cap of 600 frames keeps a car that never slows from hanging the test; the check below is
    // stricter and wants it slow within five seconds.
    while (glm::length(rb->velocity()) > 0.5f && framesToStop < 600) {
        frames(1);
        ++framesToStop;
    }
    // Let go once the car is slow, because a brake held from a stand reverses it, as the last
    // phase shows.
    car->brakeUp();
    EXPECT_LT(framesToStop, 300);
    frames(120);
    EXPECT_LT(std::abs(car->speed()), 0.3f);
    EXPECT_NEAR(pos().x, start.x, 0.3f);

    // Steering right from a stand turns the car towards +X.
    Vec3 before = pos();
    car->accelerateDown();
    car->rightDown();
    frames(90);
    car->rightUp();
    car->accelerateUp();
    EXPECT_GT(pos().x - before.x, 1.0f);
    // The pair of bounds refuses a left turn whether it is given as a negative angle or as one
    // just below 360.
    EXPECT_GT(carObject->transform().eulerAngles().y, 5.0f);
    EXPECT_LT(carObject->transform().eulerAngles().y, 180.0f);
    car->brakeDown();
    frames(180);
    car->brakeUp();

    // Holding brake from a stand reverses.
    Vec3 stopped = pos();
    car->setKeys(false, true, false, false);
    frames(90);
    car->setKeys(false, false, false, false);
    EXPECT_LT(car->speed(), -0.5f);
    // A length has no direction, so it is the negative speed above that proves the car went
    // backwards.
    EXPECT_GT(glm::length(pos() - stopped), 0.5f);
}

TEST_F(CarFixture, StaysPutWhileFrozenAndDrivesAgainWhenReleased) {
    car->accelerateDown();
    frames(60);
    ASSERT_TRUE(callOperation(*car, "freeze") == std::nullopt);
    EXPECT_TRUE(car->frozen());
    frames(2);
    Vec3 held = pos();
    frames(120);
    EXPECT_LT(glm::length(pos() - held), 0.01f);
    // The accelerator pressed before the freeze was not let go, so releasing the car must be
    // enough to set it moving.
    car->release();
    frames(120);
    EXPECT_GT(pos().z - held.z, 2.0f);
}

TEST_F(CarFixture, PanelOffIgnoresTheControls) {
    GameObject& panel = world.createObject("CarCanvas");
    car->panel = &panel;
    car->panelOff();
    EXPECT_FALSE(panel.activeSelf());
    Vec3 start = pos();
    car->accelerateDown();
    frames(60);
    EXPECT_LT(glm::length(pos() - start), 0.2f);
    ASSERT_TRUE(callOperation(*car, "panelOn") == std::nullopt);
    EXPECT_TRUE(panel.activeSelf());
    // Pressed again, because the earlier press came while the panel was off.
    car->accelerateDown();
    frames(60);
    EXPECT_GT(pos().z - start.z, 1.0f);
}

TEST_F(CarFixture, DesktopKeysDriveOnlyWhileThePanelShows) {
    Input input(world);
    GameObject& panel = world.createObject("CarCanvas");
    car->panel = &panel;
    panel.setActive(false); // walking: W moves the character, not the car
    Vec3 start = pos();
    // Queued once and held through both halves, so showing the panel is the only thing that
    // changes between them.
    input.queueKey(Key::W, true);
    frames(60);
    EXPECT_LT(glm::length(pos() - start), 0.2f);
    panel.setActive(true); // in the car
    frames(60);
    EXPECT_GT(pos().z - start.z, 1.0f);
    input.queueKey(Key::W, false);
}

} // namespace
} // namespace pw::test
