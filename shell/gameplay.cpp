/*
 * Runs a vehicle carousel: stepping through positions, showing price and lock state, paying with
 * score or a rewarded video, and leaving for the mission or the main menu. The position p drives
 * it: nextteam() and backteam() move it, showVehicle() redraws the widgets from that position's
 * rule, and glide() moves the camera every frame. start() copies score, level index and owned
 * flags from the store into fields, and purchases write to the store and read the result back.
 * Dialogs take the place of maincanvas, so the op that closes one has to bring it back.
 */
#include "shell/gameplay.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ads/AdService.h"
#include "platform/store/Store.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"
#include "util/Sound.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace pw {

// [SECTION] carousel rules -------------------------------------------------------------------------

namespace {

// A -1 switches a rule off: as the fill it leaves the bar as the neighbour set it, as the level
// threshold it means no level unlocks the vehicle. An empty lock text tells showVehicle() that the
// position has no lock panel of its own. Position 0 has no store key, so it must not reach
// grant().
constexpr gameplay::VehicleRule kRules[gameplay::kPositions] = {
    {0, "FREE", 0.5f, -1, "", ""},
    {1200, "1,200", 0.7f, 3, "Auto Unlocked after 4th Level", "car1"},
    {2000, "2,000", 1.0f, 6, "Auto Unlocked after 7th Level", "car2"},
    {3000, "3,000", -1.0f, -1, "", "car3"},
};

constexpr const char* kMainMenuScene = "MainMenu";
constexpr const char* kMissionScene = scenes::kMission;
// Used for the request in watchVideo() and again to recognise the matching close event.
constexpr int kRewardedPlacement = 3;

} // namespace

// An index outside the table gets the nearest row, so -1 reads the free vehicle.
const gameplay::VehicleRule& gameplay::rule(int position) { return kRules[std::clamp(position, 0, kPositions - 1)]; }

// The level has to exceed the threshold: position 1, with threshold 3, is locked at levelId 3 and
// unlocked at 4. Position 3 has no threshold, so ownership alone unlocks it.
gameplay::VehicleState gameplay::vehicleState(int position, int levelId, bool owned) {
    const VehicleRule& r = rule(position);
    if (position <= 0 || owned) return VehicleState::Unlocked;
    if (r.autoUnlockAbove >= 0 && levelId > r.autoUnlockAbove) return VehicleState::Unlocked;
    return VehicleState::Locked;
}

// Meeting the price exactly is enough: at position 1 a score of 1200 gives Buyable and 1199 gives
// NotEnoughScore. Ownership is not considered here; showVehicle() hides the buy button for
// playable vehicles.
gameplay::BuyOutcome gameplay::buyOutcome(int position, int scorecount) {
    if (position <= 0) return BuyOutcome::Play;
    return scorecount >= rule(position).price ? BuyOutcome::Buyable : BuyOutcome::NotEnoughScore;
}

// Share of the journey covered so far, from 0 to 1. The length test is written as a negation so
// that a NaN length also returns 1.
float gameplay::glideFraction(double now, float startTime, float speed, float journeyLength) {
    // A camera that starts on the viewpoint has no journey: it is there at once. A NaN or infinite
    // fraction would put the camera at NaN, so anything not finite counts as arrived.
    if (!(journeyLength > 1e-6f)) return 1.0f;
    // With startTime 2, speed 5 and length 20, now = 4 gives (4 - 2) * 5 / 20 = 0.5; from now = 6
    // on, the clamp holds it at 1.
    double f = (now - startTime) * double(speed) / double(journeyLength);
    if (!std::isfinite(f)) return 1.0f;
    return float(std::clamp(f, 0.0, 1.0));
}


// [SECTION] engine seams ---------------------------------------------------------------------------

namespace seam {
namespace {

constexpr auto* setShown = &pw::setActive;
// Looks at the object's own switch, not its parents', so a panel under a hidden canvas can still
// count as shown. An empty reference counts as hidden.
bool isShown(const Ref<GameObject>& object) {
    GameObject* o = object.get();
    return o && o->activeSelf();
}
void setText(const Ref<Text>& label, std::string text) {
    if (Text* t = label.get()) t->setText(std::move(text));
}
/// A negative amount leaves the bar as it is.
void setFill(const Ref<Image>& image, float amount) {
    if (Image* i = image.get(); i && amount >= 0) i->setFillAmount(amount);
}
constexpr auto* backKeyHeld = &services::backKeyHeld;
void loadScene(World& world, const char* name) {
    if (SceneManager* scenes = world.services().get<SceneManager>())
        (void)scenes->loadScene(name);
    else
        logError("gameplay: no scene manager to load {}", name);
}
// Returns null without a scene manager, which MainMenu() reads as no load pending.
std::shared_ptr<AsyncOperation> loadSceneAsync(World& world, int buildIndex) {
    if (SceneManager* scenes = world.services().get<SceneManager>()) return scenes->loadSceneAsync(buildIndex);
    logError("gameplay: no scene manager to load build index {}", buildIndex);
    return nullptr;
}

} // namespace
} // namespace seam

// [SECTION] helpers --------------------------------------------------------------------------------

Store* gameplay::store() const { return world().services().get<Store>(); }

// Any position other than 1 and 2 lands on purchasedcar3, 0 included, so callers check the
// position first. The result is a reference because grant() assigns through it.
int& gameplay::ownedFlag(int position) {
    switch (position) {
    case 1: return purchasedcar1;
    case 2: return purchasedcar2;
    default: return purchasedcar3;
    }
}

/// Stores `value` under "car"k and takes it as the owned flag of position k.
void gameplay::grant(int position, int value) {
    if (Store* s = store()) {
        s->setInt(rule(position).ownedKey, value);
        // Reading the key back keeps the field equal to what the store holds.
        ownedFlag(position) = s->getInt(rule(position).ownedKey);
    } else {
        // Without a store the ownership lasts no longer than this component's field.
        ownedFlag(position) = value;
    }
}

// The bounds checks allow a bikes list shorter than the carousel. When both indices are equal the
// vehicle stays shown, where a plain hide would undo the line before.
void gameplay::showPosition(int shown, int left) {
    if (shown >= 0 && shown < int(bikes.size())) seam::setShown(bikes[shown], true);
    if (left >= 0 && left < int(bikes.size()) && left != shown) seam::setShown(bikes[left], false);
}

// [SECTION] hooks ----------------------------------------------------------------------------------

void gameplay::start() {
    // Without a store the level, score and owned flags become 0, which leaves position 0 as the
    // one playable vehicle.
    Store* s = store();
    levelId = s ? s->getInt(levelKey) : 0;
    // Measured once, from the camera's starting place to pos2, and then used as the divisor
    // whichever viewpoint glide() heads for. If cam or pos2 is unset, the field keeps the value it
    // had.
    if (cam && pos2) journeyLength = glm::distance(cam->transform().position(), pos2->transform().position());
    startTime = float(world().time().time);
    world().setTimeScale(1);
    // count is static and would otherwise keep its value from an earlier visit. It has to start
    // level with p, because the carousel steps change both by one.
    count = 0;
    p = 0;
    q = 0;
    audio = getComponent<AudioSource>();
    if (audio) {
        audio->volume = 1;
        // Kept so that waitSeconds() can put the clip back later.
        defaultClip = audio->clip;
    }
    seam::setShown(buycar, false);
    seam::setShown(popup, false);
    seam::setShown(notEnoughscr, false);
    scorecount = s ? s->getInt(keys::TotalScore) : 0;
    purchasedcar1 = s ? s->getInt(keys::Car1) : 0;
    purchasedcar2 = s ? s->getInt(keys::Car2) : 0;
    purchasedcar3 = s ? s->getInt(keys::Car3) : 0;
    seam::setShown(back, false);
    seam::setText(score, std::to_string(scorecount));
    // Hides the whole list first, so the start does not depend on which vehicles the scene left
    // visible.
    for (auto& bike : bikes) seam::setShown(bike, false);
    if (!bikes.empty()) seam::setShown(bikes[0], true);
    seam::setText(carprice, "FREE");
    seam::setShown(buy, false);
    seam::setShown(prices, true);
}

void gameplay::update() {
    if (seam::backKeyHeld(world())) MainMenu();
    glide();
}

// The fraction is applied to the camera's current place, not to where it started, so each frame
// covers that share of what remains: at f = 0.5 a distance of 8 becomes 4, and the next frame goes
// on from there. At f = 1 the camera sits on the viewpoint.
void gameplay::glide() {
    if (!cam) return;
    const Ref<GameObject>* views[kPositions] = {&pos1, &pos2, &pos3, &pos4};
    // p is a registered field that can be set from outside, so it is clamped before it indexes the
    // array.
    GameObject* view = views[std::clamp(p, 0, kPositions - 1)]->get();
    if (!view) return;
    float f = glideFraction(world().time().time, startTime, speed, journeyLength);
    Transform& c = cam->transform();
    c.setPosition(glm::mix(c.position(), view->transform().position(), f));
    c.setRotation(glm::slerp(c.rotation(), view->transform().rotation(), f));
    // The light takes over the viewpoint's rotation alone; its position stays.
    if (light) {
        Transform& l = light->transform();
        l.setRotation(glm::slerp(l.rotation(), view->transform().rotation(), f));
    }
}

// [SECTION] carousel -------------------------------------------------------------------------------

void gameplay::nextteam() {
    Play_ButtonClickSound();
    if (p >= kPositions - 1) return;
    q = p;
    ++p;
    ++count;
    seam::setShown(back, true);
    if (p == kPositions - 1) seam::setShown(next, false);
    showVehicle(p);
    showPosition(p, q);
}

// The mirror of nextteam(). Stepping from p = 3 to 2 brings the next button back, and arriving at
// 0 hides the back button.
void gameplay::backteam() {
    Play_ButtonClickSound();
    if (p <= 0) return;
    q = p;
    --p;
    --count;
    if (p == 0) seam::setShown(back, false);
    if (p == kPositions - 2) seam::setShown(next, true);
    if (p > 0 && ownedFlag(p) == 1) logDebug("Purchased {}", p);
    showVehicle(p);
    showPosition(p, q);
}

void gameplay::showVehicle(int k) {
    const VehicleRule& r = rule(k);
    // Position 0 and owned vehicles are free: no price tag. Any other vehicle keeps its price on
    // show, even one the stored mission index has already unlocked.
    const bool owned = k > 0 && ownedFlag(k) == 1;
    // free decides the price tag, playable decides the buttons and the lock icon. An unowned
    // position 1 at levelId 5 is not free, so "1,200" stays on show, but 5 > 3 makes it playable:
    // play is shown, buy and the lock icon are hidden.
    const bool free = k == 0 || owned;
    const bool playable = vehicleState(k, levelId, owned) == VehicleState::Unlocked;
    seam::setShown(prices, !free);
    seam::setText(carprice, free ? "FREE" : r.priceText);
    seam::setFill(HealthBar, r.statFill);
    seam::setShown(buy, !playable);
    seam::setShown(play, playable);
    seam::setShown(LockedBike, !playable);

    // The level-lock panel belongs to the vehicles a mission index unlocks. The last vehicle has
    // none and leaves the panel of its neighbour up; the free one takes it down.
    if (*r.lockText == '\0') {
        if (k == 0) seam::setShown(UnlockPanel, false);
    } else if (owned) {
        seam::setShown(UnlockPanel, false);
    } else if (playable) {
        // A panel still up from a visit before the unlock goes, and the vehicle is kept for good.
        if (seam::isShown(UnlockPanel)) {
            // At levelId 5 position 2 is still locked and puts the panel up; stepping back to
            // position 1, which is unlocked, arrives here, takes the panel down and stores "car1"
            // = 1.
            seam::setShown(UnlockPanel, false);
            if (Store* s = store()) s->setInt(r.ownedKey, 1);
        }
    } else {
        // Reached when the vehicle has a lock text and is neither owned nor unlocked by level.
        seam::setText(Unlocktext, r.lockText);
        seam::setShown(UnlockPanel, true);
    }
}

// [SECTION] purchase -------------------------------------------------------------------------------

void gameplay::bikeselect() {
    // Play leaves by return because the main canvas has to stay up. The other two outcomes break
    // out to the last line, which hides it while their dialog is open.
    Play_ButtonClickSound();
    switch (buyOutcome(p, scorecount)) {
    case BuyOutcome::Play:
        seam::setShown(buy, false);
        seam::setShown(play, true);
        return;
    case BuyOutcome::Buyable: seam::setShown(buycar, true); break;
    case BuyOutcome::NotEnoughScore: seam::setShown(notEnoughscr, true); break;
    }
    seam::setShown(maincanvas, false);
}

// Confirms the purchase in the buycar dialog. The price test lies in bikeselect(), which opens
// that dialog for a Buyable outcome; here the price is taken off without a second test. Score is
// read from the store first, so the subtraction starts from the stored total.
void gameplay::BUYCAR() {
    Play_ButtonClickSound();
    Store* s = store();
    scorecount = s ? s->getInt(keys::TotalScore) : scorecount;
    purchasedcar1 = s ? s->getInt(keys::Car1) : purchasedcar1;
    seam::setShown(buycar, false);
    if (p < 1 || p > 3) return;
    // Needed for position 3 as well: it has no lock panel of its own, but showVehicle() leaves its
    // neighbour's up.
    if (seam::isShown(UnlockPanel)) seam::setShown(UnlockPanel, false);
    grant(p, 1);
    if (s) {
        // Buying position 1 with 1500 stores 1500 - 1200 = 300, and the label shows the value read
        // back.
        s->setInt(keys::TotalScore, scorecount - rule(p).price);
        scorecount = s->getInt(keys::TotalScore);
    } else {
        scorecount -= rule(p).price;
    }
    seam::setText(score, std::to_string(scorecount));
    seam::setShown(buy, false);
    seam::setShown(play, true);
    // A bought vehicle is playable: the lock icon goes with the purchase.
    seam::setShown(LockedBike, false);
    seam::setShown(maincanvas, true);
}

// Declines the purchase: the dialog gives way to the main canvas and the store is not touched.
void gameplay::DNTBUYCAR() {
    Play_ButtonClickSound();
    seam::setShown(buycar, false);
    seam::setShown(maincanvas, true);
}

// Closes both dialogs, so it works whichever of the two bikeselect() opened.
void gameplay::OK() {
    Play_ButtonClickSound();
    seam::setShown(notEnoughscr, false);
    seam::setShown(buycar, false);
    seam::setShown(maincanvas, true);
}

void gameplay::popupok() {
    seam::setShown(notEnoughscr, false);
    seam::setShown(popup, false);
    seam::setShown(maincanvas, true);
}

// Opens the not-enough-score screen directly, without looking at score or position.
void gameplay::buyflycar() {
    seam::setShown(notEnoughscr, true);
    seam::setShown(maincanvas, false);
}

// [SECTION] rewarded unlock ------------------------------------------------------------------------

void gameplay::watchVideo() {
    Play_ButtonClickSound();
    seam::setShown(notEnoughscr, false);
    // Position 0 has nothing to unlock, and a second request is refused while one video is still
    // pending.
    if (p < 1 || p > 3 || videoPending_) return;
    // The not-enough-score screen offers a rewarded video: watched to its end, the vehicle is
    // owned; closed early, it stays locked.
    AdService* ads = world().services().get<AdService>();
    // Going through ifVideoNotWatched() brings the main canvas back; with the dialog already
    // hidden, a plain return would leave neither on screen.
    if (!ads) {
        logWarning("gameplay: no advertising service, no video to unlock the vehicle");
        ifVideoNotWatched();
        return;
    }
    if (!videoSubscribed_) {
        // Subscribes once per component. A second subscription would add another handler for the
        // same event.
        videoSubscribed_ = true;
        ads->adClosed().subscribe(*this, [this](const AdClosed& closed) {
            // Close events of other ads arrive here too, so kind, placement and the pending flag
            // all have to match.
            if (!videoPending_ || closed.kind != AdKind::Rewarded || closed.placement != kRewardedPlacement) return;
            videoPending_ = false;
            closed.rewarded ? ifVideoWatched() : ifVideoNotWatched();
        });
    }
    // Set before the call, because the handler ignores a close event that arrives while nothing is
    // pending.
    videoPending_ = true;
    ads->showRewarded(kRewardedPlacement);
}

// Grants the vehicle at p without taking any score. The dialogs are closed and the main canvas
// restored even when p is out of range, so the screen always comes back.
void gameplay::ifVideoWatched() {
    Store* s = store();
    scorecount = s ? s->getInt(keys::TotalScore) : scorecount;
    purchasedcar1 = s ? s->getInt(keys::Car1) : purchasedcar1;
    seam::setShown(buycar, false);
    if (p >= 1 && p <= 3) {
        grant(p, 1);
        scorecount = s ? s->getInt(keys::TotalScore) : scorecount;
        seam::setText(score, std::to_string(scorecount));
        seam::setShown(buy, false);
        seam::setShown(play, true);
        seam::setShown(LockedBike, false);
    }
    seam::setShown(notEnoughscr, false);
    seam::setShown(maincanvas, true);
}

// Follows the same path as ifVideoWatched(), but stores 0 as the owned flag and works out the
// buttons again.
void gameplay::ifVideoNotWatched() {
    Store* s = store();
    scorecount = s ? s->getInt(keys::TotalScore) : scorecount;
    purchasedcar1 = s ? s->getInt(keys::Car1) : purchasedcar1;
    seam::setShown(buycar, false);
    if (p >= 1 && p <= 3) {
        grant(p, 0);
        scorecount = s ? s->getInt(keys::TotalScore) : scorecount;
        seam::setText(score, std::to_string(scorecount));
        // Not owned: the vehicle stays locked, so the buy button stays and play stays hidden
        // (unless the stored mission index has auto-unlocked it).
        bool playable = vehicleState(p, levelId, false) == VehicleState::Unlocked;
        // At position 1 a levelId of 5 passes the threshold of 3, so play is shown and buy hidden
        // even without the video; at levelId 2 it is the other way round.
        seam::setShown(buy, !playable);
        seam::setShown(play, playable);
    }
    seam::setShown(notEnoughscr, false);
    seam::setShown(maincanvas, true);
}

// [SECTION] leaving --------------------------------------------------------------------------------

void gameplay::playlevel() {
    Play_ButtonClickSound();
    // Time first: a blocking load asked for between frames replaces the scene (and this
    // component) at once; within a frame both take effect before the mission starts anyway.
    World& w = world();
    w.setTimeScale(1);
    seam::loadScene(w, kMissionScene);
}

void gameplay::MainMenu() {
    // The held back key asks every frame; one pending load of the main menu is enough.
    if (menuLoad_ && !menuLoad_->isDone()) return;
    // Asks for build index 0. If no load could be started menuLoad_ stays null, and the next call
    // tries again.
    menuLoad_ = seam::loadSceneAsync(world(), 0);
    (void)kMainMenuScene;
}

void gameplay::Play_ButtonClickSound() { sound::playOneShot(&gameObject(), sound_touch, 0.7f); }

// Waits 0.1, then loops the clip that start() remembered. The audio check comes after the wait, so
// a component without an AudioSource ends there quietly.
Sequence gameplay::waitSeconds() {
    co_await wait(0.1f);
    if (!audio) co_return;
    audio->clip = defaultClip;
    audio->loop = true;
    audio->play();
}

// [SECTION] registration ---------------------------------------------------------------------------

namespace {
// count is static and belongs to no instance, so it is registered through its address in the
// record below and not as a component field.
int* countField() { return &gameplay::count; }
} // namespace

// Fields and ops are reached by these strings, so renaming one also means changing whatever refers
// to it by name.
PW_REGISTER_COMPONENT(gameplay) {
    type.field("light", &gameplay::light)
        .field("bikes", &gameplay::bikes)
        .field("LockedBike", &gameplay::LockedBike)
        .field("cam", &gameplay::cam)
        .field("pos1", &gameplay::pos1)
        .field("pos2", &gameplay::pos2)
        .field("pos3", &gameplay::pos3)
        .field("pos4", &gameplay::pos4)
        .field("prices", &gameplay::prices)
        .field("score", &gameplay::score)
        .field("carprice", &gameplay::carprice)
        .field("buycar", &gameplay::buycar)
        .field("maincanvas", &gameplay::maincanvas)
        .field("popup", &gameplay::popup)
        .field("notEnoughscr", &gameplay::notEnoughscr)
        .field("buy", &gameplay::buy)
        .field("play", &gameplay::play)
        .field("HealthBar", &gameplay::HealthBar)
        .field("UnlockPanel", &gameplay::UnlockPanel)
        .field("Unlocktext", &gameplay::Unlocktext)
        .field("next", &gameplay::next)
        .field("back", &gameplay::back)
        .field("purchasedcar1", &gameplay::purchasedcar1)
        .field("purchasedcar2", &gameplay::purchasedcar2)
        .field("purchasedcar3", &gameplay::purchasedcar3)
        .field("sound_touch", &gameplay::sound_touch)
        .field("defaultClip", &gameplay::defaultClip)
        .field("speed", &gameplay::speed)
        .field("startTime", &gameplay::startTime)
        .field("journeyLength", &gameplay::journeyLength)
        .field("scorecount", &gameplay::scorecount)
        .field("levelId", &gameplay::levelId)
        .field("levelKey", &gameplay::levelKey)
        .field("p", &gameplay::p)
        .field("q", &gameplay::q)
        .op("nextteam", &gameplay::nextteam)
        .op("backteam", &gameplay::backteam)
        .op("bikeselect", &gameplay::bikeselect)
        .op("BUYCAR", &gameplay::BUYCAR)
        .op("DNTBUYCAR", &gameplay::DNTBUYCAR)
        .op("OK", &gameplay::OK)
        .op("popupok", &gameplay::popupok)
        .op("buyflycar", &gameplay::buyflycar)
        .op("watchVideo", &gameplay::watchVideo)
        .op("ifVideoWatched", &gameplay::ifVideoWatched)
        .op("ifVideoNotWatched", &gameplay::ifVideoNotWatched)
        .op("playlevel", &gameplay::playlevel)
        .op("MainMenu", &gameplay::MainMenu)
        .op("Play_ButtonClickSound", &gameplay::Play_ButtonClickSound)
        .op("waitSeconds", &gameplay::waitSeconds);
}

// The reset puts count back to position 0, the value start() also gives it.
PW_REGISTER_STATIC_RECORD(gameplay, "gameplay") {
    record.field("count", countField()).reset([] { gameplay::count = 0; });
}

} // namespace pw
