// Bodies, triggers, contacts, queries and hinges.

#include "PhysicsFixture.h"

#include <functional>

namespace pw::test {
namespace {

TEST_F(PhysicsFixture, FallingBodyComesToRestOnTheFloorAndReportsOneCollision) {
    GameObject& ground = floor();
    GameObject& ball = sphere("Ball", {0, 5, 0}, 0.5f, true);
    auto* rec = ball.addComponent<Recorder>();
    // Both objects get a recorder because a contact is told to each side, naming the other. The
    // exact count of one also rules out repeats while the ball rests.
    auto* groundRec = ground.addComponent<Recorder>();
    frames(240);
    auto* rb = ball.getComponent<Rigidbody>();
    // The floor's top is at y = 0, so a resting ball has its centre one radius, 0.5, above it.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    EXPECT_EQ(rec->count("collide:Floor"), 1);
    EXPECT_EQ(groundRec->count("collide:Ball"), 1);
    ASSERT_FALSE(rec->collisions.empty());
    EXPECT_EQ(rec->collisions[0].collider, ground.getComponent<BoxCollider>());
    EXPECT_NEAR(rec->collisions[0].point.y, 0.0f, 0.1f);
    EXPECT_GT(rec->collisions[0].normal.y, 0.9f); // from the floor towards the ball
}

TEST_F(PhysicsFixture, TimeScaleZeroTakesNoStepsAndFreezeAllHoldsABodyInTheAir) {
    floor();
    GameObject& ball = sphere("Ball", {0, 5, 0}, 0.5f, true);
    world.setTimeScale(0);
    frames(60);
    EXPECT_EQ(physics.stepCount(), 0);
    // An exact comparison works here because without steps nothing has moved the ball.
    EXPECT_FLOAT_EQ(ball.transform().position().y, 5.0f);
    world.setTimeScale(1);
    frames(10);
    // Taken while the ball is falling, so the freeze has to stop existing speed as well as hold
    // against gravity.
    float y = ball.transform().position().y;
    EXPECT_LT(y, 5.0f);
    ball.getComponent<Rigidbody>()->freezeAll();
    frames(60);
    EXPECT_NEAR(ball.transform().position().y, y, 1e-3f);
    ball.getComponent<Rigidbody>()->release();
    frames(30);
    EXPECT_LT(ball.transform().position().y, y - 0.5f);
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    floor();
    GameObject& pusher = box("Pusher", {-3, 0.5f, 0}, {1, 1, 1});
    pusher.addComponent<Rigidbody>()->isKinematic = true;
    GameObject& crate = box("Crate", {0, 0.5f, 0}, {1, 1, 1});
    crate.addComponent<Rigidbody>();
    frames(5);
    // Ninety moves of 0.05 carry the pusher from -3 to 1.5. Its front face meets the crate after 2
    // units, about 40 frames, and pushes it from then on.
    for (int i = 0; i < 90; ++i) {
        pusher.transform().translate({0.05f, 0, 0}, Space::World);
        frames(1);
    }
    // The tight tolerance shows that the simulation leaves the transform of a kinematic body as
    // the caller set it.
    EXPECT_NEAR(pusher.transform().position().x, 1.5f, 1e-4f);
    EXPECT_GT(crate.transform().position().x, 1.5f);
}

// [SECTION] triggers ---------------------------------------------------------------------------

struct TriggerCase {
    const char* name;
    /// Builds the actor and plays the case; the volume is a 2 x 2 x 2 trigger box at the origin.
    std::function<void(Lab&, GameObject& volume)> play;
    // The counts are exact, so a duplicate report fails like a missing one. A -1 in the enter
    // field skips the exit check of that side too.
    int volumeEnters, volumeExits; ///< what the volume's components were told (-1: not checked)
    int actorEnters, actorExits;   ///< what the actor's components were told (-1: not checked)
};

// The name matters: the runner counts "enter:Actor" and later finds the object by it. Gravity is
// off so that the ball stays where a case puts it, as there is no floor.
GameObject& floatingBall(Lab& lab, Vec3 at) {
    GameObject& b = lab.sphere("Actor", at, 0.3f, true);
    b.getComponent<Rigidbody>()->useGravity = false;
    b.addComponent<Recorder>();
    return b;
}

// Writes the transform directly, with a frame after each step so that the positions in between are
// simulated. The distance is step times n: 0.1 by 60 runs from -3 to 3.
void slideThrough(Lab& lab, GameObject& actor, Vec3 step, int n) {
    for (int i = 0; i < n; ++i) {
        actor.transform().translate(step, Space::World);
        lab.frames(1);
    }
}

TEST(Triggers, EnterAndLeaveAreReportedOncePerPairToBothSides) {
    const std::vector<TriggerCase> cases = {
        {"body stays inside",
         [](Lab& lab, GameObject&) {
             floatingBall(lab, {0, 0, 0});
             lab.frames(60);
         },
         1, 0, 1, 0},
        {"body passes through",
         [](Lab& lab, GameObject&) {
             // At 6 units/s the ball needs well under a second to reach the volume, whose side is
             // at x = -1, and two seconds are enough to leave it on the far side.
             floatingBall(lab, {-4, 0, 0}).getComponent<Rigidbody>()->setVelocity({6, 0, 0});
             lab.frames(120);
         },
         1, 1, 1, 1},
        {"body destroyed inside",
         [](Lab& lab, GameObject&) {
             GameObject& b = floatingBall(lab, {0, 0, 0});
             lab.frames(10);
             // The volume must still hear the exit. The ball's own recorder goes with it, so that
             // side is not checked.
             lab.world.destroy(b);
             lab.frames(10);
         },
         1, 1, -1, -1},
        {"object switched off inside, then on again",
         [](Lab& lab, GameObject&) {
             GameObject& b = floatingBall(lab, {0, 0, 0});
             lab.frames(10);
             b.setActive(false);
             lab.frames(10);
             // The ball is still at the origin, so coming back starts a new overlap and both sides
             // hear a second enter.
             b.setActive(true);
             lab.frames(10);
         },
         2, 1, 2, 0}, // a switched-off object hears nothing
        {"collider disabled inside",
         [](Lab& lab, GameObject&) {
             GameObject& b = floatingBall(lab, {0, 0, 0});
             lab.frames(10);
             // Only the collider goes off; the object and its recorder stay active, so here the
             // actor does hear its exit.
             b.getComponent<SphereCollider>()->setEnabled(false);
             lab.frames(10);
         },
         1, 1, 1, 1},
        {"kinematic body moved through by its transform",
         [](Lab& lab, GameObject&) {
             GameObject& b = floatingBall(lab, {-3, 0, 0});
             b.getComponent<Rigidbody>()->isKinematic = true;
             slideThrough(lab, b, {0.1f, 0, 0}, 60);
         },
         1, 1, 1, 1},
        {"collider without a body moved through (a projectile)",
         [](Lab& lab, GameObject&) {
             GameObject& b = lab.sphere("Actor", {-3, 0, 0}, 0.2f, false);
             b.getComponent<SphereCollider>()->isTrigger = true;
             b.addComponent<Recorder>();
             // Two frames outside the volume come first, then 30 steps of 0.2 take the ball from
             // -3 to 3. Neither side has a body; unlike in the last case, the actor moves.
             lab.frames(2);
             slideThrough(lab, b, {0.2f, 0, 0}, 30);
         },
         1, 1, 1, 1},
        {"character mover walks through",
         [](Lab& lab, GameObject&) {
             // Feet at -0.9 put the capsule's centre, 0.9 higher, level with the middle of the
             // volume.
             GameObject& m = lab.mover("Actor", {-3, -0.9f, 0});
             m.addComponent<Recorder>();
             for (int i = 0; i < 60; ++i) {
                 // Unlike simpleMove, which walk() feeds a velocity, this takes the displacement
                 // itself: 60 moves of 0.1 are 6 units, from -3 to 3. No fall is asked for, so no
                 // floor is needed.
                 m.getComponent<CharacterMover>()->move({0.1f, 0, 0});
                 lab.frames(1);
             }
         },
         1, 1, 1, 1},
        {"volume destroyed around the body",
         [](Lab& lab, GameObject& volume) {
             floatingBall(lab, {0, 0, 0});
             lab.frames(10);
             // The mirror of the destroyed body: now the volume's recorder is gone and the actor
             // has to hear the exit.
             lab.world.destroy(volume);
             lab.frames(10);
         },
         -1, -1, 1, 1},
        {"static collider that never moves",
         [](Lab& lab, GameObject&) {
             // The box overlaps the volume from the start but has no body and does not move, so
             // neither side is told anything.
             lab.box("Actor", {0, 0, 0}, {0.5f, 0.5f, 0.5f}).addComponent<Recorder>();
             lab.frames(30);
         },
         0, 0, 0, 0},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Lab lab;
        GameObject& volume = lab.box("Volume", {0, 0, 0}, {2, 2, 2}, true);
        // Held as a Ref and tested before use because a case may destroy the volume. The case that
        // does so sets -1 and skips the block.
        Ref<Recorder> volumeRec = volume.addComponent<Recorder>();
        tc.play(lab, volume);
        if (tc.volumeEnters >= 0) {
            ASSERT_TRUE(volumeRec);
            EXPECT_EQ(volumeRec->count("enter:Actor"), tc.volumeEnters);
            EXPECT_EQ(volumeRec->count("exit:Actor"), tc.volumeExits);
        }
        if (tc.actorEnters >= 0) {
            GameObject* actor = nullptr;
            // The cases create the actor themselves, so it is looked up by name. The assignment
            // inside the condition runs only on a name match, and the lambda then returns false.
            // The last argument matters for an actor that could be inactive.
            lab.world.visit([&](GameObject& o) { return !(o.name() == "Actor" && (actor = &o)); }, true);
            ASSERT_NE(actor, nullptr);
            auto* rec = actor->getComponent<Recorder>();
            EXPECT_EQ(rec->count("enter:Volume"), tc.actorEnters);
            EXPECT_EQ(rec->count("exit:Volume"), tc.actorExits);
        }
    }
}

TEST_F(PhysicsFixture, LayerMatrixKeepsPairsApart) {
    GameObject& volume = box("Volume", {0, 0, 0}, {2, 2, 2}, true);
    volume.setLayer(9);
    auto* rec = volume.addComponent<Recorder>();
    physics.setLayerCollision(9, 10, false);
    GameObject& ignored = floatingBall(*this, {0, 0, 0});
    // Set before the first frame, so the ball is never simulated on its default layer, where the
    // pair would be allowed.
    ignored.setLayer(10);
    frames(10);
    EXPECT_EQ(rec->count("enter:Actor"), 0);
    // Nothing moves between the two checks: allowing the pair must be enough to report an overlap
    // that was there already.
    physics.setLayerCollision(9, 10, true);
    frames(10);
    EXPECT_EQ(rec->count("enter:Actor"), 1);
}

// [SECTION] queries ----------------------------------------------------------------------------

TEST_F(PhysicsFixture, RaysAndOverlapsHonourLayerMasksAndTheTriggerOption) {
    // Four unit boxes stand in line on +Z with near faces at 1.5, 3.5, 5.5 and 7.5. The layer, the
    // mask and the trigger option each leave out a different part of the row.
    GameObject& near = box("Near", {0, 0, 2}, {1, 1, 1});
    GameObject& hidden = box("Hidden", {0, 0, 4}, {1, 1, 1});
    hidden.setLayer(2); // Ignore Raycast
    GameObject& volume = box("Volume", {0, 0, 6}, {1, 1, 1}, true);
    GameObject& far = box("Far", {0, 0, 8}, {1, 1, 1});
    far.setLayer(8);
    far.addComponent<Rigidbody>()->useGravity = false;
    frames(1);

    auto first = physics.raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->object, &near);
    EXPECT_NEAR(first->distance, 1.5f, 1e-3f);
    EXPECT_NEAR(first->normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(first->rigidbody, nullptr);

    // Joins the names in the order of the hits, so a comparison checks the order by distance too.
    // Each name is followed by a space, hence the space at the end of the expected strings.
    auto names = [](const std::vector<RaycastHit>& hits) {
        std::string s;
        for (auto& h : hits) s += h.object->name() + " ";
        return s;
    };
    // Without further arguments the ray skips layer 2 but sees triggers; kAllLayers in the next
    // check brings Hidden back.
    EXPECT_EQ(names(physics.raycastAll({0, 0, 0}, {0, 0, 1})), "Near Volume Far ");
    EXPECT_EQ(names(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers)), "Near Hidden Volume Far ");
    EXPECT_EQ(names(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100, kDefaultRaycastLayers, QueryTriggers::Ignore)),
              "Near Far ");
    // A mask has one bit per layer, so 1u << 8 selects layer 8 and the ray passes the three nearer
    // boxes.
    auto onlyFar = physics.raycast({0, 0, 0}, {0, 0, 1}, 100, 1u << 8);
    ASSERT_TRUE(onlyFar);
    EXPECT_EQ(onlyFar->object, &far);
    EXPECT_EQ(onlyFar->rigidbody, far.getComponent<Rigidbody>());
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 1.0f)); // too short
    // Changes what a query does when it names no trigger option. It is set back below because the
    // later raycast that expects Volume relies on the default.
    physics.setQueriesHitTriggers(false);
    EXPECT_EQ(names(physics.raycastAll({0, 0, 0}, {0, 0, 1})), "Near Far ");
    physics.setQueriesHitTriggers(true);

    // A linecast takes two end points, not a direction and a length. This one ends at 1.4, just
    // short of the face at 1.5.
    EXPECT_FALSE(physics.linecast({0, 0, 0}, {0, 0, 1.4f}));
    auto line = physics.linecast({0, 0, 5}, {0, 0, 9}, kDefaultRaycastLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->object, &far);

    // Disabled colliders are not seen.
    near.getComponent<BoxCollider>()->setEnabled(false);
    EXPECT_EQ(physics.raycast({0, 0, 0}, {0, 0, 1})->object, &volume);
    near.getComponent<BoxCollider>()->setEnabled(true);

    // The sphere around z = 5 spans 1.8 to 8.2, so it reaches into Near, which ends at 2.5, and
    // into Far, which begins at 7.5.
    auto overlap = [&](QueryTriggers t) {
        std::string s;
        for (Collider* c : physics.overlapSphere({0, 0, 5}, 3.2f, kAllLayers, t)) s += c->gameObject().name() + " ";
        return s;
    };
    // In the order the colliders were enabled: Near last, as it was switched off and on.
    EXPECT_EQ(overlap(QueryTriggers::Collide), "Hidden Volume Far Near ");
    EXPECT_EQ(overlap(QueryTriggers::Ignore), "Hidden Far Near ");
    EXPECT_EQ(physics.overlapSphere({0, 0, 5}, 3.2f, 1u << 8).size(), 1u);
    EXPECT_TRUE(physics.overlapSphere({0, 20, 0}, 1).empty());
}

// [SECTION] hinges -----------------------------------------------------------------------------

TEST_F(PhysicsFixture, HingeLimitsHoldADoorThatIsPushedHard) {
    GameObject& door = box("Door", {0.5f, 1, 0}, {1, 2, 0.1f});
    auto* rb = door.addComponent<Rigidbody>();
    rb->useGravity = false;
    auto* hinge = door.addComponent<HingeJoint>();
    // The anchor is local to the door. With the door's centre at x = 0.5, it puts the hinge on the
    // edge at world (0, 1, 0), the point checked on each frame.
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 1, 0};
    hinge->useLimits = true;
    hinge->limits.min = -30;
    hinge->limits.max = 45;
    frames(2);
    ASSERT_TRUE(hinge->connected());
    float lowest = 0, highest = 0;
    for (int i = 0; i < 120; ++i) {
        // One second of push each way, renewed each frame, so that the door meets both limits in
        // one run.
        rb->addTorque({0, i < 60 ? 200.0f : -200.0f, 0});
        frames(1);
        lowest = std::min(lowest, hinge->angle());
        highest = std::max(highest, hinge->angle());
        // The hinge edge stays where it is.
        Vec3 edge = door.transform().transformPoint({-0.5f, 0, 0});
        ASSERT_NEAR(glm::length(edge - Vec3(0, 1, 0)), 0.0f, 0.05f) << "frame " << i;
    }
    // Each limit is checked from both sides: 45 must be nearly reached, over 40, and overshot by
    // less than 3; likewise -30 between -25 and -33.
    EXPECT_GT(highest, 40.0f);
    EXPECT_LT(highest, 48.0f);
    EXPECT_LT(lowest, -25.0f);
    EXPECT_GT(lowest, -33.0f);
    // Limits written at run time take effect (a swinging sign narrows them each step).
    hinge->limits = {-5, 5};
    for (int i = 0; i < 60; ++i) {
        rb->addTorque({0, 200, 0});
        frames(1);
    }
    // The absolute value accepts either limit, as only the narrowed range matters here.
    EXPECT_NEAR(std::abs(hinge->angle()), 5.0f, 1.5f);
}

TEST_F(PhysicsFixture, NewHingeLimitsMoveASignThatHasComeToRest) {
    GameObject& sign = box("Sign", {0, 2, 0}, {1.2f, 0.8f, 0.1f});
    sign.addComponent<Rigidbody>();
    auto* hinge = sign.addComponent<HingeJoint>();
    hinge->anchor = {0, 0.4f, 0};
    hinge->axis = {0, 0, 1};
    hinge->useLimits = true;
    hinge->limits = {-5, 5};
    hinge->useMotor = true;
    hinge->motor = {40, 40}; // pressed against one limit
    frames(5 * 60);          // long enough for the body to fall asleep
    const float pinned = hinge->angle();
    // Stops the test if the sign is not at a limit, since the expected angle below is worked out
    // from this one.
    ASSERT_NEAR(std::abs(pinned), 5.0f, 1.0f);
    hinge->limits = {-17, 17};
    frames(60);
    // Dividing by the old limit and multiplying by the new keeps the side: resting at -5 gives
    // -17, at 5 gives 17.
    EXPECT_NEAR(hinge->angle(), pinned / 5 * 17, 1.5f) << "the motor swings it on to the new limit";
}

TEST_F(PhysicsFixture, BadMeshIsReportedAndSkipped) {
    std::vector<std::string> errors;
    // Keeps error messages only, so that other log lines do not disturb the count below.
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    GameObject& o = world.createObject("Ramp");
    auto* mesh = o.addComponent<MeshCollider>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three vertices allow the indices 0 to 2, so 7 points past the end.
    mesh->triangles = {0, 1, 7};
    frames(3);
    EXPECT_FALSE(mesh->inPhysics());
    // Exactly one error after three frames: the bad mesh is reported once, not again on each
    // frame. The message must name the object and the index.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Ramp"), std::string::npos);
    EXPECT_NE(errors[0].find("triangle index 7"), std::string::npos);
}


// A body built from colliders on child objects (a cart with its wheels as child spheres): one
// compound body that rests on its children, reports their contacts to both objects, follows a
// child moved locally and loses a child collider that is switched off.
TEST_F(PhysicsFixture, ChildCollidersOfABodyAreOneCompoundBody) {
    floor();
    GameObject& cart = world.createObject("Cart");
    cart.transform().setPosition({0, 2, 0});
    // The cart has a body but no collider of its own; its shape comes entirely from the two
    // wheels.
    cart.addComponent<Rigidbody>();
    auto* cartLog = cart.addComponent<Recorder>();
    GameObject& wheelL = world.createObject("WheelL");
    wheelL.transform().setParent(&cart.transform(), false);
    // A wheel's centre is 0.5 below the cart and its radius is 0.5, so its bottom is 1 unit below
    // the cart. That is why the cart rests at y = 1.
    wheelL.transform().setLocalPosition({-1, -0.5f, 0});
    wheelL.addComponent<SphereCollider>()->radius = 0.5f;
    auto* wheelLog = wheelL.addComponent<Recorder>();
    GameObject& wheelR = world.createObject("WheelR");
    wheelR.transform().setParent(&cart.transform(), false);
    wheelR.transform().setLocalPosition({1, -0.5f, 0});
    auto* right = wheelR.addComponent<SphereCollider>();
    right->radius = 0.5f;
    auto* rightLog = wheelR.addComponent<Recorder>();
    frames(180);

    // Floor + one body: the wheels are no colliders of their own.
    EXPECT_EQ(physics.objectCount(), 2);
    // It rests on its wheels: their bottoms on the floor, the cart 1 unit up, level.
    EXPECT_NEAR(cart.transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(wheelL.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(wheelR.transform().position().y, 0.5f, 0.05f);
    // Each wheel's contacts go to the wheel and to the cart.
    EXPECT_GE(wheelLog->count("collide:Floor"), 1);
    EXPECT_GE(rightLog->count("collide:Floor"), 1);
    // The cart hears the contacts of both wheels, so its count is their sum, even if a wheel
    // touches down more than once.
    EXPECT_EQ(cartLog->count("collide:Floor"), wheelLog->count("collide:Floor") + rightLog->count("collide:Floor"));

    auto hit = physics.raycast({1, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The hit names the child's collider but the parent's body, so the two belong to different
    // objects.
    EXPECT_EQ(hit->collider, right);
    EXPECT_EQ(hit->rigidbody, cart.getComponent<Rigidbody>());
    EXPECT_EQ(right->attachedRigidbody(), cart.getComponent<Rigidbody>());

    // Moving a wheel out along the axle moves its shape with it.
    wheelR.transform().setLocalPosition({2, -0.5f, 0});
    frames(2); // at least one fixed step
    hit = physics.raycast({2.0f, 5, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, right);
    // The wheel's centre rests at 0.5, so its top, where the ray meets it at its new place, is at
    // 1.
    EXPECT_NEAR(hit->point.y, 1.0f, 0.06f);

    // Without the right wheel the cart tips onto its right side.
    right->setEnabled(false);
    frames(120);
    // Losing one shape leaves the body in place with the other, so the count stays at two.
    EXPECT_EQ(physics.objectCount(), 2);
    EXPECT_LT(cart.transform().position().y, 0.9f);
    auto after = physics.raycast({2.0f, 5, 0}, {0, -1, 0});
    // The ray may find the floor, something else or nothing; only the disabled collider is ruled
    // out.
    EXPECT_TRUE(!after || after->collider != right);
}

} // namespace
} // namespace pw::test
