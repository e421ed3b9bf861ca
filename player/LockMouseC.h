#pragma once
// LockMouseC: locks the pointer to the window when the scene starts.

#include "platform/core/Component.h"

namespace pw {

class LockMouseC : public Component {
public:
    void start() override;
};

} // namespace pw
