#pragma once
// NavigationAI::PatrolRoute: drives the navigation agent on its object along a closed loop of
// points, moving on to the next point 2.5 units before reaching each one.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavAgent.h"

#include <vector>

namespace pw::NavigationAI {

class PatrolRoute : public Component {
public:
    std::vector<Vec3> patrolPoints; ///< world points, in visiting order
    Ref<NavAgent> navMeshAgent;
    Vec3 destination{0};
    int index = 0;                  ///< next point to head for

    void start() override;
    void update() override;

    void NextRoutePoint();
    /// Drops each point onto the ground below it (ray of at most 500 units), 0.1 above the hit.
    void StickToGround();

    static constexpr float kSwitchDistance = 2.5f; ///< units
    static constexpr float kGroundRay = 500;       ///< units
};

} // namespace pw::NavigationAI
