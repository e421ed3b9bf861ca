#pragma once
// The mode selection (scene "ModeSelect"): career mode, or free mode once the story quests have
// opened it. The lock image over the free mode button is what keeps a locked free mode from
// being chosen.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "util/MissionServices.h"

namespace pw {

class GameObject;

class Modes : public Component {
public:
    Ref<GameObject> CnvFreeMode; ///< the free mode dialog
    Ref<GameObject> lockImage;   ///< the lock over the free mode button

    /// The stored value of "FreeModeLock" that opens free mode.
    static constexpr const char* kUnlocked = "unlocked";
    /// Free mode opens once "Quest" is past this.
    static constexpr int kQuestsBeforeFreeMode = 8;

    /// Whether this quest progress opens free mode.
    [[nodiscard]] static bool questOpensFreeMode(int quest) { return quest > kQuestsBeforeFreeMode; }

    void start() override;
    void update() override;

    void playCareerMode();
    void playFreeMode();
    /// Free mode through the adventure's title menu (a new game or a saved slot), which stores the mode.
    void openTitle();
    void showCnvFreeMode();
    void hideCnvFreeMode();
    void hideLocker();
    void watchVideo();
    /// Back to the main menu (its button and the back key).
    void MainMenu();
    /// The title menu's scene.
    static constexpr const char* kTitleScene = "Title";
    /// The trailer button: the scripted walk, which comes back here when it ends.
    void playTrailer();

private:
    bool leaving_ = false; ///< a main menu load is under way (the back key is held over frames)
    services::BackKeyPress back_;
};

} // namespace pw
