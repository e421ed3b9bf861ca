#include "shell/loadingscene.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "shell/ProgressKeys.h"

namespace pw {

std::string loadingscene::chooseScene(std::string_view storedScene, std::string_view levelName) {
    if (storedScene == "story") return "story";
    if (storedScene == "MainScene") return "MainScene";
    return std::string(levelName);
}

float loadingscene::barFill(float progress) {
    float fill = std::clamp(progress, 0.0f, 1.0f);
    return fill > 0.8f ? 1.0f : fill;
}

void loadingscene::start() { startSequence(load()); }

Sequence loadingscene::load() {
    Store* store = world().services().get<Store>();
    levelName = chooseScene(store ? store->getString(keys::Scene) : std::string(), levelName);
    std::shared_ptr<AsyncOperation> op = LOADING_ASYNC(world(), levelName);
    if (!op) co_return; // the scene manager said why; the screen stays as it is
    while (!op->isDone()) {
        setFill(barFill(op->progress()));
        co_await nextFrame();
    }
    // The load replaces the scene when it is ready; this runs only if the screen survived it.
    co_await wait(1.0f);
    co_await waitFor(op);
    logInfo("Loading complete");
    if (loadObj) loadObj->setActive(false);
}

PW_REGISTER_COMPONENT(loadingscene) {
    type.field("loadObj", &loadingscene::loadObj)
        .field("levelName", &loadingscene::levelName)
        .field("loggingbar", &loadingscene::loggingbar)
        .field("loadingBarFiller", &loadingscene::loadingBarFiller);
}

} // namespace pw
