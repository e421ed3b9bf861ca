// The main menu: ad calls and placements, the delayed play button, the exit screen and the held
// back key, play, store links, the progress reset, and the settings with the first-start consent.

#include "platform/audio/AudioSystem.h"
#include "MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/mainmenu.h"

using namespace pw;

namespace {

// Fixture for the menu tests. They write the store before calling open, because the menu reads its
// saved answers when it starts; a test that leaves out "AdConsent" gets the first-start question.
class MainMenu : public test::MenuWorldWithAds {
protected:
    GameObject& object(const char* name, bool active) {
        GameObject& o = world.createObject(name);
        o.setActive(active);
        return o;
    }
    /// Builds the menu and runs its scene start.
    void open() {
        menu = world.createObject("Menu").addComponent<mainmenu>();
        // Several objects begin in the opposite state to the one expected after the start. The
        // exit screen and the reset confirmation are built active, so finding them hidden proves
        // that the menu switched them off, and the play button is built hidden, so seeing it
        // proves that the menu showed it.
        menu->exitscreen = &object("ExitScreen", true);
        menu->playerButton = &object("PlayButton", false);
        menu->resetPanel = &object("ResetPanel", false);
        menu->resetConfirmPanel = &object("ResetConfirm", true);
        menu->playCue = &object("PlayCue", true);
        menu->playCueFill = object("PlayCueFill", true).addComponent<Image>();
        menu->settingsPanel = &object("Settings", false);
        menu->consentPanel = &object("Consent", false);
        menu->volumeText = object("Volume", true).addComponent<Text>();
        menu->fullScreenText = object("FullScreen", true).addComponent<Text>();
        menu->consentText = object("ConsentText", true).addComponent<Text>();
        frames(1);
    }
    // Acts as a later start of the game: the objects are rebuilt but the store and the recorded
    // events stay. Tests that count only the new start clear the events first, and pointers taken
    // from the old menu must not be used afterwards.
    void reopen() {
        world.clear();
        open();
    }
    // An empty reference counts as not shown.
    [[nodiscard]] bool shown(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
    // Lists the consent passed with each ad initialise call, oldest first. A call recorded without
    // a consent field is listed as true, so a missing field cannot pass for a refusal.
    [[nodiscard]] std::vector<bool> initialiseConsents() const {
        std::vector<bool> out;
        for (auto& e : eventsOf("ad"))
            if (e.value("call", "") == "initialize") out.push_back(e.value("consent", true));
        return out;
    }

    mainmenu* menu = nullptr;
};

} // namespace

TEST_F(MainMenu, FirstStartAsksForConsentOnceAndPassesTheAnswerToTheAds) {
    open();
    EXPECT_TRUE(shown(menu->consentPanel));
    EXPECT_TRUE(initialiseConsents().empty()); // nothing starts before the answer
    menu->ConsentNo();
    EXPECT_FALSE(shown(menu->consentPanel));
    // The default of -1 tells a stored "no", which is 0, from a key that was never written.
    EXPECT_EQ(store().getInt("AdConsent", -1), 0);
    EXPECT_EQ(initialiseConsents(), std::vector<bool>{false});
    EXPECT_EQ(adPlacements("banner_show"), std::vector<int>{6});
    EXPECT_EQ(adPlacements("rewarded_load"), std::vector<int>{3});

    events.clear();
    reopen(); // every start of the menu initialises again, with the stored answer, unasked
    EXPECT_FALSE(shown(menu->consentPanel));
    EXPECT_EQ(initialiseConsents(), std::vector<bool>{false});
    EXPECT_EQ(adPlacements("banner_show"), std::vector<int>{6});

    menu->ToggleConsent();
    EXPECT_EQ(store().getInt("AdConsent"), 1);
    // The events were last cleared before the reopen, so the list holds that start's false
    // followed by the true from the toggle: changing the answer initialises the ads again at once.
    EXPECT_EQ(initialiseConsents(), (std::vector<bool>{false, true}));
    EXPECT_EQ(menu->consentText->text, "Personalised ads: yes");
}

TEST_F(MainMenu, StartResetsTimeHidesTheExitScreenAndShowsPlayAfterFourSeconds) {
    store().setInt("AdConsent", 1);
    // Time is stopped beforehand, so reading 1 after the start proves that the menu set it.
    world.setTimeScale(0);
    open();
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    EXPECT_FALSE(shown(menu->exitscreen));
    EXPECT_EQ(initialiseConsents(), std::vector<bool>{true});
    EXPECT_EQ(world.app().orientation(), "LandscapeLeft");
    // The two runs bracket the four seconds: still hidden at about 3.9 s, shown at about 4.1 s.
    run(3.9f);
    EXPECT_FALSE(shown(menu->playerButton));
    run(0.2f);
    EXPECT_TRUE(shown(menu->playerButton));
}

TEST_F(MainMenu, HeldBackKeyAsksForTheExitInterstitialEveryFrame) {
    store().setInt("AdConsent", 1);
    open();
    // One queued press keeps the key down until the release is queued, so five frames give five
    // requests at placement 1.
    input().queueKey(Key::Escape, true);
    frames(5);
    EXPECT_EQ(adPlacements("interstitial"), std::vector<int>(5, 1));
    EXPECT_TRUE(shown(menu->exitscreen));
    input().queueKey(Key::Escape, false);
    frames(2);
    EXPECT_EQ(adPlacements("interstitial").size(), 5u);
    // Declining the exit hides the screen and asks for an interstitial of its own, at placement 2.
    menu->noexit();
    EXPECT_FALSE(shown(menu->exitscreen));
    EXPECT_EQ(adPlacements("interstitial").back(), 2);
    menu->Exit();
    EXPECT_TRUE(world.app().quitRequested());
}

TEST_F(MainMenu, PlayShowsItsAdAndLoadsTheSelectionOnce) {
    store().setInt("AdConsent", 1);
    open();
    menu->PlayLevel();
    menu->PlayLevel(); // a second tap while the first load is pending
    // The ad is asked for on both taps, but the scene is loaded only once.
    EXPECT_EQ(adPlacements("interstitial"), (std::vector<int>{0, 0}));
    frames(3);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"VehicleSelection"});
    EXPECT_EQ(world.activeScene().buildIndex, 1);
}

TEST_F(MainMenu, StoreLinksNameTheApp) {
    store().setInt("AdConsent", 1);
    open();
    menu->Rateus();
    menu->more();
    // The two calls together ask for a single rewarded video.
    EXPECT_EQ(adPlacements("rewarded"), std::vector<int>{3});
    EXPECT_EQ(world.app().openedLinks(),
              (std::vector<std::string>{"market://details?id=com.Quarnley.pellworth", "market://search?q=pub: Quarnley"}));
}

TEST_F(MainMenu, ResetDeletesEverythingAndTheNextStartIsAFirstStart) {
    store().setInt("AdConsent", 1);
    store().setInt("Level", 4);
    store().setInt("TotalScore", 2500);
    store().setInt("car1", 1);
    store().setString("Scene", "MainScene");
    open();
    menu->ResetData();
    EXPECT_TRUE(shown(menu->resetPanel));
    for (const char* key : {"AdConsent", "Level", "TotalScore", "car1", "Scene"}) EXPECT_FALSE(store().hasKey(key)) << key;
    EXPECT_EQ(eventsOf("delete_all").size(), 1u);
    menu->ClosePanel();
    EXPECT_FALSE(shown(menu->resetPanel));

    events.clear();
    reopen();
    EXPECT_TRUE(shown(menu->consentPanel));
    // The consent answer was deleted with the progress, so the ads wait for a new answer as on a
    // first start.
    EXPECT_TRUE(initialiseConsents().empty());
}

TEST_F(MainMenu, ResetAsksFirstAndKeepingDeletesNothing) {
    store().setInt("AdConsent", 1);
    store().setInt("Level", 3);
    open();
    EXPECT_FALSE(shown(menu->resetConfirmPanel)) << "switched off at start";
    menu->AskReset();
    EXPECT_TRUE(shown(menu->resetConfirmPanel));
    EXPECT_FALSE(shown(menu->resetPanel));
    menu->CancelReset();
    EXPECT_FALSE(shown(menu->resetConfirmPanel));
    EXPECT_EQ(store().getInt("Level"), 3);
    EXPECT_TRUE(eventsOf("delete_all").empty());
    // The confirmed path: ResetData closes the question and opens the panel that reports the
    // reset.
    menu->AskReset();
    menu->ResetData();
    EXPECT_FALSE(shown(menu->resetConfirmPanel));
    EXPECT_TRUE(shown(menu->resetPanel));
    EXPECT_FALSE(store().hasKey("Level"));
}

TEST_F(MainMenu, ThePlayCueFillsOverTheDelayAndGoesWithIt) {
    store().setInt("AdConsent", 1);
    open();
    EXPECT_TRUE(shown(menu->playCue));
    run(2.0f);
    // Two of the four seconds give a fill of 0.5. The tolerance of 0.02 is 0.08 s of the delay,
    // room for the opening frame and frame rounding.
    EXPECT_NEAR(menu->playCueFill->fillAmount, 0.5f, 0.02f);
    world.setTimeScale(0); // the delay counts scaled time, and so does the cue
    run(1.0f);
    EXPECT_NEAR(menu->playCueFill->fillAmount, 0.5f, 0.02f);
    world.setTimeScale(1);
    // Only scaled time counts: 2.0 s before the stop and 2.1 s after it make 4.1 s, just past the
    // delay.
    run(2.1f);
    EXPECT_FALSE(shown(menu->playCue));
    EXPECT_TRUE(shown(menu->playerButton));
}

TEST_F(MainMenu, SettingsStoreVolumeAndFullScreen) {
    store().setInt("AdConsent", 1);
    // Declared in the test body, so it is destroyed before the fixture's world that it was built
    // on.
    AudioSystem audio(world, AudioSettings{});
    open();
    menu->Settings();
    EXPECT_TRUE(shown(menu->settingsPanel));
    EXPECT_EQ(menu->volumeText->text, "Volume 100%");
    menu->VolumeUp(); // already at the top
    EXPECT_FLOAT_EQ(store().getFloat("SoundVolume"), 1.0f);
    // Each step is a tenth, so three steps lead from 1.0 to 0.7. Repeated float subtraction is
    // inexact, hence the small tolerance.
    for (int k = 0; k < 3; ++k) menu->VolumeDown();
    EXPECT_NEAR(store().getFloat("SoundVolume"), 0.7f, 1e-5f);
    EXPECT_NEAR(audio.masterVolume(), 0.7f, 1e-5f) << "the mixer follows the setting";
    EXPECT_EQ(menu->volumeText->text, "Volume 70%");
    // Seven steps reach 0 from 0.7, and the other five must leave it there, not take it below.
    for (int k = 0; k < 12; ++k) menu->VolumeDown();
    EXPECT_FLOAT_EQ(store().getFloat("SoundVolume"), 0.0f);
    EXPECT_EQ(menu->volumeText->text, "Volume 0%");

    EXPECT_EQ(menu->fullScreenText->text, "Full screen: off");
    // Each toggle has to change the stored value and the request to the app together; the label is
    // checked after switching on.
    menu->ToggleFullScreen();
    EXPECT_EQ(store().getInt("FullScreen"), 1);
    EXPECT_TRUE(world.app().fullScreenRequested());
    EXPECT_EQ(menu->fullScreenText->text, "Full screen: on");
    menu->ToggleFullScreen();
    EXPECT_EQ(store().getInt("FullScreen"), 0);
    EXPECT_FALSE(world.app().fullScreenRequested());
    menu->CloseSettings();
    EXPECT_FALSE(shown(menu->settingsPanel));
}
