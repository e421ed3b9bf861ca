// Hit testing, buttons, pointer triggers and the script's press and click.

#include "UiTestSupport.h"

#include "platform/audio/AudioSystem.h"

using namespace pw;
using namespace pw::test;

// The checks peel the stack from the top down, so each later pick relies on what was hidden or
// switched off before it.
TEST_F(UiFixture, TopmostElementTakesThePointerAndPanelsBlock) {
    Panel& back = panel("Back", canvas.transform(), {640, 360}, {600, 400});
    // Back's top left is (640 - 300, 360 - 200) = (340, 160), which puts this button's centre at
    // (640, 360), right beneath the popup's.
    Button& under = button("Under", back.transform(), {300, 200}); // children place from the parent's top left
    Panel& popup = panel("Popup", canvas.transform(), {640, 360}, {300, 300}); // later sibling: on top
    GameObject& label = element("Label", popup.transform(), {150, 150}, {300, 60});
    label.addComponent<Text>()->text = "labels do not take the pointer";
    GameObject& overlay = makeCanvas("Overlay", 5); // a higher sort order beats scene order
    GameObject& toast = element("Toast", overlay.transform(), {640, 100}, {200, 80});
    toast.addComponent<Image>();

    // The label's centre is here too, but a text does not take the pointer, so the pick falls
    // through to the popup holding it.
    EXPECT_EQ(ui.pick({640, 360}), &popup.gameObject());
    // x = 390 is inside Back, which starts at 340, but left of the popup, which starts at 490.
    EXPECT_EQ(ui.pick({640 - 250, 360}), &back.gameObject());
    EXPECT_EQ(ui.pick({640, 100}), &toast);
    EXPECT_EQ(ui.pick({10, 10}), nullptr);
    popup.gameObject().setActive(false);
    EXPECT_EQ(ui.pick({640, 360}), &under.gameObject());
    under.gameObject().setActive(false);
    EXPECT_EQ(ui.pick({640, 360}), &back.gameObject());
    // With raycastTarget off the panel stays active but no longer blocks, and nothing else lies
    // under this point.
    back.raycastTarget = false;
    EXPECT_EQ(ui.pick({640, 360}), nullptr);
    // A disabled canvas hides everything on it.
    overlay.getComponent<Canvas>()->setEnabled(false);
    EXPECT_EQ(ui.pick({640, 100}), nullptr);
}

TEST_F(UiFixture, ATouchOnAButtonClicksItOnlyWhenReleasedOverIt) {
    ui.setScreenSize(1920, 1080);
    Button& ok = button("OK", canvas.transform(), {640, 360});
    const Vec2 centre{960, 540};
    touch(centre, true);
    frames(1);
    EXPECT_TRUE(ok.pressed());
    EXPECT_EQ(ui.drawList().commands.at(0).color, ok.pressedColor); // the image shows the press
    // The release is 500 pixels to the right, outside the button: the press ends without a click.
    touch(centre + Vec2(500, 0), false); // slid off
    frames(1);
    EXPECT_FALSE(ok.pressed());
    EXPECT_TRUE(calls->calls.empty());
    // Press and release are queued before the same frame, so a tap shorter than a frame must still
    // click. The release is a little off the centre but over the button.
    touch(centre, true);
    touch(centre + Vec2(50, 20), false);
    frames(1);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"ok"}));
    ok.setInteractable(false);
    touch(centre, true);
    touch(centre, false);
    frames(1);
    // The count stays at the one click from before, so the disabled button added nothing.
    EXPECT_EQ(calls->calls.size(), 1u);
}

TEST_F(UiFixture, PressFindsTheButtonByItsBindingAndGoesThroughTheTouchPath) {
    Panel& popup = panel("Popup", canvas.transform(), {640, 360}, {600, 400});
    button("Other", popup.transform(), {500, 360}, "other");
    // Positions count from the popup's top left at (340, 160), so this button's centre is at
    // (1120, 520), beyond the popup's right edge at 940. A child can be tapped outside its
    // parent's rect.
    button("OK", popup.transform(), {780, 360}, "ok");
    std::string error;
    ASSERT_TRUE(ui.tapButtonCalling("Calls.ok", &error)) << error;
    EXPECT_TRUE(calls->calls.empty()); // the taps are queued for the next frame's input
    frames(1);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"ok"}));
    // Both taps are queued before one frame, which has to play them as two separate clicks.
    ASSERT_TRUE(ui.tapObject("Canvas/Popup/Other", &error)) << error;
    ASSERT_TRUE(ui.tapButtonCalling("other", &error)) << error; // the bare operation name works too
    frames(1);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"ok", "other", "other"}));
}

TEST_F(UiFixture, PressAndClickRefuseWhatThePlayerCouldNotTap) {
    // Each button is bound to a different operation, so a press by operation name leads to one
    // button and one reason for refusal.
    Button& hidden = button("Hidden", canvas.transform(), {200, 200}, "up");
    hidden.gameObject().setActive(false);
    Button& off = button("Off", canvas.transform(), {400, 200}, "down");
    off.interactable = false;
    button("Covered", canvas.transform(), {640, 500}, "other");
    // The panel added next is a later sibling and spans (440, 400) to (840, 600), so it lies over
    // this button's centre.
    panel("Cover", canvas.transform(), {640, 500}, {400, 200});
    button("Away", canvas.transform(), {2000, 200}, "ok");

    // A row sets either press or click and leaves the other null; the loop uses that to choose
    // between the two calls. In "Nope.ok" the operation exists, but the component name in front
    // must match as well.
    struct Case {
        const char* press;
        const char* click;
        const char* message;
    } cases[] = {
        {"Calls.up", nullptr, "no active button calls it"},
        {nullptr, "Hidden", "no active object"},
        {"Calls.down", nullptr, "not interactable"},
        {nullptr, "Off", "not interactable"},
        {"Calls.other", nullptr, "covered by Canvas/Cover"},
        {"Calls.ok", nullptr, "off the screen"},
        {"Nope.ok", nullptr, "no active button calls it"},
        {nullptr, "Canvas/Nothing", "no active object"},
    };
    for (auto& c : cases) {
        std::string error;
        bool ok = c.press ? ui.tapButtonCalling(c.press, &error) : ui.tapObject(c.click, &error);
        EXPECT_FALSE(ok) << (c.press ? c.press : c.click);
        // A substring is enough, so the rest of the message may change without breaking the test.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Taps take effect in the next frame's input, so frames must run before the empty list proves
    // that the refused ones queued nothing.
    frames(2);
    EXPECT_TRUE(calls->calls.empty());
}

TEST_F(UiFixture, PointerTriggerBindsDownAndUpOfOneTouchWhereverItEnds) {
    GameObject& hold = element("Hold", canvas.transform(), {200, 600}, {120, 120});
    hold.addComponent<Image>();
    auto* trigger = hold.addComponent<PointerTrigger>();
    trigger->onPointerDownCalls.push_back(Binding{Ref<Component>(calls), "down", Json::array()});
    trigger->onPointerUpCalls.push_back(Binding{Ref<Component>(calls), "up", Json::array()});
    touch({200, 600}, true);
    // Three frames of holding must give one "down", not one per frame.
    frames(3);
    EXPECT_TRUE(trigger->held());
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"down"}));
    touch({900, 100}, false); // lifted elsewhere: still the end of the hold
    frames(1);
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"down", "up"}));
    // Switched off while held: the hold ends.
    touch({200, 600}, true);
    frames(1);
    hold.setActive(false);
    // No frame runs between switching off and this check, so the "up" has to be called from within
    // setActive itself.
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"down", "up", "down", "up"}));
    hold.setActive(true);
    // The finger lifts after its hold has already ended, so the count must stay at 4 and no second
    // "up" may follow.
    touch({200, 600}, false);
    frames(1);
    EXPECT_EQ(calls->calls.size(), 4u);
}

TEST_F(UiFixture, TouchServiceReportsTheUiObjectUnderEachFinger) {
    GameObject& left = element("Left", canvas.transform(), {100, 600}, {100, 100});
    left.addComponent<Image>();
    GameObject& right = element("Right", canvas.transform(), {300, 600}, {100, 100});
    right.addComponent<Image>();
    std::vector<std::string> started;
    // The picked object is null for a finger that lands on no interface element; it is recorded as
    // "-".
    input.touchStarted().subscribe([&](const Gesture& g) { started.push_back(g.pickedObject ? g.pickedObject->name() : "-"); });
    touch({100, 600}, true, 0);
    touch({640, 100}, true, 1);
    frames(1);
    EXPECT_EQ(started, (std::vector<std::string>{"Left", "-"}));
    input.queueTouch(0, TouchPhase::Moved, {300, 600}); // slides onto Right
    frames(1);
    EXPECT_EQ(input.objectUnderFinger(0), &right);
    // The object under the finger follows the slide, while the pressed object stays the one where
    // the touch began.
    EXPECT_EQ(input.touch(0)->pressed.get(), &left);
    EXPECT_EQ(input.objectUnderFinger(1), nullptr);
}

TEST_F(UiFixture, APopupSortedOnItsOwnLiesOverLaterSiblingsOfItsCanvas) {
    // The HUD canvas holds a popup, then a button that comes later in scene order and so would
    // draw over the popup and take its taps.
    GameObject& popup = world.createObject("Popup", &canvas.transform());
    auto* prt = popup.addComponent<RectTransform>();
    prt->anchorMin = {0, 0};
    prt->anchorMax = {1, 1};
    prt->size = {0, 0};
    popup.addComponent<Panel>();
    Button& ok = button("OK", popup.transform(), {640, 360});
    Button& later = button("Later", canvas.transform(), {640, 360}, "other");
    ui.layout();
    const Vec2 centre = ok.gameObject().getComponent<RectTransform>()->screenCenter();
    // This confirms that the two buttons overlap and that the later one wins; without it the pick
    // after the change would prove nothing.
    ASSERT_EQ(ui.pick(centre), &later.gameObject()) << "in scene order the later button is on top";

    auto* own = popup.addComponent<Canvas>();
    // The nested canvas sorts by its own order of 10 instead of its place in the scene, which
    // lifts the popup with its children.
    own->overrideSorting = true;
    own->sortOrder = 10;
    ui.layout();
    EXPECT_EQ(ui.pick(centre), &ok.gameObject());
    // Drawn after the later button, and laid out where it was.
    ok.gameObject().getComponent<Image>()->color = {1, 0, 0, 1};
    // The two colours serve as tags for finding each button's image in the draw list.
    later.gameObject().getComponent<Image>()->color = {0, 1, 0, 1};
    frames(1);
    // -1 means not found. Both are asserted below, since a missing later button would otherwise
    // let the order check pass with any okAt from 0 up.
    int okAt = -1, laterAt = -1;
    const auto& cmds = ui.drawList().commands;
    for (int i = 0; i < int(cmds.size()); ++i) {
        if (cmds[i].color == Color{1, 0, 0, 1}) okAt = i;
        if (cmds[i].color == Color{0, 1, 0, 1}) laterAt = i;
    }
    ASSERT_GE(okAt, 0);
    ASSERT_GE(laterAt, 0);
    EXPECT_GT(okAt, laterAt) << "the popup's button draws last";
    EXPECT_NEAR(ok.gameObject().getComponent<RectTransform>()->screenCenter().x, centre.x, 0.01f);
    // Switched off, the popup takes nothing; the later button is reachable again.
    popup.setActive(false);
    // No layout pass runs after the switch, so picking must look at the active state at the time
    // of the call.
    EXPECT_EQ(ui.pick(centre), &later.gameObject());
    popup.setActive(true);
    std::string error;
    // tapObject refuses a covered button, so its success also shows that the popup's sorting
    // counts for script taps.
    ASSERT_TRUE(ui.tapObject("Canvas/Popup/OK", &error)) << error;
    frames(1);
    EXPECT_EQ(calls->calls, std::vector<std::string>{"ok"});
}

namespace pw::test {

TEST_F(UiFixture, EveryClickSoundsItsClipOnceEvenWhenItsOperationPlayedTheSameClip) {
    AudioSystem audio{world, {std::string(PELLWORTH_SOURCE_DIR) + "/assets/audio"}};
    // The count runs over all events since the start of the test, so the expected numbers below
    // add up. The type is tested first, so the clip is read from sound events only.
    auto clicks = [&] {
        int n = 0;
        for (const Json& e : events) n += e["type"] == "sound" && e["clip"] == "click";
        return n;
    };
    Button& ok = button("OK", canvas.transform(), {640, 360});
    Button& quiet = button("Quiet", canvas.transform(), {200, 360}, "other");
    quiet.clickSound = "";
    // A button whose own operation plays the click (the selection screen's buttons do).
    Button& loud = button("Loud", canvas.transform(), {1000, 360}, "other");
    // Inserted at the front, playClick runs before "other"; the final call list checks this order.
    loud.onClick.insert(loud.onClick.begin(), Binding{Ref<Component>(calls), "playClick", Json::array()});
    calls->audio = &audio;

    ok.click();
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(events.back()["object"], "") << "an interface sound, tied to no object";
    EXPECT_FLOAT_EQ(events.back()["volume"].get<float>(), ok.clickVolume);
    quiet.click();
    EXPECT_EQ(clicks(), 1) << "an empty clickSound keeps the button silent";
    loud.click();
    EXPECT_EQ(clicks(), 2) << "its own click, not a second one on top";
    // The limit of one sound holds within a frame, so a new frame must start before the next click
    // can be heard.
    frames(1);
    ok.click();
    ok.click();
    // Only the sound is limited: the operation still runs for both clicks, as the two last "ok"
    // entries show.
    EXPECT_EQ(clicks(), 3) << "two clicks of one frame sound once";
    frames(1);
    ok.setInteractable(false);
    ok.click();
    EXPECT_EQ(clicks(), 3) << "a button that does nothing makes no sound";
    EXPECT_EQ(calls->calls, (std::vector<std::string>{"ok", "other", "playClick", "other", "ok", "ok"}));
}

} // namespace pw::test
