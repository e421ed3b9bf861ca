#pragma once
// FreezeRotation: keeps its object upright in world space (world rotation reset every frame).

#include "platform/core/Component.h"

namespace pw {

class FreezeRotation : public Component {
public:
    void lateUpdate() override;
};

} // namespace pw
