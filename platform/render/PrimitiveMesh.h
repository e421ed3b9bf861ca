#pragma once
// Triangle meshes of the primitive shapes, built on the CPU once and drawn instanced by the renderer.

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace pw {

struct MeshVertex {
    Vec3 position{0};
    Vec3 normal{0, 1, 0};
    /// a = 1: rgb multiplies the renderer's colour (a shade of it); a = 0: rgb is the colour itself
    /// (a car's black wheels, a bed's white sheets).
    Vec4 tint{1, 1, 1, 1};
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint32_t> indices; ///< counter-clockwise triangles seen from outside
    Vec3 boundsMin{0};
    Vec3 boundsMax{0};
};

/// The mesh of a shape in its object's space (see MeshRenderer.h for the sizes). `coarse` gives
/// the same shape with fewer facets, for things far away and for the shadow map.
[[nodiscard]] MeshData buildPrimitiveMesh(PrimitiveShape shape, bool coarse = false);

} // namespace pw
