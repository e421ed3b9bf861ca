#pragma once
// MinimapOnOffC: the M key shows or hides the minimap camera. The minimap keeps the player the
// follow camera follows (the character on foot, the car while driving) at its centre, and is out
// of sight while there is no one to follow (the follow camera is off, as in the therapy and the
// lessons).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class MinimapOnOffC : public Component {
public:
    Ref<GameObject> minimapCam; ///< the minimap camera's object
    Ref<GameObject> follow;     ///< optional: the follow camera's object, whose target the minimap centres on
    float height = 40;          ///< units above the followed player

    /// Shows or hides the minimap.
    void OnOffCamera();
    void start() override;
    void update() override;
    void lateUpdate() override;

private:
    bool wanted_ = true; ///< the player's choice (the M key)
};

} // namespace pw
