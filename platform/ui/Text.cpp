/*
 * Draws a label whose visible part can grow with time. The update adds to an elapsed clock, and
 * the visible part is worked out from that clock on each request, so drawing and the finished test
 * agree. Switching the label on or setting a different text puts the clock back to zero.
 */
#include "platform/ui/Text.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <cmath>

namespace pw {
namespace {

/// Byte length of the first `letters` UTF-8 letters of `s` (all of it when it has fewer).
std::size_t letterBytes(const std::string& s, std::size_t letters) {
    std::size_t i = 0;
    while (i < s.size() && letters > 0) {
        // Takes the lead byte, then the loop below takes the bytes of form 10xxxxxx. An accented
        // letter stored as two bytes, followed by "a", gives 2 for one letter.
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i; // continuation bytes
        --letters;
    }
    return i;
}

} // namespace

void Text::setText(std::string value) {
    // Setting the same text again does not disturb a running reveal.
    if (value == text) return;
    text = std::move(value);
    revealElapsed_ = 0;
}

void Text::onEnable() { revealElapsed_ = 0; }

void Text::update() {
    advance();
    // The clock stops once everything is shown.
    if (revealSpeed > 0 && !revealed()) {
        const Time& t = world().time();
        revealElapsed_ += revealUnscaled ? t.unscaledDeltaTime : t.deltaTime;
    }
}

std::string Text::visibleText() const {
    if (revealSpeed <= 0) return text;
    // A little slack so that 0.5 s at 10 letters/s shows 5 letters despite float rounding.
    auto letters = std::size_t(std::floor(double(revealElapsed_) * revealSpeed + 1e-4));
    // The cut falls between letters, so no partial UTF-8 sequence is drawn.
    return text.substr(0, letterBytes(text, letters));
}

// The visible part is a prefix of the text, so equal byte lengths mean equal strings.
bool Text::revealed() const { return visibleText().size() == text.size(); }

void Text::draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const {
    UiDrawCommand c;
    c.kind = UiDrawCommand::Kind::Text;
    c.rect = rect;
    c.color = drawColor(tint);
    c.text = visibleText();
    c.fontSize = fontSize * scale;
    c.align = align;
    c.wrap = wrap;
    list.commands.push_back(std::move(c));
}

namespace {
// The lambda runs during static initialisation for its side effect; the bool only gives it
// something to initialise.
const bool kAlignNames = [] {
    registerEnum<UiTextAlign>("UiTextAlign",
                              {{"UpperLeft", UiTextAlign::UpperLeft}, {"UpperCenter", UiTextAlign::UpperCenter},
                               {"UpperRight", UiTextAlign::UpperRight}, {"MiddleLeft", UiTextAlign::MiddleLeft},
                               {"MiddleCenter", UiTextAlign::MiddleCenter}, {"MiddleRight", UiTextAlign::MiddleRight},
                               {"LowerLeft", UiTextAlign::LowerLeft}, {"LowerCenter", UiTextAlign::LowerCenter},
                               {"LowerRight", UiTextAlign::LowerRight}});
    return true;
}();
} // namespace

PW_REGISTER_COMPONENT(Text) {
    describeGraphic(type);
    type.field("text", &Text::text)
        .field("fontSize", &Text::fontSize)
        .field("align", &Text::align)
        .field("wrap", &Text::wrap)
        .field("revealSpeed", &Text::revealSpeed)
        .field("revealUnscaled", &Text::revealUnscaled)
        .op("setText", &Text::setText);
}

} // namespace pw
