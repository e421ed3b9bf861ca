/*
 * Packs an image's fields into one draw command for the UI draw list, and registers the type with
 * its fill names.
 */
#include "platform/ui/Image.h"

#include "platform/core/Registry.h"

#include <algorithm>

namespace pw {

void Image::setFillAmount(float amount) { fillAmount = std::clamp(amount, 0.0f, 1.0f); }

void Image::draw(UiDrawList& list, const UiRect& rect, float scale, Color tint) const {
    UiDrawCommand c;
    // The radius is in reference pixels and the rectangle in screen pixels: 8 at scale 1.5 becomes
    // 12.
    c.cornerRadius = cornerRadius * scale;
    c.kind = sprite ? UiDrawCommand::Kind::Image : UiDrawCommand::Kind::Rect;
    c.rect = rect;
    c.color = drawColor(tint);
    c.sprite = sprite.name;
    c.fill = fillMethod;
    // Clamped here as well, because `fillAmount` is a public field that can be written without
    // going through setFillAmount.
    c.fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
    c.fillFromEnd = fillFromEnd;
    list.commands.push_back(std::move(c));
}

namespace {
// The constant exists for its initializer: running the lambda during static initialization is what
// registers the enum names.
const bool kFillNames = [] {
    registerEnum<UiFill>("UiFill", {{"None", UiFill::None}, {"Horizontal", UiFill::Horizontal},
                                    {"Vertical", UiFill::Vertical}, {"Radial", UiFill::Radial}});
    return true;
}();
} // namespace

PW_REGISTER_COMPONENT(Image) {
    describeGraphic(type);
    type.field("sprite", &Image::sprite)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount)
        .field("fillFromEnd", &Image::fillFromEnd)
        .field("cornerRadius", &Image::cornerRadius)
        .op("setFillAmount", &Image::setFillAmount)
        .op("setSprite", &Image::setSprite);
}

} // namespace pw
