// The security and ambient props: the laser gate, the police light and the swinging sign.

#include "characters/PoliceLight.h"
#include "characters/lasersystem.h"
#include "characters/spingAround.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace pw {
namespace {

// Builds small scenes in a bare World, steps them in frames of 1/60 s and checks what the laser,
// the police light and the swinging sign leave behind. A laser shot is read from two sides: the
// state of its LineRenderer, and the JSON events that the constructor's listener gathers in
// `events`. Timed changes are checked a little before and a little after they are due, since a
// change can land only on a frame. Pausing means a time scale of 0 while frames keep running, so a
// prop that counted frames or real time would show up.
class PropsTest : public ::testing::Test {
public: // the case tables build their scenes through these
    PropsTest() {
        Log::setEchoToStderr(false);
        for (const char* tag : {"Player", "Enemy", "Enemy2", "Grass", "Wall", "PlayerCar", "MainCamera", "pickdrop", "Dragable"}) world.defineTag(tag);
        // The listener survives world.clear(): the laser table clears the world for each case and
        // still receives that case's events.
        world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    // Members are destroyed in reverse order, so `physics` goes before `world`. Clearing here
    // removes the colliders and bodies while the physics service they belong to still exists.
    ~PropsTest() override { world.clear(); }

    // `n` counts frames, not seconds; each one hands the world 1/60 s of real time.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }
    /// Runs frames of 1/60 s of real time for `s` seconds (game time follows the time scale).
    void seconds(double s) { frames(int(s * 60 + 0.5)); }

    /// A box on the laser's line (the z axis at height 1), `at` units from the emitter.
    GameObject& box(const std::string& name, float at, bool rigid, const char* tag = "Untagged") {
        GameObject& o = world.createObject(name);
        // "Untagged" stands for leaving the object's tag alone; it is not among the tags the
        // constructor defines.
        if (std::string(tag) != "Untagged") o.setTag(tag);
        // The box has sides of 1, so moving its centre half a unit further puts the near face
        // exactly at `at`: for 10 the centre is at z = 10.5 and the beam should end at 10.
        o.transform().setPosition({0, 1, at + 0.5f});
        o.addComponent<BoxCollider>()->size = Vec3(1);
        // Without gravity a loose box stays on the beam's line however many frames pass before the
        // shot.
        if (rigid) o.addComponent<Rigidbody>()->useGravity = false;
        return o;
    }
    /// The emitter at (0, 1, 0) facing +z with its beam.
    lasersystem& laser() {
        GameObject& o = world.createObject("LaserGate");
        o.transform().setPosition({0, 1, 0});
        // `beam` follows the newest emitter. After world.clear() it refers to a destroyed
        // component until laser() is called again, so build the emitter before reading it.
        beam = o.addComponent<LineRenderer>();
        auto* l = o.addComponent<lasersystem>();
        l->line = beam;
        return *l;
    }
    // Returns copies in order of arrival. Events pile up over the whole test unless it clears
    // `events`, so the counts cover every shot so far.
    [[nodiscard]] std::vector<Json> ofType(const std::string& type) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e["type"] == type) out.push_back(e);
        return out;
    }

    World world;
    PhysicsWorld physics{world};
    LineRenderer* beam = nullptr;
    std::vector<Json> events;
};

// [SECTION] lasersystem -----------------------------------------------------------------------

TEST_F(PropsTest, LaserShotDrawsToWhatItHitsAndSwitchesOffOnlyLooseThings) {
    struct Case {
        const char* what;
        std::function<GameObject*(PropsTest&)> place; ///< the object on the line, or null
        // Distance from the emitter to the first surface on the line, or the full reach of 100
        // when nothing is hit.
        float beamLength;
        // Whether the shot deactivates the target; a spared target must still stop the beam.
        bool off;
    };
    // The two targets that go off, the crate and the ball, have a body that is not kinematic. Each
    // of the others brings a reason to be spared: its tag, no Rigidbody, a kinematic body or a
    // camera on a child. A new exemption in the laser needs its own row here.
    const Case cases[] = {
        {"nothing on the line", [](PropsTest&) { return static_cast<GameObject*>(nullptr); }, 100, false},
        {"a loose crate", [](PropsTest& t) { return &t.box("Crate", 10, true); }, 10, true},
        {"grass at 40", [](PropsTest& t) { return &t.box("Grass", 40, true, "Grass"); }, 40, false},
        {"an enemy", [](PropsTest& t) { return &t.box("Monster", 12, true, "Enemy"); }, 12, false},
        {"granny's catch volume", [](PropsTest& t) { return &t.box("Granny", 12, true, "Enemy2"); }, 12, false},
        {"the player's car", [](PropsTest& t) { return &t.box("Car", 12, true, "PlayerCar"); }, 12, false},
        {"a wall on a body", [](PropsTest& t) { return &t.box("Fence", 12, true, "Wall"); }, 12, false},
        {"fixed scenery", [](PropsTest& t) { return &t.box("HouseWall", 20, false); }, 20, false},
        {"a tray to carry", [](PropsTest& t) { return &t.box("Tray", 12, true, "pickdrop"); }, 12, false},
        {"a kinematic lift", [](PropsTest& t) {
             GameObject& lift = t.box("Lift", 15, true);
             lift.getComponent<Rigidbody>()->isKinematic = true;
             return &lift;
         }, 15, false},
        {"a kicked ball", [](PropsTest& t) { return &t.box("Ball", 9, true, "Dragable"); }, 9, true},
        {"the player", [](PropsTest& t) {
             // The player is not made by box(), so there is no half-unit shift: the centre is at z
             // = 6, and a beam of 5.5 ends on the collider's surface half a unit in front of it.
             GameObject& p = t.world.createObject("Husband");
             p.setTag("Player");
             p.transform().setPosition({0, 1, 6});
             p.addComponent<CharacterMover>();
             return &p;
         }, 5.5f, false},
        {"a cart carrying the camera", [](PropsTest& t) {
             GameObject& cart = t.box("Cart", 8, true);
             // The camera is on a child, not on the cart that the ray hits, so checking the hit
             // object's own components would not be enough to spare it.
             t.world.createObject("Cam", &cart.transform()).addComponent<Camera>();
             return &cart;
         }, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row needs an empty line of fire and an empty event list; a leftover target would
        // shorten the next beam, and an old event would break the count of one shot.
        world.clear();
        events.clear();
        lasersystem& l = laser();
        GameObject* target = c.place(*this);
        // One frame lets the components start before the shot, with the target already in place.
        frames(1);
        EXPECT_FALSE(beam->enabled()) << "off until a shot";
        l.startlaser();
        EXPECT_TRUE(beam->enabled());
        EXPECT_EQ(beam->getPosition(0), Vec3(0, 1, 0));
        EXPECT_NEAR(glm::distance(beam->getPosition(1), Vec3(0, 1, 0)), c.beamLength, 0.05f);
        EXPECT_NEAR(beam->getPosition(1).x, 0, 1e-3f) << "along the emitter's forward axis";
        if (target) {
            EXPECT_EQ(target->activeSelf(), !c.off);
        }
        const auto shots = ofType("laser");
        // A fatal check, because the lines below index the first element.
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_EQ(shots[0]["off"], c.off);
        // The event carries the name of whatever was hit, spared or not, and JSON null for a miss.
        EXPECT_EQ(shots[0]["hit"], target ? Json(target->name()) : Json(nullptr));
        ASSERT_EQ(ofType("sound").size(), 1u) << "a shot is heard";
        EXPECT_EQ(ofType("sound")[0]["clip"], "laser");
        // 0.95 s is 57 frames and the 0.1 s below adds 6, so the two checks stand at 0.95 s and
        // 1.05 s, on either side of the beam's one second.
        seconds(0.95);
        EXPECT_TRUE(beam->enabled()) << "the beam shows for a second";
        seconds(0.1);
        EXPECT_FALSE(beam->enabled());
        EXPECT_TRUE(l.stop);
    }
}

TEST_F(PropsTest, ASecondShotCastsAgainAndKeepsTheBeamItsFullSecond) {
    lasersystem& l = laser();
    GameObject& first = box("Crate", 10, true);
    frames(1);
    l.startlaser();
    ASSERT_FALSE(first.activeSelf());
    // The barrel stands behind the crate's place. The second ray reaches 30 only because the
    // crate, switched off by the first shot, no longer blocks it at 10.
    GameObject& second = box("Barrel", 30, true);
    frames(1);
    seconds(0.5);
    l.startlaser();
    EXPECT_FALSE(second.activeSelf()) << "the new shot cast a new ray";
    EXPECT_NEAR(beam->getPosition(1).z, 30, 0.05f);
    // 42 more frames make about 1.22 s since the first shot but only 0.7 s since the second. A
    // timer left over from the first shot would have switched the beam off by now.
    seconds(0.7); // past the first shot's end
    EXPECT_TRUE(beam->enabled()) << "the first shot, ended, does not switch the new beam off";
    // Now 1.1 s after the second shot, so its own second has run out.
    seconds(0.4);
    EXPECT_FALSE(beam->enabled());
    EXPECT_EQ(ofType("laser").size(), 2u);
}

TEST_F(PropsTest, ObjectsCrossingTheBeamDuringAShotAndAPausedGameAreLeftAlone) {
    lasersystem& l = laser();
    frames(1);
    l.startlaser();
    // Created after the cast, right on the beam's line, so only a laser that cast again during the
    // shot could switch it off.
    GameObject& late = box("Crate", 10, true);
    world.setTimeScale(0);
    seconds(3);
    EXPECT_TRUE(late.activeSelf()) << "one cast, at the shot's start";
    EXPECT_TRUE(beam->enabled()) << "a paused game holds the shot";
    world.setTimeScale(1);
    // No game time passed between the shot and the pause, so the whole second is still to run; 63
    // frames go just beyond it.
    seconds(1.05);
    EXPECT_FALSE(beam->enabled());
}

// [SECTION] PoliceLight -----------------------------------------------------------------------

TEST_F(PropsTest, PoliceLightIsRedForTwoSecondsThenBlueAndStandsStillWhenPaused) {
    GameObject& car = world.createObject("PoliceCar");
    GameObject& red = world.createObject("Red", &car.transform());
    GameObject& blue = world.createObject("Blue", &car.transform());
    auto* light = car.addComponent<PoliceLight>();
    light->red = &red;
    light->blue = &blue;
    struct Step {
        // Times are cumulative; the loop runs only the difference from the step before.
        double at; ///< seconds of game time from the start
        bool red, blue;
    };
    frames(1);
    double now = 0;
    // The phases are red 0 to 2 s, blue 2 to 4, red 4 to 6 and blue from 6. The samples keep 0.1 s
    // or more away from each change, which leaves room for phases that end a frame late.
    for (const Step s : {Step{0.1, true, false}, Step{1.9, true, false}, Step{2.1, false, true}, Step{3.9, false, true},
                         Step{4.2, true, false}, Step{6.2, false, true}}) {
        SCOPED_TRACE(s.at);
        seconds(s.at - now);
        now = s.at;
        EXPECT_EQ(red.activeSelf(), s.red);
        EXPECT_EQ(blue.activeSelf(), s.blue);
    }
    world.setTimeScale(0);
    seconds(5);
    EXPECT_FALSE(red.activeSelf()) << "frozen in the blue phase";
    EXPECT_TRUE(blue.activeSelf());
}

// [SECTION] spingAround -----------------------------------------------------------------------

TEST_F(PropsTest, SwingLimitsOpenAndCloseByThreeDegreesASecond) {
    GameObject& sign = world.createObject("Sign");
    sign.transform().setPosition({0, 3, 0});
    sign.addComponent<BoxCollider>()->size = {1, 0.6f, 0.1f};
    sign.addComponent<Rigidbody>();
    auto* hinge = sign.addComponent<HingeJoint>();
    hinge->useLimits = true;
    hinge->limits.min = -5;
    hinge->limits.max = 5;
    hinge->axis = {1, 0, 0};
    hinge->anchor = {0, 0.3f, 0};
    sign.addComponent<spingAround>();
    frames(1);
    // Starting from 5, the maximum climbs by 3 to 17, turns, falls to -1 and turns again. The list
    // covers both turns, so a change to the step or to either turning point shows up here.
    const float maxima[] = {8, 11, 14, 17, 14, 11, 8, 5, 2, -1, 2, 5, 8};
    for (float want : maxima) {
        // This comes to 61 frames. The extra frame lets a one-second wait that ends on a frame
        // boundary finish before the check, so that each pass sees exactly one step.
        seconds(1.0 + 1.0 / 60); // one step a second and a frame
        EXPECT_FLOAT_EQ(hinge->limits.max, want);
        EXPECT_FLOAT_EQ(hinge->limits.min, -want) << "the minimum mirrors it";
    }
    world.setTimeScale(0);
    seconds(4);
    EXPECT_FLOAT_EQ(hinge->limits.max, 8) << "a paused game freezes the swing steps";
}

TEST_F(PropsTest, ASwingWithoutAHingeSaysSoAndStandsStill) {
    std::vector<std::string> logs;
    // `logs` is declared before the sink that writes to it, so it is destroyed after the sink.
    ScopedLogSink sink{[&](LogLevel, std::string_view text) { logs.emplace_back(text); }};
    GameObject& sign = world.createObject("Sign");
    auto* s = sign.addComponent<spingAround>();
    // Long enough for two swing steps, so a complaint repeated at each step would give more than
    // the single line expected below.
    seconds(2.5);
    EXPECT_TRUE(s->go);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("Sign: spingAround needs a HingeJoint"), std::string::npos) << logs[0];
}

} // namespace
} // namespace pw
