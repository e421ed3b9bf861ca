// Text layout with the UI font: UTF-8, measuring, wrapping and alignment (no window needed).

#include "platform/render/Font.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

// Loads one font for the whole suite and compares measured widths, wrapped lines and glyph quads,
// mostly against each other rather than against fixed pixel values. The FontTest cases share the
// static font_ and none of them reloads it, so they can run in any order. The UTF-8 and
// missing-file tests use plain TEST because they don't need the shared font.
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FontTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        font_ = new Font;
        ASSERT_TRUE(font_->load(kFont));
    }
    static void TearDownTestSuite() { delete font_; }
    static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST(Utf8Test, DecodesOneCodePointAtATime) {
    struct Case {
        std::string text;
        char32_t first;
        std::size_t length;
    };
    // The last two texts are malformed: C3 announces a second byte that never comes, and 80
    // continues a sequence that never began. Both give U+FFFD and still advance by one byte, so a
    // loop over broken text moves on.
    const Case cases[] = {{"A", U'A', 1}, {"\xC3\xA9", U'\u00E9', 2}, {"\xE2\x82\xAC", U'\u20AC', 3}, {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
                          {"\xC3", U'\uFFFD', 1}, {"\x80", U'\uFFFD', 1}};
    for (const Case& c : cases) {
        std::size_t i = 0;
        EXPECT_EQ(decodeUtf8(c.text, i), c.first) << c.text;
        EXPECT_EQ(i, c.length) << c.text;
    }
}

TEST_F(FontTest, MeasuresInProportionToTheSize) {
    float w24 = font_->measure("Granny", 24), w48 = font_->measure("Granny", 48);
    EXPECT_GT(w24, 24 * 2);
    EXPECT_NEAR(w48, 2 * w24, 0.01f);
    EXPECT_GT(font_->measure("WWW", 24), font_->measure("iii", 24));
    EXPECT_GE(font_->lineHeight(30), 30.0f);
    EXPECT_NEAR(font_->lineHeight(60), 2 * font_->lineHeight(30), 0.01f);
}

TEST_F(FontTest, WrapsAtWordsAndBreaksAtNewlines) {
    float wide = font_->measure("take granny back home", 24);
    // One pixel of slack keeps float rounding from wrapping a line that exactly fits.
    EXPECT_EQ(font_->wrapLines("take granny back home", 24, wide + 1, true).size(), 1u);
    // Room for two words but not a third, so the break falls after "granny"; the space at the
    // break ends up in neither line.
    auto lines = font_->wrapLines("take granny back home", 24, font_->measure("take granny", 24) + 1, true);
    EXPECT_EQ(lines, (std::vector<std::string>{"take granny", "back home"}));
    EXPECT_EQ(font_->wrapLines("a\nb", 24, 1000, true), (std::vector<std::string>{"a", "b"}));
    // No wrapping: one line however narrow; one long word stays whole.
    EXPECT_EQ(font_->wrapLines("take granny back home", 24, 10, false).size(), 1u);
    EXPECT_EQ(font_->wrapLines("Supercalifragilistic", 24, 10, true).size(), 1u);
}

TEST_F(FontTest, AlignsTheTextBlockInItsRectangle) {
    const UiRect rect{100, 50, 400, 200};
    auto bounds = [&](UiTextAlign align) {
        std::vector<Font::Quad> quads;
        font_->layout("Hello", rect, 32, align, true, quads);
        EXPECT_EQ(quads.size(), 5u);
        // Starts with inverted extremes so that the first quad sets every edge.
        UiRect b{1e9f, 1e9f, 0, 0};
        float x1 = -1e9f, y1 = -1e9f;
        for (auto& q : quads) {
            b.x = std::min(b.x, q.x0), b.y = std::min(b.y, q.y0);
            x1 = std::max(x1, q.x1), y1 = std::max(y1, q.y1);
        }
        b.width = x1 - b.x;
        b.height = y1 - b.y;
        return b;
    };
    UiRect upperLeft = bounds(UiTextAlign::UpperLeft), centre = bounds(UiTextAlign::MiddleCenter), lowerRight = bounds(UiTextAlign::LowerRight);
    // Glyph boxes carry the distance field's padding; allow for it.
    EXPECT_NEAR(upperLeft.x, rect.x, 6);
    EXPECT_NEAR(upperLeft.y, rect.y, 12);
    // The middle of the rectangle is 100 + 400 / 2 = 300 across and 50 + 200 / 2 = 150 down.
    EXPECT_NEAR(centre.x + centre.width / 2, rect.x + rect.width / 2, 3);
    EXPECT_NEAR(centre.y + centre.height / 2, rect.y + rect.height / 2, 8);
    EXPECT_NEAR(lowerRight.x + lowerRight.width, rect.x + rect.width, 6);
    EXPECT_LT(lowerRight.y + lowerRight.height, rect.y + rect.height + 8);
    EXPECT_GT(lowerRight.y, centre.y);
}

TEST(FontLoadTest, AMissingFileIsReportedNotFatal) {
    Font font;
    EXPECT_FALSE(font.load("/nonexistent/font.ttf"));
    EXPECT_FALSE(font.loaded());
    // Without a loaded font, measuring gives zero and layout adds no quads, so callers get empty
    // text.
    EXPECT_EQ(font.measure("abc", 24), 0);
    std::vector<Font::Quad> quads;
    font.layout("abc", {0, 0, 100, 100}, 24, UiTextAlign::UpperLeft, true, quads);
    EXPECT_TRUE(quads.empty());
}

} // namespace
} // namespace pw
