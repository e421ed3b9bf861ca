#pragma once
// LayoutGroup: places the active children of its object one after another, top to bottom
// (vertical) or left to right (horizontal), each at its own size; no scrolling. Centred across.

#include "platform/core/Component.h"
#include "platform/ui/UiDrawList.h"

namespace pw {

enum class LayoutDirection { Vertical, Horizontal };

class LayoutGroup : public Component {
public:
    LayoutDirection direction = LayoutDirection::Vertical;
    float spacing = 0;         ///< reference pixels between children
    Vec4 padding{0, 0, 0, 0};  ///< reference pixels: left, top, right, bottom

    /// The rectangle of the child at `cursor` (reference pixels along the group from its start);
    /// advances the cursor past it.
    [[nodiscard]] UiRect placeChild(const UiRect& group, Vec2 childSize, float scale, float& cursor) const;
};

} // namespace pw
