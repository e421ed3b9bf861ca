#pragma once
// SwitchAimModeC: the P key calls SwitchMode, which changes nothing (the aim modes of the
// adventure kit are not part of this game).

#include "platform/core/Component.h"

namespace pw {

class SwitchAimModeC : public Component {
public:
    float targetHeightNormal = 1.6f;  ///< not read
    float targetHeightRayCast = 1.2f; ///< not read

    void SwitchMode() {}
    void update() override;
};

} // namespace pw
