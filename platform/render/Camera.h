#pragma once
// Camera: what the renderer draws the scene from. Several cameras draw in order of `depth` (a
// minimap is a second camera with a higher depth and a small viewport rectangle). The main camera
// is the first active, enabled camera tagged "MainCamera".

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace pw {

class World;

/// What a camera draws before the scene.
enum class CameraClear { Skybox, SolidColor, DepthOnly, Nothing };

class Camera : public Component {
public:
    /// A ray in world space; `direction` has unit length.
    struct Ray {
        Vec3 origin{0};
        Vec3 direction{0, 0, 1};
        [[nodiscard]] Vec3 point(float distance) const { return origin + direction * distance; }
    };

    float fieldOfView = 60;       ///< vertical, degrees
    float nearClipPlane = 0.3f;   ///< units
    float farClipPlane = 1000;    ///< units
    bool orthographic = false;
    float orthographicSize = 5;   ///< half the view height, units (orthographic only)
    CameraClear clearFlags = CameraClear::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;              ///< draw order: lower first, higher on top
    Vec4 rect{0, 0, 1, 1};        ///< viewport x, y, width, height, 0..1 of the screen, from the bottom left
    int cullingMask = -1;         ///< bit n set: objects of layer n are drawn

    /// The first active, enabled camera tagged "MainCamera", or null.
    [[nodiscard]] static Camera* main(const World& world);
    /// Every active, enabled camera in draw order (depth, then scene order).
    [[nodiscard]] static std::vector<Camera*> allCameras(const World& world);

    [[nodiscard]] bool drawsLayer(int layer) const;
    /// The viewport in screen pixels {x, y from the bottom left, width, height}.
    [[nodiscard]] Vec4 pixelRect() const;
    /// Width / height of the viewport.
    [[nodiscard]] float aspect() const;

    /// World to view (left-handed: the camera looks along +Z of the view space).
    [[nodiscard]] Mat4 viewMatrix() const;
    /// View to clip space, depth -1..1.
    [[nodiscard]] Mat4 projectionMatrix() const;
    [[nodiscard]] Mat4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

    /// Ray from the near plane through a viewport point (x, y in 0..1 from the bottom left; z unused).
    [[nodiscard]] Ray viewportPointToRay(Vec3 viewportPoint) const;
    /// Ray through a screen pixel (x right, y down from the top left, as touches and the UI count).
    [[nodiscard]] Ray screenPointToRay(Vec2 pixel) const;
    /// Viewport point of a world point: x, y 0..1 from the bottom left, z the distance along the view in units.
    [[nodiscard]] Vec3 worldToViewportPoint(Vec3 worldPoint) const;
    /// Screen pixel of a world point (x right, y down from the top left), z the distance along the view.
    [[nodiscard]] Vec3 worldToScreenPoint(Vec3 worldPoint) const;
    /// World point at a viewport point (x, y 0..1) and a distance z in units along the view.
    [[nodiscard]] Vec3 viewportToWorldPoint(Vec3 viewportPoint) const;

    // Operations for scene bindings and scripts.
    void setFieldOfView(float degrees) { fieldOfView = degrees; }
    void setBackgroundColor(Color c) { backgroundColor = c; }
};

} // namespace pw
