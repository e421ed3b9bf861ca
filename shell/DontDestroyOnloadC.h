#pragma once
// Keeps its scene object (its root) alive across scene loads.

#include "platform/core/Component.h"

namespace pw {

class DontDestroyOnloadC : public Component {
public:
    void awake() override;
};

} // namespace pw
