/*
 * Turns the steering input into animator parameters and drives the rigid body from the animator's
 * root motion, so the animation sets the ground speed and the input only selects it. Vertical
 * speed stays the body's own. Once StopPlayer has set stop, update returns at once.
 */
#include "player/PlayerControllerV2.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

#include <cmath>

namespace pw {

void PlayerControllerV2::start() {
    m_Rigidbody = getComponent<Rigidbody>();
    m_Animator = getComponent<Animator>();
}

void PlayerControllerV2::update() {
    if (stop) return;
    m_Velocity = kForward * m_Vertical + kRight * m_Horizontal;
    // Full input on both axes has a length of about 1.41 and is cut to 1, about 0.71 each; shorter
    // input keeps its size.
    if (glm::length(m_Velocity) > 1) m_Velocity = glm::normalize(m_Velocity);
    const float dt = world().time().deltaTime;
    Animator* animator = m_Animator.get();
    const Vec3 wanted = animator ? animator->deltaPosition() * m_Speed / dt : Vec3(0);
    m_TurnAmount = std::atan2(m_Velocity.x, m_Velocity.z);
    m_ForwardAmount = m_Velocity.z;
    if (Rigidbody* body = m_Rigidbody.get()) {
        const float vertical = body->velocity().y;
        // A deltaTime of 0 makes the division above give infinity or NaN; the body then keeps its
        // velocity instead of receiving it.
        if (std::isfinite(wanted.x) && std::isfinite(wanted.z) && std::isfinite(vertical))
            body->setVelocity({wanted.x, vertical, wanted.z});
    }
    if (!animator) return;
    animator->setFloat("Vertical", m_ForwardAmount);
    float rate = 0;
    if (m_Horizontal > 0.5f && m_Horizontal <= 1) rate = 45;
    else if (m_Horizontal >= -1 && m_Horizontal <= -0.5f) rate = -45;
    if (rate != 0) {
        animator->setFloat("Horizontal", m_TurnAmount);
        transform().rotate(kUp, rate * dt);
    } else {
        animator->setFloat("Horizontal", 0);
    }
}

void PlayerControllerV2::StopPlayer() {
    m_Horizontal = 0;
    m_Vertical = 0;
    if (Animator* animator = m_Animator.get()) {
        animator->setFloat("Horizontal", 0);
        animator->setFloat("Vertical", 0);
    }
    stop = true;
}

PW_REGISTER_COMPONENT(PlayerControllerV2) {
    type.field("m_Speed", &PlayerControllerV2::m_Speed).op("StopPlayer", &PlayerControllerV2::StopPlayer);
}

} // namespace pw
