/*
 * Runs a demo scene's moving parts: an object that turns, a loader that publishes how far a scene
 * load has come, and a row of spawned copies. The loader's work spans frames: begin clears the
 * published state and starts a sequence, which polls the load and leaves the outcome in the same
 * fields. The spawner fills its row at start, and later single spawns continue it. The
 * registrations at the end expose fields and operations by name, with counters shared through
 * DemoStats.
 */
#include "app/demo/DemoComponents.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"

namespace pw::demo {

// Scaled by frame time so the speed doesn't depend on frame rate: 90 degrees per second over a
// 0.02 s frame turns 1.8 degrees.
void DemoSpinner::update() { transform().rotate(Vec3{0, degreesPerSecond * world().time().deltaTime, 0}); }

void DemoLoader::awake() {
    // A reloaded menu brings a second loader; the kept one stays.
    for (DemoLoader* other : world().findObjectsOfType<DemoLoader>(true))
        if (other != this && other->gameObject().keptAcrossLoads()) {
            world().destroy(gameObject());
            return;
        }
}

// Clears the last load's result first, so a reader doesn't take an old done for the new load's.
void DemoLoader::begin() {
    progress = 0;
    done = false;
    startSequence(watch());
}

Sequence DemoLoader::watch() {
    auto* scenes = world().services().get<SceneManager>();
    if (!scenes) {
        logError("DemoLoader: no scene manager");
        co_return;
    }
    // Counted before the outcome is known, so failed loads count too.
    ++DemoStats::loadsStarted;
    std::shared_ptr<SceneLoadOperation> op = scenes->loadSceneAsync(scene);
    while (!op->isDone()) {
        progress = op->progress();
        co_await nextFrame();
    }
    // The loop ends without copying the final value, so it is read once more here.
    progress = op->progress();
    done = op->succeeded();
    // A load done is routine; one that failed is a problem in the demo's data.
    if (done) logDebug("DemoLoader: {} loaded", scene);
    else logWarning("DemoLoader: {} failed", scene);
}

void DemoLoader::home() {
    if (auto* scenes = world().services().get<SceneManager>()) scenes->loadScene(0);
}

void DemoLoader::reload() {
    if (auto* scenes = world().services().get<SceneManager>()) scenes->reloadScene();
}

void DemoSpawner::start() {
    // A copy refused (a broken template, or the frame's instantiate limit reached) ends the row.
    for (int i = 0; i < count; ++i)
        if (!spawnOne()) break;
}

bool DemoSpawner::spawnOne() {
    // With spacing 2, the third copy (made_ is 2) lands 4 units along x.
    Vec3 at = transform().position() + Vec3{spacing * float(made_), 0, 0};
    // A refused copy leaves made_ alone, so the next call tries the same place.
    if (!world().instantiate(prefab.name, at, Quat{1, 0, 0, 0})) return false;
    ++made_;
    ++DemoStats::spawned;
    return true;
}

PW_REGISTER_COMPONENT(DemoSpinner) { type.field("degreesPerSecond", &DemoSpinner::degreesPerSecond); }

PW_REGISTER_COMPONENT(DemoCounter) {
    registerEnum<DemoCounter::Mode>("DemoCounter.Mode", {{"Up", DemoCounter::Mode::Up}, {"Down", DemoCounter::Mode::Down}});
    type.field("count", &DemoCounter::count)
        .field("step", &DemoCounter::step)
        .field("mode", &DemoCounter::mode)
        .field("label", &DemoCounter::label)
        .op("add", &DemoCounter::add)
        .op("bump", &DemoCounter::bump)
        .op("reset", &DemoCounter::reset);
}

PW_REGISTER_COMPONENT(DemoLoader) {
    type.field("scene", &DemoLoader::scene)
        .field("progress", &DemoLoader::progress)
        .field("done", &DemoLoader::done)
        .op("begin", &DemoLoader::begin)
        .op("home", &DemoLoader::home)
        .op("reload", &DemoLoader::reload);
}

PW_REGISTER_COMPONENT(DemoSpawner) {
    type.field("prefab", &DemoSpawner::prefab)
        .field("count", &DemoSpawner::count)
        .field("spacing", &DemoSpawner::spacing)
        .spawns("prefab", "count")
        .op("spawnOne", &DemoSpawner::spawnOne);
}

PW_REGISTER_STATIC_RECORD(DemoStats, "DemoStats") {
    record.field("spawned", &DemoStats::spawned).field("loadsStarted", &DemoStats::loadsStarted).reset(&DemoStats::reset);
}

} // namespace pw::demo
