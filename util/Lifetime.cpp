#include "util/Lifetime.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

void SelfDeactived::onTriggerEnter(Component& other) {
    // Touch events reach switched-off components too: being off is what keeps this one-shot.
    if (!enabled() || !other.gameObject().compareTag("Player")) return;
    gameObject().setActive(false);
    setEnabled(false);
}

void DestroyObjectC::start() { world().destroy(gameObject(), duration); }

void canoff::start() { startSequence(hideLater()); }

Sequence canoff::hideLater() {
    co_await wait(5.0f);
    gameObject().setActive(false);
}

PW_REGISTER_COMPONENT(SelfDeactived) {}

PW_REGISTER_COMPONENT(DestroyObjectC) { type.field("duration", &DestroyObjectC::duration); }

PW_REGISTER_COMPONENT(canoff) {}

} // namespace pw
