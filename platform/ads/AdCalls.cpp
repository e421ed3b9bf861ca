/*
 * Forwards scene operations to whichever advertising service the world holds at the moment of the
 * call. The service is looked up anew for each operation, so none is cached and one provided later
 * is picked up. Rewards travel the other way: start() subscribes to the service's completion
 * signal and runs the scene's bindings.
 */
#include "platform/ads/AdCalls.h"

#include "platform/ads/AdService.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

// `call` serves only the warning text. Callers must test the result, which is null when there is
// no service.
AdService* AdCalls::service(const char* call) const {
    AdService* ads = world().services().get<AdService>();
    if (!ads) logWarning("{}: Ads.{}: no advertising service", gameObject().path(), call);
    return ads;
}

void AdCalls::initialize(bool consent) {
    if (auto* a = service("initialize")) a->initialize(consent);
}
void AdCalls::showBanner(int position) {
    if (auto* a = service("showBanner")) a->showBanner(position);
}
void AdCalls::hideBanner() {
    if (auto* a = service("hideBanner")) a->hideBanner();
}
void AdCalls::loadInterstitial(int placement) {
    if (auto* a = service("loadInterstitial")) a->loadInterstitial(placement);
}
void AdCalls::showInterstitial(int placement) {
    if (auto* a = service("showInterstitial")) a->showInterstitial(placement);
}
void AdCalls::loadRewarded(int placement) {
    if (auto* a = service("loadRewarded")) a->loadRewarded(placement);
}
void AdCalls::showRewarded(int placement) {
    if (auto* a = service("showRewarded")) a->showRewarded(placement);
}

void AdCalls::start() {
    // With no bindings there is nothing to run, so no subscription is made. Bindings added after
    // start() to an empty list are therefore not run.
    if (onRewardedCompleted.empty()) return;
    // The service must exist by now, as the lookup is not repeated. It bypasses service(), so its
    // absence is not logged here; the placement in the signal is ignored.
    if (AdService* a = world().services().get<AdService>())
        a->rewardedCompleted().subscribe(*this, [this](const int&) { invokeAll(onRewardedCompleted); });
}

PW_REGISTER_COMPONENT_NAMED(AdCalls, "Ads") {
    type.field("onRewardedCompleted", &AdCalls::onRewardedCompleted)
        .op("initialize", &AdCalls::initialize)
        .op("showBanner", &AdCalls::showBanner)
        .op("hideBanner", &AdCalls::hideBanner)
        .op("loadInterstitial", &AdCalls::loadInterstitial)
        .op("showInterstitial", &AdCalls::showInterstitial)
        .op("loadRewarded", &AdCalls::loadRewarded)
        .op("showRewarded", &AdCalls::showRewarded);
}

} // namespace pw
