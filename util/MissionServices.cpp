/*
 * Forwards ad, scene, input and cursor requests to services looked up in the World on every call,
 * so no service pointer is kept here. A missing service never stops the caller: requests to show
 * an ad or load a scene are logged and dropped, while the others pass over it silently.
 */
#include "util/MissionServices.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ads/AdService.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneManager.h"

namespace pw::services {

namespace {
SceneManager* scenes(World& world) {
    SceneManager* s = world.services().get<SceneManager>();
    if (!s) logError("no scene manager: the scene is not loaded");
    return s;
}
// `what` and `placement` serve only the log line; the caller still hands the placement to the
// service itself.
AdService* ads(World& world, const char* what, int placement) {
    AdService* a = world.services().get<AdService>();
    if (!a) logWarning("no advertising service: {} at placement {} not shown", what, placement);
    return a;
}
} // namespace

void showBanner(World& world, int position) {
    if (AdService* a = ads(world, "banner", position)) a->showBanner(position);
}

// Looks the service up directly, since the warning in ads() speaks of something not shown.
void hideBanner(World& world) {
    if (AdService* a = world.services().get<AdService>()) a->hideBanner();
}

void showInterstitial(World& world, int placement) {
    if (AdService* a = ads(world, "interstitial", placement)) a->showInterstitial(placement);
}

void showRewarded(World& world, int placement) {
    if (AdService* a = ads(world, "rewarded video", placement)) a->showRewarded(placement);
}

bool backKeyHeld(const World& world) {
    // The cast is there to reach services() from a const World; the function only reads the key,
    // and without an input service the key counts as not held.
    const Input* input = const_cast<World&>(world).services().get<Input>();
    return input && input->getKey(Key::Escape);
}

void setCursorVisible(World& world, bool visible) {
    if (Input* input = world.services().get<Input>()) input->setCursorVisible(visible);
}

void loadSceneAsync(World& world, std::string_view name) {
    if (SceneManager* s = scenes(world)) s->loadSceneAsync(name);
}

void loadSceneAsync(World& world, int buildIndex) {
    if (SceneManager* s = scenes(world)) s->loadSceneAsync(buildIndex);
}

void loadScene(World& world, int buildIndex) {
    if (SceneManager* s = scenes(world)) s->loadScene(buildIndex);
}

} // namespace pw::services
