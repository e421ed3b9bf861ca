#include "platform/render/PrimitiveMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pw {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
const Vec4 kShade{1, 1, 1, 1};

Vec4 shade(float f) { return {f, f, f, 1}; }
Vec4 fixed(float r, float g, float b) { return {r, g, b, 0}; }

class Builder {
public:
    MeshData mesh;

    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { mesh.indices.insert(mesh.indices.end(), {a, b, c}); }
    std::uint32_t vertex(Vec3 p, Vec3 n, Vec4 tint) {
        mesh.vertices.push_back({p, n, tint});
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

    void box(Vec3 centre, Vec3 size, Vec4 tint = kShade) {
        Vec3 h = size * 0.5f;
        // For each face: normal, and two axes u, v with u x v = n would be right-handed; the
        // winding is fixed below by checking against the normal.
        const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (Vec3 n : normals) {
            Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
            Vec3 v = glm::cross(n, u);
            Vec3 c = centre + n * h;
            Vec3 du = u * h, dv = v * h;
            Vec3 p0 = c - du - dv, p1 = c + du - dv, p2 = c + du + dv, p3 = c - du + dv;
            addFace(p0, p1, p2, p3, n, tint);
        }
    }

    /// Adds a quad, flipping the order when needed so the triangles face along `n`.
    void addFace(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, Vec4 tint) {
        if (glm::dot(glm::cross(p1 - p0, p2 - p0), n) >= 0)
            quad(p0, p1, p2, p3, n, tint);
        else
            quad(p0, p3, p2, p1, n, tint);
    }

    /// A sphere (or, with `stretch`, a capsule: the two halves pulled apart along Y).
    void sphere(Vec3 centre, float radius, int segments, int rings, Vec4 tint = kShade, float stretch = 0) {
        auto base = std::uint32_t(mesh.vertices.size());
        // Two rows at the equator when stretched, so the cylinder part gets its own band.
        std::vector<std::pair<float, float>> rowLat; // latitude, height offset
        for (int r = 0; r <= rings; ++r) {
            float lat = kPi * float(r) / float(rings) - kPi / 2;
            rowLat.emplace_back(lat, r * 2 < rings ? -stretch : stretch);
            if (stretch > 0 && r * 2 == rings) rowLat.back().second = -stretch, rowLat.emplace_back(lat, stretch);
        }
        int rows = int(rowLat.size());
        for (int r = 0; r < rows; ++r) {
            auto [lat, yOff] = rowLat[std::size_t(r)];
            for (int s = 0; s <= segments; ++s) {
                float lon = 2 * kPi * float(s) / float(segments);
                Vec3 n{std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon)};
                vertex(centre + n * radius + Vec3(0, yOff, 0), n, tint);
            }
        }
        auto stride = std::uint32_t(segments + 1);
        for (int r = 0; r < rows - 1; ++r)
            for (int s = 0; s < segments; ++s) {
                std::uint32_t a = base + std::uint32_t(r) * stride + std::uint32_t(s);
                std::uint32_t b = a + stride;
                faceOut(a, a + 1, b + 1);
                faceOut(a, b + 1, b);
            }
    }

    /// A cylinder along `axis` (unit X, Y or Z) with caps.
    void cylinder(Vec3 centre, float radius, float height, int segments, Vec3 axis, Vec4 tint = kShade) {
        Vec3 u = std::abs(axis.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
        Vec3 v = glm::cross(axis, u);
        Vec3 top = centre + axis * (height / 2), bottom = centre - axis * (height / 2);
        auto base = std::uint32_t(mesh.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float a = 2 * kPi * float(s) / float(segments);
            Vec3 n = u * std::cos(a) + v * std::sin(a);
            vertex(bottom + n * radius, n, tint);
            vertex(top + n * radius, n, tint);
        }
        for (int s = 0; s < segments; ++s) {
            std::uint32_t i = base + std::uint32_t(s) * 2;
            faceOut(i, i + 2, i + 3);
            faceOut(i, i + 3, i + 1);
        }
        for (int side = 0; side < 2; ++side) {
            Vec3 n = side ? axis : -axis;
            Vec3 c = side ? top : bottom;
            auto centreIndex = vertex(c, n, tint);
            for (int s = 0; s <= segments; ++s) {
                float a = 2 * kPi * float(s) / float(segments);
                vertex(c + (u * std::cos(a) + v * std::sin(a)) * radius, n, tint);
            }
            for (int s = 0; s < segments; ++s) faceOut(centreIndex, centreIndex + 1 + std::uint32_t(s), centreIndex + 2 + std::uint32_t(s));
        }
    }

    void finish() {
        if (mesh.vertices.empty()) return;
        mesh.boundsMin = mesh.boundsMax = mesh.vertices.front().position;
        for (auto& v : mesh.vertices) {
            mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
            mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
        }
    }

private:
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
    case PrimitiveShape::Door: // knobs
    case PrimitiveShape::Car:  // wheels
        return true;
    default: return false;
    }
}

MeshData buildPrimitiveMesh(PrimitiveShape shape, int detail) {
    Builder b;
    // Facets per level. The renderer picks a level so that a facet's sagitta, r (1 - cos(pi / n)),
    // stays about a pixel (or a shadow-map texel) at the size the shape is drawn.
    struct Level {
        int seg, rings, small, smallRings, wheel;
    };
    // Segments come in fours so every level reaches the shape's full width along X and Z, and rings
    // in twos for the equator. At the coarse level a door's knobs (a few per cent of its width) are
    // under a pixel and left out.
    constexpr Level levels[kMeshDetailLevels] = {{16, 10, 8, 6, 12}, {12, 6, 8, 4, 8}, {8, 4, 0, 0, 4}};
    const Level& l = levels[std::clamp(detail, 0, kMeshDetailLevels - 1)];
    const int seg = l.seg, rings = l.rings, small = l.small, smallRings = l.smallRings, wheel = l.wheel;
    switch (shape) {
    case PrimitiveShape::Box: b.box(Vec3(0), Vec3(1)); break;
    case PrimitiveShape::Sphere: b.sphere(Vec3(0), 0.5f, seg, rings); break;
    case PrimitiveShape::Capsule: b.sphere(Vec3(0), 0.5f, seg, rings, kShade, 0.5f); break;
    case PrimitiveShape::Cylinder: b.cylinder(Vec3(0), 0.5f, 2, seg, kUp); break;
    case PrimitiveShape::Plane: b.addFace({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, kUp, kShade); break;
    case PrimitiveShape::Quad: b.addFace({-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, -kForward, kShade); break;
    case PrimitiveShape::LowWall:
        b.box({0, -0.06f, 0}, {1, 0.88f, 0.8f});
        b.box({0, 0.44f, 0}, {1, 0.12f, 1}, shade(0.82f));
        break;
    case PrimitiveShape::Door:
        b.box({-0.45f, 0, 0}, {0.1f, 1, 1}, shade(0.7f));
        b.box({0.45f, 0, 0}, {0.1f, 1, 1}, shade(0.7f));
        b.box({0, 0.46f, 0}, {0.8f, 0.08f, 1}, shade(0.7f));
        b.box({0, -0.04f, 0}, {0.8f, 0.92f, 0.6f});
        if (small > 0) {
            b.sphere({0.28f, -0.04f, -0.38f}, 0.05f, small, smallRings, fixed(0.85f, 0.7f, 0.25f));
            b.sphere({0.28f, -0.04f, 0.38f}, 0.05f, small, smallRings, fixed(0.85f, 0.7f, 0.25f));
        }
        break;
    case PrimitiveShape::Table:
        b.box({0, 0.45f, 0}, {1, 0.1f, 1});
        for (float x : {-0.42f, 0.42f})
            for (float z : {-0.42f, 0.42f}) b.box({x, -0.05f, z}, {0.08f, 0.9f, 0.08f}, shade(0.75f));
        break;
    case PrimitiveShape::Bed:
        b.box({0, -0.3f, 0}, {1, 0.4f, 1});
        b.box({0, 0, -0.04f}, {0.96f, 0.2f, 0.88f}, fixed(0.93f, 0.93f, 0.9f));
        b.box({0, 0.15f, 0.33f}, {0.6f, 0.1f, 0.16f}, fixed(0.98f, 0.98f, 0.98f));
        b.box({0, 0.05f, 0.46f}, {1, 0.9f, 0.08f}, shade(0.8f));
        break;
    case PrimitiveShape::Car:
        b.box({0, -0.1f, 0}, {1, 0.4f, 1});
        b.box({0, 0.3f, -0.05f}, {0.84f, 0.4f, 0.5f}, shade(0.92f));
        b.box({0, 0.31f, -0.05f}, {0.86f, 0.26f, 0.44f}, fixed(0.15f, 0.2f, 0.28f));
        b.box({0, 0.31f, -0.05f}, {0.78f, 0.26f, 0.52f}, fixed(0.15f, 0.2f, 0.28f));
        for (float x : {-0.44f, 0.44f})
            for (float z : {-0.3f, 0.3f}) b.cylinder({x, -0.33f, z}, 0.17f, 0.12f, wheel, kRight, fixed(0.08f, 0.08f, 0.08f));
        for (float x : {-0.35f, 0.35f}) b.box({x, -0.02f, 0.5f}, {0.16f, 0.08f, 0.02f}, fixed(1, 0.95f, 0.6f));
        break;
    case PrimitiveShape::Count: break;
    }
    b.finish();
    return std::move(b.mesh);
}

} // namespace pw
