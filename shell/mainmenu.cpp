/*
 * Runs the main menu: it restores the saved settings, starts advertising once consent is known,
 * holds back the play button for a short delay, and answers the menu's buttons. The store is where
 * volume, full-screen and consent settings live; the handlers change the stored value, apply it,
 * and then call refreshSettings, which reads the store again to write the labels. Advertising goes
 * through startAds, called either from start when the answer is already stored or from
 * answerConsent after the player replies. PlayLevel and Adventure share one pending load,
 * playLoad_. The store, advertising service and scene manager are looked up at each use and
 * checked for null.
 */
#include "shell/mainmenu.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ads/AdService.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/Adpack.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/SceneNames.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace pw {

namespace {

constexpr int kPlayPlacement = 0;
constexpr int kExitPlacement = 1;
constexpr int kNoExitPlacement = 2;
constexpr int kRewardedPlacement = 3;
constexpr int kBannerPlacement = 6;
constexpr int kSelectionBuildIndex = 1;

// The label reference may be unset; then the text is dropped, so refreshSettings can run in a
// scene that has only some of the labels.
void setLabel(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->setText(std::move(text));
}

/// The mixer's master volume follows the stored setting.
void applyMasterVolume(World& world, float volume) {
    if (auto* audio = world.services().get<AudioSystem>()) audio->setMasterVolume(volume);
}

/// The advertising service, or null (and a log line) when the app has none.
AdService* ads(World& world) {
    AdService* service = world.services().get<AdService>();
    if (!service) logWarning("mainmenu: no advertising service");
    return service;
}

} // namespace

// [SECTION] hooks ----------------------------------------------------------------------------------

void mainmenu::start() {
    world().setTimeScale(1);
    world().app().requestOrientation("LandscapeLeft");
    setActive(exitscreen, false);
    setActive(settingsPanel, false);
    setActive(resetConfirmPanel, false);
    Store* store = world().services().get<Store>();
    // Going through setVolume applies the saved level to the mixer and also writes it back
    // rounded. With no saved value, 1.0 is used and stored. Without a store, the mixer is left as
    // it was.
    if (store) setVolume(store->getFloat(kVolumeKey, 1.0f));
    // hasKey separates "never answered" from a stored "no", which is 0. A stored "no" still starts
    // the service, but with consent false.
    if (store && store->hasKey(kConsentKey)) {
        setActive(consentPanel, false);
        startAds(store->getInt(kConsentKey) != 0);
    } else if (consentPanel) {
        // First start: the advertising service starts once the player has answered.
        setActive(consentPanel, true);
    } else {
        startAds(true);
    }
    refreshSettings();
    playCueSeconds_ = 0;
    // The cue stands in for a play button that is not yet showing. An unset playerButton counts as
    // not showing, so the cue appears then too.
    setActive(playCue, !(playerButton && playerButton->activeSelf()));
    if (Image* fill = playCueFill.get()) fill->setFillAmount(0);
    startSequence(playButtonDelay());
}

void mainmenu::update() {
    if (services::backKeyHeld(world())) Exiitscreen();
    if (playCue && playCue->activeSelf()) {
        // This count only drives the fill: at half of kPlayButtonDelay the fill is 0.5. The swap
        // to the real button is timed separately by playButtonDelay, which hides the cue and so
        // ends the counting.
        playCueSeconds_ += world().time().deltaTime;
        if (Image* fill = playCueFill.get()) fill->setFillAmount(playCueSeconds_ / kPlayButtonDelay);
    }
}

Sequence mainmenu::playButtonDelay() {
    co_await wait(kPlayButtonDelay);
    setActive(playCue, false);
    setActive(playerButton, true);
}

// initialize comes first so that the player's answer reaches the service before this method asks
// for a banner or a rewarded video. The video is loaded ahead here for Rateus to show later.
void mainmenu::startAds(bool consent) {
    AdService* service = ads(world());
    if (!service) return;
    service->initialize(consent);
    service->showBanner(kBannerPlacement);
    service->loadRewarded(kRewardedPlacement);
}

// [SECTION] buttons --------------------------------------------------------------------------------

void mainmenu::Exiitscreen() {
    // The ad does not decide whether the panel opens: with no service, ads() logs a warning and
    // the exit screen is shown all the same.
    if (AdService* service = ads(world())) service->showInterstitial(kExitPlacement);
    setActive(exitscreen, true);
}

void mainmenu::noexit() {
    if (AdService* service = ads(world())) service->showInterstitial(kNoExitPlacement);
    setActive(exitscreen, false);
}

void mainmenu::Exit() { world().app().quit(); }

void mainmenu::PlayLevel() {
    if (AdService* service = ads(world())) service->showInterstitial(kPlayPlacement);
    // A second tap while the selection screen loads does not start another load.
    if (playLoad_ && !playLoad_->isDone()) return;
    // Keeping the operation in playLoad_ is what lets the check above, and the one in Adventure,
    // see that a load is still running.
    if (SceneManager* scenes = world().services().get<SceneManager>())
        playLoad_ = scenes->loadSceneAsync(kSelectionBuildIndex);
    else
        logError("mainmenu: no scene manager to load build index {}", kSelectionBuildIndex);
}

void mainmenu::Adventure() {
    // playLoad_ may hold a load started by PlayLevel, so whichever of the two buttons is tapped
    // first wins until that load is done.
    if (playLoad_ && !playLoad_->isDone()) return;
    // The local pointer has the same name as the namespace. This compiles because a name before ::
    // is looked up only among namespaces and types, so scenes::kModeSelect still means the
    // constant.
    if (SceneManager* scenes = world().services().get<SceneManager>())
        playLoad_ = scenes->loadSceneAsync(scenes::kModeSelect);
    else
        logError("mainmenu: no scene manager to load {}", scenes::kModeSelect);
}

void mainmenu::Rateus() {
    if (AdService* service = ads(world())) service->showRewarded(kRewardedPlacement);
    world().app().openURL(fmt::format("market://details?id={}", Adpack::PACKAGE_NAME));
}

void mainmenu::more() { world().app().openURL(std::string(Adpack::MORE_APPS_URL)); }

// Only opens the question. Nothing is erased until ResetData runs, and CancelReset closes the
// panel with the store untouched.
void mainmenu::AskReset() { setActive(resetConfirmPanel, true); }

void mainmenu::CancelReset() { setActive(resetConfirmPanel, false); }

void mainmenu::ResetData() {
    setActive(resetConfirmPanel, false);
    // deleteAll is not limited to game progress: the volume, full-screen and consent keys kept in
    // the same store go too. Unless consent is set again first, the next start of this menu finds
    // no consent key and shows the consent panel if there is one.
    if (Store* store = world().services().get<Store>()) store->deleteAll();
    setActive(resetPanel, true);
}

void mainmenu::ClosePanel() { setActive(resetPanel, false); }

void mainmenu::PlayClickSound() {}

// [SECTION] settings -------------------------------------------------------------------------------

void mainmenu::Settings() { setActive(settingsPanel, true), refreshSettings(); }
void mainmenu::CloseSettings() { setActive(settingsPanel, false); }

void mainmenu::setVolume(float volume) {
    // Snaps to tenths, then limits the range: 0.87 becomes 8.7, rounds to 9 and gives 0.9, while
    // 1.1 stays 1.1 after rounding and is clamped to 1. Rounding keeps repeated steps from
    // building up float error. It also means that a kVolumeStep under 0.05 would round back to the
    // old value and the buttons would do nothing.
    volume = std::clamp(std::round(volume * 10.0f) / 10.0f, 0.0f, 1.0f);
    if (Store* store = world().services().get<Store>()) store->setFloat(kVolumeKey, volume);
    applyMasterVolume(world(), volume);
}

void mainmenu::VolumeUp() {
    Store* store = world().services().get<Store>();
    // The step starts from the stored level, since no copy is kept in the component. The sum may
    // pass 1; setVolume clamps it. Without a store, each press starts again from 1.0.
    setVolume((store ? store->getFloat(kVolumeKey, 1.0f) : 1.0f) + kVolumeStep);
    refreshSettings();
}

void mainmenu::VolumeDown() {
    Store* store = world().services().get<Store>();
    setVolume((store ? store->getFloat(kVolumeKey, 1.0f) : 1.0f) - kVolumeStep);
    refreshSettings();
}

void mainmenu::ToggleFullScreen() {
    Store* store = world().services().get<Store>();
    // The new state is the opposite of the stored one. Without a store there is nothing to invert,
    // so the request is for full screen on.
    bool on = !(store && store->getInt(kFullScreenKey) != 0);
    if (store) store->setInt(kFullScreenKey, on ? 1 : 0);
    world().app().requestFullScreen(on);
    refreshSettings();
}

void mainmenu::ToggleConsent() {
    Store* store = world().services().get<Store>();
    // A missing key reads as 1, the same default that refreshSettings shows as "yes", so the first
    // toggle turns consent off. The two defaults must stay equal, or the label and the toggle
    // would disagree.
    bool consent = !(store && store->getInt(kConsentKey, 1) != 0);
    if (store) store->setInt(kConsentKey, consent ? 1 : 0);
    // Calls initialize alone rather than startAds, so the new answer is passed on without asking
    // for the banner and the rewarded video again.
    if (AdService* service = ads(world())) service->initialize(consent);
    refreshSettings();
}

void mainmenu::answerConsent(bool consent) {
    // Both answers are stored, because the presence of the key is what keeps start from showing
    // the panel next time. startAds follows here because start left it out while the question was
    // open.
    if (Store* store = world().services().get<Store>()) store->setInt(kConsentKey, consent ? 1 : 0);
    setActive(consentPanel, false);
    startAds(consent);
    refreshSettings();
}

void mainmenu::ConsentYes() { answerConsent(true); }
void mainmenu::ConsentNo() { answerConsent(false); }

void mainmenu::refreshSettings() {
    Store* store = world().services().get<Store>();
    float volume = store ? store->getFloat(kVolumeKey, 1.0f) : 1.0f;
    // lround is used instead of a plain cast so that a product just below a whole number, as float
    // tenths can give, does not show one percent too low.
    setLabel(volumeText, fmt::format("Volume {}%", int(std::lround(volume * 100))));
    setLabel(fullScreenText, fmt::format("Full screen: {}", store && store->getInt(kFullScreenKey) ? "on" : "off"));
    // The condition groups as (no store, or a nonzero value), so without a store the label reads
    // "yes", in line with the default of 1.
    setLabel(consentText, fmt::format("Personalised ads: {}", !store || store->getInt(kConsentKey, 1) ? "yes" : "no"));
}

// [SECTION] registration ---------------------------------------------------------------------------

PW_REGISTER_COMPONENT(mainmenu) {
    // The strings are separate from the C++ names, so renaming a member does not rename its entry,
    // and the odd spelling of "Exiitscreen" is part of the registered name. The operations listed
    // take no arguments; setVolume and answerConsent do, and are reached through VolumeUp,
    // VolumeDown, ConsentYes and ConsentNo.
    type.field("exitscreen", &mainmenu::exitscreen)
        .field("playerButton", &mainmenu::playerButton)
        .field("playCue", &mainmenu::playCue)
        .field("playCueFill", &mainmenu::playCueFill)
        .field("click", &mainmenu::click)
        .field("resetPanel", &mainmenu::resetPanel)
        .field("resetConfirmPanel", &mainmenu::resetConfirmPanel)
        .field("settingsPanel", &mainmenu::settingsPanel)
        .field("consentPanel", &mainmenu::consentPanel)
        .field("volumeText", &mainmenu::volumeText)
        .field("fullScreenText", &mainmenu::fullScreenText)
        .field("consentText", &mainmenu::consentText)
        .op("playButtonDelay", &mainmenu::playButtonDelay)
        .op("Exiitscreen", &mainmenu::Exiitscreen)
        .op("noexit", &mainmenu::noexit)
        .op("Exit", &mainmenu::Exit)
        .op("PlayLevel", &mainmenu::PlayLevel)
        .op("Adventure", &mainmenu::Adventure)
        .op("Rateus", &mainmenu::Rateus)
        .op("more", &mainmenu::more)
        .op("AskReset", &mainmenu::AskReset)
        .op("CancelReset", &mainmenu::CancelReset)
        .op("ResetData", &mainmenu::ResetData)
        .op("ClosePanel", &mainmenu::ClosePanel)
        .op("PlayClickSound", &mainmenu::PlayClickSound)
        .op("Settings", &mainmenu::Settings)
        .op("CloseSettings", &mainmenu::CloseSettings)
        .op("VolumeUp", &mainmenu::VolumeUp)
        .op("VolumeDown", &mainmenu::VolumeDown)
        .op("ToggleFullScreen", &mainmenu::ToggleFullScreen)
        .op("ToggleConsent", &mainmenu::ToggleConsent)
        .op("ConsentYes", &mainmenu::ConsentYes)
        .op("ConsentNo", &mainmenu::ConsentNo);
}

} // namespace pw
