#pragma once
// A navigation agent on the World's NavMesh crowd: it walks its object along the ground to the
// destination, avoiding the other agents. The distances are along the path, in units.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <limits>

namespace pw {

namespace nav_detail {
struct Impl;
}

class NavAgent : public Component {
public:
    float speed = 3.5f;          ///< top speed, units/s
    float acceleration = 8;      ///< units/s²
    float angularSpeed = 120;    ///< turning of the object towards its motion, degrees/s
    float stoppingDistance = 0;  ///< stops this far from the destination, units
    float radius = 0.5f;         ///< units
    float height = 2;            ///< units
    bool updateRotation = true;

    /// Sets where to go; false (and a warning) when the agent is disabled or off the mesh.
    bool setDestination(Vec3 target);
    [[nodiscard]] Vec3 destination() const { return destination_; }
    /// Distance left along the path; infinity while no path exists yet (check with std::isinf).
    [[nodiscard]] float remainingDistance() const;
    [[nodiscard]] bool pathPending() const;
    [[nodiscard]] bool hasPath() const;
    [[nodiscard]] bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    /// Moves the agent (and its object) to a point at once, keeping no path.
    bool warp(Vec3 position);
    void resetPath();
    /// units/s
    [[nodiscard]] Vec3 velocity() const;
    [[nodiscard]] bool onNavMesh() const { return index_ >= 0; }

    void onEnable() override;
    void onDisable() override;

private:
    friend struct nav_detail::Impl;
    int index_ = -1; ///< slot in the crowd
    Vec3 destination_{0};
    bool hasDestination_ = false;
    bool stopped_ = false;
};

} // namespace pw
