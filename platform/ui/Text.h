#pragma once
// Text: a label. Optionally revealed letter by letter (`revealSpeed` letters per second); the
// reveal starts again whenever the label is switched on or its text changes.

#include "platform/ui/Graphic.h"

#include <string>

namespace pw {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    float fontSize = 32;          ///< reference pixels
    UiTextAlign align = UiTextAlign::MiddleCenter;
    bool wrap = true;
    float revealSpeed = 0;        ///< letters per second; 0 shows the whole text at once
    bool revealUnscaled = false;  ///< reveal in unscaled time (on while the game is paused)

    void setText(std::string value);
    /// The part shown now (whole UTF-8 letters).
    [[nodiscard]] std::string visibleText() const;
    /// Whether the whole text is shown.
    [[nodiscard]] bool revealed() const;

    void onEnable() override;
    void update() override;
    void draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const override;

private:
    float revealElapsed_ = 0; ///< seconds since the reveal started
};

} // namespace pw
