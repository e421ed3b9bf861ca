// Images (fill, fade), text reveal, panel events, the immediate GUI pass and sprites.

#include "UiTestSupport.h"
#include "platform/ui/KeyboardHint.h"

#include "platform/ui/Sprites.h"

using namespace pw;
using namespace pw::test;

namespace {

/// Draws in the immediate GUI pass, as the kit's health bar does.
class GuiBar : public Component {
public:
    // Adds an image command and then a text command, in that order. Needs a world that holds a Ui,
    // as UiFixture's does.
    void onGUI() override {
        Ui* ui = world().services().get<Ui>();
        ui->guiImage({10, 20, 160, 12}, "ui/rounded", Color{1, 0, 0, 1});
        ui->guiLabel({10, 20, 160, 12}, "75/200");
    }
};

} // namespace

// Two equal one-second fades differ in the last argument, which picks unscaled time. At time scale
// 0 one stalls while the other runs on.
TEST_F(UiFixture, FadeRunsInScaledOrUnscaledTimeAndItsAlphaStays) {
    Image& scaled = *element("Scaled", canvas.transform(), {100, 100}, {64, 64}).addComponent<Image>();
    Image& unscaled = *element("Unscaled", canvas.transform(), {300, 100}, {64, 64}).addComponent<Image>();
    frames(1); // started
    world.setTimeScale(0);
    scaled.crossFadeAlpha(0, 1, false);
    unscaled.crossFadeAlpha(0, 1, true);
    // 30 frames of 1/60 s are 0.5 s, half of the fade, so the unscaled alpha has gone from 1 to
    // 0.5.
    frames(30);
    EXPECT_FLOAT_EQ(scaled.alpha(), 1); // stalled with the game
    EXPECT_NEAR(unscaled.alpha(), 0.5f, 1e-3f);
    // Commands follow the order in which the images were created, so index 1 is the unscaled one.
    EXPECT_NEAR(ui.drawList().commands.at(1).color.a, 0.5f, 1e-3f);
    frames(40);
    EXPECT_FLOAT_EQ(unscaled.alpha(), 0);
    EXPECT_FALSE(unscaled.fading());
    // The faded alpha stays, also across switching the object off and on.
    unscaled.gameObject().setActive(false);
    unscaled.gameObject().setActive(true);
    frames(10);
    EXPECT_FLOAT_EQ(unscaled.alpha(), 0);
    EXPECT_FLOAT_EQ(ui.drawList().commands.at(1).color.a, 0);
    world.setTimeScale(1);
    // The stalled fade still has its whole second to run, which is 60 frames at scale 1.
    frames(60);
    EXPECT_NEAR(scaled.alpha(), 0, 1e-4f);
    // A fade back up starts from where the alpha is.
    unscaled.crossFadeAlpha(1, 0.5f, true);
    // 0.25 s is half of the 0.5 s fade, so the alpha is halfway from 0 to 1.
    frames(15);
    EXPECT_NEAR(unscaled.alpha(), 0.5f, 1e-3f);
}

TEST_F(UiFixture, FillAmountIsClampedAndDrawn) {
    Image& bar = *element("Bar", canvas.transform(), {640, 360}, {400, 40}).addComponent<Image>();
    bar.fillMethod = UiFill::Radial;
    bar.fillFromEnd = true;
    // Values outside 0 to 1 go to the nearer end: -1 gives 0 and 1.5 gives 1. The last case shows
    // that a clamped value does not stick.
    struct Case {
        float set, expected;
    } cases[] = {{0.25f, 0.25f}, {-1, 0}, {1.5f, 1}, {0.8f, 0.8f}};
    for (auto& c : cases) {
        bar.setFillAmount(c.set);
        // The new amount reaches the draw list when a frame rebuilds it, so the command is fetched
        // afresh for each case.
        frames(1);
        const UiDrawCommand& cmd = ui.drawList().commands.at(0);
        EXPECT_FLOAT_EQ(cmd.fillAmount, c.expected) << c.set;
        EXPECT_EQ(cmd.fill, UiFill::Radial);
        EXPECT_TRUE(cmd.fillFromEnd);
        EXPECT_EQ(cmd.kind, UiDrawCommand::Kind::Rect); // no sprite: a plain colour
    }
}

TEST_F(UiFixture, TextRevealRestartsWhenSwitchedOffAndOn) {
    // 1.5 times the 1280 x 720 reference, which makes the font size below 30 * 1.5 = 45.
    ui.setScreenSize(1920, 1080);
    GameObject& o = element("Line", canvas.transform(), {640, 600}, {800, 80});
    Text& t = *o.addComponent<Text>();
    t.text = "Héllo granny"; // é is two bytes: the reveal counts letters
    t.revealSpeed = 10;
    t.fontSize = 30;
    frames(1);
    // 0.2 s at 10 letters a second shows 2 letters, here 3 bytes. Counting bytes would cut é in
    // half.
    frames(12); // 0.2 s
    EXPECT_EQ(t.visibleText(), "Hé");
    // The 12 letters need 1.2 s, or 72 frames: the 12 above and these 60.
    frames(60);
    EXPECT_TRUE(t.revealed());
    const UiDrawCommand& cmd = ui.drawList().commands.at(0);
    EXPECT_EQ(cmd.text, "Héllo granny");
    EXPECT_FLOAT_EQ(cmd.fontSize, 45); // scaled with the screen
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(t.visibleText(), "");
    frames(30);
    EXPECT_EQ(t.visibleText(), "Héllo");
    t.setText("Bye");
    EXPECT_EQ(t.visibleText(), "");
}

// Switching the parent reports both panels, the outer one first. Creation, hiding and show() make
// three pairs of events; a fourth would come from the destruction.
TEST_F(UiFixture, PanelsReportShownAndHiddenButNotDestroyed) {
    Panel& popup = panel("SuccessPopup", canvas.transform(), {640, 360}, {400, 300});
    panel("Inner", popup.transform(), {640, 360}, {100, 100});
    popup.gameObject().setActive(false);
    popup.show();
    world.destroy(popup.gameObject());
    frames(1);
    std::vector<std::string> seen;
    for (auto& e : eventsOf("panel")) seen.push_back(e["name"].get<std::string>() + (e["active"].get<bool>() ? "+" : "-"));
    EXPECT_EQ(seen, (std::vector<std::string>{"SuccessPopup+", "Inner+", "SuccessPopup-", "Inner-", "SuccessPopup+", "Inner+"}));
}

TEST_F(UiFixture, ImmediateGuiDrawsInScreenPixelsOverTheCanvas) {
    // At 1.5 times the reference size a scaled x of 10 would come out as 15, so the 10 expected
    // below tells raw pixels from canvas units.
    ui.setScreenSize(1920, 1080);
    panel("Back", canvas.transform(), {640, 360}, {1280, 720});
    world.createObject("Hud").addComponent<GuiBar>();
    frames(2);
    const auto& cmds = ui.drawList().commands;
    ASSERT_EQ(cmds.size(), 3u);
    EXPECT_EQ(cmds[0].kind, UiDrawCommand::Kind::Rect); // the canvas first
    EXPECT_EQ(cmds[1].kind, UiDrawCommand::Kind::Image);
    EXPECT_EQ(cmds[1].sprite, "ui/rounded");
    EXPECT_FLOAT_EQ(cmds[1].rect.x, 10); // from the top left, not scaled
    EXPECT_FLOAT_EQ(cmds[1].rect.y, 20);
    EXPECT_EQ(cmds[2].text, "75/200");
    frames(1);
    EXPECT_EQ(ui.drawList().commands.size(), 3u); // rebuilt, not piled up
}

TEST_F(UiFixture, ANoticeIsDrawnOverEverythingUntilClearedAndTakesNoTouch) {
    Button& ok = button("OK", canvas.transform(), {640, 40}); // under the notice at the top
    world.createObject("Hud").addComponent<GuiBar>();
    ui.showNotice("Your progress cannot be saved");
    ui.showNotice("Your progress cannot be saved"); // the same again: no second event
    frames(2);
    const auto& cmds = ui.drawList().commands;
    ASSERT_GE(cmds.size(), 2u);
    EXPECT_EQ(cmds.back().text, "Your progress cannot be saved"); // last: over the canvas and the GUI pass
    EXPECT_EQ(cmds[cmds.size() - 2].kind, UiDrawCommand::Kind::Rect);
    const UiRect& r = cmds.back().rect;
    EXPECT_LE(r.y + r.height, 100.0f);
    // The button is 80 high around y = 40 and so covers 0 to 80, where the middle of the notice
    // falls.
    EXPECT_EQ(ui.pick({640, r.y + r.height / 2}), &ok.gameObject()) << "the notice takes no touch";

    ui.clearNotice();
    frames(1);
    for (auto& c : ui.drawList().commands) EXPECT_NE(c.text, "Your progress cannot be saved");
    auto notices = eventsOf("notice");
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0]["text"], "Your progress cannot be saved");
    EXPECT_EQ(notices[0]["active"], true);
    EXPECT_EQ(notices[1]["active"], false);
}

TEST(Sprites, SceneFieldsNameAMissingSpriteAndLoadAnExistingOne) {
    Sprites::setAssetRoot(std::string(PELLWORTH_SOURCE_DIR) + "/assets");
    FieldContext ctx;
    SpriteRef s;
    EXPECT_TRUE(Codec<SpriteRef>::read(Json("ui/round"), s, ctx));
    EXPECT_EQ(s.name, "ui/round");
    EXPECT_TRUE(Codec<SpriteRef>::read(Json(""), s, ctx)); // none: a plain colour
    for (const char* bad : {"ui/no_such_sprite", "../secrets", "/etc/passwd"}) {
        FieldContext c;
        EXPECT_FALSE(Codec<SpriteRef>::read(Json(bad), s, c)) << bad;
        ASSERT_EQ(c.errors.size(), 1u);
        EXPECT_NE(c.errors[0].find(bad), std::string::npos) << c.errors[0];
    }
    FieldContext c;
    EXPECT_FALSE(Codec<SpriteRef>::read(Json(3), s, c));
    std::string error;
    const SpriteImage* img = Sprites::load("ui/round", &error);
    ASSERT_NE(img, nullptr) << error;
    EXPECT_EQ(img->width, 64);
    EXPECT_EQ(img->rgba.size(), 64u * 64u * 4u);
    // Rows hold 64 pixels of 4 bytes: pixel (32, 32) is number 32 * 64 + 32 = 2080, and its alpha
    // is byte 2080 * 4 + 3 = 8323.
    EXPECT_EQ(img->rgba[(32 * 64 + 32) * 4 + 3], 255); // the disc is opaque in the middle
    EXPECT_EQ(img->rgba[3], 0);                        // and clear in the corner
    EXPECT_EQ(Sprites::load("ui/round"), img);         // read once
}

TEST_F(UiFixture, KeyboardHintShowsTheKeysOnceAtTheFirstKeyPress) {
    GameObject& holder = element("KeysHint", canvas.transform(), {640, 120}, {640, 56});
    GameObject& card = element("Card", holder.transform(), {0, 0}, {640, 56});
    card.addComponent<Panel>();
    // The hint sits on the holder and switches the card below it, so hiding the card leaves the
    // hint active.
    auto* hint = holder.addComponent<KeyboardHint>();
    hint->panel = Ref<GameObject>(card);
    hint->seconds = 2;
    frames(2);
    EXPECT_FALSE(card.activeSelf()) << "hidden until a key is pressed";
    // Counted after the card was hidden at the start, so the events from setting it up stay out of
    // the final sum.
    const std::size_t panelEventsAtStart = eventsOf("panel").size();
    // Touches do not count: a touch player never sees it.
    touch({100, 100}, true);
    frames(1);
    touch({100, 100}, false);
    frames(1);
    EXPECT_FALSE(card.activeSelf());

    input.queueKey(Key::W, true);
    frames(1);
    EXPECT_TRUE(card.activeSelf());
    world.setTimeScale(0); // a popup stopped time: the hint counts real seconds
    // 119 frames are 1.98 s and two more make 2.02 s, so the 2 s limit falls between the two
    // checks.
    frames(119);
    EXPECT_TRUE(card.activeSelf());
    frames(2);
    EXPECT_FALSE(card.activeSelf());
    input.queueKey(Key::W, false);
    frames(1);
    input.queueKey(Key::Escape, true);
    frames(2);
    EXPECT_FALSE(card.activeSelf()) << "once per run of the app";

    // The next scene's hint stays away too.
    GameObject& other = element("NextScene", canvas.transform(), {640, 120}, {640, 56});
    GameObject& otherCard = element("Card", other.transform(), {0, 0}, {640, 56});
    auto* next = other.addComponent<KeyboardHint>();
    next->panel = Ref<GameObject>(otherCard);
    // Escape goes up first, so Space is a new press for the second hint.
    input.queueKey(Key::Escape, false);
    frames(1);
    input.queueKey(Key::Space, true);
    frames(2);
    EXPECT_FALSE(otherCard.activeSelf());
    // The second card has no Panel and reports nothing, so this counts the first card alone.
    EXPECT_EQ(eventsOf("panel").size() - panelEventsAtStart, 2u); // shown and hidden once
}
