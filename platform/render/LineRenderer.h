#pragma once
// LineRenderer: a flat strip through its points (a laser beam), facing the camera, drawn unlit.
// Points are in world space, or in the object's own space when useWorldSpace is off.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace pw {

class LineRenderer : public Component {
public:
    std::vector<Vec3> positions{Vec3(0), Vec3(0, 0, 1)};
    float startWidth = 0.05f; ///< units
    float endWidth = 0.05f;   ///< units
    Color startColor{1, 0, 0, 1};
    Color endColor{1, 0, 0, 1};
    bool useWorldSpace = true;

    [[nodiscard]] int positionCount() const { return int(positions.size()); }
    /// Grows or shrinks the point list; new points copy the last one (or the origin).
    void setPositionCount(int count);
    /// Sets point `index`; an index outside the list logs an error and changes nothing.
    void setPosition(int index, Vec3 position);
    /// Point `index` (the origin when out of range).
    [[nodiscard]] Vec3 getPosition(int index) const;
    void setColor(Color c) { startColor = endColor = c; }
    void setWidth(float units) { startWidth = endWidth = units; }
    /// The points in world space.
    [[nodiscard]] std::vector<Vec3> worldPositions() const;
};

} // namespace pw
