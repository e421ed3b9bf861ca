#pragma once
// RenderSettings: the scene-wide look (sky, ambient light, distance fog, shadow reach). The first
// active one in the scene counts; a scene without one gets the defaults below.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pw {

class World;

class RenderSettings : public Component {
public:
    Color skyTopColor{0.32f, 0.55f, 0.88f, 1};
    Color skyHorizonColor{0.72f, 0.84f, 0.95f, 1};
    Color groundColor{0.42f, 0.40f, 0.36f, 1}; ///< below the horizon
    Color ambientColor{0.38f, 0.40f, 0.45f, 1};
    bool fog = true;
    Color fogColor{0.72f, 0.84f, 0.95f, 1};
    float fogStart = 40;       ///< units from the camera where fog begins
    float fogEnd = 250;        ///< units where it hides everything
    float shadowDistance = 45; ///< units from the camera that shadows reach

    /// Sky colour seen along a view direction with vertical component `up` (-1 .. 1).
    [[nodiscard]] Color skyColorAt(float up) const;

    /// The scene's settings, or a default-built record when it has none.
    [[nodiscard]] static const RenderSettings& of(const World& world);
};

} // namespace pw
