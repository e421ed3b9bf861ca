/*
 * Edits a line's point list within its bounds and converts it to world space on request. The
 * conversion works on a copy, so a line in object space follows its object without its points
 * being set again.
 */
#include "platform/render/LineRenderer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

#include <algorithm>

namespace pw {

void LineRenderer::setPositionCount(int count) {
    // A count of -3 empties the list and 5000 gives 4096 points.
    count = std::clamp(count, 0, 4096);
    // Taken before the resize changes the list: growing points A, B to four gives A, B, B, B.
    Vec3 fill = positions.empty() ? Vec3(0) : positions.back();
    positions.resize(std::size_t(count), fill);
}

void LineRenderer::setPosition(int index, Vec3 position) {
    if (index < 0 || index >= positionCount()) {
        logError("LineRenderer on {}: point {} is outside its {} points", gameObject().path(), index, positionCount());
        return;
    }
    positions[std::size_t(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    if (index < 0 || index >= positionCount()) return Vec3(0);
    return positions[std::size_t(index)];
}

std::vector<Vec3> LineRenderer::worldPositions() const {
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    Mat4 m = transform().localToWorld();
    // The w of 1 makes the object's translation apply: with the object unrotated and unscaled at
    // (5, 0, 0), point (0, 0, 1) becomes (5, 0, 1).
    for (Vec3 p : positions) out.push_back(Vec3(m * Vec4(p, 1)));
    return out;
}

PW_REGISTER_COMPONENT(LineRenderer) {
    type.field("positions", &LineRenderer::positions)
        .field("startWidth", &LineRenderer::startWidth)
        .field("endWidth", &LineRenderer::endWidth)
        .field("startColor", &LineRenderer::startColor)
        .field("endColor", &LineRenderer::endColor)
        .field("useWorldSpace", &LineRenderer::useWorldSpace)
        .op("setPosition", &LineRenderer::setPosition)
        .op("setPositionCount", &LineRenderer::setPositionCount)
        .op("setColor", &LineRenderer::setColor)
        .op("setWidth", &LineRenderer::setWidth);
}

} // namespace pw
