#pragma once
// PlayerControllerV2: moves a rigid-body character by its animation's root motion, steered by
// m_Horizontal / m_Vertical (-1..1), and feeds "Vertical" and "Horizontal" to the animator.
// StopPlayer stops it for good.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class Animator;
class Rigidbody;

class PlayerControllerV2 : public Component {
public:
    float m_Speed = 1; ///< root-motion multiplier

    void StopPlayer();
    [[nodiscard]] bool stopped() const { return stop; }
    /// Steering input, -1..1 each (nothing in the game sets it but StopPlayer).
    void setInput(float horizontal, float vertical) {
        m_Horizontal = horizontal;
        m_Vertical = vertical;
    }

    void start() override;
    void update() override;

private:
    float m_Horizontal = 0, m_Vertical = 0;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Animator> m_Animator;
    Vec3 m_Velocity{0};
    bool stop = false;
    float m_TurnAmount = 0, m_ForwardAmount = 0;
};

} // namespace pw
