/*
 * Steps through the tutorial pages, one per call of tutorialOk, with progress holding the position
 * between calls. Without a store the pages still turn; without the panel nothing is shown and
 * progress stays put.
 */
#include "missions/Tutorials.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "util/ProgressKeys.h"

namespace pw {

void Tutorials::tutorialOk() {
    Store* store = world().services().get<Store>();
    if (!store) logError("Tutorials {}: no store, the tutorial flag is not kept", gameObject().path());
    // The flag is 0 on every press and becomes 1 only in the closing branch below, so a tutorial
    // left halfway stays stored as 0.
    if (store) store->setInt(keys::Tutorial, 0);
    Image* panel = tutorialPanel.get();
    if (!panel) {
        logError("Tutorials {}: tutorialPanel is not set", gameObject().path());
        return;
    }
    Transform& pages = panel->transform();
    const int count = int(pages.childCount());
    // With three pages, presses at progress 0, 1 and 2 show a page and the fourth, 3 > 2, closes.
    // The signed count matters for a panel without children: 0 > -1 closes at once, where an
    // unsigned count would wrap.
    if (progress > count - 1) {
        panel->gameObject().setActive(false);
        if (store) store->setInt(keys::Tutorial, 1);
        if (LevelManager* director = levelManager.get()) director->Tutorial();
        else logError("Tutorials {}: levelManager is not set, the search task does not start", gameObject().path());
        return;
    }
    panel->gameObject().setActive(true);
    pages.child(std::size_t(progress)).gameObject().setActive(true);
    if (progress > 0) pages.child(std::size_t(progress - 1)).gameObject().setActive(false);
    progress += 1;
}

PW_REGISTER_COMPONENT(Tutorials) {
    type.field("tutorialPanel", &Tutorials::tutorialPanel)
        .field("levelManager", &Tutorials::levelManager)
        .field("progress", &Tutorials::progress)
        .op("tutorialOk", &Tutorials::tutorialOk);
}

} // namespace pw
