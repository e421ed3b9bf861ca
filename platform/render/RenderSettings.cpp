#include "platform/render/RenderSettings.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

namespace {
Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

Color RenderSettings::skyColorAt(float up) const {
    // The same curve as the sky shader: horizon to zenith over the lower 60% of the dome, a
    // short blend into the ground colour below the horizon.
    if (up >= 0) return mix(skyHorizonColor, skyTopColor, glm::smoothstep(0.0f, 0.6f, up));
    return mix(skyHorizonColor, groundColor, glm::smoothstep(0.0f, 0.15f, -up));
}

const RenderSettings& RenderSettings::of(const World& world) {
    static const RenderSettings defaults;
    if (auto* s = world.findObjectOfType<RenderSettings>()) return *s;
    return defaults;
}

PW_REGISTER_COMPONENT(RenderSettings) {
    type.field("skyTopColor", &RenderSettings::skyTopColor)
        .field("skyHorizonColor", &RenderSettings::skyHorizonColor)
        .field("groundColor", &RenderSettings::groundColor)
        .field("ambientColor", &RenderSettings::ambientColor)
        .field("fog", &RenderSettings::fog)
        .field("fogColor", &RenderSettings::fogColor)
        .field("fogStart", &RenderSettings::fogStart)
        .field("fogEnd", &RenderSettings::fogEnd)
        .field("shadowDistance", &RenderSettings::shadowDistance);
}

} // namespace pw
