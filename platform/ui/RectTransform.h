#pragma once
// RectTransform: where a UI object sits in its parent's rectangle. Laid out in the 1280 x 720
// reference screen and scaled to the real screen by height; anchors keep elements at the edges.
//
// Every value counts from the top left, y down, like the draw list: anchor (0, 0) is the parent's
// top-left corner, (1, 1) its bottom-right. The anchors pick a point (or a span, when min and max
// differ) of the parent; `offset` moves the pivot from the anchor point; `size` is added to the
// anchors' span (so with equal anchors it is the element's size).

#include "platform/core/Component.h"
#include "platform/ui/UiDrawList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pw {

class Button;
class Graphic;
class LayoutGroup;

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}; ///< 0..1 of the parent, from its top left
    Vec2 anchorMax{0.5f, 0.5f}; ///< 0..1 of the parent, from its top left
    Vec2 pivot{0.5f, 0.5f};     ///< 0..1 of the element itself, from its top left
    Vec2 offset{0, 0};          ///< reference pixels from the anchor point to the pivot, y down
    Vec2 size{100, 100};        ///< reference pixels, added to the anchors' span
    /// Children of a canvas stay inside the safe area (away from a notch). A full-screen backdrop
    /// sets this to cover the whole screen; its own children still stay inside the safe area.
    bool ignoreSafeArea = false;

    /// The element's rectangle in screen pixels, as last laid out (each frame, and at each pick).
    [[nodiscard]] const UiRect& screenRect() const { return rect_; }
    /// Centre of screenRect(), screen pixels.
    [[nodiscard]] Vec2 screenCenter() const { return {rect_.x + rect_.width / 2, rect_.y + rect_.height / 2}; }

    /// The rectangle of an element inside `parent` (screen pixels) at `scale` screen pixels per
    /// reference pixel.
    [[nodiscard]] static UiRect place(const UiRect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 offset,
                                      Vec2 size, float scale);
    [[nodiscard]] UiRect placeIn(const UiRect& parent, float scale) const {
        return place(parent, anchorMin, anchorMax, pivot, offset, size, scale);
    }

    // Operations for scene bindings and scripts.
    void setOffset(Vec2 referencePixels) { offset = referencePixels; }
    void setSize(Vec2 referencePixels) { size = referencePixels; }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    /// The UI parts of this object, found once (components are only ever added to an object,
    /// so the list stays right while the component count is unchanged).
    struct Parts {
        std::size_t componentCount = ~std::size_t(0);
        std::vector<Graphic*> graphics;
        std::vector<Component*> receivers; ///< pointer receivers (buttons, triggers, joysticks)
        Button* button = nullptr;
        LayoutGroup* group = nullptr;
    };

private:
    friend class Ui;
    UiRect rect_;
    Parts parts_;
};

} // namespace pw
