/*
 * Asks the advertising service for the skip video and turns its close into a mission step:
 * nextLevel on the flow controller when the reward was earned, Restart when it was not. start
 * finds the controller and subscribes to ad closes; watchVideo raises awaitingVideo_, and the
 * handler acts on a close only while that flag is up.
 */
#include "shell/watchvideo.h"

#include "platform/ads/AdService.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "shell/GameManagerMaster.h"

namespace pw {

void watchvideo::start() {
    gameManager = getComponent<Utiltiy::GameManagerMaster>();
    AdService* ads = world().services().get<AdService>();
    if (!ads) return;
    // Owned by this component: the handler goes with the mission scene, and a restart adds no second.
    ads->adClosed().unsubscribeAll(*this);
    ads->adClosed().subscribe(*this, [this](const AdClosed& closed) {
        if (!awaitingVideo_ || closed.kind != AdKind::Rewarded || closed.placement != kVideoPlacement) return;
        // Cleared before the outcome runs, so one request gives one outcome and a later watchVideo
        // can ask again.
        awaitingVideo_ = false;
        closed.rewarded ? ifVideoWatched() : ifVideoNotWatched();
    });
}

void watchvideo::watchVideo() {
    AdService* ads = world().services().get<AdService>();
    if (!ads) {
        logWarning("watchvideo on {}: no advertising service, no skip video to show", gameObject().path());
        return;
    }
    if (awaitingVideo_) return;
    // Raised before the request, so a close reported from inside showRewarded would still be
    // accepted.
    awaitingVideo_ = true;
    ads->showRewarded(kVideoPlacement);
}

Utiltiy::GameManagerMaster* watchvideo::flow(const char* notDone) const {
    Utiltiy::GameManagerMaster* found = gameManager.get();
    if (!found) logError("watchvideo on {}: no flow controller on this object, the mission is not {}", gameObject().path(), notDone);
    return found;
}

void watchvideo::ifVideoWatched() {
    if (auto* f = flow("skipped")) f->nextLevel();
}

void watchvideo::ifVideoNotWatched() {
    if (auto* f = flow("restarted")) f->Restart();
}

PW_REGISTER_COMPONENT(watchvideo) {
    type.field("gameManager", &watchvideo::gameManager)
        .field("levelname", &watchvideo::levelname)
        .field("completed", &watchvideo::completed)
        .op("watchVideo", &watchvideo::watchVideo)
        .op("ifVideoWatched", &watchvideo::ifVideoWatched)
        .op("ifVideoNotWatched", &watchvideo::ifVideoNotWatched);
}

} // namespace pw
