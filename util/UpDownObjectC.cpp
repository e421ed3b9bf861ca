/*
 * Runs the bob rule each frame on the component's own fields, which are packed into a Bob,
 * advanced and written back.
 */
#include "util/UpDownObjectC.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "util/MotionRules.h"

namespace pw {

void UpDownObjectC::update() {
    motion::Bob bob{Vec3(moveX, moveY, moveZ), wait};
    transform().translate(motion::bobStep(bob, duration, world().time().deltaTime), Space::Self);
    // The fields are the only state kept between frames: without these writes the turn and the
    // elapsed wait would be lost.
    moveX = bob.speed.x;
    moveY = bob.speed.y;
    moveZ = bob.speed.z;
    wait = bob.wait;
}

PW_REGISTER_COMPONENT(UpDownObjectC) {
    type.field("moveX", &UpDownObjectC::moveX)
        .field("moveY", &UpDownObjectC::moveY)
        .field("moveZ", &UpDownObjectC::moveZ)
        .field("wait", &UpDownObjectC::wait)
        .field("duration", &UpDownObjectC::duration);
}

} // namespace pw
