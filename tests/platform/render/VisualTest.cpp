// The render components without a window: camera maths (left-handed, viewport rays), the main
// camera, line points, primitive meshes and the scene-file fields.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
protected:
    World world;
    Camera* makeCamera(Vec3 position, Vec3 euler, const char* tag = "MainCamera") {
        GameObject& o = world.createObject("Cam");
        o.setTag(tag);
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        return o.addComponent<Camera>();
    }
};

TEST_F(CameraTest, ViewportRaysFollowTheLeftHandedAxes) {
    Camera* cam = makeCamera({1, 2, 3}, {0, 0, 0});
    // Centre: straight ahead (+Z), from the near plane.
    Camera::Ray centre = cam->viewportPointToRay({0.5f, 0.5f, 0});
    expectNear(centre.direction, kForward);
    expectNear(centre.origin, Vec3(1, 2, 3 + cam->nearClipPlane));
    // Right edge leans to +X, top edge to +Y, by half the field of view vertically.
    EXPECT_GT(cam->viewportPointToRay({1, 0.5f, 0}).direction.x, 0.5f);
    Vec3 top = cam->viewportPointToRay({0.5f, 1, 0}).direction;
    EXPECT_NEAR(glm::degrees(std::atan2(top.y, top.z)), cam->fieldOfView / 2, 0.05f);
    // A turned camera: yaw 90 looks along +X.
    Camera* turned = makeCamera({0, 0, 0}, {0, 90, 0}, "Untagged");
    expectNear(turned->viewportPointToRay({0.5f, 0.5f, 0}).direction, kRight);
}

TEST_F(CameraTest, WorldAndViewportPointsRoundTrip) {
    Camera* cam = makeCamera({0, 5, -10}, {20, 30, 0});
    const Vec3 points[] = {{0.5f, 0.5f, 10}, {0.1f, 0.9f, 3}, {0.95f, 0.05f, 50}, {0.3f, 0.6f, 0.5f}};
    for (Vec3 p : points) {
        Vec3 world = cam->viewportToWorldPoint(p);
        expectNear(cam->worldToViewportPoint(world), p);
        // The ray through the same viewport point passes through it.
        Camera::Ray ray = cam->viewportPointToRay(p);
        Vec3 toPoint = glm::normalize(world - ray.origin);
        expectNear(toPoint, ray.direction);
    }
}

TEST_F(CameraTest, ScreenPixelsCountFromTheTopLeftAndFollowTheScreenSize) {
    Screen screen(world, 1000, 500);
    Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    Vec3 upperLeft = cam->screenPointToRay({0, 0}).direction;
    EXPECT_LT(upperLeft.x, 0);
    EXPECT_GT(upperLeft.y, 0);
    Vec3 pixel = cam->worldToScreenPoint(cam->viewportToWorldPoint({0.25f, 0.75f, 4}));
    expectNear(pixel, {250, 125, 4});
    // A minimap camera in the top right quarter.
    cam->rect = {0.75f, 0.75f, 0.25f, 0.25f};
    Vec4 px = cam->pixelRect();
    EXPECT_FLOAT_EQ(px.x, 750);
    EXPECT_FLOAT_EQ(px.y, 375);
    EXPECT_FLOAT_EQ(px.z, 250);
    EXPECT_FLOAT_EQ(px.w, 125);
    expectNear(cam->screenPointToRay({875, 62.5f}).direction, kForward);
}

TEST_F(CameraTest, MainCameraIsTheFirstActiveEnabledOneTaggedMainCamera) {
    Camera* other = makeCamera({0, 0, 0}, {0, 0, 0}, "Untagged");
    EXPECT_EQ(Camera::main(world), nullptr);
    Camera* first = makeCamera({0, 0, 0}, {0, 0, 0});
    Camera* second = makeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_EQ(Camera::main(world), first);
    first->gameObject().setActive(false);
    EXPECT_EQ(Camera::main(world), second);
    second->setEnabled(false);
    EXPECT_EQ(Camera::main(world), nullptr);
    // Draw order: by depth, the switched-off ones left out.
    first->gameObject().setActive(true);
    first->depth = 5;
    other->depth = -1;
    EXPECT_EQ(Camera::allCameras(world), (std::vector<Camera*>{other, first}));
}

TEST_F(CameraTest, CullingMaskSelectsLayers) {
    Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(cam->drawsLayer(0));
    EXPECT_TRUE(cam->drawsLayer(31));
    cam->cullingMask = (1 << 5) | 1;
    EXPECT_TRUE(cam->drawsLayer(5));
    EXPECT_FALSE(cam->drawsLayer(4));
    EXPECT_FALSE(cam->drawsLayer(-1));
    EXPECT_FALSE(cam->drawsLayer(32));
}

TEST(LineRendererTest, PointsCanBeSetInRangeAndReadInWorldSpace) {
    World world;
    GameObject& o = world.createObject("Laser");
    auto* line = o.addComponent<LineRenderer>();
    line->setPosition(1, {0, 0, 40});
    EXPECT_EQ(line->getPosition(1), Vec3(0, 0, 40));

    std::vector<std::string> logged;
    Log::setEchoToStderr(false);
    {
        ScopedLogSink sink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
        line->setPosition(2, {9, 9, 9});
        line->setPosition(-1, {9, 9, 9});
    }
    Log::setEchoToStderr(true);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Laser"), std::string::npos) << logged[0];
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->getPosition(1), Vec3(0, 0, 40));

    line->setPositionCount(3);
    EXPECT_EQ(line->getPosition(2), Vec3(0, 0, 40));
    line->useWorldSpace = false;
    o.transform().setPosition({1, 0, 0});
    o.transform().setEulerAngles({0, 90, 0});
    expectNear(line->worldPositions()[1], {41, 0, 0});
}

TEST(PrimitiveMeshTest, EveryShapeIsWellFormedAndFillsItsDocumentedSize) {
    struct Case {
        PrimitiveShape shape;
        Vec3 min, max;
        bool convex; ///< every triangle faces away from the centre
    };
    const Case cases[] = {
        {PrimitiveShape::Box, Vec3(-0.5f), Vec3(0.5f), true},
        {PrimitiveShape::Sphere, Vec3(-0.5f), Vec3(0.5f), true},
        {PrimitiveShape::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {PrimitiveShape::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
        {PrimitiveShape::Plane, {-5, 0, -5}, {5, 0, 5}, false},
        {PrimitiveShape::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false},
        {PrimitiveShape::LowWall, Vec3(-0.5f), Vec3(0.5f), false},
        {PrimitiveShape::Door, Vec3(-0.5f), Vec3(0.5f), false},
        {PrimitiveShape::Table, Vec3(-0.5f), Vec3(0.5f), false},
        {PrimitiveShape::Bed, Vec3(-0.5f), Vec3(0.5f), false},
        {PrimitiveShape::Car, Vec3(-0.5f), Vec3(0.5f), false},
    };
    // Every level, then the shadow map's outline (kMeshDetailLevels).
    auto meshOf = [](PrimitiveShape shape, int level) {
        return level < kMeshDetailLevels ? buildPrimitiveMesh(shape, level) : buildPrimitiveOutline(shape);
    };
    for (const Case& c : cases) {
        std::size_t finerTriangles = 0, finestTriangles = 0;
        for (int level = 0; level <= kMeshDetailLevels; ++level) {
            SCOPED_TRACE(fmt::format("{} {}", shapeName(c.shape), level < kMeshDetailLevels ? fmt::format("detail {}", level) : "outline"));
            MeshData m = meshOf(c.shape, level);
            ASSERT_FALSE(m.indices.empty());
            ASSERT_EQ(m.indices.size() % 3, 0u);
            // Coarser levels never add facets and the coarsest has fewer than the finest; shapes
            // without levels keep one mesh (their outline may still drop parts).
            if (level > 0) {
                EXPECT_LE(m.indices.size(), finerTriangles);
                if (level < kMeshDetailLevels && !primitiveHasDetailLevels(c.shape)) {
                    EXPECT_EQ(m.indices.size(), finerTriangles);
                }
            }
            if (level == kMeshDetailLevels - 1 && primitiveHasDetailLevels(c.shape)) {
                EXPECT_LT(m.indices.size(), finestTriangles);
            }
            if (level == 0) finestTriangles = m.indices.size();
            finerTriangles = m.indices.size();
            // The full mesh fills the documented size (the renderer culls with its bounds); the
            // coarser ones stay inside it.
            if (level == 0) {
                expectNear(m.boundsMin, c.min, 0.02f);
                expectNear(m.boundsMax, c.max, 0.02f);
            } else {
                EXPECT_TRUE(glm::all(glm::greaterThanEqual(m.boundsMin, c.min - 0.02f)));
                EXPECT_TRUE(glm::all(glm::lessThanEqual(m.boundsMax, c.max + 0.02f)));
                EXPECT_GE(m.boundsMax.x - m.boundsMin.x, (c.max.x - c.min.x) * 0.75f);
                EXPECT_GE(m.boundsMax.y - m.boundsMin.y, (c.max.y - c.min.y) * 0.75f);
            }
            // Every vertex is in a triangle: the software rasteriser shades unused ones too.
            std::vector<bool> used(m.vertices.size());
            for (std::uint32_t i : m.indices)
                if (i < used.size()) used[i] = true;
            EXPECT_EQ(std::count(used.begin(), used.end(), false), 0) << "vertices no triangle uses";
            int facingWrongWay = 0;
            for (std::size_t i = 0; i < m.indices.size(); i += 3) {
                ASSERT_LT(m.indices[i + 2], m.vertices.size());
                const MeshVertex& a = m.vertices[m.indices[i]];
                Vec3 face = glm::cross(m.vertices[m.indices[i + 1]].position - a.position, m.vertices[m.indices[i + 2]].position - a.position);
                ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
                // Wound counter-clockwise about the outward normal, as the renderer's face culling
                // expects (at a shared flat corner the normal points out of the part's centre).
                if (glm::dot(face, a.normal) <= 0) ++facingWrongWay;
                if (c.convex && glm::dot(face, a.position) <= 0) ++facingWrongWay;
            }
            EXPECT_EQ(facingWrongWay, 0);
        }
    }
}

TEST(PrimitiveMeshTest, FlatPartsShareCornersAndRoundOnesShareSeamsAndPoles) {
    // The software rasteriser shades every vertex of every primitive each frame: a box is its 8
    // corners (lit per face in the fragment shader), a sphere one vertex per pole and no seam copies.
    MeshData box = buildPrimitiveMesh(PrimitiveShape::Box);
    EXPECT_EQ(box.vertices.size(), 8u);
    EXPECT_EQ(box.indices.size(), 36u);
    for (const MeshVertex& v : box.vertices) EXPECT_TRUE(v.flat);
    struct Case {
        int detail, segments, rings;
    };
    // The tiny level's rows are 60 degrees apart like its segments: three bands; the micro level
    // is an octahedron.
    for (Case c : {Case{0, 16, 10}, Case{2, 8, 4}, Case{3, 6, 3}, Case{4, 4, 2}}) {
        MeshData sphere = buildPrimitiveMesh(PrimitiveShape::Sphere, c.detail);
        SCOPED_TRACE(c.detail);
        EXPECT_EQ(sphere.vertices.size(), std::size_t(c.segments * (c.rings - 1) + 2));
        EXPECT_EQ(sphere.indices.size(), std::size_t(c.segments * (c.rings - 1) * 2 * 3));
        for (const MeshVertex& v : sphere.vertices) {
            EXPECT_FALSE(v.flat);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
    }
    // A wall's lower block hides its top under the coping: 11 faces, not 12.
    EXPECT_EQ(buildPrimitiveMesh(PrimitiveShape::LowWall).indices.size(), 22u * 3);
}

TEST(RenderFieldsTest, SceneFieldsReadByNameWithClearErrors) {
    World world;
    GameObject& o = world.createObject("Crate");
    auto* r = o.addComponent<MeshRenderer>();
    const TypeInfo* type = TypeRegistry::find("MeshRenderer");
    ASSERT_NE(type, nullptr);
    FieldContext ctx;
    ASSERT_TRUE(readFields(type->fields, r, Json::parse(R"({"shape": "Car", "color": "#ff0000", "castShadows": false})"), ctx));
    EXPECT_EQ(r->shape, PrimitiveShape::Car);
    EXPECT_EQ(r->color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(r->castShadows);

    FieldContext bad;
    EXPECT_FALSE(readFields(type->fields, r, Json::parse(R"({"shape": "Teapot"})"), bad));
    ASSERT_FALSE(bad.errors.empty());
    EXPECT_NE(bad.errors.front().find("Teapot"), std::string::npos) << bad.errors.front();
    EXPECT_NE(bad.errors.front().find("Cylinder"), std::string::npos) << bad.errors.front();
    EXPECT_EQ(r->shape, PrimitiveShape::Car);

    // A material swap through the operation the scenes bind.
    Json args = Json::array({Json::parse(R"({"name": "SecondChoice", "color": [0, 0, 1], "unlit": true})")});
    ASSERT_EQ(callOperation(*r, "setMaterial", std::vector<Json>(args.begin(), args.end())), std::nullopt);
    EXPECT_EQ(r->material(), (Material{"SecondChoice", {0, 0, 1, 1}, true}));

    for (const char* name : {"Camera", "Light", "LineRenderer", "RenderSettings"}) EXPECT_NE(TypeRegistry::find(name), nullptr) << name;
    auto* light = o.addComponent<Light>();
    ASSERT_EQ(callOperation(*light, "setIntensity", std::vector<Json>{Json(0.25)}), std::nullopt);
    EXPECT_FLOAT_EQ(light->intensity, 0.25f);
}

TEST(RenderSettingsTest, SkyBlendsFromGroundThroughHorizonToTop) {
    RenderSettings rs;
    EXPECT_EQ(rs.skyColorAt(1), rs.skyTopColor);
    EXPECT_EQ(rs.skyColorAt(0), rs.skyHorizonColor);
    EXPECT_EQ(rs.skyColorAt(-1), rs.groundColor);
    Color mid = rs.skyColorAt(0.3f);
    EXPECT_GT(mid.b, std::min(rs.skyHorizonColor.b, rs.skyTopColor.b) - 1e-4f);
    EXPECT_LT(mid.r, rs.skyHorizonColor.r);
    EXPECT_GT(mid.r, rs.skyTopColor.r);
}

} // namespace
} // namespace pw
