/*
 * Picks the sun out of a world's lights and registers the fields and operations of Light under the
 * names used outside C++.
 */
#include "platform/render/Light.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

Vec3 Light::direction() const { return glm::normalize(transform().forward()); }

Light* Light::sun(const World& world) {
    // The scan ends at the first match, so of two enabled directional lights the order of
    // findObjectsOfType decides which one counts.
    for (Light* l : world.findObjectsOfType<Light>())
        if (l->enabled() && l->lightType == LightType::Directional) return l;
    return nullptr;
}

PW_REGISTER_COMPONENT(Light) {
    registerEnum<LightType>("LightType", {{"Directional", LightType::Directional}, {"Point", LightType::Point}});
    type.field("type", &Light::lightType)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows)
        .field("shadowStrength", &Light::shadowStrength)
        .op("setIntensity", &Light::setIntensity)
        .op("setColor", &Light::setColor);
}

} // namespace pw
