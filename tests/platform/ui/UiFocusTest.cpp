// Keyboard and gamepad focus: spatial moves, Tab order, pressing, losing focus, popups and the
// on-screen joystick that owns the direction keys while it is live.

#include "UiTestSupport.h"

#include "platform/ui/Joystick.h"

using namespace pw;
using namespace pw::test;

namespace {

struct FocusFixture : UiFixture {
    // Two rows: A B C on top, D E F below (E a little higher, F a little to the right).
    Button *a, *b, *c, *d, *e, *f;

    FocusFixture() {
        a = &button("A", canvas.transform(), {320, 200});
        b = &button("B", canvas.transform(), {640, 200}, "other");
        c = &button("C", canvas.transform(), {960, 200});
        d = &button("D", canvas.transform(), {320, 500});
        e = &button("E", canvas.transform(), {640, 460});
        f = &button("F", canvas.transform(), {1000, 520});
    }
    /// A key pressed for a frame and released the next.
    void key(Key k) {
        input.queueKey(k, true);
        frames(1);
        input.queueKey(k, false);
        frames(1);
    }
    [[nodiscard]] std::string focusName() const { return ui.focused() ? ui.focused()->name() : "-"; }
    [[nodiscard]] int outlineBars() const {
        int n = 0;
        for (const UiDrawCommand& cmd : ui.drawList().commands)
            if (cmd.kind == UiDrawCommand::Kind::Rect && cmd.color == ui.focusColor) ++n;
        return n;
    }
};

} // namespace

TEST_F(FocusFixture, FocusAppearsWithTheFirstNavigationKeyAndIsOutlined) {
    frames(2);
    EXPECT_EQ(focusName(), "-");
    EXPECT_EQ(outlineBars(), 0);
    key(Key::Enter); // nothing focused: nothing to press
    frames(1);
    EXPECT_TRUE(calls->calls.empty());
    key(Key::Down);
    EXPECT_EQ(focusName(), "A"); // the first in scene order, whatever the direction
    ASSERT_EQ(outlineBars(), 4);
    // The outline lies around the button: its top bar spans the button's width and more.
    const RectTransform* rt = a->gameObject().getComponent<RectTransform>();
    float minX = 1e9f, maxX = -1e9f;
    for (const UiDrawCommand& cmd : ui.drawList().commands)
        if (cmd.color == ui.focusColor) {
            minX = std::min(minX, cmd.rect.x);
            maxX = std::max(maxX, cmd.rect.x + cmd.rect.width);
        }
    EXPECT_LT(minX, rt->screenCenter().x - 80);
    EXPECT_GT(maxX, rt->screenCenter().x + 80);
}

TEST_F(FocusFixture, DirectionsPickTheNearestButtonThatWay) {
    struct Case {
        Button* from;
        Key key;
        const char* expected;
    } cases[] = {
        {a, Key::Right, "B"}, // not the farther C
        {c, Key::Left, "B"},
        {b, Key::Down, "E"},  // straight below beats the diagonals
        {e, Key::Up, "B"},
        {d, Key::Right, "E"}, // nearer than F
        {f, Key::Left, "E"},
        {f, Key::Up, "C"},
        {d, Key::Up, "A"},
        {a, Key::Left, "A"},  // nothing that way: the focus stays
        {c, Key::Up, "C"},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(ui.setFocus(k.from->gameObject()));
        key(k.key);
        EXPECT_EQ(focusName(), k.expected) << k.from->gameObject().name() << " + " << keyName(k.key);
    }
}

TEST_F(FocusFixture, TabFollowsSceneOrderAndShiftTabGoesBack) {
    std::string order;
    for (int i = 0; i < 7; ++i) {
        key(Key::Tab);
        order += focusName();
    }
    EXPECT_EQ(order, "ABCDEFA");
    input.queueKey(Key::LeftShift, true);
    key(Key::Tab);
    key(Key::Tab);
    EXPECT_EQ(focusName(), "E");
}

TEST_F(FocusFixture, EnterSpaceAndTheGamepadPressTheFocusedButtonOnce) {
    ASSERT_TRUE(ui.setFocus(b->gameObject()));
    input.queueKey(Key::Enter, true); // held for several frames: one press
    frames(5);
    input.queueKey(Key::Enter, false);
    frames(2);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"other"}));
    key(Key::Space);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"other", "other"}));
    // The gamepad's stick moves once per push, held or not, and again after it comes back.
    input.queueStick({0.9f, 0.1f});
    frames(5);
    EXPECT_EQ(focusName(), "C");
    input.queueStick({0.4f, 0}); // between the thresholds: still the same push
    frames(1);
    input.queueStick({0, 0});
    frames(1);
    input.queueStick({0, -1}); // y up: down
    frames(1);
    EXPECT_EQ(focusName(), "F");
    input.queueStick({0, 0});
    key(Key::Enter); // the gamepad's A
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"other", "other", "ok"}));
}

TEST_F(FocusFixture, AButtonThatIsHiddenOrSwitchedOffLosesTheFocus) {
    ASSERT_TRUE(ui.setFocus(b->gameObject()));
    b->gameObject().setActive(false);
    frames(1);
    EXPECT_EQ(focusName(), "-");
    EXPECT_EQ(outlineBars(), 0);
    b->gameObject().setActive(true);
    frames(1);
    EXPECT_EQ(focusName(), "-"); // it does not come back by itself
    ASSERT_TRUE(ui.setFocus(b->gameObject()));
    b->setInteractable(false);
    key(Key::Enter);
    EXPECT_EQ(focusName(), "-");
    EXPECT_TRUE(calls->calls.empty());
    EXPECT_FALSE(ui.setFocus(b->gameObject()));
    key(Key::Tab);
    key(Key::Tab);
    EXPECT_EQ(focusName(), "C"); // Tab skips it
}

TEST_F(FocusFixture, APopupKeepsTheFocusOnWhatItShows) {
    Panel& popup = panel("Popup", canvas.transform(), {640, 360}, {1280, 720});
    button("Yes", popup.transform(), {500, 400}, "down");
    button("No", popup.transform(), {780, 400}, "up");
    EXPECT_FALSE(ui.setFocus(b->gameObject())); // covered
    std::string order;
    for (int i = 0; i < 3; ++i) {
        key(Key::Tab);
        order += focusName();
    }
    EXPECT_EQ(order, "YesNoYes");
    key(Key::Right);
    key(Key::Enter);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"up"}));
    popup.hide();
    frames(1);
    EXPECT_EQ(focusName(), "-");
}

TEST_F(FocusFixture, NothingHappensWhileAnOnScreenJoystickIsLive) {
    GameObject& base = element("Joystick", canvas.transform(), {200, 600}, {200, 200});
    base.addComponent<Image>();
    base.addComponent<Joystick>();
    for (Key k : {Key::Tab, Key::Right, Key::Down}) key(k);
    input.queueStick({1, 0});
    frames(2);
    input.queueStick({0, 0});
    frames(1);
    EXPECT_EQ(focusName(), "-");
    ASSERT_TRUE(ui.setFocus(b->gameObject()));
    key(Key::Enter);
    key(Key::Right);
    EXPECT_TRUE(calls->calls.empty());
    EXPECT_EQ(focusName(), "B");
    // A popup over the joystick hands the keys to the focus.
    panel("Pause", canvas.transform(), {200, 600}, {300, 300});
    key(Key::Right);
    EXPECT_EQ(focusName(), "C");
    // And so does hiding the joystick.
    canvas.transform().children().back()->gameObject().setActive(false);
    base.setActive(false);
    key(Key::Enter);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"ok"}));
}

TEST_F(FocusFixture, APopupsDefaultChoiceTakesTheFocusWhenItOpensSoEnterAnswersIt) {
    key(Key::Down);
    ASSERT_EQ(focusName(), "A");
    // A popup over everything: a blocking backdrop with Cancel and its default choice, OK.
    GameObject& popupCanvas = makeCanvas("Popups", 10);
    GameObject& popup = world.createObject("Popup", &popupCanvas.transform());
    auto* prt = popup.addComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 1};
    prt->size = {0, 0};
    popup.addComponent<Panel>();
    button("Cancel", popup.transform(), {500, 400}, "other");
    button("OK", popup.transform(), {780, 400}).defaultChoice = true;
    popup.setActive(false);
    frames(2);
    EXPECT_EQ(focusName(), "A") << "a default choice that is not shown takes nothing";

    popup.setActive(true);
    frames(1);
    EXPECT_EQ(focusName(), "OK");
    key(Key::Left); // the player may still pick another choice; the default does not take it back
    EXPECT_EQ(focusName(), "Cancel");
    key(Key::Enter);
    frames(1);
    EXPECT_EQ(calls->calls, std::vector<std::string>{"other"});

    // Closed and opened again: the default choice is focused again.
    popup.setActive(false);
    frames(1);
    EXPECT_EQ(focusName(), "-");
    popup.setActive(true);
    frames(1);
    EXPECT_EQ(focusName(), "OK");
    key(Key::Enter);
    frames(1);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"other", "ok"}));
}
