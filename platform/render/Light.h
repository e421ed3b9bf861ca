#pragma once
// Light: the scene's directional light (sun) shines along its object's forward axis and casts the
// shadow; point lights (a police light's red and blue lamps) add a little colour around them. The
// renderer takes the first few point lights of a scene (shaders::kMaxPointLights) and says so once
// when a scene lights more.
// Switch a light with its object or with setEnabled; turn it with its transform.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pw {

class World;

enum class LightType { Directional, Point };

class Light : public Component {
public:
    LightType lightType = LightType::Directional;
    Color color{1, 0.96f, 0.9f, 1};
    float intensity = 1;       ///< multiplier of color
    float range = 10;          ///< units, point lights
    bool shadows = true;       ///< directional only
    float shadowStrength = 0.7f; ///< 0 (no darkening) .. 1 (black shadows)

    void setIntensity(float value) { intensity = value; }
    [[nodiscard]] float getIntensity() const { return intensity; }
    void setColor(Color c) { color = c; }
    /// World direction the light travels in (unit length).
    [[nodiscard]] Vec3 direction() const;

    /// The first active, enabled directional light (the sun), or null.
    [[nodiscard]] static Light* sun(const World& world);
};

} // namespace pw
