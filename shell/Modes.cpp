/*
 * Turns the mode buttons into stored values and scene loads, and shows or hides the lock image
 * over free mode. At start the quest progress in the store decides the lock; the buttons' methods
 * act on their own after that. Both play methods write the next scene and the free mode flag
 * before they load, so the opened scene can find them in the store.
 */
#include "shell/Modes.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"

namespace pw {

namespace {

// Without a scene manager an error is logged and the caller carries on in the present scene.
void loadNow(World& world, const char* name) {
    if (SceneManager* scenes = world.services().get<SceneManager>())
        scenes->loadScene(name);
    else
        logError("Modes: no scene manager to load {}", name);
}

} // namespace

void Modes::start() {
    Store* store = world().services().get<Store>();
    if (!store) {
        logWarning("Modes: no store; free mode stays locked");
        setActive(lockImage, true);
        return;
    }
    // The unlock is stored, so later starts find it under its own key. Quest 9 writes it, quest 8
    // does not.
    if (questOpensFreeMode(store->getInt(keys::Quest))) store->setString(keys::FreeModeLock, kUnlocked);
    bool open = store->hasKey(keys::FreeModeLock) && store->getString(keys::FreeModeLock) == kUnlocked;
    setActive(lockImage, !open);
}

void Modes::update() {
    // back_ is polled before leaving_ is tested, so it goes on following the key while a load is
    // under way.
    if (back_(world()) && !leaving_) MainMenu();
}

void Modes::playCareerMode() {
    if (Store* store = world().services().get<Store>()) {
        store->setString(keys::Scene, "CutScene");
        store->setInt(keys::FreeMode, 0);
    }
    logDebug("Career Mode");
    // The chosen vehicle's yard first; the level map lies beyond it.
    loadNow(world(), scenes::kInAppPurchase);
}

void Modes::playFreeMode() {
    if (Store* store = world().services().get<Store>()) {
        store->setString(keys::Scene, "CutScene");
        store->setInt(keys::FreeMode, 1);
    }
    logDebug("Free Mode");
    loadNow(world(), scenes::kLoading);
}

void Modes::openTitle() {
    // The title menu stores the mode and the next scene once the player has chosen.
    leaving_ = true;
    loadNow(world(), kTitleScene);
}

void Modes::showCnvFreeMode() { setActive(CnvFreeMode, true); }
void Modes::hideCnvFreeMode() { setActive(CnvFreeMode, false); }

// The store is not touched, so the next start decides the lock again.
void Modes::hideLocker() {
    setActive(CnvFreeMode, false);
    setActive(lockImage, false);
}

void Modes::watchVideo() {}

void Modes::MainMenu() {
    // Raised before the load is asked for; otherwise update could ask again while the load runs.
    leaving_ = true;
    services::loadSceneAsync(world(), 0);
}

void Modes::playTrailer() {
    leaving_ = true;
    loadNow(world(), scenes::kStoryboard);
}

PW_REGISTER_COMPONENT(Modes) {
    type.field("CnvFreeMode", &Modes::CnvFreeMode)
        .field("lockImage", &Modes::lockImage)
        .op("playCareerMode", &Modes::playCareerMode)
        .op("playFreeMode", &Modes::playFreeMode)
        .op("openTitle", &Modes::openTitle)
        .op("showCnvFreeMode", &Modes::showCnvFreeMode)
        .op("hideCnvFreeMode", &Modes::hideCnvFreeMode)
        .op("hideLocker", &Modes::hideLocker)
        .op("watchVideo", &Modes::watchVideo)
        .op("MainMenu", &Modes::MainMenu)
        .op("playTrailer", &Modes::playTrailer);
}

} // namespace pw
