/*
 * Converts between Euler degrees and quaternions and builds look rotations. Both Euler functions
 * depend on the product qy * qx * qz, so a change of order in one must be made in the other.
 */
#include "platform/core/Math.h"

#include <cmath>

namespace pw {

Quat eulerToQuat(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    Quat qx = glm::angleAxis(r.x, kRight);
    Quat qy = glm::angleAxis(r.y, kUp);
    Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

Vec3 quatToEuler(Quat q) {
    // Inverse of qy * qx * qz on the rotation matrix.
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm indexes column first: column 2 is the rotated forward axis, whose y is -sin(x).
    float sx = -m[2][1];
    // Rounding can push the sine just past 1, where asin gives NaN.
    sx = glm::clamp(sx, -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = ±90 degrees, y and z turn about the same axis, so z is fixed at 0 and y takes
        // the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    auto wrap = [](float deg) {
        // fmod keeps the sign, so -90 stays -90 here and becomes 270 below.
        deg = std::fmod(deg, 360.0f);
        return deg < 0 ? deg + 360.0f : deg;
    };
    return {wrap(glm::degrees(x)), wrap(glm::degrees(y)), wrap(glm::degrees(z))};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    // An up parallel to forward gives a zero cross product, so another axis stands in.
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.99f ? kUp : kForward, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

} // namespace pw
