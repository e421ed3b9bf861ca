#pragma once
// Gives the navigation agent of its object one waypoint after another, logging each arrival, so
// that agents cross a room on their own (the NavRoom demo): "Agent0: reached waypoint 2 of 4".

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace pw {

class NavAgent;

class NavWaypoints : public Component {
public:
    std::vector<Vec3> points;   ///< world units, visited in order
    bool loop = true;           ///< start again after the last point
    float arriveDistance = 0.6f; ///< remaining distance that counts as there, units (at least the agent's stopping distance)
    int current = -1;           ///< the waypoint being walked to; -1 before the first and when done
    int arrivals = 0;

    void start() override;
    void update() override;

private:
    void go(int index);
    NavAgent* agent_ = nullptr;
    bool sent_ = false;
};

} // namespace pw
