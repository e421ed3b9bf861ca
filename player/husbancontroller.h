#pragma once
// husbancontroller: on the husband. Walking into the car's boarding marker (tag "inpartical")
// puts him into the car and reports mission 1's first step; wheelshair shows or hides the
// wheelchair he pushes in mission 2 (and his hands' hold on it).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

namespace pw {

class MissionReports;
class playermanager;

class husbancontroller : public Component {
public:
    Ref<GameObject> modal;      ///< the husband's model, carries IKHands
    Ref<GameObject> wheelchair; ///< the wheelchair model

    /// "on" or "off"; any other text does nothing.
    void wheelshair(std::string onoff);

    void start() override;
    void onTriggerEnter(Component& other) override;

private:
    Ref<playermanager> plrmngr;
    Ref<MissionReports> lm;
};

} // namespace pw
