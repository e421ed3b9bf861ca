#pragma once
// Triangle meshes of the primitive shapes, built on the CPU once and drawn instanced by the renderer.

#include "platform/core/Math.h"
#include "platform/render/MeshRenderer.h"

#include <cstdint>
#include <vector>

namespace pw {

struct MeshVertex {
    Vec3 position{0};
    /// Outward. At a flat-shaded corner shared by several faces (a box's), the direction from the
    /// part's centre: every face there turns away from it, and the shader lights each face with
    /// its own normal.
    Vec3 normal{0, 1, 0};
    bool flat = false; ///< the faces at this vertex are lit with their own normals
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

/// Levels of detail of the curved shapes: 0 full, 1 medium, 2 coarse, 3 tiny, 4 micro (a few
/// pixels across; also the shadow map's outline for small casters).
inline constexpr int kMeshDetailLevels = 5;

/// The mesh of a shape in its object's space (see MeshRenderer.h for the sizes). `detail`
/// (0 .. kMeshDetailLevels - 1) gives the same shape with fewer facets the higher it is.
[[nodiscard]] MeshData buildPrimitiveMesh(PrimitiveShape shape, int detail = 0);

/// The shape as the shadow map needs it when small: the tiny level without the parts that hardly
/// change its outline (a car's wheels, windows and lamps, a bed's pillow, a door's panel inside
/// its frame).
[[nodiscard]] MeshData buildPrimitiveOutline(PrimitiveShape shape);

/// True when the shape's detail levels differ (curves, or small parts that go when coarse); boxes,
/// planes, quads and walls are the same mesh at every level.
[[nodiscard]] bool primitiveHasDetailLevels(PrimitiveShape shape);

} // namespace pw
