/*
 * Turns a child's size into its screen rectangle, while the caller carries the cursor from one
 * child to the next.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/core/Registry.h"

namespace pw {

// The cursor stays in reference pixels, without the padding. With group.y 0, top padding 10,
// spacing 5 and scale 2, two children 40 high land at y 20 and 110.
UiRect LayoutGroup::placeChild(const UiRect& group, Vec2 childSize, float scale, float& cursor) const {
    const float left = padding.x * scale, top = padding.y * scale, right = padding.z * scale, bottom = padding.w * scale;
    const Vec2 sz = childSize * scale;
    UiRect r;
    r.width = sz.x;
    r.height = sz.y;
    if (direction == LayoutDirection::Vertical) {
        // A child wider than the padded space sticks out equally on both sides.
        r.x = group.x + left + (group.width - left - right - sz.x) / 2;
        r.y = group.y + top + cursor * scale;
        cursor += childSize.y + spacing;
    } else {
        r.x = group.x + left + cursor * scale;
        r.y = group.y + top + (group.height - top - bottom - sz.y) / 2;
        cursor += childSize.x + spacing;
    }
    return r;
}

namespace {
const bool kDirectionNames = [] {
    registerEnum<LayoutDirection>("LayoutDirection",
                                  {{"Vertical", LayoutDirection::Vertical}, {"Horizontal", LayoutDirection::Horizontal}});
    return true;
}();
} // namespace

PW_REGISTER_COMPONENT(LayoutGroup) {
    type.field("direction", &LayoutGroup::direction)
        .field("spacing", &LayoutGroup::spacing)
        .field("padding", &LayoutGroup::padding);
}

} // namespace pw
