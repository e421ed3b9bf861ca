#pragma once
// The step that the story camera and the trailer camera take each frame toward a point.

#include "platform/core/Math.h"

namespace pw::story {

/// `from` moved toward `to` by at most `maxStep` units; `to` itself once it is that near.
[[nodiscard]] inline Vec3 stepTowards(Vec3 from, Vec3 to, float maxStep) {
    Vec3 d = to - from;
    float distance = glm::length(d);
    if (distance <= maxStep || distance == 0.0f) return to;
    return from + d / distance * maxStep;
}

} // namespace pw::story
