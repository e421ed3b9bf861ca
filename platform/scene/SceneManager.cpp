/*
 * Turns requests for another scene into a single waiting load and carries it out at a fixed point
 * of the frame. A request is resolved against the build list, then leaves either a checked def
 * (blocking) or an operation whose parse may run on a worker (background). At EndFrame
 * applyPending replaces the scene from the def or moves the operation on by one stage. inFrame_,
 * set in the Input phase and cleared after the safe point, decides whether a blocking load waits
 * or acts at once.
 */
#include "platform/scene/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/core/Threads.h"
#include "platform/core/World.h"

#include <fmt/format.h>

#include <climits>

namespace pw {

// Destroying a joinable std::thread ends the program, and the parse writes into def_, so the
// worker must finish before the members go.
SceneLoadOperation::~SceneLoadOperation() { discard(); }

// May be called again: joinable() is false after the first wait, and deferred_ is cleared by hand
// because a moved-from std::function may still hold its target.
void SceneLoadOperation::join() {
    if (worker_.joinable()) worker_.join();
    if (auto parse = std::move(deferred_)) {
        deferred_ = nullptr;
        parse();
    }
}

void SceneLoadOperation::discard() {
    deferred_ = nullptr;
    join();
}

SceneManager::SceneManager(World& world, std::filesystem::path scenesDir)
    : world_(world), library_(std::move(scenesDir)) {
    library_.defineVocabulary(world_);
    world_.setTemplateFactory(
        [this](World& w, std::string_view name, Transform* parent) { return library_.instantiate(w, name, parent); });
    world_.services().provide(this);
    inputSystem_ = world_.addSystem(Phase::Input, [this](World&) { inFrame_ = true; }, INT_MIN);
    // The safe point: after the frame's pending destroys, before the store commit.
    endSystem_ = world_.addSystem(Phase::EndFrame, [this](World&) {
        applyPending();
        inFrame_ = false;
    }, -1000);
}

SceneManager::~SceneManager() {
    // The worker reads library_, and a caller may hold the operation longer than the manager
    // lives, so the parse has to end here.
    if (pendingOp_) pendingOp_->discard();
    world_.removeSystem(inputSystem_);
    world_.removeSystem(endSystem_);
    world_.setTemplateFactory(nullptr);
    world_.services().provide<SceneManager>(nullptr);
}

std::string SceneManager::sceneName(int buildIndex) const {
    auto& scenes = library_.buildList().scenes;
    return buildIndex >= 0 && buildIndex < int(scenes.size()) ? scenes[std::size_t(buildIndex)] : std::string{};
}

// [SECTION] requests -----------------------------------------------------------------------------

void SceneManager::fail(const std::vector<std::string>& errors, const std::string& what) {
    for (auto& e : errors) {
        logError("{}", e);
        world_.events().emit("error", {{"text", e}});
    }
    if (!what.empty()) logError("{}", what);
}

// On failure `out` stays as it was; loadSceneAsync then fills in the half it knows, so an unknown
// name keeps index -1.
bool SceneManager::resolve(std::string_view name, Target& out) {
    int index = library_.buildIndexOf(name);
    if (index < 0) {
        fail({fmt::format("load scene '{}': no such scene in the build list ({}/build.json)", name,
                          library_.root().filename().string())},
             {});
        return false;
    }
    out = {std::string(name), index};
    return true;
}

bool SceneManager::resolve(int index, Target& out) {
    if (index < 0 || index >= sceneCount()) {
        fail({fmt::format("load scene {}: no such build index (the build list has {} scene{})", index, sceneCount(),
                          sceneCount() == 1 ? "" : "s")},
             {});
        return false;
    }
    out = {sceneName(index), index};
    return true;
}

bool SceneManager::loadScene(std::string_view name) {
    Target t;
    return resolve(name, t) && requestBlocking(t);
}

bool SceneManager::loadScene(int buildIndex) {
    Target t;
    return resolve(buildIndex, t) && requestBlocking(t);
}

bool SceneManager::reloadScene() {
    const auto& active = world_.activeScene();
    return active.buildIndex >= 0 ? loadScene(active.buildIndex) : loadScene(active.name);
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(std::string_view name) {
    Target t;
    bool known = resolve(name, t);
    if (!known) t.name = std::string(name);
    return requestAsync(t, known);
}

std::shared_ptr<SceneLoadOperation> SceneManager::loadSceneAsync(int buildIndex) {
    Target t;
    bool known = resolve(buildIndex, t);
    if (!known) t.index = buildIndex;
    return requestAsync(t, known);
}

// Parsing comes before supersede(), so a broken scene leaves an earlier waiting load in place.
bool SceneManager::requestBlocking(const Target& target) {
    SceneDef def = library_.loadScene(target.name);
    if (!def.ok()) {
        fail(def.errors, fmt::format("scene {} was not loaded: {} problem{}", target.name, def.errors.size(),
                                     def.errors.size() == 1 ? "" : "s"));
        return false;
    }
    supersede();
    if (!inFrame_) {
        inFrame_ = true; // loads asked for by the new scene's awake wait for the next safe point
        replace(def, target);
        inFrame_ = false;
        return true;
    }
    pendingDef_ = std::make_unique<SceneDef>(std::move(def));
    pendingTarget_ = target;
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::requestAsync(const Target& target, bool known) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = target.name;
    op->index_ = target.index;
    // The caller gets an operation that is already done, with an error, rather than a null
    // pointer.
    if (!known) {
        op->done_ = true;
        op->errors_.push_back("unknown scene");
        return op;
    }
    supersede();
    SceneLoadOperation* raw = op.get();
    const SceneLibrary* library = &library_;
    // Captures a raw pointer, since a shared_ptr kept in deferred_ would make the operation own
    // itself; its destructor joins, which keeps `raw` valid. The name is copied because `target`
    // may be gone when the parse runs.
    auto parse = [raw, library, name = target.name] { raw->def_ = library->parseSceneFile(name); };
    // Without worker threads the file is parsed at the next safe point, where the thread is joined.
    if constexpr (kWorkerThreads) op->worker_ = std::thread(std::move(parse));
    else op->deferred_ = std::move(parse);
    pendingOp_ = op;
    pendingTarget_ = target;
    return op;
}

void SceneManager::supersede() {
    pendingDef_.reset();
    if (pendingOp_) {
        // Blocks until a running parse ends. Marking the operation done lets a caller still
        // holding it see the failure, as succeeded_ stays false.
        pendingOp_->discard();
        pendingOp_->done_ = true;
        pendingOp_->stage_ = SceneLoadOperation::Stage::Done;
        pendingOp_->errors_.push_back("superseded by a later load");
        logDebug("background load of scene {} superseded by a later load", pendingOp_->name_);
        pendingOp_.reset();
    }
}

// [SECTION] the safe point -----------------------------------------------------------------------

bool SceneManager::loadPending() const { return pendingDef_ || pendingOp_; }

void SceneManager::applyPending() {
    // The old value is put back because applyPending is public: called between frames, it must
    // leave later blocking loads acting at once.
    bool was = inFrame_;
    inFrame_ = true;
    if (pendingDef_) {
        // Moved out first, because the new scene's awake may ask for another load, and supersede()
        // would free the def still being built from.
        auto def = std::move(pendingDef_);
        replace(*def, pendingTarget_);
    } else if (pendingOp_) {
        advanceAsync();
    }
    inFrame_ = was;
}

void SceneManager::advanceAsync() {
    auto op = pendingOp_;
    if (op->stage_ == SceneLoadOperation::Stage::Parsing) {
        op->join();
        // Skipped only when the parse left errors and no roots.
        if (!(op->def_.roots.empty() && !op->def_.ok())) library_.check(op->def_);
        if (!op->def_.ok()) {
            op->errors_ = op->def_.errors;
            op->done_ = true;
            op->stage_ = SceneLoadOperation::Stage::Done;
            pendingOp_.reset();
            fail(op->errors_, fmt::format("scene {} was not loaded: {} problem{}", op->name_, op->errors_.size(),
                                          op->errors_.size() == 1 ? "" : "s"));
            return;
        }
        op->stage_ = SceneLoadOperation::Stage::Ready;
        op->progress_ = 0.9f;
        return;
    }
    // Let go before replace(), or a load asked for by the new scene's awake would mark this
    // operation superseded; the local `op` keeps it alive.
    pendingOp_.reset();
    replace(op->def_, {op->name_, op->index_});
    op->def_ = {};
    op->stage_ = SceneLoadOperation::Stage::Done;
    op->progress_ = 1;
    op->done_ = true;
    op->succeeded_ = true;
}

void SceneManager::replace(const SceneDef& def, const Target& target) {
    std::vector<std::string> places;
    for (const ObjectDef& root : def.roots)
        if (!root.standIn.empty()) places.push_back(root.standIn);
    world_.keepTravellersFor(places); // a scene without the traveller's place leaves him behind
    world_.unloadScene();
    world_.setActiveScene({target.name, target.index});
    world_.beginBatch();
    std::vector<StandInUse> standIns;
    auto roots = library_.buildLoaded(world_, def, standIns);
    std::vector<GameObject*> claimed;
    for (const StandInUse& use : standIns) {
        if (use.came == StandInUse::Came::Traveller) claimed.push_back(use.object);
        world_.fillStandIn(use.standIn, *use.object);
    }
    world_.arrive(claimed);
    world_.endBatch();
    world_.tellKeptObjectsSceneLoaded();
    logDebug("scene {} loaded ({} objects)", target.name, def.objectCount);
    world_.events().emit("scene", {{"name", target.name}, {"index", target.index}});
    // With one Own, one Traveller and one other use, two events go out: by "traveller" and by
    // "chosen".
    for (const StandInUse& use : standIns)
        if (use.came != StandInUse::Came::Own)
            world_.events().emit("stand_in", {{"for", use.standIn},
                                              {"object", use.object->name()},
                                              {"by", use.came == StandInUse::Came::Traveller ? "traveller" : "chosen"}});
}

} // namespace pw
