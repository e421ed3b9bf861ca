/*
 * Derives a camera's viewport rectangle, view and projection matrices, and the conversions between
 * world, viewport and screen points, and finds cameras in a world. Nothing is cached: each call
 * recomputes from the public fields, the transform and the current screen size, so a changed field
 * counts from the next call. Viewport coordinates run 0..1 inside the camera's own rectangle with
 * y up, while screen pixels have y down; the flip happens just in screenPointToRay and
 * worldToScreenPoint.
 */
#include "platform/render/Camera.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace pw {

Camera* Camera::main(const World& world) {
    Camera* found = nullptr;
    world.visit([&](GameObject& o) {
        if (!o.compareTag("MainCamera")) return true;
        // A disabled camera is passed over rather than ending the search, so another camera on the
        // same object or on a later tagged one can still be chosen.
        for (Camera* c : o.getComponents<Camera>())
            if (c->enabled()) {
                found = c;
                return false;
            }
        return true;
    });
    return found;
}

std::vector<Camera*> Camera::allCameras(const World& world) {
    std::vector<Camera*> out;
    for (Camera* c : world.findObjectsOfType<Camera>())
        if (c->enabled()) out.push_back(c);
    // The sort must be stable: cameras of equal depth keep the order in which the world listed
    // them.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

bool Camera::drawsLayer(int layer) const {
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such layers
    // are refused first.
    if (layer < 0 || layer > 31) return false;
    return (static_cast<unsigned>(cullingMask) >> layer) & 1u;
}

Vec4 Camera::pixelRect() const {
    auto [w, h] = Screen::sizeOf(world());
    Vec4 r = glm::clamp(rect, Vec4(0), Vec4(1));
    float x0 = r.x * w, y0 = r.y * h;
    // The far edges are cut at the screen border: x 0.75 with width 0.5 on an 800 pixel screen
    // runs from 600 to 800, 200 wide. The one pixel minimum below keeps aspect and
    // screenPointToRay from dividing by zero.
    float x1 = std::min(r.x + r.z, 1.0f) * w, y1 = std::min(r.y + r.w, 1.0f) * h;
    return {x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)};
}

float Camera::aspect() const {
    Vec4 r = pixelRect();
    return r.z / r.w;
}

Mat4 Camera::viewMatrix() const {
    const Transform& t = transform();
    Vec3 eye = t.position();
    Quat q = t.rotation();
    return glm::lookAtLH(eye, eye + q * kForward, q * kUp);
}

Mat4 Camera::projectionMatrix() const {
    // Both planes are forced into order, since a near plane at zero or a far plane not beyond it
    // would break the depth mapping.
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        // With size 5 and aspect 2 the view is 20 units wide and 10 high.
        float h = orthographicSize, w = h * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    float fov = glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f));
    return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Camera::Ray Camera::viewportPointToRay(Vec3 p) const {
    Mat4 inv = glm::inverse(viewProjection());
    Vec2 ndc{p.x * 2 - 1, p.y * 2 - 1};
    // The same viewport point is unprojected at both ends of the depth range, -1 and 1. The ray
    // therefore starts on the near plane, not at the camera's position.
    Vec4 a = inv * Vec4(ndc, -1, 1);
    Vec4 b = inv * Vec4(ndc, 1, 1);
    Vec3 nearPoint = Vec3(a) / a.w, farPoint = Vec3(b) / b.w;
    return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Camera::Ray Camera::screenPointToRay(Vec2 pixel) const {
    auto [w, h] = Screen::sizeOf(world());
    Vec4 r = pixelRect();
    float fromBottom = float(h) - pixel.y;
    (void)w;
    return viewportPointToRay({(pixel.x - r.x) / r.z, (fromBottom - r.y) / r.w, 0});
}

Vec3 Camera::worldToViewportPoint(Vec3 worldPoint) const {
    Vec4 clip = viewProjection() * Vec4(worldPoint, 1);
    // In perspective, w is the distance along the view, and it is zero for a point level with the
    // eye. A point behind the camera gets mirrored x and y, so callers must check that z is
    // positive.
    float w = std::abs(clip.w) < 1e-8f ? 1e-8f : clip.w;
    Vec3 viewPoint = Vec3(viewMatrix() * Vec4(worldPoint, 1));
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, viewPoint.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 worldPoint) const {
    auto [w, h] = Screen::sizeOf(world());
    Vec4 r = pixelRect();
    Vec3 v = worldToViewportPoint(worldPoint);
    return {r.x + v.x * r.z, float(h) - (r.y + v.y * r.w), v.z};
}

Vec3 Camera::viewportToWorldPoint(Vec3 p) const {
    // In perspective the half height grows with distance: 60 degrees at z 10 gives tan(30°) * 10,
    // about 5.77 units. An orthographic view keeps it constant.
    float halfH = orthographic ? orthographicSize : std::tan(glm::radians(glm::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f) * p.z;
    float halfW = halfH * aspect();
    Vec3 local{(p.x * 2 - 1) * halfW, (p.y * 2 - 1) * halfH, p.z};
    const Transform& t = transform();
    return t.position() + t.rotation() * local;
}

PW_REGISTER_COMPONENT(Camera) {
    registerEnum<CameraClear>("CameraClear", {{"Skybox", CameraClear::Skybox},
                                              {"SolidColor", CameraClear::SolidColor},
                                              {"DepthOnly", CameraClear::DepthOnly},
                                              {"Nothing", CameraClear::Nothing}});
    type.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClipPlane", &Camera::nearClipPlane)
        .field("farClipPlane", &Camera::farClipPlane)
        .field("orthographic", &Camera::orthographic)
        .field("orthographicSize", &Camera::orthographicSize)
        .field("clearFlags", &Camera::clearFlags)
        .field("backgroundColor", &Camera::backgroundColor)
        .field("depth", &Camera::depth)
        .field("rect", &Camera::rect)
        .field("cullingMask", &Camera::cullingMask)
        .op("setFieldOfView", &Camera::setFieldOfView)
        .op("setBackgroundColor", &Camera::setBackgroundColor);
}

} // namespace pw
