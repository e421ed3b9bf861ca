/*
 * Walks a companion in a straight line over the ground to a marker. start() reads the marker's
 * position and turns the walk animation on; update() then moves and turns the object until it is
 * close enough, sends "companion_stop" and disables the component. Without a marker it is disabled
 * at once.
 */
#include "player/FriendController.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace pw {

void FriendController::start() {
    m_Animator = gameObject().getComponentInChildren<Animator>();
    GameObject* point = m_StoppingPoint.get();
    if (!point) {
        // Nowhere to go: the companion stands where it was placed.
        logWarning("FriendController {}: m_StoppingPoint is not set, the companion stays", gameObject().path());
        walking = false;
        setEnabled(false);
        return;
    }
    if (Animator* a = m_Animator.get()) a->setBool("walk", true);
    // Copied once, so moving the marker later does not redirect the companion.
    stopPoint = point->transform().position();
}

void FriendController::update() {
    const Vec3 here = transform().position();
    // Measured with height included, while the steps below keep the companion's own height. The
    // marker must therefore lie less than 1 unit above or below it for the stop to trigger.
    RMDist = glm::distance(here, stopPoint);
    if (RMDist < kStopDistance && walking) {
        if (Animator* a = m_Animator.get()) a->setBool("walk", false);
        walking = false;
        world().events().emit("companion_stop", {{"companion", gameObject().name()}});
        setEnabled(false);
        return;
    }
    if (!walking) return;
    // Our walk clips stay in place: the companion is carried along the ground towards the point.
    Vec3 toPoint = stopPoint - here;
    toPoint.y = 0;
    const float flat = glm::length(toPoint);
    // Directly above or below the point there is no direction to normalise or look along.
    if (flat < 1e-4f) return;
    // Capped at the remaining distance to prevent overshooting; at speed 1.5 a 0.02 s frame moves
    // 0.03 units.
    const float step = std::min(flat, speed * world().time().deltaTime);
    transform().setPosition(here + toPoint / flat * step);
    transform().lookAt({stopPoint.x, here.y, stopPoint.z});
}

PW_REGISTER_COMPONENT(FriendController) {
    type.field("m_StoppingPoint", &FriendController::m_StoppingPoint).field("speed", &FriendController::speed);
}

} // namespace pw
