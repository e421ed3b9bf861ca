#pragma once
// Graphic: the base of what a UI object draws (panel, image, text): a colour, whether it takes
// the pointer, and an alpha fade. The fade multiplies the colour's alpha; a faded alpha stays
// after the fade ends, also while the object is switched off and on again.

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/ui/UiDrawList.h"

namespace pw {

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true; ///< takes the pointer (and blocks what lies under it)

    /// Fades the alpha multiplier to `alpha` (0..1) over `seconds`, of unscaled time when
    /// `ignoreTimeScale`, else of scaled time. A zero duration sets it at once.
    void crossFadeAlpha(float alpha, float seconds, bool ignoreTimeScale);
    /// Sets the alpha multiplier now, ending a running fade.
    void setAlpha(float alpha);
    [[nodiscard]] float alpha() const { return fadeAlpha_; }
    [[nodiscard]] bool fading() const { return fadeDuration_ > 0; }
    void setColor(Color c) { color = c; }

    /// Colour as drawn: colour x tint, alpha x the fade multiplier.
    [[nodiscard]] Color drawColor(Color tint = {}) const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a * fadeAlpha_};
    }
    /// Appends this graphic's draw commands for its rectangle (screen pixels).
    virtual void draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const = 0;

    void update() override;

protected:
    /// Fades and other per-frame effects; subclasses that override update call this.
    void advance();

private:
    float fadeAlpha_ = 1;
    float fadeFrom_ = 1;
    float fadeTo_ = 1;
    float fadeElapsed_ = 0;
    float fadeDuration_ = 0;
    bool fadeUnscaled_ = false;
};

/// Registers the fields and operations every graphic shares, for a graphic type T.
template <class T>
void describeGraphic(TypeBuilder<T>& type) {
    type.field("color", static_cast<Color T::*>(&Graphic::color))
        .field("raycastTarget", static_cast<bool T::*>(&Graphic::raycastTarget))
        .op("setColor", &Graphic::setColor)
        .op("crossFadeAlpha", &Graphic::crossFadeAlpha)
        .op("setAlpha", &Graphic::setAlpha);
}

} // namespace pw
