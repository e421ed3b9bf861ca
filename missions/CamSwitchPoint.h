#pragma once
// CamSwitchPoint: a one-time camera switch marker; the first collider with tag `m_Tag` to enter
// switches the marker's object off.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

class CamSwitchPoint : public Component {
public:
    Ref<GameObject> m_VehilceCam; ///< the follow camera's object; kept for the scenes, nothing uses it
    std::string m_Tag;

    void onTriggerEnter(Component& other) override;
};

} // namespace pw
