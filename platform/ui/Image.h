#pragma once
// Image: a sprite (or a plain colour) in the element's rectangle, with a fill amount that cuts it
// horizontally, vertically or radially (loading bars, health bars, hold gauges).

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprites.h"

namespace pw {

class Image : public Graphic {
public:
    SpriteRef sprite;             ///< name under assets/ ("ui/round"); empty: plain colour
    UiFill fillMethod = UiFill::None;
    float fillAmount = 1;         ///< 0..1
    bool fillFromEnd = false;     ///< fill from the right / top / clockwise from the top
    /// Rounded corners, reference pixels, drawn with smooth edges at any size (half the shorter
    /// side or more: a pill, or a circle when square).
    float cornerRadius = 0;

    void setFillAmount(float amount);
    void setSprite(std::string name) { sprite.name = std::move(name); }
    void draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const override;
};

} // namespace pw
