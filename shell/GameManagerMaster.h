#pragma once
// GameManagerMaster: the mission scene's flow controller. On scene start it reads the stored
// mission index ("Level"), fills LevelState for that mission, makes the right character playable
// and asks the level director to set the mission up. It watches for success (LevelState's cleared
// flag) and failure (`isfailed`), owns the mission scene's popups and the operations bound to
// their buttons, advances progress, and makes the mission scene's advertising calls.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"
#include "util/FlowReports.h"

#include <string>

namespace pw {

class CLProgress;
class LevelManager;
class Store;

namespace Utiltiy {

class GameManagerMaster : public Component, public FlowReports {
public:
    // Popups.
    Ref<GameObject> success;  ///< success popup
    Ref<GameObject> failSkip; ///< failure popup that offers to skip the mission for a rewarded video
    Ref<GameObject> failed;   ///< plain failure popup
    Ref<GameObject> pause;
    Ref<GameObject> startPopup; ///< mission start popup (scene field "start")
    Ref<GameObject> rateus;
    // Sound clips, by name.
    std::string ohno, Click, FailAudio;
    /// True until the success sequences have started: they start once per mission scene.
    bool levelup = false;
    Ref<pw::LevelManager> levelManager; ///< scene field "LevelManager"
    Ref<GameObject> m_InsPanel;         ///< in-mission instruction panel
    Ref<GameObject> m_UpButton;
    static constexpr const char* levelKey = "Level";
    int levelId = 0; ///< stored mission index read at scene start; 0 to 4 are the five missions
    /// Set by the level director to ask for the failure sequence; cleared when it starts.
    bool isfailed = false;
    /// The ending, shown when the stored index is past the last mission (every mission done),
    /// with the total score in `endingScore`.
    Ref<GameObject> ending;
    Ref<Text> endingScore;

    /// Which outcome this mission scene has shown (one per scene).
    enum class Outcome { None, Success, Failure };

    void start() override;
    void update() override;
    /// Sets `isfailed`: the failure sequence starts on the next frame.
    void reportFailure() override { isfailed = true; }

    // Button operations.
    void startok();
    void pause_menu();
    void resume();
    void Restart();
    void Home();
    void nextLevel();
    void MarkLevelCompleted();
    void okdone();
    void skip();
    void skipno();
    void SkipNoButton();
    void SkipYesButton();
    void SkipLevel();
    void Rateus();
    void later();
    void cargame();
    void aftersSuccess();
    void ShowSuccessPopUp();
    void ShowStartPopUp();
    void PlayClickSound() {}

    // Timed sequences (scaled time).
    Sequence strtok();
    Sequence ratesuss();
    Sequence Add1();
    Sequence Add2();
    Sequence Add3();
    Sequence Suceeswindow();
    Sequence failwindow();
    Sequence doneok();

    [[nodiscard]] Outcome outcome() const { return outcome_; }
    [[nodiscard]] bool completed() const { return completed_; }

    /// Placement indices of the mission scene's ads.
    enum Placement : int {
        kPausePlacement = 0,
        kBackKeyPlacement = 1,
        kStartPlacement = 2,
        kSkipRewardedPlacement = 3,
        kOkDonePlacement = 5,
        kBannerPosition = 6,
        kMission1SuccessPlacement = 7,
        kFailurePlacement = 7,
        kRestartPlacement = 7,
        kSuccessPlacement = 8,
        kMission4SuccessPlacement = 9,
    };

private:
    void setUpMission();
    /// Every mission done: the ending with the total score and its Home button. Nothing is stored.
    void showEnding();
    [[nodiscard]] Store* store() const;
    void show(const Ref<GameObject>& popup, bool on);
    void interstitial(int placement);
    void loadMissionScene();

    Outcome outcome_ = Outcome::None;
    bool completed_ = false;
};

} // namespace Utiltiy
} // namespace pw
