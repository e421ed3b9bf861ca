#pragma once
// The main menu (build index 0): starts the advertising service, shows the banner, reveals the
// play button after a short delay, and offers play, exit (with a confirmation screen), rate us,
// more apps, reset of all progress, and the settings (sound volume, full screen, ad consent).
//
// The Reset button asks first (`AskReset` shows `resetConfirmPanel`); only its Delete button runs
// `ResetData`, which deletes every key and shows `resetPanel`.
//
// Ad consent is asked once, on the first start (no "AdConsent" key yet); the answer is stored and
// passed to the advertising service's initialise on every start of the menu.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <memory>
#include <string>
#include <string_view>

namespace pw {

class GameObject;
class Image;
class Text;

class mainmenu : public Component {
public:
    Ref<GameObject> exitscreen;   ///< exit confirmation screen; off at start
    Ref<GameObject> playerButton; ///< the play button; shown once the start delay has passed
    Ref<GameObject> playCue;      ///< in the play button's place during the delay; hidden with it
    Ref<Image> playCueFill;       ///< fills over the delay: the play button is on its way
    std::string click;            ///< click sound clip (no operation plays it)
    Ref<GameObject> resetPanel;   ///< shown after the progress reset
    Ref<GameObject> resetConfirmPanel; ///< "Delete all progress?", before the reset

    Ref<GameObject> settingsPanel; ///< sound volume, full screen and ad consent
    Ref<GameObject> consentPanel;  ///< the first-start question about personalised ads
    Ref<Text> volumeText;          ///< "Volume 80%"
    Ref<Text> fullScreenText;      ///< "Full screen: on"
    Ref<Text> consentText;         ///< "Personalised ads: yes"

    /// Store keys of the settings.
    static constexpr std::string_view kVolumeKey = "SoundVolume";   ///< float 0..1, default 1
    static constexpr std::string_view kFullScreenKey = "FullScreen"; ///< int 0/1, default 0
    static constexpr std::string_view kConsentKey = "AdConsent";     ///< int 0/1; missing: not asked yet
    /// Seconds of scaled time before the play button shows.
    static constexpr float kPlayButtonDelay = 4.0f;
    /// One step of the volume buttons, 0..1.
    static constexpr float kVolumeStep = 0.1f;

    void start() override;
    void update() override;

    Sequence playButtonDelay();
    void Exiitscreen();
    void noexit();
    void Exit();
    void PlayLevel();
    /// The adventure: the mode selection (career, free mode).
    void Adventure();
    void Rateus();
    void more();
    void AskReset();
    void CancelReset();
    void ResetData();
    void ClosePanel();
    void PlayClickSound();

    // Settings.
    void Settings();
    void CloseSettings();
    void VolumeUp();
    void VolumeDown();
    void ToggleFullScreen();
    void ToggleConsent();
    void ConsentYes();
    void ConsentNo();

private:
    void startAds(bool consent);
    void answerConsent(bool consent);
    void setVolume(float volume);
    void refreshSettings();

    float playCueSeconds_ = 0; ///< scaled seconds of the play button's delay so far
    std::shared_ptr<AsyncOperation> playLoad_; ///< the pending load of the selection screen
};

} // namespace pw
