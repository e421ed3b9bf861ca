#pragma once
// Canvas: the root of a screen of UI. Its object covers the whole screen; its children are laid
// out inside the safe area. Canvases draw in order of `sortOrder` (higher on top, and hit first),
// then in scene order.

#include "platform/core/Component.h"

namespace pw {

class Canvas : public Component {
public:
    int sortOrder = 0; ///< higher draws on top and takes the pointer first
    /// An overlay (the ad service's own canvas) is laid out on the whole screen, scaled by height,
    /// and ignores the strips reserved for the banner: it is what lies in them.
    bool overlay = false;
    /// On a canvas inside another (a popup in the HUD's canvas): it draws and takes the pointer by
    /// its own `sortOrder` among the top canvases instead of in its parent's scene order, laid
    /// out in the screen's safe area as a child of a full-screen canvas would be.
    bool overrideSorting = false;

    void onEnable() override;
    void onDisable() override;
};

} // namespace pw
