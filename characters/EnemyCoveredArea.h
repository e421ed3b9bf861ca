#pragma once
// EnemyCoveredArea: switches an enemy's area object off once the enemy's death plays.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class Animator;

/// EnemyCoveredArea: switches an enemy's area object (`bounds`) off once the enemy's controller
/// plays its death state "Death_1", then rests.
class EnemyCoveredArea : public Component {
public:
    Ref<GameObject> bounds;
    Ref<Animator> m_Animator; ///< the enemy's animation controller; its own when not set

    void start() override;
    void update() override;
};

} // namespace pw
