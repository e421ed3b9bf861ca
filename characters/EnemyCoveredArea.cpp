/*
 * Checks the animator's first layer each frame until the death state shows, then hides the area
 * and disables itself, so the switch happens once.
 */
#include "characters/EnemyCoveredArea.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace pw {

void EnemyCoveredArea::start() {
    // A reference already set wins over the search.
    if (!m_Animator) m_Animator = gameObject().getComponentInChildren<Animator>();
}

void EnemyCoveredArea::update() {
    Animator* animator = m_Animator.get();
    if (!animator || animator->currentStateName(0) != "Death_1") return;
    if (GameObject* area = bounds.get()) area->setActive(false);
    setEnabled(false);
}

PW_REGISTER_COMPONENT(EnemyCoveredArea) {
    type.field("bounds", &EnemyCoveredArea::bounds).field("m_Animator", &EnemyCoveredArea::m_Animator);
}

} // namespace pw
