/*
 * Runs the enable and disable hooks when a component is switched, and forwards sequences and
 * delayed calls to the world and its scheduler, passing itself as their owner.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/World.h"

namespace pw {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already stored, but no hook runs while the object is inactive or the component
    // has not awoken.
    if (!object_->activeInHierarchy() || !awoken_) return;
    if (on) {
        onEnable();
        // A component switched on before its first start is handed to the world again; one that
        // has started gets onEnable alone.
        if (!started_) world().activateComponent(*this);
    } else {
        onDisable();
    }
}

SequenceHandle Component::startSequence(Sequence sequence) {
    if (!object_->activeInHierarchy()) {
        logWarning("{}: cannot start a timed sequence on the inactive object {}", type().displayName(), object_->path());
        return {};
    }
    return world().scheduler().start(*this, std::move(sequence), world().time());
}

void Component::stopSequence(SequenceHandle handle) { world().scheduler().stop(handle); }
void Component::stopAllSequences() { world().scheduler().stopAll(*this); }

void Component::invoke(std::string_view op, float delaySeconds) { world().invoke(*this, op, delaySeconds); }
void Component::cancelInvoke(std::string_view op) { world().cancelInvoke(*this, op); }
bool Component::isInvoking(std::string_view op) const { return world().isInvoking(*this, op); }

} // namespace pw
