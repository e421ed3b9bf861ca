/*
 * Drives the level selection screen. At scene start it loads the rewarded video, reads the saved
 * progress and paints an icon and a lock image for the buttons under the container. A press
 * reaches setLevel, which either starts the level or keeps its number in `index` and opens the
 * video panel; yes then asks for the video, and its completion starts the kept level. startLevel
 * passes the choice on through the store before it loads the next scene.
 */
#include "shell/CLManager.h"

#include "platform/ads/AdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"

namespace pw {

namespace {

/// Child i of an object, or null.
GameObject* childAt(const Ref<GameObject>& parent, std::size_t i) {
    GameObject* p = parent.get();
    if (!p) return nullptr;
    const auto& children = p->transform().children();
    // An index past the end gives null instead of an invalid access: with 5 children, i = 4 is the
    // last valid one and i = 5 yields null.
    return i < children.size() ? &children[i]->gameObject() : nullptr;
}

void setImage(GameObject* object, const SpriteRef& sprite) {
    if (!object) return;
    if (Image* image = object->getComponent<Image>()) image->sprite = sprite;
}

} // namespace

void CLManager::start() {
    AdService* ads = world().services().get<AdService>();
    if (ads) {
        ads->loadRewarded(kVideoPlacement);
        // Owned by this component: the handler goes with the map, and a restart does not add a second.
        ads->rewardedCompleted().unsubscribeAll(*this);
        ads->rewardedCompleted().subscribe(*this, [this](const int& placement) {
            // Completions of other placements are ignored, and so is one that arrives when `yes`
            // has not asked for a video.
            if (placement == kVideoPlacement && awaitingVideo_) onRewardedVideoCompleted();
        });
    } else {
        logWarning("CLManager: no advertising service; locked levels cannot be opened by a video");
    }
    Store* store = world().services().get<Store>();
    level = store ? store->getInt(levelKey) : 0;
    // Without a store, progress counts as 0, the same value a new player would be judged by.
    showLocks(store ? store->getInt(keys::SavedQuest) : 0);
}

void CLManager::showLocks(int savedQuest) {
    GameObject* buttons = container.get();
    if (!buttons) {
        logWarning("LevelMap: CLManager.container is not set; no level buttons to show");
        return;
    }
    std::size_t count = buttons->transform().children().size();
    for (std::size_t i = 0; i < count; ++i) {
        int n = int(i);
        // With 10 buttons and 8 icons, buttons 8 and 9 keep their present image and log a warning,
        // but their locks are still painted below.
        if (i < levelIcons.size())
            setImage(childAt(container, i), levelIcons[i]);
        else
            logWarning("LevelMap: CLManager.levelIcons has {} entries, no icon for level button {}", levelIcons.size(), n);
        GameObject* lock = childAt(container, i) ? childAt(lockcontainer, i) : nullptr;
        if (lockcontainer && !lock) logWarning("LevelMap: CLManager.lockcontainer has no child {}", n);
        // The open image is painted first and the check below replaces it on locked levels, so a
        // reused lock object never keeps an old picture.
        setImage(lock, unlockImage);
        if (levelOpen(savedQuest, n) && i < levelIcons.size()) logDebug("level set{}", n);
        if (!levelOpen(savedQuest, n)) {
            logDebug("lockset {}", n);
            setImage(lock, lockImage);
        }
    }
}

void CLManager::update() {
    // The back key can be held over several frames; leaving_ lets only the first of them request
    // the main menu from here.
    if (!leaving_ && services::backKeyHeld(world())) MainMenu();
}

void CLManager::setLevel(int selectedLevel) {
    Store* store = world().services().get<Store>();
    int savedQuest = store ? store->getInt(keys::SavedQuest) : 0;
    if (needsVideo(savedQuest, totalLevels, selectedLevel)) {
        // The level number has to be kept here because the completion event carries only the
        // placement, not the level that was pressed.
        index = selectedLevel;
        setActive(watchvideopanel, true);
        return;
    }
    startLevel(selectedLevel);
}

void CLManager::startLevel(int chosen) {
    Store* store = world().services().get<Store>();
    // The level and the target scene name are written before the scene change, so they are in the
    // store when the next scene starts. Without a store, the load is still requested.
    if (store) {
        store->setInt(levelKey, chosen);
        store->setString(keys::Scene, scenes::kMainScene);
    }
    logDebug("level key set in level scene{}", store ? store->getInt(levelKey) : chosen);
    if (SceneManager* manager = world().services().get<SceneManager>())
        manager->loadScene(scenes::kLoading);
    else
        logError("CLManager: no scene manager to load {}", scenes::kLoading);
}

void CLManager::yes() {
    // Set before the video is requested, so a completion delivered during that call is accepted
    // too.
    awaitingVideo_ = true;
    services::showRewarded(world(), kVideoPlacement);
    logDebug("watch videoo");
}

void CLManager::no() { setActive(watchvideopanel, false); }

void CLManager::onRewardedVideoCompleted() {
    // Cleared first, so a repeated completion event does not start the level again.
    awaitingVideo_ = false;
    startLevel(index);
}

void CLManager::MainMenu() {
    leaving_ = true;
    services::loadSceneAsync(world(), 0);
}

void CLManager::ifVideoWatched() {}
void CLManager::ifVideoNotWatched() {}
void CLManager::watchVideo() {}

PW_REGISTER_COMPONENT(CLManager) {
    type.field("level", &CLManager::level)
        .field("levelKey", &CLManager::levelKey)
        .field("levelIcons", &CLManager::levelIcons)
        .field("container", &CLManager::container)
        .field("lockcontainer", &CLManager::lockcontainer)
        .field("lockImage", &CLManager::lockImage)
        .field("unlockImage", &CLManager::unlockImage)
        .field("totalLevels", &CLManager::totalLevels)
        .field("lockpref", &CLManager::lockpref)
        .field("watchvideopanel", &CLManager::watchvideopanel)
        .field("index", &CLManager::index)
        .op("setLevel", &CLManager::setLevel)
        .op("yes", &CLManager::yes)
        .op("no", &CLManager::no)
        .op("onRewardedVideoCompleted", &CLManager::onRewardedVideoCompleted)
        .op("MainMenu", &CLManager::MainMenu)
        .op("ifVideoWatched", &CLManager::ifVideoWatched)
        .op("ifVideoNotWatched", &CLManager::ifVideoNotWatched)
        .op("watchVideo", &CLManager::watchVideo);
}

} // namespace pw
