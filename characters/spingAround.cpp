/*
 * Each frame update() starts a swing() unless one is already waiting; a second later swing() steps
 * the working copy of the limits with nextSwingLimits() and writes it to the hinge.
 */
#include "characters/spingAround.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace pw {

// With maxfactor 15 and max 0, successive calls give max 3, 6, 9, 12, 15, then turn: 12, 9, 6, 3,
// 0, and 3 again.
void nextSwingLimits(JointLimits& limit, float& maxfactor) {
    constexpr float kStep = 3;
    constexpr float kOpen = 15;
    if (limit.max < kOpen && maxfactor == kOpen) {
        limit.min -= kStep;
        limit.max += kStep;
    } else if (limit.max >= kOpen) {
        maxfactor = 0;
        limit.max -= kStep;
        limit.min += kStep;
    } else if (limit.max > 0 && maxfactor == 0) {
        limit.max -= kStep;
        limit.min += kStep;
    } else if (limit.max <= 0) {
        maxfactor = kOpen;
        limit.max += kStep;
        limit.min -= kStep;
    }
}

void spingAround::start() {
    spin = gameObject().getComponent<HingeJoint>();
    if (HingeJoint* h = spin.get()) limit = h->limits;
    else logWarning("{}: spingAround needs a HingeJoint on its object; it stands still", gameObject().path());
}

void spingAround::update() {
    if (go && spin) startSequence(swing());
}

Sequence spingAround::swing() {
    // Lowered before the wait, so update() starts no second step during that second.
    go = false;
    co_await wait(1);
    nextSwingLimits(limit, maxfactor);
    if (HingeJoint* h = spin.get()) h->limits = limit;
    go = true;
}

PW_REGISTER_COMPONENT(spingAround) {
    type.field("spin", &spingAround::spin)
        .field("limit", &spingAround::limit)
        .field("go", &spingAround::go)
        .field("maxfactor", &spingAround::maxfactor);
}

} // namespace pw
