#pragma once
// A TrueType font baked once into a signed-distance atlas (one atlas serves every text size), and
// the layout of UI labels: UTF-8, word wrap, the nine alignments.

#include "platform/ui/UiDrawList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class Font {
public:
    /// A glyph quad: screen pixels (x right, y down) and atlas coordinates 0..1.
    struct Quad {
        float x0, y0, x1, y1;
        float u0, v0, u1, v1;
    };

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads and bakes the font; false (and a log line naming the file) when it cannot.
    [[nodiscard]] bool load(const std::string& path);
    [[nodiscard]] bool loaded() const { return !atlas_.empty(); }

    [[nodiscard]] int atlasWidth() const { return atlasWidth_; }
    [[nodiscard]] int atlasHeight() const { return atlasHeight_; }
    /// One byte per texel: 128 on the outline, more inside.
    [[nodiscard]] const std::vector<std::uint8_t>& atlas() const { return atlas_; }

    /// Width in pixels of one line of text at `size` pixels.
    [[nodiscard]] float measure(std::string_view utf8, float size) const;
    /// Distance between baselines in pixels at `size` pixels.
    [[nodiscard]] float lineHeight(float size) const;
    /// Lines of text after wrapping to `width` pixels (explicit newlines always break).
    [[nodiscard]] std::vector<std::string> wrapLines(std::string_view utf8, float size, float width, bool wrap) const;
    /// Glyph quads of a label laid out in `rect`; appended to `out`.
    void layout(std::string_view utf8, const UiRect& rect, float size, UiTextAlign align, bool wrap, std::vector<Quad>& out) const;

private:
    struct Glyph {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; ///< bitmap box from the pen at the base size, pixels
        float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        float advance = 0;                   ///< at the base size, pixels
        bool present = false;
    };
    [[nodiscard]] const Glyph& glyph(char32_t c) const;

    std::vector<std::uint8_t> file_;
    std::vector<std::uint8_t> atlas_;
    int atlasWidth_ = 0, atlasHeight_ = 0;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0; ///< base size, pixels
    std::vector<Glyph> glyphs_;                    ///< by code point, 0..255
};

/// Decodes one code point from UTF-8 at `i` (advancing it); malformed bytes give U+FFFD.
char32_t decodeUtf8(std::string_view s, std::size_t& i);

} // namespace pw
