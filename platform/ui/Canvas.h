#pragma once
// Canvas: the root of a screen of UI. Its object covers the whole screen; its children are laid
// out inside the safe area. Canvases draw in order of `sortOrder` (higher on top, and hit first),
// then in scene order.

#include "platform/core/Component.h"

namespace pw {

class Canvas : public Component {
public:
    int sortOrder = 0; ///< higher draws on top and takes the pointer first

    void onEnable() override;
    void onDisable() override;
};

} // namespace pw
