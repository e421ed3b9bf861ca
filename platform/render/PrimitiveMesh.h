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

/// Levels of detail of the curved shapes: 0 full, 1 medium, 2 coarse (for things small on screen
/// and in the shadow map).
inline constexpr int kMeshDetailLevels = 3;

/// The mesh of a shape in its object's space (see MeshRenderer.h for the sizes). `detail`
/// (0 .. kMeshDetailLevels - 1) gives the same shape with fewer facets the higher it is.
[[nodiscard]] MeshData buildPrimitiveMesh(PrimitiveShape shape, int detail = 0);

/// True when the shape has curved parts, so its detail levels differ (boxes, planes, walls, tables
/// and beds are the same mesh at every level).
[[nodiscard]] bool primitiveHasDetailLevels(PrimitiveShape shape);

} // namespace pw
