#pragma once
// MinimapOnOffC: the M key shows or hides the minimap camera.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class MinimapOnOffC : public Component {
public:
    Ref<GameObject> minimapCam; ///< the minimap camera's object

    /// Flips the minimap camera's active flag.
    void OnOffCamera();
    void update() override;
};

} // namespace pw
