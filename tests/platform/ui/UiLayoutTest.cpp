// Layout: anchors, pivot, scale by height, the safe area, layout groups.

#include "UiTestSupport.h"

#include "platform/ui/LayoutGroup.h"

using namespace pw;
using namespace pw::test;

namespace {

void expectRect(const UiRect& r, float x, float y, float w, float h, const std::string& what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

} // namespace

// Offsets and sizes are given in reference units of a 1280 x 720 screen, expected rects in screen
// pixels; the factor is height / 720, so 1.5 at 1080 and 2/3 at 480. Bottom right at 800x480: the
// offset -20 becomes -13.333 and the width 100 becomes 66.667, so the left edge is 800 - 13.333 -
// 66.667 = 720.
TEST_F(UiFixture, LayoutTable) {
    struct Case {
        const char* what;
        int width, height;
        // The size is added to the span between the anchors. Stretched across 1920 with -40, the
        // width is 1920 - 60 = 1860, and the centred pivot leaves 30 pixels on both sides.
        Vec2 anchorMin, anchorMax, pivot, offset, size;
        UiRect expected;
    } cases[] = {
        {"centre 1280x720", 1280, 720, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {540, 310, 200, 100}},
        {"centre 1920x1080", 1920, 1080, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {810, 465, 300, 150}},
        {"centre 800x480", 800, 480, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100},
         {400 - 66.667f, 240 - 33.333f, 133.333f, 66.667f}},
        {"top left 1920x1080", 1920, 1080, {0, 0}, {0, 0}, {0, 0}, {20, 20}, {100, 50}, {30, 30, 150, 75}},
        {"bottom right 800x480", 800, 480, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {100, 50},
         {800 - 13.333f - 66.667f, 480 - 13.333f - 33.333f, 66.667f, 33.333f}},
        {"top right, pivot centre, 1920x1080", 1920, 1080, {1, 0}, {1, 0}, {.5f, .5f}, {-60, 60}, {80, 80},
         {1920 - 90 - 60, 90 - 60, 120, 120}},
        {"stretched with margins 1920x1080", 1920, 1080, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40},
         {30, 30, 1860, 1020}},
        {"top bar 800x480", 800, 480, {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 80}, {0, 0, 800, 53.333f}},
        {"wide screen keeps the right edge 2400x1080", 2400, 1080, {1, .5f}, {1, .5f}, {1, .5f}, {0, 0}, {100, 100},
         {2400 - 150, 540 - 75, 150, 150}},
    };
    GameObject& o = world.createObject("E", &canvas.transform());
    auto* rt = o.addComponent<RectTransform>();
    // One element serves all rows, so every field a row depends on has to be written again here.
    for (auto& c : cases) {
        ui.setScreenSize(c.width, c.height);
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->offset = c.offset;
        rt->size = c.size;
        // No frame runs in this test, so the layout pass must be called before the rect is read.
        ui.layout();
        expectRect(rt->screenRect(), c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.what);
    }
}

TEST_F(UiFixture, ChildrenOfTheCanvasStayInTheSafeAreaButABackdropCoversTheScreen) {
    ui.setScreenSize(1920, 1080);
    // The insets go left, top, right, bottom and are screen pixels, not scaled by 1.5.
    ui.setSafeAreaInsets(120, 0, 60, 30); // a notch on the left, rounded corners right and below
    // Reference 0 to 80 becomes 0 to 120 pixels, then moves right by the left inset of 120. The
    // inset moves the element but does not shrink it.
    GameObject& corner = element("Corner", canvas.transform(), {40, 40}, {80, 80});
    GameObject& backdrop = world.createObject("Backdrop", &canvas.transform());
    auto* brt = backdrop.addComponent<RectTransform>();
    brt->anchorMin = {0, 0};
    brt->anchorMax = {1, 1};
    brt->size = {0, 0};
    brt->ignoreSafeArea = true;
    GameObject& close = world.createObject("Close", &backdrop.transform());
    auto* crt = close.addComponent<RectTransform>();
    // The backdrop's exemption is not inherited: its child is anchored to the safe area's corner
    // at (1860, 1050), not to the backdrop's own corner.
    crt->anchorMin = crt->anchorMax = crt->pivot = {1, 1};
    crt->size = {80, 80};
    ui.layout();
    expectRect(corner.getComponent<RectTransform>()->screenRect(), 120, 0, 120, 120, "corner");
    expectRect(brt->screenRect(), 0, 0, 1920, 1080, "backdrop");
    expectRect(crt->screenRect(), 1920 - 60 - 120, 1080 - 30 - 120, 120, 120, "close button inside the safe area");
}

TEST_F(UiFixture, NestedElementsAndAVerticalGroup) {
    ui.setScreenSize(1920, 1080);
    GameObject& popup = element("Popup", canvas.transform(), {640, 360}, {400, 500});
    auto* group = popup.addComponent<LayoutGroup>();
    group->spacing = 20;
    // The second padding value is the top one: 30 becomes 45 pixels, and the spacing of 20 becomes
    // 30.
    group->padding = {0, 30, 0, 0};
    GameObject& a = element("A", popup.transform(), {0, 0}, {200, 80});
    GameObject& hidden = element("Hidden", popup.transform(), {0, 0}, {200, 80});
    // An inactive child takes neither height nor spacing, so B starts right after A at 165 + 45 +
    // 120 + 30 = 360.
    hidden.setActive(false);
    GameObject& b = element("B", popup.transform(), {999, 999}, {300, 100}); // its offset does not count
    GameObject& icon = element("Icon", b.transform(), {0, 0}, {20, 20});
    ui.layout();
    // Popup: 600 x 750 at (660, 165).
    expectRect(a.getComponent<RectTransform>()->screenRect(), 660 + 150, 165 + 45, 300, 120, "A");
    // The group centres its children across its width: (600 - 450) / 2 = 75.
    expectRect(b.getComponent<RectTransform>()->screenRect(), 660 + 75, 165 + 45 + 120 + 30, 450, 150, "B");
    expectRect(icon.getComponent<RectTransform>()->screenRect(), 735 - 15, 360 - 15, 30, 30, "Icon at B's top left");
}

TEST_F(UiFixture, ReferencePointsMapToTheScreenCentredByHeight) {
    ui.setScreenSize(1920, 1080);
    EXPECT_EQ(ui.referenceToScreen({640, 360}), Vec2(960, 540));
    // At factor 1.5 the reference screen is 1920 wide, which leaves a margin of (2400 - 1920) / 2
    // = 240 on both sides.
    ui.setScreenSize(2400, 1080); // wider than 16:9: the reference screen sits in the middle
    EXPECT_EQ(ui.referenceToScreen({0, 720}), Vec2(1200 - 960, 1080));
}
