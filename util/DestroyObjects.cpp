#include "util/DestroyObjects.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

#include <algorithm>

namespace pw {

namespace {
constexpr const char* kKickable = "Dragable";
constexpr const char* kResting = "Nothing";
} // namespace

void DestroyObjects::onControllerColliderHit(const ControllerHit& hit) {
    GameObject* other = hit.other;
    if (!enabled() || !other || !other->compareTag(kKickable)) return;
    auto* body = other->getComponent<Rigidbody>();
    if (!body) {
        // A scene mistake, not a reason to stop: the object stays where it is, said once.
        const bool said = std::any_of(warned_.begin(), warned_.end(), [&](const Ref<GameObject>& o) { return o.get() == other; });
        if (!said) {
            warned_.emplace_back(*other);
            logWarning("{}: DestroyObjects: '{}' is tagged \"Dragable\" but has no Rigidbody to kick", gameObject().path(),
                       other->path());
        }
        return;
    }
    body->addForce(transform().forward() * kKickForce);
    if (Transform* particle = other->transform().find("Particle")) particle->gameObject().setActive(true);
    other->setTag(kResting);
    resting_.push_back({Ref<GameObject>(*other), world().time().time + kKickCooldown});
    world().events().emit("kick", {{"by", gameObject().name()}, {"object", other->name()}});
}

void DestroyObjects::update() {
    // Kept here rather than in a timed sequence: a sequence would end with the kicker switched
    // off, leaving the object unkickable for good.
    const double now = world().time().time;
    std::erase_if(resting_, [now](const Resting& r) {
        GameObject* o = r.object.get();
        if (!o) return true;
        if (now < r.until) return false;
        o->setTag(kKickable);
        return true;
    });
}

void DestroyObjects::onDestroy() {
    for (const Resting& r : resting_)
        if (GameObject* o = r.object.get()) o->setTag(kKickable);
    resting_.clear();
}

PW_REGISTER_COMPONENT(DestroyObjects) {}

} // namespace pw
