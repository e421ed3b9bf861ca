/*
 * Bakes a TrueType file into a single distance-field atlas and lays out UTF-8 text with it. load
 * fills the metrics, the atlas and the glyph table at a fixed base height, and the text methods
 * scale those numbers by size / kBasePixels. layout breaks the text with wrapLines, places each
 * line by its measured width, and appends one quad per visible glyph. Measuring and drawing take
 * their advances from the same glyph lookup, so alignment and wrapping agree with what is drawn.
 */
#include "platform/render/Font.h"

#include "platform/core/Log.h"
#include "platform/core/Threads.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>
#include <thread>

namespace pw {
namespace {
// Glyphs are baked at this height; the distance field keeps edges sharp when drawn larger or smaller.
constexpr float kBasePixels = 40;
constexpr int kPadding = 5;
constexpr unsigned char kOnEdge = 128;
// The field loses 25.6 per pixel of distance, so it falls from 128 on the outline to 0 just at the
// edge of the 5 pixel padding. The 128 here has to match kOnEdge.
constexpr float kDistanceScale = 128.0f / kPadding;
} // namespace

// The caller must ensure i < s.size(). At least one byte is consumed per call, so a loop over a
// string ends even on malformed input.
char32_t decodeUtf8(std::string_view s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return U'\uFFFD';
    // The mask strips the length bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // following bytes. For E2 80 99 it leaves 2, and the loop builds 0x80, then 0x2019.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so the next call starts at it and a valid character
        // after a cut-off sequence survives.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return U'\uFFFD';
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logError("render: font {}: cannot open the file", path);
        return false;
    }
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // This struct keeps a pointer into file_, so those bytes must stay in place until baking and
    // packing are done.
    stbtt_fontinfo info;
    if (file_.empty() || !stbtt_InitFont(&info, file_.data(), stbtt_GetFontOffsetForIndex(file_.data(), 0))) {
        logError("render: font {}: not a TrueType font", path);
        file_.clear();
        return false;
    }
    float scale = stbtt_ScaleForPixelHeight(&info, kBasePixels);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascent_ = float(ascent) * scale;
    descent_ = float(descent) * scale;
    lineGap_ = float(gap) * scale;

    // Printable ASCII and Latin-1, baked on all cores (the distance fields are most of the
    // game's start-up otherwise), then shelf-packed into one atlas in code point order.
    std::vector<int> codepoints;
    for (int cp = 32; cp < 256; ++cp)
        if (cp < 127 || cp >= 160) codepoints.push_back(cp);
    struct Baked {
        int index = 0, w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = nullptr;
    };
    std::vector<Baked> baked(codepoints.size());
    // Threads claim glyphs by raising this shared counter. Each index goes to one thread, which
    // alone writes that slot of baked, so no lock is needed as long as the vector is not resized
    // meanwhile.
    std::atomic<std::size_t> next{0};
    auto bake = [&] {
        for (std::size_t i = next++; i < codepoints.size(); i = next++) {
            Baked& b = baked[i];
            b.index = stbtt_FindGlyphIndex(&info, codepoints[i]);
            // Index 0 means that the font lacks the character; its bitmap stays null and the
            // packing below skips it.
            if (b.index != 0) b.sdf = stbtt_GetGlyphSDF(&info, scale, b.index, kPadding, kOnEdge, kDistanceScale, &b.w, &b.h, &b.xoff, &b.yoff);
        }
    };
    {
        // Where there are no worker threads, the main thread bakes them all.
        const std::size_t threads = kWorkerThreads ? std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8) : 1;
        std::vector<std::thread> workers;
        // Counting starts at 1 because the calling thread bakes too: 8 threads means 7 workers.
        for (std::size_t i = 1; i < threads; ++i) workers.emplace_back(bake);
        bake();
        // All workers must finish before packing reads baked; they also hold references to locals
        // of this function.
        for (auto& w : workers) w.join();
    }

    atlasWidth_ = 1024;
    atlasHeight_ = 512;
    atlas_.assign(std::size_t(atlasWidth_ * atlasHeight_), 0);
    glyphs_.assign(256, Glyph{});
    // The one texel border and the gaps between glyphs keep filtered sampling from picking up a
    // neighbour's edge.
    int penX = 1, penY = 1, rowHeight = 0;
    bool full = false;
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        const int cp = codepoints[i];
        const Baked& b = baked[i];
        // Space is kept even when the font has no glyph for it, because words still need an
        // advance between them.
        if (full || (b.index == 0 && cp != 32)) continue;
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&info, b.index, &advance, &bearing);
        Glyph& g = glyphs_[std::size_t(cp)];
        g.advance = float(advance) * scale;
        g.present = true;
        if (!b.sdf) continue; // a blank glyph (space)
        // A glyph that would cross the right edge opens a new shelf below the tallest one of the
        // current shelf: at penX 1000 a 30 wide glyph needs 1031 of 1024 texels, so it moves down.
        if (penX + b.w + 1 > atlasWidth_) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        if (penY + b.h + 1 > atlasHeight_) {
            logWarning("render: font {}: atlas full at U+{:04X}", path, cp);
            // Clearing the flag makes the lookup fall back to the question mark instead of
            // returning a glyph without an image.
            g.present = false;
            full = true;
            continue;
        }
        for (int y = 0; y < b.h; ++y)
            std::copy_n(b.sdf + y * b.w, b.w, atlas_.begin() + (penY + y) * atlasWidth_ + penX);
        // Offsets are relative to the pen on the baseline with y down, so y0 is negative for the
        // part above it. The box includes the padding.
        g.x0 = float(b.xoff);
        g.y0 = float(b.yoff);
        g.x1 = float(b.xoff + b.w);
        g.y1 = float(b.yoff + b.h);
        g.u0 = float(penX) / float(atlasWidth_);
        g.v0 = float(penY) / float(atlasHeight_);
        g.u1 = float(penX + b.w) / float(atlasWidth_);
        g.v1 = float(penY + b.h) / float(atlasHeight_);
        penX += b.w + 1;
        rowHeight = std::max(rowHeight, b.h);
    }
    for (Baked& b : baked) stbtt_FreeSDF(b.sdf, nullptr);
    return true;
}

// Needs a loaded font, as an empty table makes at(0) throw. Curly single quotes become the plain
// apostrophe, and other characters without a glyph become '?'.
const Font::Glyph& Font::glyph(char32_t c) const {
    if (c < glyphs_.size() && glyphs_[c].present) return glyphs_[c];
    if (c == U'\u2019' || c == U'\u2018') return glyph('\''); // typographic quotes
    return glyphs_.size() > '?' ? glyphs_['?'] : glyphs_.at(0);
}

float Font::measure(std::string_view s, float size) const {
    if (!loaded()) return 0;
    float k = size / kBasePixels, width = 0;
    for (std::size_t i = 0; i < s.size();) width += glyph(decodeUtf8(s, i)).advance * k;
    return width;
}

// descent_ is negative below the baseline, so subtracting it adds to the height: 30, -10 and no
// gap give 20 at size 20.
float Font::lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size / kBasePixels; }

std::vector<std::string> Font::wrapLines(std::string_view text, float size, float width, bool wrap) const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // There is always at least one line: empty text gives one empty line, and "a\n" gives "a" and
    // an empty one.
    while (true) {
        std::size_t end = text.find('\n', start);
        std::string_view paragraph = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!wrap || measure(paragraph, size) <= width) {
            lines.emplace_back(paragraph);
        } else {
            // Greedy by words; a word wider than the line stands alone on its own line.
            std::string line;
            std::size_t i = 0;
            while (i < paragraph.size()) {
                std::size_t j = paragraph.find(' ', i);
                std::string_view word = paragraph.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
                std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
                // If "aa bb" fits but "aa bb cc" does not, "aa bb" is stored and "cc" starts the
                // next line; the space at the break is dropped. Testing for an empty line first
                // avoids storing a blank line before an overlong word.
                if (!line.empty() && measure(candidate, size) > width) {
                    lines.push_back(std::move(line));
                    line = std::string(word);
                } else {
                    line = std::move(candidate);
                }
                if (j == std::string_view::npos) break;
                i = j + 1;
            }
            lines.push_back(std::move(line));
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

void Font::layout(std::string_view text, const UiRect& rect, float size, UiTextAlign align, bool wrap, std::vector<Quad>& out) const {
    if (!loaded() || size <= 0) return;
    float k = size / kBasePixels;
    auto lines = wrapLines(text, size, rect.width, wrap);
    float lh = lineHeight(size);
    float total = lh * float(lines.size());
    int a = int(align);
    // Relies on the enum listing the alignments row by row: value 5 gives column 2 and row 1,
    // right and middle.
    int column = a % 3, row = a / 3; // 0 left/upper, 1 centre/middle, 2 right/lower
    // Text taller than the rectangle is not clipped; the offset turns negative and, when centred,
    // it spills out equally above and below.
    float y = rect.y + (row == 0 ? 0 : row == 1 ? (rect.height - total) / 2 : rect.height - total);
    for (const auto& line : lines) {
        float w = measure(line, size);
        float x = rect.x + (column == 0 ? 0 : column == 1 ? (rect.width - w) / 2 : rect.width - w);
        float baseline = y + ascent_ * k;
        for (std::size_t i = 0; i < line.size();) {
            const Glyph& g = glyph(decodeUtf8(line, i));
            // Blank glyphs have no atlas area and give no quad, but the pen still moves on by
            // their advance.
            if (g.u1 > g.u0)
                out.push_back({x + g.x0 * k, baseline + g.y0 * k, x + g.x1 * k, baseline + g.y1 * k, g.u0, g.v0, g.u1, g.v1});
            x += g.advance * k;
        }
        y += lh;
    }
}

} // namespace pw
