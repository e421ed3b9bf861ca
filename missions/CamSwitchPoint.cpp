/*
 * Deactivates its own object when a collider tagged m_Tag enters; nothing in the class switches
 * that object back on.
 */
#include "missions/CamSwitchPoint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace pw {

void CamSwitchPoint::onTriggerEnter(Component& other) {
    if (other.gameObject().compareTag(m_Tag)) gameObject().setActive(false);
}

PW_REGISTER_COMPONENT(CamSwitchPoint) {
    type.field("m_VehilceCam", &CamSwitchPoint::m_VehilceCam).field("m_Tag", &CamSwitchPoint::m_Tag);
}

} // namespace pw
