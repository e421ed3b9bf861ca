// Keys, the stick, touches, pickers and pointer receivers, touch gestures.

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace pw;

namespace {

// Queues raw key, stick, touch and pointer-lock events on an Input and checks what the game sees
// after world.frame has taken them in. Nothing queued shows before that frame, so each step is a
// queue call, a frame and then the checks. Pointer events go from a touch through the pickers to
// an object and up to the nearest Receiver, which writes them to the fixture's log. Setters such
// as setGameInputBlocked work at once, without a frame.
constexpr float kDt = 1 / 60.f;

/// Records the pointer events of its object as "<object>.<event>".
class Receiver : public Component, public PointerReceiver {
public:
    // Points at the fixture's list, set by receiverOn; while it is null, events go unrecorded.
    std::vector<std::string>* log = nullptr;
    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }

private:
    void note(const char* what, const PointerEvent& e) {
        // The name after @ is the object the event points at, not the one that receives it, so
        // bubbling shows: Button.down@Label. It reads none when the event has no object.
        if (log) log->push_back(gameObject().name() + "." + what + "@" + (e.object ? e.object->name() : "none"));
    }
};

struct InputTest : ::testing::Test {
    World world;
    // Must follow world, from which it is built. Members are destroyed in reverse order, so it
    // also goes before the World it uses.
    Input input{world};
    std::vector<std::string> log;

    Receiver& receiverOn(GameObject& o) {
        auto* r = o.addComponent<Receiver>();
        r->log = &log;
        return *r;
    }
};

} // namespace

TEST(KeyNames, RoundTripAndAliases) {
    // Walks the enum by number, which needs the keys to run from 0 to Count without gaps.
    for (int i = 0; i < int(Key::Count); ++i) {
        Key k{};
        ASSERT_TRUE(keyFromName(keyName(Key(i)), k)) << keyName(Key(i));
        EXPECT_EQ(k, Key(i));
    }
    // Back is a second name for Escape, but Esc is not known. A lower-case letter and a bare digit
    // are accepted.
    struct Case {
        const char* name;
        bool known;
        Key key;
    } cases[] = {{"Back", true, Key::Escape}, {"p", true, Key::P}, {"Num7", true, Key::Num7},
                 {"7", true, Key::Num7},     {"Esc", false, {}},  {"", false, {}}, {"PP", false, {}}};
    for (auto& c : cases) {
        Key k{};
        EXPECT_EQ(keyFromName(c.name, k), c.known) << c.name;
        // Where the name is unknown, the value left in k is not checked.
        if (c.known) {
            EXPECT_EQ(k, c.key) << c.name;
        }
    }
}

TEST_F(InputTest, KeyHeldPressedAndReleasedHoldForTheirFrame) {
    input.queueKey(Key::P, true);
    world.frame(kDt);
    EXPECT_TRUE(input.getKey(Key::P));
    EXPECT_TRUE(input.getKeyDown(Key::P));
    world.frame(kDt);
    EXPECT_TRUE(input.getKey(Key::P));
    EXPECT_FALSE(input.getKeyDown(Key::P));
    input.queueKey(Key::P, false);
    world.frame(kDt);
    EXPECT_FALSE(input.getKey(Key::P));
    EXPECT_TRUE(input.getKeyUp(Key::P));
    world.frame(kDt);
    EXPECT_FALSE(input.getKeyUp(Key::P));

    // A tap inside one frame is both pressed and released in it; a repeated down is no new press.
    input.queueKey(Key::Escape, true);
    input.queueKey(Key::Escape, false);
    world.frame(kDt);
    EXPECT_TRUE(input.getKeyDown(Key::Escape));
    EXPECT_TRUE(input.getKeyUp(Key::Escape));
    EXPECT_FALSE(input.getKey(Key::Escape));
    input.queueKey(Key::C, true);
    world.frame(kDt);
    // The key is still held from the frame before, so this second down must not count as a press.
    input.queueKey(Key::C, true);
    world.frame(kDt);
    EXPECT_FALSE(input.getKeyDown(Key::C));
}

TEST_F(InputTest, StickComesFromTheGamepadElseTheKeysAndIsBlockedDuringAds) {
    input.queueKey(Key::W, true);
    // A letter key and an arrow key together: both sets feed the same stick. (1, 1) scaled to
    // length 1 gives 0.7071 on each axis.
    input.queueKey(Key::Right, true);
    world.frame(kDt);
    Vec2 s = input.stick();
    EXPECT_NEAR(s.x, 0.7071f, 1e-3f); // diagonal keys are normalised
    EXPECT_NEAR(s.y, 0.7071f, 1e-3f);
    input.queueStick({-0.5f, 0});
    world.frame(kDt);
    EXPECT_EQ(input.stick(), Vec2(-0.5f, 0)); // the gamepad wins while off centre
    input.queueStick({3, 0});
    world.frame(kDt);
    // A stick value beyond full deflection is cut back to length 1.
    EXPECT_EQ(input.stick(), Vec2(1, 0));
    input.setGameInputBlocked(true);
    EXPECT_EQ(input.stick(), Vec2(0));
    EXPECT_FALSE(input.getKey(Key::W));
    input.setGameInputBlocked(false);
    EXPECT_TRUE(input.getKey(Key::W)); // the key stayed held underneath
}

TEST_F(InputTest, TouchPhasesCountAndGestures) {
    std::vector<std::string> gestures;
    auto rec = [&](const char* what) {
        // what is captured by value because it is a parameter of the outer lambda and is gone by
        // the time the handler runs.
        return [&, what](const Gesture& g) { gestures.push_back(std::string(what) + std::to_string(g.finger)); };
    };
    input.touchStarted().subscribe(rec("start"));
    input.touchHeld().subscribe(rec("down"));
    input.touchEnded().subscribe(rec("up"));

    input.queueTouch(0, TouchPhase::Began, {100, 100});
    world.frame(kDt);
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Began);
    input.queueTouch(1, TouchPhase::Began, {500, 100});
    input.queueTouch(0, TouchPhase::Moved, {110, 90});
    input.queueTouch(0, TouchPhase::Moved, {120, 80});
    world.frame(kDt);
    EXPECT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Moved);
    // Both moves of the frame are added up: from (100, 100) to (120, 80) is (20, -20).
    EXPECT_EQ(input.touch(0)->delta, Vec2(20, -20));
    EXPECT_EQ(input.touch(0)->startPosition, Vec2(100, 100));
    // The touch began one frame ago, so it has been held for exactly one step.
    EXPECT_NEAR(input.touch(0)->heldSeconds, kDt, 1e-6f);
    input.queueTouch(0, TouchPhase::Ended, {120, 80});
    world.frame(kDt);
    EXPECT_EQ(input.touchCount(), 2); // an ended touch stays for its frame
    EXPECT_EQ(input.touch(0)->phase, TouchPhase::Ended);
    world.frame(kDt);
    EXPECT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0), nullptr);

    // Finger 1 never moves yet reports down in each frame it is held, its first included. In the
    // frame finger 0 ends it reports only up.
    EXPECT_EQ(gestures, (std::vector<std::string>{"start0", "down0",                  // frame 1
                                                  "start1", "down0", "down1",         // frame 2
                                                  "up0", "down1", "down1"}));         // frames 3, 4
    // Gestures do not reach the game while an ad holds input back.
    gestures.clear();
    input.setGameInputBlocked(true);
    // Finger 1 is still on the screen, so without the block this frame would add another down1.
    world.frame(kDt);
    EXPECT_TRUE(gestures.empty());
}

TEST_F(InputTest, PressReachesTheFirstPickerThatFindsAnObjectAndBubblesToItsReceiver) {
    auto& button = world.createObject("Button");
    auto& label = world.createObject("Label", &button.transform()); // no receiver: bubbles up
    auto& cube = world.createObject("Cube");
    receiverOn(button);
    receiverOn(cube);
    // Scene colliders ask after the UI; the UI only knows the left half of the screen.
    (void)input.addPicker([&](Vec2) { return &cube; }, 100);
    (void)input.addPicker([&](Vec2 p) { return p.x < 640 ? &label : nullptr; }, 0);

    // Began and Ended arrive in the same frame; the tap must still give down, up and click in that
    // order.
    input.queueTouch(0, TouchPhase::Began, {100, 100});
    input.queueTouch(0, TouchPhase::Ended, {100, 100});
    input.queueTouch(1, TouchPhase::Began, {900, 100});
    world.frame(kDt);
    // pressed keeps the object the picker found, and receiver the ancestor that takes the events.
    EXPECT_EQ(input.touch(0)->pressed.get(), &label);
    EXPECT_EQ(input.touch(0)->receiver.get(), &button);
    // x = 900 is outside the UI's half, so its picker returns null and the one with the higher
    // order is asked.
    EXPECT_EQ(input.objectUnderFinger(1), &cube);
    // Released elsewhere: up still reaches the pressed receiver, but it is no click.
    input.queueTouch(1, TouchPhase::Ended, {100, 100});
    // Finger 1 is released over the label. The cube gets the up because it took the press, and the
    // event names Label, the object now under the finger.
    world.frame(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"Button.down@Label", "Button.up@Label", "Button.click@Label",
                                             "Cube.down@Cube", "Cube.up@Label"}));
}

TEST_F(InputTest, InactiveOrDisabledReceiversGetNothing) {
    auto& o = world.createObject("Target");
    auto& r = receiverOn(o);
    (void)input.addPicker([&](Vec2) { return &o; });
    r.setEnabled(false);
    input.queueTouch(0, TouchPhase::Began, {1, 1});
    input.queueTouch(0, TouchPhase::Ended, {1, 1});
    world.frame(kDt);
    EXPECT_TRUE(log.empty());
    // The touch itself is still tracked; it only has no receiver.
    EXPECT_EQ(input.touch(0)->receiver.get(), nullptr);
}

TEST_F(InputTest, PointerLockAndCursor) {
    input.setPointerLocked(true);
    input.setCursorVisible(false);
    EXPECT_TRUE(input.pointerLocked());
    EXPECT_FALSE(input.cursorVisible());
    input.queuePointerLock(false); // the window lost it (focus change)
    // The loss is queued like any other event, so the lock still reads as held until the next
    // frame.
    EXPECT_TRUE(input.pointerLocked());
    world.frame(kDt);
    EXPECT_FALSE(input.pointerLocked());
}

TEST_F(InputTest, ServiceIsFindableAndLeavesTheWorldOnDestruction) {
    // A World of its own, because the fixture's already has an Input.
    World w;
    {
        Input in(w);
        EXPECT_EQ(w.services().get<Input>(), &in);
    }
    EXPECT_EQ(w.services().get<Input>(), nullptr);
    // Would call into the destroyed Input if its system were still registered.
    w.frame(kDt); // its system is gone too
}
