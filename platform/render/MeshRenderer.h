#pragma once
// MeshRenderer: draws its object as a primitive shape with a colour. Switching the component off
// (setEnabled) hides it while the object stays active; a material swap changes its look at once.
//
// Shapes fill the unit cube centred on the object (the object's scale gives the size), except
// the sphere (diameter 1), the capsule and cylinder (diameter 1, height 2, along Y) and the plane
// (10 x 10 on XZ, facing +Y).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

#include <string>

namespace pw {

enum class PrimitiveShape {
    Box, Sphere, Capsule, Cylinder, Plane, Quad, ///< quad: 1 x 1 on XY, facing -Z
    LowWall, Door, Table, Bed, Car,              ///< compound shapes made of the simple ones
    Count
};

/// A surface look a game component can keep and hand to a renderer (a colour swap).
struct Material {
    std::string name;
    Color color;
    bool unlit = false; ///< ignores light, shadow and fog (markers, effects)
    static void describe(Fields<Material>& f);
    bool operator==(const Material&) const = default;
};

class MeshRenderer : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Box;
    Color color;
    bool unlit = false;
    bool castShadows = true;
    bool receiveShadows = true;
    std::string materialName; ///< name of the last material set (for inspection)

    [[nodiscard]] Material material() const { return {materialName, color, unlit}; }
    void setMaterial(const Material& m);
    void setColor(Color c) { color = c; }
};

/// Scene and log spelling of a shape ("Box", "Car").
[[nodiscard]] const char* shapeName(PrimitiveShape shape);

} // namespace pw
