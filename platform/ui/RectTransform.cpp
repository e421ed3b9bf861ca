/*
 * Computes an element's screen rectangle from its anchors, pivot, offset and size.
 */
#include "platform/ui/RectTransform.h"

#include "platform/core/Registry.h"

namespace pw {

UiRect RectTransform::place(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 offset, Vec2 size,
                            float scale) {
    const Vec2 origin{parent.x, parent.y};
    const Vec2 extent{parent.width, parent.height};
    const Vec2 a0 = origin + anchorMin * extent;
    const Vec2 a1 = origin + anchorMax * extent;
    const Vec2 span = a1 - a0;
    // With anchors 0 and 1, a size of -40 at scale 1 leaves the parent's extent less 40.
    const Vec2 wh = span + size * scale;
    // With a parent 1000 wide at x 0, anchors and pivot 0.5, offset 20, size 100 and scale 2, the
    // pivot lands at 540 and the left edge at 440.
    const Vec2 pivotAt = a0 + span * pivot + offset * scale;
    const Vec2 topLeft = pivotAt - pivot * wh;
    return UiRect{topLeft.x, topLeft.y, wh.x, wh.y};
}

PW_REGISTER_COMPONENT(RectTransform) {
    type.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("offset", &RectTransform::offset)
        .field("size", &RectTransform::size)
        .field("ignoreSafeArea", &RectTransform::ignoreSafeArea)
        .op("setOffset", &RectTransform::setOffset)
        .op("setSize", &RectTransform::setSize)
        .op("setAnchors", &RectTransform::setAnchors);
}

} // namespace pw
