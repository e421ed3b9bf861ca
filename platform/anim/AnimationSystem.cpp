/*
 * Drives the registered animation components from one world system, which passes each frame's
 * delta time to step. Components enter and leave three Ref lists through add and remove, and step
 * walks copies holding the live, enabled entries, so a change to a list does not disturb the loop.
 * The constructor publishes the service, then collects components that were enabled earlier; the
 * destructor undoes the system and service registrations.
 */
#include "platform/anim/AnimationSystem.h"

#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <algorithm>

namespace pw {

namespace {

template <class T>
void addOnce(std::vector<Ref<T>>& list, T& item) {
    // A component can be added both by the constructor's scan and by its own enabling; a second
    // entry would make it advance twice a frame.
    for (auto& r : list)
        if (r.get() == &item) return;
    list.emplace_back(item);
}

template <class T>
void removeFrom(std::vector<Ref<T>>& list, const T& item) {
    // Dead entries go out in the same sweep, so the list does not need a separate cleanup here.
    std::erase_if(list, [&](const Ref<T>& r) { return !r || r.get() == &item; });
}

/// Live, switched-on entries, dropping the dead ones.
template <class T>
std::vector<T*> live(std::vector<Ref<T>>& list) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    std::vector<T*> out;
    out.reserve(list.size());
    for (auto& r : list)
        if (r->isActiveAndEnabled()) out.push_back(r.get());
    return out;
}

} // namespace

AnimationSystem::AnimationSystem(World& world, AnimationSettings settings) : world_(world), library_(std::move(settings.directory)) {
    world_.services().provide(this);
    systemId_ = world_.addSystem(Phase::Animation, [this](World& w) { step(w.time().deltaTime); });
    // Components switched on before the service existed.
    for (Animator* a : world_.findObjectsOfType<Animator>())
        if (a->enabled()) add(*a);
    for (ClipAnimation* c : world_.findObjectsOfType<ClipAnimation>())
        if (c->enabled()) add(*c);
    for (CharacterRig* r : world_.findObjectsOfType<CharacterRig>())
        if (r->enabled()) add(*r);
}

AnimationSystem::~AnimationSystem() {
    world_.removeSystem(systemId_);
    // Clears the slot only if it still holds this object, so a system that has since replaced it
    // stays published.
    if (world_.services().get<AnimationSystem>() == this) world_.services().provide<AnimationSystem>(nullptr);
}

void AnimationSystem::add(Animator& a) { addOnce(animators_, a); }
void AnimationSystem::remove(const Animator& a) { removeFrom(animators_, a); }
void AnimationSystem::add(ClipAnimation& c) { addOnce(clips_, c); }
void AnimationSystem::remove(const ClipAnimation& c) { removeFrom(clips_, c); }
void AnimationSystem::add(CharacterRig& r) { addOnce(rigs_, r); }
void AnimationSystem::remove(const CharacterRig& r) { removeFrom(rigs_, r); }

void AnimationSystem::step(float seconds) {
    std::vector<Animator*> animators = live(animators_);
    for (Animator* a : animators) {
        a->advance(seconds);
        if (!a->applyRootMotion) continue;
        Vec3 delta = a->deltaPosition();
        Quat turn = a->deltaRotation();
        Transform& t = a->transform();
        // The turn is applied on the left, in world space, and normalizing keeps rounding from
        // building up over many frames. The position delta was computed before this turn, so the
        // order does not alter it.
        if (turn != Quat(1, 0, 0, 0)) t.setRotation(glm::normalize(turn * t.rotation()));
        // A mover that returns true has already moved the object; setting the position as well
        // would apply the step twice.
        if (delta != Vec3(0) && !(mover_ && mover_(a->gameObject(), delta))) t.setPosition(t.position() + delta);
    }
    for (ClipAnimation* c : live(clips_)) c->advance(seconds);

    // IK: goals are set afresh in each pass by the components that want them.
    Ref<Animator> keep;
    for (Animator* a : animators) {
        keep = a;
        a->clearIKGoals();
        const auto* data = a->controllerData();
        if (!data) continue;
        // An IK handler may destroy its own animator; keep then turns empty and the loop stops
        // before touching it again.
        for (std::size_t layer = 0; layer < data->layers.size() && keep; ++layer)
            if (data->layers[layer].ikPass) world_.sendAnimatorIK(a->gameObject(), int(layer));
    }

    for (CharacterRig* r : live(rigs_)) r->pose();
}

} // namespace pw
