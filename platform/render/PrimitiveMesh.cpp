#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Vec4 kShade{1, 1, 1, 1};

Vec4 shade(float f) { return {f, f, f, 1}; }

// Box faces, for the ones a compound shape hides inside or against another part.
constexpr unsigned kPosX = 1, kNegX = 2, kPosY = 4, kNegY = 8, kPosZ = 16, kNegZ = 32;
Vec4 fixed(float r, float g, float b) { return {r, g, b, 0}; }

class Builder {
public:
    MeshData mesh;

    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec4 tint, bool flat = false) {
        mesh.vertices.push_back({p, n, flat, tint});
        return std::uint32_t(mesh.vertices.size() - 1);
    }
    /// A quad with corners in counter-clockwise order seen from the side `n` points to.
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, Vec4 tint) {
        auto i = vertex(a, n, tint);
        vertex(b, n, tint);
        vertex(c, n, tint);
        vertex(d, n, tint);
        triangle(i, i + 1, i + 2);
        triangle(i, i + 2, i + 3);
    }

    /// A flat-shaded box on its eight shared corners (the software rasteriser shades each vertex,
    /// so 8 instead of 24), without the faces in `hidden` (faces flush against another part).
    void box(Vec3 centre, Vec3 size, Vec4 tint = kShade, unsigned hidden = 0) {
        Vec3 h = size * 0.5f;
        auto base = std::uint32_t(mesh.vertices.size());
        for (int i = 0; i < 8; ++i) {
            Vec3 corner{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
            vertex(centre + corner, glm::normalize(corner), tint, true);
        }
        const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int f = 0; f < 6; ++f) {
            if (hidden & (1u << f)) continue;
            int axis = f / 2, bit = 1 << axis, side = f % 2 ? 0 : bit;
            int u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3);
            std::uint32_t q[4] = {base + std::uint32_t(side), base + std::uint32_t(side | u), base + std::uint32_t(side | u | v),
                                  base + std::uint32_t(side | v)};
            orient(q, normals[f]);
            triangle(q[0], q[1], q[2]);
            triangle(q[0], q[2], q[3]);
        }
    }

    /// An upright three-sided post in the footprint of a `size` box, without its ends (for legs
    /// thinner than a pixel: 6 corners and 6 triangles instead of a box's 8 and 8).
    void post(Vec3 centre, Vec3 size, Vec4 tint) {
        Vec3 h = size * 0.5f;
        const Vec2 foot[3] = {{-h.x, -h.z}, {h.x, -h.z}, {0, h.z}};
        auto base = std::uint32_t(mesh.vertices.size());
        for (Vec2 f : foot)
            for (float y : {-h.y, h.y}) {
                Vec3 corner{f.x, y, f.y};
                vertex(centre + corner, glm::normalize(corner), tint, true);
            }
        for (std::uint32_t s = 0; s < 3; ++s) {
            std::uint32_t i = base + s * 2, j = base + (s + 1) % 3 * 2;
            Vec3 out{0};
            for (std::uint32_t k : {i, j}) out += mesh.vertices[k].position - centre;
            out.y = 0;
            std::uint32_t q[4] = {i, j, j + 1, i + 1};
            orient(q, out);
            triangle(q[0], q[1], q[2]);
            triangle(q[0], q[2], q[3]);
        }
    }

    /// Adds a quad, flipping the order when needed so the triangles face along `n`.
    void addFace(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec4 tint) {
        if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) >= 0)
            quad(p0, p1, p2, p3, n, tint);
        else
            quad(p0, p3, p2, p1, n, tint);
    }

    /// A sphere (or, with `stretch`, a capsule: the two halves pulled apart along Y). Rows share
    /// their seam and each pole is one vertex: the software rasteriser shades every vertex.
    void sphere(Vec3 centre, float radius, int segments, int rings, Vec4 tint = kShade, float stretch = 0) {
        auto at = [&](float lat, float lon, float yOff) {
            Vec3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
            return vertex(centre + n * radius + Vec3(0, yOff, 0), n, tint);
        };
        auto bottom = at(-kPi / 2, 0, -stretch);
        // Rows between the poles; two at the equator when stretched, so the cylinder part gets its
        // own band.
        std::vector<std::uint32_t> rowStart;
        for (int r = 1; r < rings; ++r) {
            float lat = kPi * float(r) / float(rings) - kPi / 2;
            for (int copy = 0; copy < (stretch > 0 && r * 2 == rings ? 2 : 1); ++copy) {
                float yOff = r * 2 < rings || (r * 2 == rings && copy == 0) ? -stretch : stretch;
                rowStart.push_back(std::uint32_t(mesh.vertices.size()));
                for (int s = 0; s < segments; ++s) at(lat, 2 * kPi * float(s) / float(segments), yOff);
            }
        }
        auto top = at(kPi / 2, 0, stretch);
        auto next = [&](std::uint32_t row, int s) { return row + std::uint32_t((s + 1) % segments); };
        for (int s = 0; s < segments; ++s) {
            faceOut(bottom, rowStart.front() + std::uint32_t(s), next(rowStart.front(), s));
            faceOut(top, rowStart.back() + std::uint32_t(s), next(rowStart.back(), s));
        }
        for (std::size_t r = 0; r + 1 < rowStart.size(); ++r)
            for (int s = 0; s < segments; ++s) {
                std::uint32_t a = rowStart[r] + std::uint32_t(s), b = rowStart[r + 1] + std::uint32_t(s);
                faceOut(a, next(rowStart[r], s), next(rowStart[r + 1], s));
                faceOut(a, next(rowStart[r + 1], s), b);
            }
    }

    /// A cylinder along `axis` (unit X, Y or Z) with caps (but the one at -axis when `skipBottom`),
    /// without the side facets whose middle is above `hideAbove` (in object space: inside a part
    /// over it). `flat`: lit per facet, the caps on the side's own corners (for dark parts, where
    /// smooth light does not show).
    void cylinder(Vec3 centre, float radius, float height, int segments, Vec3 axis, Vec4 tint = kShade, bool skipBottom = false,
                  float hideAbove = 1e9f, bool flat = false) {
        Vec3 u = std::abs(axis.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(axis, u);
        Vec3 top = centre + axis * (height / 2), bottom = centre - axis * (height / 2);
        auto rimPoint = [&](int s) {
            float a = 2 * kPi * float(s) / float(segments);
            return u * std::cos(a) + v * std::sin(a);
        };
        auto base = std::uint32_t(mesh.vertices.size());
        for (int s = 0; s < segments; ++s) {
            Vec3 n = rimPoint(s);
            for (Vec3 end : {bottom, top}) {
                Vec3 p = end + n * radius;
                vertex(p, flat ? glm::normalize(p - centre) : n, tint, flat);
            }
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t i = base + std::uint32_t(s) * 2, j = base + std::uint32_t((s + 1) % segments) * 2;
            if ((mesh.vertices[i].position.y + mesh.vertices[j].position.y) * 0.5f > hideAbove) continue;
            faceOut(i, j, j + 1);
            faceOut(i, j + 1, i + 1);
        }
        // Each cap is a fan from its first rim vertex: segments - 2 triangles, no centre vertex.
        for (int side = 0; side < 2; ++side) {
            if (side == 0 && skipBottom) continue;
            if (flat) {
                auto at = [&](int s) { return base + std::uint32_t(s) * 2 + std::uint32_t(side); };
                for (int s = 1; s + 1 < segments; ++s) faceOut(at(0), at(s), at(s + 1));
                continue;
            }
            Vec3 n = side ? axis : -axis;
            Vec3 c = side ? top : bottom;
            auto rim = std::uint32_t(mesh.vertices.size());
            for (int s = 0; s < segments; ++s) vertex(c + rimPoint(s) * radius, n, tint);
            for (int s = 1; s + 1 < segments; ++s) faceOut(rim, rim + std::uint32_t(s), rim + std::uint32_t(s) + 1);
        }
    }

    void finish() {
        // Corners no triangle uses (a part's faces hidden against another) would still be shaded.
        std::vector<std::uint32_t> remap(mesh.vertices.size(), ~0u);
        std::vector<MeshVertex> used;
        for (std::uint32_t& i : mesh.indices) {
            if (remap[i] == ~0u) {
                remap[i] = std::uint32_t(used.size());
                used.push_back(mesh.vertices[i]);
            }
            i = remap[i];
        }
        mesh.vertices = std::move(used);
        if (mesh.vertices.empty()) return;
        mesh.boundsMin = mesh.boundsMax = mesh.vertices.front().position;
        for (auto& v : mesh.vertices) {
            mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
            mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
        }
    }

private:
    /// Puts a quad's corners in counter-clockwise order about `n`.
    void orient(std::uint32_t (&q)[4], Vec3 n) const {
        const auto& v = mesh.vertices;
        if (glm::dot(glm::cross(v[q[1]].position - v[q[0]].position, v[q[2]].position - v[q[0]].position), n) < 0) std::swap(q[1], q[3]);
    }

    /// A triangle wound to face along its vertices' normals.
    void faceOut(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& va = mesh.vertices[a].position;
        const auto& vb = mesh.vertices[b].position;
        const auto& vc = mesh.vertices[c].position;
        Vec3 n = mesh.vertices[a].normal + mesh.vertices[b].normal + mesh.vertices[c].normal;
        Vec3 face = glm::cross(vb - va, vc - va);
        if (glm::dot(face, face) < 1e-12f) return; // a pole's sliver
        if (glm::dot(face, n) >= 0)
            triangle(a, b, c);
        else
            triangle(a, c, b);
    }
};

} // namespace

bool primitiveHasDetailLevels(PrimitiveShape shape) {
    switch (shape) {
    case PrimitiveShape::Sphere:
    case PrimitiveShape::Capsule:
    case PrimitiveShape::Cylinder:
    case PrimitiveShape::Door:  // knobs
    case PrimitiveShape::Car:   // wheels, lamps
    case PrimitiveShape::Table: // leg ends
    case PrimitiveShape::Bed:   // pillow
        return true;
    default: return false;
    }
}

namespace {

/// Facets and parts per level. The renderer picks a level so that a facet's sagitta,
/// r (1 - cos(pi / n)), stays about a pixel (or a shadow-map texel) at the size the shape is drawn.
struct Level {
    int seg, rings, capsuleRings; ///< spheres, capsules and cylinders
    int knobSeg, knobRings;       ///< a door's knobs; 0: left out
    int wheelSeg;                 ///< a car's wheels; 0: left out
    bool innerWheelCaps;          ///< the caps under the body
    bool fineParts;               ///< a car's windows and lamps, a door's panel in its frame
    bool thinFaces;               ///< faces under a pixel across once coarse: a car's lamp sides, a
                                  ///< table's leg ends, a bed's pillow (white on the white sheet)
    bool flatPanels;              ///< a door's panel as faces on its frame block, not set into it;
                                  ///< a car's wheels without the facets up inside the body, a
                                  ///< table's legs three-sided
};

// Segments come in fours down to the coarse level so those reach the shape's full width along X
// and Z, and rings in twos for the equator. At the coarse level a door's knobs (a few per cent of
// its width) are under a pixel and left out. At the tiny level a capsule's ends are four-sided and
// a sphere has three bands, its rows 60 degrees apart like its segments (the same sagitta both
// ways); a door's panel, set 0.2 into the frame, is a pixel or less deep there and lies on it.
// At the micro level (a few pixels across) curves are four-sided, and a car's wheels, windows and
// lamps, a door's panel, a table's leg ends and a bed's pillow are left out: each is under a pixel.
// The outline (the shadow map's coarsest, for small casters) is the micro level.
constexpr Level kLevels[kMeshDetailLevels] = {
    {16, 10, 10, 8, 6, 12, true, true, true, false},
    {12, 6, 6, 6, 4, 8, true, true, true, false},
    {8, 4, 4, 0, 0, 4, false, true, false, false},
    {6, 3, 2, 0, 0, 4, false, true, false, true},
    {4, 2, 2, 0, 0, 0, false, false, false, true},
};
constexpr Level kOutline = kLevels[kMeshDetailLevels - 1];

MeshData build(PrimitiveShape shape, const Level& l) {
    Builder b;
    switch (shape) {
    case PrimitiveShape::Box: b.box(Vec3(0), Vec3(1)); break;
    case PrimitiveShape::Sphere: b.sphere(Vec3(0), 0.5f, l.seg, l.rings); break;
    case PrimitiveShape::Capsule: b.sphere(Vec3(0), 0.5f, l.seg, l.capsuleRings, kShade, 0.5f); break;
    case PrimitiveShape::Cylinder: b.cylinder(Vec3(0), 0.5f, 2, l.seg, kUp); break;
    case PrimitiveShape::Plane: b.addFace({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, kUp, kShade); break;
    case PrimitiveShape::Quad: b.addFace({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, -kForward, kShade); break;
    case PrimitiveShape::LowWall:
        b.box({0, -0.06f, 0}, {1, 0.88f, 0.8f}, kShade, kPosY);
        b.box({0, 0.44f, 0}, {1, 0.12f, 1}, shade(0.82f));
        break;
    case PrimitiveShape::Door:
        if (!l.fineParts) { // the frame spans the whole block
            b.box(Vec3(0), Vec3(1));
            break;
        }
        if (l.flatPanels) { // the frame's block, the panel's faces just proud of it
            b.box(Vec3(0), Vec3(1), shade(0.7f));
            b.box({0, -0.04f, 0}, {0.8f, 0.92f, 1.01f}, kShade, kPosX | kNegX | kPosY | kNegY);
            break;
        }
        b.box({-0.45f, 0, 0}, {0.1f, 1, 1}, shade(0.7f));
        b.box({0.45f, 0, 0}, {0.1f, 1, 1}, shade(0.7f));
        b.box({0, 0.46f, 0}, {0.8f, 0.08f, 1}, shade(0.7f), kPosX | kNegX);
        b.box({0, -0.04f, 0}, {0.8f, 0.92f, 0.6f}, kShade, kPosX | kNegX | kPosY);
        if (l.knobSeg > 0) {
            b.sphere({0.28f, -0.04f, -0.38f}, 0.05f, l.knobSeg, l.knobRings, fixed(0.85f, 0.7f, 0.25f));
            b.sphere({0.28f, -0.04f, 0.38f}, 0.05f, l.knobSeg, l.knobRings, fixed(0.85f, 0.7f, 0.25f));
        }
        break;
    case PrimitiveShape::Table:
        b.box({0, 0.45f, 0}, {1, 0.1f, 1});
        for (float x : {-0.42f, 0.42f})
            for (float z : {-0.42f, 0.42f}) {
                if (l.flatPanels)
                    b.post({x, -0.05f, z}, {0.08f, 0.9f, 0.08f}, shade(0.75f));
                else
                    b.box({x, -0.05f, z}, {0.08f, 0.9f, 0.08f}, shade(0.75f), l.thinFaces ? kPosY : kPosY | kNegY);
            }
        break;
    case PrimitiveShape::Bed:
        b.box({0, -0.3f, 0}, {1, 0.4f, 1});
        b.box({0, 0, -0.04f}, {0.96f, 0.2f, 0.88f}, fixed(0.93f, 0.93f, 0.9f), kNegY);
        if (l.thinFaces) b.box({0, 0.15f, 0.33f}, {0.6f, 0.1f, 0.16f}, fixed(0.98f, 0.98f, 0.98f), kNegY);
        // The headboard stands a little proud of the base at the sides and the back: flush faces
        // of two colours would fight over depth.
        b.box({0, 0.05f, 0.465f}, {1.02f, 0.9f, 0.09f}, shade(0.8f), kNegY);
        break;
    case PrimitiveShape::Car:
        b.box({0, -0.1f, 0}, {1, 0.4f, 1});
        b.box({0, 0.3f, -0.05f}, {0.84f, 0.4f, 0.5f}, shade(0.92f), kNegY);
        if (l.fineParts) {
            // The side and the front and back windows run through the cabin: only the glass that
            // shows is kept. The lamps' sides go once they are thinner than a pixel.
            b.box({0, 0.31f, -0.05f}, {0.86f, 0.26f, 0.44f}, fixed(0.15f, 0.2f, 0.28f), kPosY | kNegY | kPosZ | kNegZ);
            b.box({0, 0.31f, -0.05f}, {0.78f, 0.26f, 0.52f}, fixed(0.15f, 0.2f, 0.28f), kPosX | kNegX | kPosY | kNegY);
            for (float x : {-0.35f, 0.35f})
                b.box({x, -0.02f, 0.5f}, {0.16f, 0.08f, 0.02f}, fixed(1, 0.95f, 0.6f), l.thinFaces ? kNegZ : kPosX | kNegX | kPosY | kNegY | kNegZ);
        }
        // Wheels point their axis outwards, their hubs a little proud of the body's sides (flush
        // faces would fight over depth).
        if (l.wheelSeg > 0)
            for (float x : {-0.445f, 0.445f})
                for (float z : {-0.3f, 0.3f})
                    b.cylinder({x, -0.33f, z}, 0.17f, 0.12f, l.wheelSeg, x > 0 ? kRight : -kRight, fixed(0.08f, 0.08f, 0.08f),
                               !l.innerWheelCaps, l.flatPanels ? -0.3f : 1e9f, true);
        break;
    case PrimitiveShape::Count: break;
    }
    b.finish();
    return std::move(b.mesh);
}

} // namespace

MeshData buildPrimitiveMesh(PrimitiveShape shape, int detail) { return build(shape, kLevels[std::clamp(detail, 0, kMeshDetailLevels - 1)]); }

MeshData buildPrimitiveOutline(PrimitiveShape shape) { return build(shape, kOutline); }

} // namespace pw
