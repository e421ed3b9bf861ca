#pragma once
// DestroyObjects: the player kicks loose things. Sits beside the character's capsule mover; when
// the mover runs into an object tagged "Dragable" it pushes that object's rigid body along the
// character's forward axis, shows the object's "Particle" child, and retags it "Nothing" for 4 s
// of game time so one bump is one kick.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace pw {

class GameObject;

class DestroyObjects : public Component {
public:
    static constexpr float kKickForce = 1000;    ///< newtons, over one physics step
    static constexpr float kKickCooldown = 4.0f; ///< scaled seconds before the object can be kicked again

    void update() override;
    void onDestroy() override;
    void onControllerColliderHit(const ControllerHit& hit) override;

private:
    struct Resting {
        Ref<GameObject> object;
        double until = 0; ///< game time at which it is "Dragable" again
    };
    std::vector<Resting> resting_;        ///< kicked objects waiting to be kickable again
    std::vector<Ref<GameObject>> warned_; ///< "Dragable" objects without a body, said once each
};

} // namespace pw
