#pragma once
// Panel: a coloured rectangle that groups a screen or popup; shown while its object is active.
// Showing and hiding (the object switched on or off, not destroyed) emits a `panel` event
// {name, active}, which scripts wait for.

#include "platform/ui/Graphic.h"

namespace pw {

class Panel : public Graphic {
public:
    float cornerRadius = 0; ///< reference pixels

    void onEnable() override;
    void onDisable() override;
    void draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const override;
    void show();
    void hide();
};

} // namespace pw
