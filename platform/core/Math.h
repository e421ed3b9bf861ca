#pragma once
// Vector, quaternion and colour types of the engine. The world is left-handed as the game's data
// expects: +X right, +Y up, +Z forward; Euler angles are degrees, applied Z, then X, then Y.

#define GLM_FORCE_XYZW_ONLY
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace pw {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Linear RGBA colour, components 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

inline constexpr Vec3 kUp{0, 1, 0};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kForward{0, 0, 1};

/// Rotation from Euler angles in degrees (Z first, then X, then Y).
Quat eulerToQuat(Vec3 degrees);
/// Euler angles in degrees (0..360) of a rotation, the inverse of eulerToQuat.
Vec3 quatToEuler(Quat q);
/// Rotation that looks along forward with the given up (forward need not be normalised).
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

} // namespace pw
