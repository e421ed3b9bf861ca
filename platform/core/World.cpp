/*
 * Owns the scene's objects and drives their components through each frame. New components are
 * awoken at once or at the end of a batch, get their start from a queue at the next frame, and
 * only then receive updates. Destroying is split in two: a request only marks and queues the
 * object, and the end of the frame runs the hooks and frees the memory, so pointers stay valid
 * while the frame's loops run. Hooks can change the scene, so lists of components to call are
 * mostly held as Refs and checked again before each call.
 */
#include "platform/core/World.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scheduler.h"

#include <algorithm>

namespace pw {
namespace {

/// Execution order for a stable sort of a list in creation order: a lower order runs first.
bool runsBefore(const Component* a, const Component* b) { return a->type().order < b->type().order; }

} // namespace

World::World() : scheduler_(std::make_unique<Scheduler>()) {
    for (const char* tag : {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"})
        tags_.insert(tag);
    // All 32 slots must exist before defineLayer, which writes by index. Slots without a name stay
    // empty, and layerByName skips them.
    layerNames_.resize(32);
    defineLayer(0, "Default");
    defineLayer(1, "TransparentFX");
    defineLayer(2, "Ignore Raycast");
    defineLayer(4, "Water");
    defineLayer(5, "UI");
    app_.setEvents(&events_);
    events_.setClock([this] { return std::pair<std::int64_t, double>{time_.frameCount, time_.unscaledTime}; });
}

// Clearing here runs the destroy hooks while the World's members still exist.
World::~World() { clear(); }

// [SECTION] objects ------------------------------------------------------------------------------

GameObject& World::createObject(std::string name, Transform* parent) {
    // Objects are held by unique_ptr, so the returned reference stays valid when the vector grows.
    objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& object = *objects_.back();
    if (parent) {
        parent->children_.push_back(&object.transform_);
        object.transform_.parent_ = parent;
        // Set directly rather than through propagateActive: a new object has no components yet
        // that would need a hook.
        object.activeInHierarchy_ = parent->gameObject().activeInHierarchy();
    } else {
        roots_.push_back(&object);
    }
    return object;
}

// Puts the object last among its new siblings. It does not look for cycles; Transform::setParent
// does that before calling.
void World::reparent(GameObject& object, Transform* parent) {
    detach(object);
    Transform& t = object.transform_;
    t.parent_ = parent;
    if (parent)
        parent->children_.push_back(&t);
    else
        roots_.push_back(&object);
    // The local pose is unchanged, but the world pose may differ under the new parent, so whoever
    // watches the version must notice.
    ++t.version_;
    propagateActive(object, parent ? parent->gameObject().activeInHierarchy() : true);
}

void World::detach(GameObject& object) {
    Transform& t = object.transform_;
    if (t.parent_)
        std::erase(t.parent_->children_, &t);
    else
        std::erase(roots_, &object);
    t.parent_ = nullptr;
}

void World::destroy(GameObject& object, float delaySeconds) {
    // The delay counts scaled time: 2 seconds asked for at time 10 fall due at 12, and never while
    // the time scale is 0. The object is not marked yet, so an immediate destroy can still come
    // first.
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({Ref<GameObject>(object), time_.time + delaySeconds});
        return;
    }
    // The mark keeps an object from being queued twice.
    if (object.destroyRequested_) return;
    object.destroyRequested_ = true;
    pendingDestroys_.emplace_back(object);
}

// The mark goes on the root, because unloadScene decides root by root what stays.
void World::dontDestroyOnLoad(GameObject& object) { object.transform_.root().gameObject().keep_ = true; }

void World::fillStandIn(const std::string& standIn, GameObject& object) {
    // Drops the earlier holder of this name along with entries whose object is gone, so a name has
    // at most one object.
    std::erase_if(places_, [&](const Traveller& t) { return !t.object || t.standIn == standIn; });
    places_.push_back({standIn, Ref<GameObject>(object)});
}

GameObject* World::standInFor(std::string_view standIn) const {
    for (const Traveller& t : places_)
        if (t.standIn == standIn) return t.object.get();
    return nullptr;
}

bool World::travel(GameObject& object, std::string standIn) {
    GameObject& root = object.transform_.root().gameObject();
    if (standInFor(standIn) != &root) {
        logDebug("{} does not travel as '{}': it is not in the scene's place for it", root.name(), standIn);
        return false;
    }
    // A name has one traveller and a root travels under one name; the latest call wins.
    std::erase_if(travellers_, [&](const Traveller& t) { return !t.object || t.standIn == standIn || t.object == &root; });
    travellers_.push_back({std::move(standIn), Ref<GameObject>(root)});
    return true;
}

GameObject* World::traveller(std::string_view standIn) const {
    for (const Traveller& t : travellers_)
        if (t.standIn == standIn) return t.object.get();
    return nullptr;
}

// Travellers without a matching place in the coming scene lose their entry, so unloadScene treats
// them like other roots.
void World::keepTravellersFor(const std::vector<std::string>& places) {
    std::erase_if(travellers_, [&](const Traveller& t) {
        return !t.object || std::find(places.begin(), places.end(), t.standIn) == places.end();
    });
}

void World::arrive(const std::vector<GameObject*>& claimed) {
    // Taking the list over ends the journey: from here on a traveller is an ordinary object of the
    // new scene, and must call travel again to survive the next load.
    auto travellers = std::move(travellers_);
    travellers_.clear();
    // Every traveller the loader kept has a place in the new scene; one that still found none
    // goes at the frame's end, the ordinary way.
    for (const Traveller& t : travellers)
        if (GameObject* o = t.object.get();
            o && !o->keep_ && std::find(claimed.begin(), claimed.end(), o) == claimed.end())
            destroy(*o);
    // Kept only until tellKeptObjectsSceneLoaded, which uses it to tell the arrivals apart from
    // objects built with the scene.
    arrived_.assign(claimed.begin(), claimed.end());
}

void World::tellKeptObjectsSceneLoaded() {
    auto arrived = std::move(arrived_);
    arrived_.clear();
    // Everyone to be told is collected first, since a sceneLoaded hook may create or destroy
    // objects and change roots_.
    std::vector<Ref<Component>> told;
    for (GameObject* r : roots_)
        if (!r->dead_ && (r->keep_ || std::find(arrived.begin(), arrived.end(), r) != arrived.end()))
            for (Component* c : r->getComponentsInChildren<Component>(true)) told.emplace_back(c);
    for (auto& ref : told)
        if (Component* c = ref.get()) c->sceneLoaded();
}

GameObject* World::instantiate(std::string_view templateName, Vec3 position, Quat rotation, Transform* parent) {
    if (!templateFactory_) {
        logError("instantiate {}: no templates are loaded", templateName);
        return nullptr;
    }
    // The limit is checked before building, so the last template allowed may take the total past
    // it.
    if (instantiatedThisFrame_ >= kMaxInstantiatedPerFrame) {
        // Said once a frame: a spawner in a loop would otherwise fill the log as fast as memory.
        if (!instantiateRefused_) {
            instantiateRefused_ = true;
            std::string text = fmt::format("instantiate {}: refused, this frame made {} objects from templates already "
                                           "(the most one frame may make is {}); does a template spawn copies of itself?",
                                           templateName, instantiatedThisFrame_, kMaxInstantiatedPerFrame);
            logError("{}", text);
            events_.emit("error", {{"text", text}});
        }
        return nullptr;
    }
    // Counts objects rather than calls: a template with ten children uses up eleven of the frame's
    // allowance. Objects made before a failed build count too.
    const std::size_t before = objects_.size();
    GameObject* copy = templateFactory_(*this, templateName, parent);
    if (objects_.size() > before) instantiatedThisFrame_ += objects_.size() - before;
    if (!copy) return nullptr;
    // The pose is given in world space, so it is set after the copy has its parent.
    copy->transform().setPosition(position);
    copy->transform().setRotation(rotation);
    return copy;
}

// [SECTION] finding ------------------------------------------------------------------------------

void World::visit(const std::function<bool(GameObject&)>& fn, bool includeInactive) const {
    // Depth first with an explicit stack; a root list copy keeps this safe if fn creates objects.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->dead_ || (!includeInactive && !o->activeInHierarchy_)) continue; // a destroyed root waits to leave roots_
        if (!fn(*o)) return;
        const auto& kids = o->transform_.children_;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
}

// A name with a slash is a path whose first part must be a root: "Canvas/Popup/OK" tries each
// active root called Canvas and looks for Popup/OK below it. A plain name searches the whole
// active scene depth first. Inactive results are not returned either way.
GameObject* World::find(std::string_view nameOrPath) const {
    if (nameOrPath.find('/') != std::string_view::npos) {
        auto slash = nameOrPath.find('/');
        std::string_view rootName = nameOrPath.substr(0, slash);
        for (GameObject* r : roots_) {
            if (r->dead_ || !r->activeInHierarchy_ || r->name_ != rootName) continue;
            Transform* t = r->transform_.find(nameOrPath.substr(slash + 1));
            if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
        }
        return nullptr;
    }
    GameObject* found = nullptr;
    visit([&](GameObject& o) {
        if (o.name_ == nameOrPath) found = &o;
        return !found;
    });
    return found;
}

World::TagResult World::findGameObjectsWithTag(std::string_view tag) const {
    TagResult result;
    // Lets the caller tell an undefined tag from a defined one that no active object carries.
    result.tagDefined = isTagDefined(tag);
    if (!result.tagDefined) {
        logError("tag '{}' is not defined", tag);
        return result;
    }
    visit([&](GameObject& o) {
        if (o.tag_ == tag) result.objects.push_back(&o);
        return true;
    });
    return result;
}

GameObject* World::findGameObjectWithTag(std::string_view tag) const {
    auto result = findGameObjectsWithTag(tag);
    return result.objects.empty() ? nullptr : result.objects.front();
}

void World::defineLayer(int layer, std::string name) {
    if (layer < 0 || layer >= 32) return;
    layerNames_[std::size_t(layer)] = std::move(name);
}

int World::layerByName(std::string_view name) const {
    for (std::size_t i = 0; i < layerNames_.size(); ++i)
        if (!layerNames_[i].empty() && layerNames_[i] == name) return int(i);
    return -1;
}

std::string World::layerName(int layer) const {
    return layer >= 0 && layer < 32 ? layerNames_[std::size_t(layer)] : std::string{};
}

// [SECTION] time and scheduled calls -------------------------------------------------------------

void World::setTimeScale(float scale) {
    if (scale < 0) scale = 0;
    // Setting the same scale again sends no event.
    if (scale == time_.timeScale) return;
    time_.timeScale = scale;
    events_.emit("timescale", {{"value", scale}});
}

void World::invoke(Component& target, std::string_view op, float delaySeconds) {
    // An unknown operation is reported here, where the caller's mistake is, and nothing is
    // scheduled.
    if (!target.type().findOp(op)) {
        logWarning("{}: {} has no operation '{}' to schedule", target.gameObject().path(), target.type().displayName(), op);
        return;
    }
    scheduler_->invoke(target, op, delaySeconds, time_);
}

void World::cancelInvoke(const Component& target, std::string_view op) { scheduler_->cancelInvoke(target, op); }

bool World::isInvoking(const Component& target, std::string_view op) const { return scheduler_->isInvoking(target, op); }

// [SECTION] lifecycle ----------------------------------------------------------------------------

void World::registerComponent(Component& c) {
    // The number records creation order and breaks ties between components of equal execution
    // order.
    c.seq_ = nextSeq_++;
    added_.push_back(&c);
    // During a batch awake waits for endBatch, so that objects built together all exist before the
    // first awake runs.
    if (batchDepth_ > 0) {
        batch_.emplace_back(c);
        return;
    }
    if (c.object_->activeInHierarchy_) activateComponent(c);
}

// Runs each time a component's object becomes active: awake happens once in its life, onEnable on
// each activation. A disabled component is still awoken, but gets no onEnable and no place in the
// start queue.
void World::activateComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // awake may have switched the object or the component off
    if (!c.object_->activeInHierarchy_ || !c.enabled_) return;
    c.onEnable();
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.emplace_back(c);
    }
}

void World::endBatch() {
    // Batches nest; only the outermost end does the work.
    if (batchDepth_ == 0 || --batchDepth_ > 0) return;
    auto batch = std::move(batch_);
    batch_.clear();
    std::vector<Component*> list;
    for (auto& ref : batch)
        if (Component* c = ref.get()) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), runsBefore);
    // Back to Refs, because an awake may destroy components later in the list.
    std::vector<Ref<Component>> ordered(list.begin(), list.end());
    // Components on inactive objects are passed over; propagateActive activates them once their
    // object is switched on.
    for (auto& ref : ordered)
        if (Component* c = ref.get(); c && c->object_->activeInHierarchy_) activateComponent(*c);
}

void World::propagateActive(GameObject& object, bool parentActive) {
    bool now = parentActive && object.activeSelf_;
    // Children depend only on this value, so when it stays the same the whole subtree can be
    // skipped.
    if (now == object.activeInHierarchy_) return;
    object.activeInHierarchy_ = now;
    // Inside a batch only the flags change; endBatch activates the components afterwards.
    if (batchDepth_ == 0) {
        if (now) {
            std::vector<Ref<Component>> list;
            for (auto& c : object.components_) list.emplace_back(c.get());
            for (auto& ref : list)
                if (Component* c = ref.get(); c && object.activeInHierarchy_) activateComponent(*c);
        } else {
            // Sequences end before the disable hooks run.
            scheduler_->stopAllOn(object);
            std::vector<Ref<Component>> list;
            for (auto& c : object.components_) list.emplace_back(c.get());
            for (auto& ref : list)
                if (Component* c = ref.get(); c && c->awoken_ && c->enabled_) c->onDisable();
        }
    }
    // A hook above may have changed the object again; children follow what it is now.
    auto children = object.transform_.children_;
    for (Transform* child : children) propagateActive(child->gameObject(), object.activeInHierarchy_);
}

void World::runPendingStarts() {
    if (startQueue_.empty()) return;
    // Components queued by a start hook land in the fresh queue and start on the next frame.
    auto queue = std::move(startQueue_);
    startQueue_.clear();
    std::vector<Component*> list;
    for (auto& ref : queue)
        if (Component* c = ref.get()) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [](Component* a, Component* b) {
        if (a->type().order != b->type().order) return a->type().order < b->type().order;
        return a->seq_ < b->seq_;
    });
    std::vector<Ref<Component>> ordered(list.begin(), list.end());
    for (auto& ref : ordered) {
        Component* c = ref.get();
        if (!c) continue;
        // Cleared before the checks below, so a component that is switched off now can be queued
        // again by its next activation.
        c->startQueued_ = false;
        if (c->started_) continue;
        if (!c->isActiveAndEnabled()) continue; // queued again when switched back on
        c->started_ = true;
        c->start();
    }
}

// Calls fn on the components whose type declares the hook. The started_ test keeps updates from
// arriving before start has run.
template <class Fn>
void World::dispatch(std::uint32_t hook, Fn&& fn) {
    // Components added during the loop join at the next frame; destroyed ones leave at the frame's
    // end, so the list is stable here.
    for (std::size_t i = 0, n = components_.size(); i < n; ++i) {
        Component* c = components_[i];
        if ((c->type_->hooks & hook) && c->started_ && c->enabled_ && c->object_->activeInHierarchy_) fn(*c);
    }
}

// [SECTION] hooks from the physics and animation ---------------------------------------------------

namespace {
template <class Fn>
void forEachComponent(GameObject& object, Fn&& fn) {
    if (!object.activeInHierarchy()) return;
    // Gathered before any hook runs, so components added by a hook are not called and destroyed
    // ones drop out. Disabled components are called too unless fn filters them, as sendAnimatorIK
    // does.
    std::vector<Ref<Component>> list;
    for (auto& c : object.components()) list.emplace_back(c.get());
    for (auto& ref : list)
        if (Component* c = ref.get()) fn(*c);
}
} // namespace

void World::sendTriggerEnter(GameObject& o, Component& other) {
    // One handler may destroy the other component; the remaining handlers are then skipped.
    Ref<Component> keep(other);
    forEachComponent(o, [&](Component& c) {
        if (keep) c.onTriggerEnter(*keep);
    });
}
void World::sendTriggerExit(GameObject& o, Component& other) {
    Ref<Component> keep(other);
    forEachComponent(o, [&](Component& c) {
        if (keep) c.onTriggerExit(*keep);
    });
}
void World::sendCollisionEnter(GameObject& o, const Collision& collision) {
    forEachComponent(o, [&](Component& c) { c.onCollisionEnter(collision); });
}
void World::sendControllerHit(GameObject& o, const ControllerHit& hit) {
    forEachComponent(o, [&](Component& c) { c.onControllerColliderHit(hit); });
}
void World::sendAnimatorIK(GameObject& o, int layer) {
    forEachComponent(o, [&](Component& c) {
        if (c.enabled()) c.onAnimatorIK(layer);
    });
}

// [SECTION] systems and the frame ----------------------------------------------------------------

int World::addSystem(Phase phase, std::function<void(World&)> fn, int priority) {
    int id = nextSystemId_++;
    System s{id, phase, priority, std::move(fn)};
    // Keeps the list sorted by phase, then priority, lower first. upper_bound puts a newcomer
    // behind its equals, so systems of the same priority run in the order they were added.
    auto at = std::upper_bound(systems_.begin(), systems_.end(), s, [](const System& a, const System& b) {
        return a.phase != b.phase ? a.phase < b.phase : a.priority < b.priority;
    });
    systems_.insert(at, std::move(s));
    return id;
}

void World::removeSystem(int id) {
    std::erase_if(systems_, [id](const System& s) { return s.id == id; });
}

void World::runSystems(Phase phase) {
    // Systems may be added or removed by the ones running; walk a copy of this phase's list.
    std::vector<std::function<void(World&)>> list;
    for (auto& s : systems_)
        if (s.phase == phase) list.push_back(s.fn);
    for (auto& fn : list) fn(*this);
}

void World::frame(float unscaledSeconds) {
    if (unscaledSeconds < 0) unscaledSeconds = 0;
    instantiatedThisFrame_ = 0;
    instantiateRefused_ = false;
    time_.frameCount += 1;
    time_.unscaledDeltaTime = unscaledSeconds;
    time_.unscaledTime += unscaledSeconds;
    time_.deltaTime = unscaledSeconds * time_.timeScale;
    time_.time += time_.deltaTime;

    // Components added since the last frame join the update list in execution order.
    if (!added_.empty()) {
        auto inOrder = [](Component* a, Component* b) {
            if (a->type_->order != b->type_->order) return a->type_->order < b->type_->order;
            return a->seq_ < b->seq_;
        };
        // Only the newcomers are sorted; merging keeps the frame cost low when objects spawn often.
        std::sort(added_.begin(), added_.end(), inOrder);
        // components_ is already sorted from earlier frames, which inplace_merge relies on.
        auto middle = components_.insert(components_.end(), added_.begin(), added_.end());
        std::inplace_merge(components_.begin(), middle, components_.end(), inOrder);
        added_.clear();
    }

    runSystems(Phase::Input);
    // Starts come before the fixed steps and updates, so a component added last frame gets both in
    // the frame it starts.
    runPendingStarts();

    fixedAccumulator_ += time_.deltaTime;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    // With 0.02 s steps, a frame of 0.05 s runs two steps and carries about 0.01 s over. The small
    // tolerance keeps rounding from putting off a step that is due.
    while (fixedAccumulator_ + 1e-9 >= step && steps < maxFixedSteps_) {
        fixedAccumulator_ -= step;
        ++steps;
        dispatch(kHookFixedUpdate, [](Component& c) { c.fixedUpdate(); });
        runSystems(Phase::FixedStep);
    }
    // After the most steps allowed, at most one step's worth is carried over; the rest of a long
    // stall is dropped, so slow frames do not pile up more and more work.
    if (steps == maxFixedSteps_) fixedAccumulator_ = std::min(fixedAccumulator_, step);

    runSystems(Phase::PreUpdate);
    dispatch(kHookUpdate, [](Component& c) { c.update(); });
    runSystems(Phase::PostUpdate);
    scheduler_->tick(time_);
    dispatch(kHookLateUpdate, [](Component& c) { c.lateUpdate(); });
    runSystems(Phase::Animation);
    dispatch(kHookGui, [](Component& c) { c.onGUI(); });
    runSystems(Phase::Ui);
    runSystems(Phase::Draw);
    // Comes after drawing, so an object destroyed during the frame remains in place until its end.
    processDestroys(false);
    runSystems(Phase::EndFrame);
}

// [SECTION] destroying ---------------------------------------------------------------------------

void World::processDestroys(bool all) {
    // Moves the delayed requests that are due, or all of them when asked, into the pending list.
    // Resetting the Ref marks an entry as handled; the erase below also drops entries whose object
    // went by other means.
    for (auto& d : delayedDestroys_) {
        if (!d.object || !(all || time_.time >= d.due)) continue;
        if (!d.object->destroyRequested_) {
            d.object->destroyRequested_ = true;
            pendingDestroys_.push_back(d.object);
        }
        d.object.reset();
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !d.object; });
    // Destroy hooks may ask for more destroys; keep going until none are left.
    while (!pendingDestroys_.empty()) {
        auto list = std::move(pendingDestroys_);
        pendingDestroys_.clear();
        for (auto& ref : list)
            if (GameObject* o = ref.get()) destroyNow(*o);
    }
    removeDeadRoots();
    freeDestroyed();
}

void World::destroyNow(GameObject& object) {
    // Already ended along with a parent earlier in the same pass.
    if (object.dead_) return;
    // Switch the subtree off (disable hooks), then run the destroy hooks, children first.
    if (object.activeInHierarchy_) {
        object.activeSelf_ = false;
        propagateActive(object, false);
    }
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The whole subtree is marked before any destroy hook runs, so searches made by the hooks
        // no longer find it.
        o->dead_ = true;
        subtree.push_back(o);
        for (Transform* c : o->transform_.children_) stack.push_back(&c->gameObject());
    }
    // Parents were added before their children, so walking backwards reaches children first.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* o = *it;
        // Needed here too, because an object that was already inactive did not pass through the
        // switch-off above.
        scheduler_->stopAllOn(*o);
        for (auto& c : o->components_)
            if (c->awoken_) c->onDestroy();
    }
    // The hooks may have re-parented things; detach the object now and free the subtree later.
    // A root leaves roots_ in one pass for all of them (removeDeadRoots): taking each out on its
    // own made unloading a scene of many roots grow with the square of their number.
    if (object.transform_.parent_) detach(object);
    else deadRoots_ = true;
    freed_.insert(freed_.end(), subtree.begin(), subtree.end());
}

void World::removeDeadRoots() {
    if (!deadRoots_) return;
    deadRoots_ = false;
    std::erase_if(roots_, [](const GameObject* r) { return r->dead_; });
}

void World::freeDestroyed() {
    if (freed_.empty()) return;
    // Every object in freed_ is marked dead and nothing else is: the mark answers "is it going"
    // without a search, which matters when a busy scene spawns and ends objects every frame.
    auto isGone = [](const Component* c) { return c->gameObject().dead_; };
    // Components leave the update lists before their objects are freed, as isGone reads the mark
    // through the component's object.
    std::erase_if(components_, isGone);
    std::erase_if(added_, isGone);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& p) { return p->dead_; });
    freed_.clear();
}

void World::unloadScene() {
    places_.clear();
    // Gathered first, since destroy hooks may change roots_. Kept roots and travellers stay, with
    // all their children.
    std::vector<Ref<GameObject>> doomed;
    auto travelling = [&](const GameObject* r) {
        return std::any_of(travellers_.begin(), travellers_.end(), [&](const Traveller& t) { return t.object == r; });
    };
    for (GameObject* r : roots_)
        if (!r->keep_ && !travelling(r)) doomed.emplace_back(r);
    for (auto& ref : doomed)
        if (GameObject* o = ref.get()) {
            o->destroyRequested_ = true;
            destroyNow(*o);
        }
    removeDeadRoots();
    freeDestroyed();
    // Requests for objects freed just now are dropped; those for surviving objects wait for the
    // end of the frame.
    std::erase_if(pendingDestroys_, [](const Ref<GameObject>& r) { return !r; });
}

// Unlike unloadScene this also ends kept objects and travellers, and forgets the destroys and
// scheduled calls still waiting.
void World::clear() {
    std::vector<Ref<GameObject>> all(roots_.begin(), roots_.end());
    for (auto& ref : all)
        if (GameObject* o = ref.get()) {
            o->destroyRequested_ = true;
            destroyNow(*o);
        }
    removeDeadRoots();
    freeDestroyed();
    pendingDestroys_.clear();
    delayedDestroys_.clear();
    scheduler_->clear();
}

} // namespace pw
