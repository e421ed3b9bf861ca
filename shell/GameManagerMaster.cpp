/*
 * Runs one mission per scene load: the stored index picks the setup, update waits for one outcome,
 * and timed sequences then open the matching popup. Popups stop play by setting the time scale to
 * 0, and the button operations set it back to 1 or load a scene, whose start does so. Because the
 * sequences wait in scaled time, a popup that freezes the clock also holds back the others still
 * waiting. Progress passes from one scene to the next through the store, so it has to be written
 * before the next load.
 */
#include "shell/GameManagerMaster.h"

#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "player/playermanager.h"
#include "shell/Adpack.h"
#include "shell/CLProgress.h"
#include "util/LevelState.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"
#include "util/Sound.h"

#include <fmt/format.h>

namespace pw::Utiltiy {

namespace {
constexpr const char* kMissionScene = scenes::kMission;
constexpr int kMainMenuIndex = 0;
constexpr int kMissionCount = 5; ///< stored indices 0 to 4 are the missions
} // namespace

// Looks the store up on each call and may return null, so every caller needs its own fallback; the
// error is logged here once per lookup.
Store* GameManagerMaster::store() const {
    Store* s = world().services().get<Store>();
    if (!s) logError("GameManagerMaster: no store, progress is neither read nor saved");
    return s;
}

void GameManagerMaster::show(const Ref<GameObject>& popup, bool on) {
    setActive(popup, on);
}

void GameManagerMaster::interstitial(int placement) { services::showInterstitial(world(), placement); }

// [SECTION] scene start and each frame -----------------------------------------------------------

void GameManagerMaster::start() {
    services::setCursorVisible(world(), true);
    services::hideBanner(world());
    services::showBanner(world(), kBannerPosition);
    // Arms the success check in update, which disarms it again after the first cleared mission.
    levelup = true;
    world().app().requestOrientation("LandscapeLeft");
    // Restart and nextLevel can be tapped while a popup holds the clock at 0. The clock has to run
    // again before setUpMission starts its sequences, or their waits would not end and the start
    // popup would not appear.
    world().setTimeScale(1);
    Store* s = store();
    // A missing "Level", or one of another type (the store warns), is the first mission. An index
    // below 0 has no mission and would leave the player in an empty scene: it starts mission 1,
    // whose completion stores a usable index again. Indices past the last mission stay as they
    // are: the game's state after mission 5, left through the pause menu.
    levelId = s ? s->getInt(keys::Level) : 0;
    if (levelId < 0) {
        logWarning("GameManagerMaster: stored mission index \"Level\" = {} is not a mission; playing mission 1",
                   levelId);
        levelId = 0;
    }
    setUpMission();
    // Runs after setUpMission, which does nothing for such an index. With five missions, index 4
    // still plays mission 5 and index 5 is the first to show the ending.
    if (levelId >= kMissionCount) showEnding();
}

void GameManagerMaster::showEnding() {
    Store* s = store();
    const int total = s ? s->getInt(keys::TotalScore) : 0;
    if (Text* score = endingScore.get()) score->setText(fmt::format("Total score: {}", total));
    if (!ending) logError("GameManagerMaster: no ending popup is set, every mission is done and nothing says so");
    show(ending, true);
}

// Fills the shared LevelState first and calls the director last, so that the director finds the
// mission number, flags and character already in place. The sequences started on the way wait at
// least two seconds before they open anything.
void GameManagerMaster::setUpMission() {
    playermanager* players = gameObject().getComponent<playermanager>();
    auto playeron = [&] {
        if (players) players->playeron();
        else logWarning("GameManagerMaster: no playermanager on {}, the player is not switched", gameObject().path());
    };
    pw::LevelManager* director = levelManager.get();
    // Reported only for indices that have a mission; past the last one there is nothing for the
    // director to do. The rest of the setup still runs without it.
    if (!director && levelId >= 0 && levelId <= 4) logError("GameManagerMaster: LevelManager is not set, the mission is not set up");

    switch (levelId) {
    case 0:
    case 1:
        logDebug("level id {}", levelId);
        // LevelState counts missions from 1 while the stored index counts from 0, so index 1
        // becomes level 2 and calls LevelTwo.
        LevelState::CurrentLevel = levelId + 1;
        // A cleared flag still set from earlier play would make update report success on its first
        // pass.
        LevelState::levelUncleared();
        if (levelId == 1) LevelState::onlywalke = true;
        startSequence(strtok());
        LevelState::current_player_type = LevelState::playertype::husband;
        playeron();
        if (director) levelId == 0 ? director->LevelOne() : director->LevelTwo();
        break;
    case 2:
        LevelState::CurrentLevel = 3;
        LevelState::makeArrowNeeded();
        LevelState::levelUncleared();
        LevelState::onlywalke = true;
        LevelState::totallevelstep = 4;
        // Both waits run in scaled time. The start popup opens after 2 s and freezes the clock, so
        // the 10 s wait has 8 s left, and these pass only once startok lets play run. The rating
        // popup therefore comes about 8 s into play and not on top of the start popup.
        startSequence(ratesuss());
        startSequence(strtok());
        if (players) players->activehome();
        else logWarning("GameManagerMaster: no playermanager, the indoor home stays as it is");
        LevelState::current_player_type = LevelState::playertype::wife;
        playeron();
        if (director) director->LevelThree();
        break;
    // This branch sets no player type and does not call playeron, unlike the three missions before
    // it.
    case 3:
    case 4:
        LevelState::CurrentLevel = levelId + 1;
        LevelState::makeArrowNeeded();
        LevelState::levelUncleared();
        startSequence(strtok());
        if (director) levelId == 3 ? director->LevelFour() : director->LevelFive();
        break;
    default:
        // Past the last mission (or a damaged index): nothing is set up.
        logDebug("GameManagerMaster: stored mission index {} has no mission", levelId);
        break;
    }
}

void GameManagerMaster::update() {
    // The back key is tested as held: its action repeats on every frame it is down.
    if (services::backKeyHeld(world())) {
        interstitial(kBackKeyPlacement);
        show(pause, true);
        world().setTimeScale(0);
    }
    // The request is cleared before the outcome is checked, so a dropped failure does not come
    // back on the next frame. Failure is also tested ahead of success: if both arrive in one
    // frame, failure takes the outcome and the success block below only disarms itself.
    if (isfailed) {
        isfailed = false;
        // One outcome per mission scene: a failure after a success (or a second failure) is dropped.
        if (outcome_ == Outcome::None) {
            outcome_ = Outcome::Failure;
            startSequence(failwindow());
        } else {
            logDebug("GameManagerMaster: failure ignored, this mission already has its outcome");
        }
    }
    // The cleared flag stays set until Suceeswindow resets it about three seconds later. Without
    // levelup, each frame in between would start the success sequences again.
    if (levelId >= 0 && levelId <= 4 && LevelState::levelCleared() && levelup) {
        levelup = false;
        if (outcome_ != Outcome::None) {
            logDebug("GameManagerMaster: success ignored, this mission already has its outcome");
            return;
        }
        outcome_ = Outcome::Success;
        // The interstitial depends on the mission: index 0 uses placement 7, index 3 uses 9 and
        // the others use 8. It is requested after 1.5 s and the success popup opens after 3 s, so
        // the request comes 1.5 s before the popup stops the clock.
        if (levelId == 0)
            startSequence(Add1());
        else if (levelId == 3)
            startSequence(Add3());
        else
            startSequence(Add2());
        startSequence(Suceeswindow());
    }
}

// [SECTION] button operations ----------------------------------------------------------------------

void GameManagerMaster::startok() {
    interstitial(kStartPlacement);
    show(startPopup, false);
    world().setTimeScale(1);
    if (levelManager) levelManager->camonoff();
    if (levelManager) levelManager->startGuidance(); // play begins: the guide arrow to the first goal
}

void GameManagerMaster::pause_menu() {
    interstitial(kPausePlacement);
    show(pause, true);
    world().setTimeScale(0);
}

void GameManagerMaster::resume() {
    world().setTimeScale(1);
    if (levelManager) levelManager->camonoff();
    show(pause, false);
}

// Reloads the active scene without touching "Level", so the same mission is set up again. The
// "Skip" mark also stays in the store, which lets failwindow choose the other popup after the next
// failure.
void GameManagerMaster::Restart() {
    interstitial(kRestartPlacement);
    services::loadSceneAsync(world(), world().activeScene().buildIndex);
}

void GameManagerMaster::Home() {
    services::hideBanner(world());
    services::loadScene(world(), kMainMenuIndex);
}

// Completion has to be stored before the load is requested, because the new scene's start reads
// "Level" to choose its mission. After index 1 the store holds 2, and the reloaded scene sets up
// mission 3.
void GameManagerMaster::nextLevel() {
    services::hideBanner(world());
    MarkLevelCompleted();
    services::loadSceneAsync(world(), kMissionScene);
}

void GameManagerMaster::MarkLevelCompleted() {
    // A mission completes once per mission scene: a second tap of `nextLevel` while the scene
    // loads, or the skip offer followed by `nextLevel`, must not add the score again.
    if (completed_) {
        logDebug("GameManagerMaster: mission {} already counted as completed", levelId + 1);
        return;
    }
    Store* s = store();
    if (!s) return;
    // Set only once a store was found, so a call that could save nothing does not block a later
    // one.
    completed_ = true;
    // Writes the index just played first; CLProgress then replaces it with the next one. Beyond
    // kLastAdvancingIndex that second step is left out and the index stays as written here. This
    // also replaces a negative stored index, which start turned into 0.
    s->setInt(keys::Level, levelId);
    const int score = s->getInt(keys::TotalScore);
    // Finishing a mission resets the alternation in failwindow, so the next failure shows the
    // plain popup.
    s->setInt(keys::Skip, 0);
    s->setInt(keys::TotalScore, score + keys::kMissionScore);
    if (levelId <= keys::kLastAdvancingIndex) {
        if (auto* progress = getComponent<CLProgress>())
            progress->updateLevel(levelKey, levelId);
        else
            logError("GameManagerMaster: no CLProgress on {}, \"Level\" is not advanced", gameObject().path());
    }
}

void GameManagerMaster::okdone() {
    interstitial(kOkDonePlacement);
    world().setTimeScale(1);
    sound::playOneShot(&gameObject(), ohno, 0.4f);
}

void GameManagerMaster::skip() {
    show(failed, false);
    world().setTimeScale(0);
}

void GameManagerMaster::skipno() {
    show(failSkip, false);
    show(failed, true);
}

void GameManagerMaster::SkipNoButton() {
    show(failSkip, false);
    show(failed, true);
    world().setTimeScale(0);
}

void GameManagerMaster::SkipYesButton() {
    services::showRewarded(world(), kSkipRewardedPlacement);
    MarkLevelCompleted();
}

// Loads the mission scene again at the same index, since levelId is written without an increment,
// and puts the total score back to 0. Neither "Skip" nor completed_ is touched.
void GameManagerMaster::SkipLevel() {
    Store* s = store();
    if (s) {
        s->setInt(keys::Level, levelId);
        s->setInt(keys::TotalScore, 0);
    }
    services::loadSceneAsync(world(), kMissionScene);
}

void GameManagerMaster::Rateus() {
    world().app().openURL("market://details?id=" + std::string(Adpack::PACKAGE_NAME));
    show(rateus, false);
    // Undoes the freeze from ratesuss; play would otherwise stand still once the popup is hidden.
    world().setTimeScale(1);
}

void GameManagerMaster::later() {
    world().setTimeScale(1);
    show(rateus, false);
}

void GameManagerMaster::cargame() { later(); }

// Only hides the popup: the clock stopped by Suceeswindow stays at 0 until another operation or a
// scene start sets it.
void GameManagerMaster::aftersSuccess() { show(success, false); }

// Starts the sequence directly, without the levelup and outcome_ checks that update makes.
void GameManagerMaster::ShowSuccessPopUp() { startSequence(Suceeswindow()); }

void GameManagerMaster::ShowStartPopUp() { startSequence(strtok()); }

// [SECTION] timed sequences ------------------------------------------------------------------------

Sequence GameManagerMaster::strtok() {
    // The clock must still be running here; the freeze comes after the popup is shown, and startok
    // is the operation that ends it.
    co_await wait(2.0f);
    show(startPopup, true);
    if (levelManager) levelManager->camonoff();
    world().setTimeScale(0);
}

Sequence GameManagerMaster::ratesuss() {
    co_await wait(10.0f);
    show(rateus, true);
    world().setTimeScale(0);
}

Sequence GameManagerMaster::Add1() {
    co_await wait(1.5f);
    interstitial(kMission1SuccessPlacement);
}

Sequence GameManagerMaster::Add2() {
    co_await wait(1.5f);
    interstitial(kSuccessPlacement);
}

Sequence GameManagerMaster::Add3() {
    co_await wait(1.5f);
    interstitial(kMission4SuccessPlacement);
}

Sequence GameManagerMaster::Suceeswindow() {
    // The instructions go at once, while the popup waits three seconds with play still running.
    show(m_InsPanel, false);
    co_await wait(3.0f);
    show(success, true);
    world().setTimeScale(0);
    // LevelState lives outside this component, so the flag is taken back here and does not carry
    // over into the next mission scene.
    LevelState::levelUncleared();
}

// Alternates between two popups through the stored "Skip" value, which survives a reload. Starting
// from 0, the first failure shows the plain popup and stores 1; the second offers the skip and
// stores 0; the third is plain again. Without a store it is the plain popup each time.
Sequence GameManagerMaster::failwindow() {
    interstitial(kFailurePlacement);
    co_await wait(2.0f);
    Store* s = store();
    if (s) {
        if (!s->hasKey(keys::Skip)) s->setInt(keys::Skip, 0);
        if (s->getInt(keys::Skip) > 0) {
            show(failSkip, true);
            s->setInt(keys::Skip, 0);
        } else {
            show(failed, true);
            s->setInt(keys::Skip, 1);
        }
    } else {
        show(failed, true);
    }
    world().setTimeScale(0);
}

Sequence GameManagerMaster::doneok() {
    co_await wait(2.0f);
    world().setTimeScale(0);
}

// The strings are the names scene data and buttons bind to, so they must stay stable even where
// the C++ name differs: the field "start" maps to startPopup, because start is already the
// component's own method.
PW_REGISTER_COMPONENT(GameManagerMaster) {
    type.field("success", &GameManagerMaster::success)
        .field("failSkip", &GameManagerMaster::failSkip)
        .field("failed", &GameManagerMaster::failed)
        .field("pause", &GameManagerMaster::pause)
        .field("start", &GameManagerMaster::startPopup)
        .field("rateus", &GameManagerMaster::rateus)
        .field("ohno", &GameManagerMaster::ohno)
        .field("Click", &GameManagerMaster::Click)
        .field("FailAudio", &GameManagerMaster::FailAudio)
        .field("levelup", &GameManagerMaster::levelup)
        .field("LevelManager", &GameManagerMaster::levelManager)
        .field("m_InsPanel", &GameManagerMaster::m_InsPanel)
        .field("m_UpButton", &GameManagerMaster::m_UpButton)
        .field("levelId", &GameManagerMaster::levelId)
        .field("isfailed", &GameManagerMaster::isfailed)
        .field("ending", &GameManagerMaster::ending)
        .field("endingScore", &GameManagerMaster::endingScore)
        .op("startok", &GameManagerMaster::startok)
        .op("pause_menu", &GameManagerMaster::pause_menu)
        .op("resume", &GameManagerMaster::resume)
        .op("Restart", &GameManagerMaster::Restart)
        .op("Home", &GameManagerMaster::Home)
        .op("nextLevel", &GameManagerMaster::nextLevel)
        .op("MarkLevelCompleted", &GameManagerMaster::MarkLevelCompleted)
        .op("okdone", &GameManagerMaster::okdone)
        .op("skip", &GameManagerMaster::skip)
        .op("skipno", &GameManagerMaster::skipno)
        .op("SkipNoButton", &GameManagerMaster::SkipNoButton)
        .op("SkipYesButton", &GameManagerMaster::SkipYesButton)
        .op("SkipLevel", &GameManagerMaster::SkipLevel)
        .op("Rateus", &GameManagerMaster::Rateus)
        .op("later", &GameManagerMaster::later)
        .op("cargame", &GameManagerMaster::cargame)
        .op("aftersSuccess", &GameManagerMaster::aftersSuccess)
        .op("ShowSuccessPopUp", &GameManagerMaster::ShowSuccessPopUp)
        .op("ShowStartPopUp", &GameManagerMaster::ShowStartPopUp)
        .op("PlayClickSound", &GameManagerMaster::PlayClickSound)
        .op("strtok", &GameManagerMaster::strtok)
        .op("ratesuss", &GameManagerMaster::ratesuss)
        .op("Add1", &GameManagerMaster::Add1)
        .op("Add2", &GameManagerMaster::Add2)
        .op("Add3", &GameManagerMaster::Add3)
        .op("Suceeswindow", &GameManagerMaster::Suceeswindow)
        .op("failwindow", &GameManagerMaster::failwindow)
        .op("doneok", &GameManagerMaster::doneok)
        .order(10);
}

} // namespace pw::Utiltiy
