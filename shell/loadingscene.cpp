#include "shell/loadingscene.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "util/MissionServices.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"

#include <fmt/format.h>

#include <algorithm>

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

std::string loadingscene::missingMessage(std::string_view scene) {
    return fmt::format("\"{}\" is not in this game yet", scene);
}

void loadingscene::start() {
    setActive(missingPanel, false);
    startSequence(load());
}

void loadingscene::Back() {
    // The screen is kept across loads: it goes with this way back, or it would cover the menu.
    world().destroy(gameObject());
    services::loadSceneAsync(world(), 0);
}

void loadingscene::showMissing() {
    logWarning("Loading: the scene {} cannot be opened; the screen offers the way back", levelName);
    if (Text* text = missingText.get()) text->setText(missingMessage(levelName));
    setActive(missingPanel, true);
}

void loadingscene::setFill(float amount) {
    if (Image* image = loadingBarFiller.get()) image->setFillAmount(amount);
}

Sequence loadingscene::load() {
    Store* store = world().services().get<Store>();
    levelName = chooseScene(store ? store->getString(keys::Scene) : std::string(), levelName);
    SceneManager* scenes = world().services().get<SceneManager>();
    if (!scenes) {
        logError("loadingscene: no scene manager to load {}", levelName);
        co_return;
    }
    world().events().emit("loading", {{"scene", levelName}});
    std::shared_ptr<SceneLoadOperation> op = scenes->loadSceneAsync(levelName);
    if (!op) { // the scene manager said why; the player is offered the way back
        showMissing();
        co_return;
    }
    while (!op->isDone()) {
        setFill(barFill(op->progress()));
        co_await nextFrame();
    }
    if (!op->succeeded()) { // an unknown or broken scene: the player is offered the way back at once
        showMissing();
        co_return;
    }
    // The load replaces the scene when it is ready; this runs only if the screen survived it.
    co_await wait(1.0f);
    co_await waitFor(op);
    if (!op->succeeded()) { // an unknown or broken scene: the player is offered the way back
        showMissing();
        co_return;
    }
    logDebug("Loading complete");
    if (loadObj) loadObj->setActive(false);
}

PW_REGISTER_COMPONENT(loadingscene) {
    type.field("loadObj", &loadingscene::loadObj)
        .field("levelName", &loadingscene::levelName)
        .field("loggingbar", &loadingscene::loggingbar)
        .field("loadingBarFiller", &loadingscene::loadingBarFiller)
        .field("missingPanel", &loadingscene::missingPanel)
        .field("missingText", &loadingscene::missingText)
        .op("Back", &loadingscene::Back);
}

} // namespace pw
