// The on-screen joystick: axis from a finger or the stick, dead zone, events, release, targets.

#include "UiTestSupport.h"

#include "platform/core/MovementGate.h"
#include "platform/ui/Joystick.h"

#include <algorithm>

using namespace pw;
using namespace pw::test;

namespace {

/// Holds its object still while `open` is false, as a character's motor does during an attack.
class TestGate : public Component, public MovementGate {
public:
    bool open = true;
    [[nodiscard]] bool movementAllowed() const override { return open; }
};
PW_REGISTER_COMPONENT(TestGate) {}

struct JoystickFixture : UiFixture {
    Joystick* stick = nullptr;
    RectTransform* handle = nullptr;
    GameObject* cube = nullptr;
    std::vector<std::string> heard;

    JoystickFixture() {
        ui.setScreenSize(1920, 1080);
        // Base centred at reference (200, 520): screen (300, 780); radius 80 reference = 120 px.
        GameObject& base = element("joystick", canvas.transform(), {200, 520}, {200, 200});
        base.addComponent<Image>()->sprite.name = "ui/ring";
        GameObject& h = element("Handle", base.transform(), {100, 100}, {80, 80});
        h.addComponent<Image>()->raycastTarget = false;
        handle = h.getComponent<RectTransform>();
        stick = base.addComponent<Joystick>();
        stick->handle = handle;
        stick->deadZone = 0.2f;
        cube = &world.createObject("Cube");
        JoystickTarget turn;
        turn.target = cube;
        turn.axis = JoystickAxis::Horizontal;
        turn.action = JoystickAction::Rotate;
        turn.along = AxisDirection::Y;
        turn.speed = 90;
        JoystickTarget walk;
        walk.target = cube;
        walk.axis = JoystickAxis::Vertical;
        walk.along = AxisDirection::Z;
        walk.speed = 6;
        stick->targets = {turn, walk};
        ui.joystickMoved().subscribe([this](const JoystickMove& m) {
            heard.push_back(fmt::format("move {} {:.2f} {:.2f}", m.joystickName, m.joystickAxis.x, m.joystickAxis.y));
        });
        ui.joystickMoveEnded().subscribe([this](const JoystickMove& m) { heard.push_back("end " + m.joystickName); });
    }
};

} // namespace

TEST_F(JoystickFixture, FingerDragGivesTheAxisWithADeadZoneAndReleaseReturnsToCentre) {
    const Vec2 centre{300, 780};
    touch(centre, true);
    frames(1);
    EXPECT_TRUE(stick->held());
    EXPECT_EQ(stick->axis(), Vec2(0));
    struct Case {
        Vec2 fingerOffset; ///< screen pixels from the centre
        Vec2 axis;         ///< y up
    } cases[] = {
        {{60, 0}, {0.5f, 0}},
        {{0, -120}, {0, 1}},     // up the screen is +y
        {{20, -90}, {0, 0.75f}}, // x inside the dead zone
        {{600, 0}, {1, 0}},      // clamped to the rim
        {{-84.85f, 84.85f}, {-0.7071f, -0.7071f}},
    };
    for (auto& c : cases) {
        input.queueTouch(0, TouchPhase::Moved, centre + c.fingerOffset);
        frames(1);
        EXPECT_NEAR(stick->axis().x, c.axis.x, 1e-3f) << c.fingerOffset.x << "," << c.fingerOffset.y;
        EXPECT_NEAR(stick->axis().y, c.axis.y, 1e-3f) << c.fingerOffset.x << "," << c.fingerOffset.y;
    }
    EXPECT_NEAR(handle->offset.x, -0.7071f * 80, 0.01f); // the handle follows, in reference pixels
    EXPECT_NEAR(handle->offset.y, 0.7071f * 80, 0.01f);
    touch(centre + Vec2(900, 0), false);
    frames(2);
    EXPECT_FALSE(stick->held());
    EXPECT_EQ(stick->axis(), Vec2(0));
    EXPECT_EQ(handle->offset, Vec2(0));
    ASSERT_EQ(heard.size(), 7u); // a move each held frame, one end
    EXPECT_EQ(heard[1], "move joystick 0.50 0.00");
    EXPECT_EQ(heard[6], "end joystick");
}

TEST_F(JoystickFixture, HeldStickMovesAndTurnsItsTargetsByTheirSpeeds) {
    input.queueStick({0, 1});
    frames(60); // one second forward at 6 units/s
    EXPECT_NEAR(cube->transform().position().z, 6, 1e-3f);
    input.queueStick({1, 0});
    frames(30); // half a second turning at 90 degrees/s
    EXPECT_NEAR(cube->transform().eulerAngles().y, 45, 0.01f);
    input.queueStick({0, 1}); // forward is now along the cube's own turned axis
    frames(60);
    EXPECT_NEAR(cube->transform().position().x, 6 * 0.7071f, 1e-2f);
    EXPECT_NEAR(cube->transform().position().z, 6 + 6 * 0.7071f, 1e-2f);
    stick->setSpeeds(0, 0); // frozen controls: events go on, nothing moves
    Vec3 at = cube->transform().position();
    frames(10);
    EXPECT_EQ(cube->transform().position(), at);
    input.queueStick({0, 0});
    frames(1);
    EXPECT_EQ(heard.back(), "end joystick");
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "end joystick"), 1);
    // Time scale 0 stops the movement but not the events.
    stick->setSpeeds(90, 6);
    world.setTimeScale(0);
    input.queueStick({0, 1});
    frames(5);
    EXPECT_EQ(cube->transform().position(), at);
    EXPECT_EQ(heard.back(), "move joystick 0.00 1.00");
}

TEST_F(JoystickFixture, ATargetWithACharacterMoverIsMovedThroughIt) {
    std::vector<Vec3> moves;
    ui.setMoverBridge({[&](GameObject& o) { return &o == cube; }, [&](GameObject&, Vec3 d) { moves.push_back(d); }});
    stick->targets[1].gravity = 9.8f;
    stick->setAxisTarget(JoystickAxis::Vertical, cube); // on a mover: the axis's gravity goes to 0
    EXPECT_FLOAT_EQ(stick->targets[1].gravity, 0);
    input.queueStick({0, 1});
    frames(3);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_NEAR(moves[0].z, 6 * kDt, 1e-5f);
    EXPECT_FLOAT_EQ(moves[0].y, 0);
    EXPECT_FLOAT_EQ(cube->transform().position().z, 0); // the mover moves it, not the joystick

    // A joystick switched off while held ends the move; a destroyed target is skipped.
    stick->gameObject().setActive(false);
    EXPECT_EQ(heard.back(), "end joystick");
    stick->gameObject().setActive(true);
    world.destroy(*cube);
    frames(1); // destroyed at the frame's end: this frame still moves it
    frames(3);
    EXPECT_EQ(moves.size(), 4u);
}

TEST_F(JoystickFixture, EventsCarryEachJoystickName) {
    GameObject& other = element("spider_joystick", canvas.transform(), {1100, 520}, {200, 200});
    other.addComponent<Image>();
    other.addComponent<Joystick>()->acceptStick = false;
    touch({1650, 780}, true, 3);
    frames(1);
    input.queueTouch(3, TouchPhase::Moved, {1650, 660});
    frames(1);
    touch({1650, 660}, false, 3);
    frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"move spider_joystick 0.00 0.00", "move spider_joystick 0.00 1.00",
                                               "end spider_joystick"}));
}

TEST_F(JoystickFixture, AClosedMovementGateHoldsTheTargetAgainstEveryInputKind) {
    enum class Kind { Finger, Keys, Gamepad };
    struct Case {
        const char* name;
        Kind kind;
        bool gateOnParent; ///< the gate sits on the target's parent (a character root with its model below)
    } cases[] = {
        {"finger", Kind::Finger, false}, {"keys", Kind::Keys, false}, {"gamepad", Kind::Gamepad, false}, {"keys, gate on the parent", Kind::Keys, true},
    };
    const Vec2 centre{300, 780};
    for (const Case& c : cases) {
        GameObject& root = world.createObject("Root");
        GameObject& body = world.createObject("Body", &root.transform());
        auto* gate = (c.gateOnParent ? root : body).addComponent<TestGate>();
        for (JoystickTarget& t : stick->targets) t.target = &body;
        auto hold = [&](bool on) {
            switch (c.kind) {
            case Kind::Finger:
                if (on) {
                    touch(centre, true);
                    frames(1);
                    input.queueTouch(0, TouchPhase::Moved, centre + Vec2(60, -120)); // up and right
                } else {
                    touch(centre, false);
                }
                break;
            case Kind::Keys:
                input.queueKey(Key::W, on);
                input.queueKey(Key::D, on);
                break;
            case Kind::Gamepad: input.queueStick(on ? Vec2(0.7f, 0.7f) : Vec2(0)); break;
            }
        };
        gate->open = false;
        hold(true);
        frames(30);
        EXPECT_TRUE(stick->held()) << c.name;
        EXPECT_EQ(body.transform().position(), Vec3(0)) << c.name;
        EXPECT_NEAR(body.transform().eulerAngles().y, 0, 1e-4f) << c.name;
        gate->open = true; // the attack step ends: the same held input moves the character again
        frames(30);
        EXPECT_GT(body.transform().position().z, 1) << c.name;
        EXPECT_GT(std::abs(body.transform().eulerAngles().y), 1) << c.name;
        hold(false);
        frames(1);
        EXPECT_FALSE(stick->held()) << c.name;
        world.destroy(root);
        frames(1);
    }
}
