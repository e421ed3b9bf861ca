/*
 * Walks an agent through a list of points by sending it one destination at a time. start() finds
 * the agent and sends the first point; update() then repeats a send that failed, waits for the
 * arrival, reports it and moves on. current holds the target's index and sent_ tells whether the
 * agent has accepted it, so both are set together in go().
 */
#include "app/demo/NavWaypoints.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"

#include <cmath>

namespace pw {

void NavWaypoints::start() {
    agent_ = gameObject().getComponent<NavAgent>();
    if (!agent_) {
        logError("{}: NavWaypoints: the object has no NavAgent", gameObject().path());
        return;
    }
    if (points.empty()) {
        logWarning("{}: NavWaypoints: no points to walk to", gameObject().path());
        return;
    }
    go(0);
}

void NavWaypoints::go(int index) {
    current = index;
    // The agent may not be on the mesh yet (the mesh bakes at its first need): send again later.
    sent_ = index >= 0 && agent_->isActiveAndEnabled() && agent_->onNavMesh() && agent_->setDestination(points[std::size_t(index)]);
}

void NavWaypoints::update() {
    if (!agent_ || current < 0 || !agent_->isActiveAndEnabled()) return;
    // A destination that was not accepted is tried again each frame with the same index. Returning
    // here keeps the distance of an earlier path from counting as an arrival.
    if (!sent_) {
        go(current);
        return;
    }
    // Remaining distance is infinite while the path is being found.
    float left = agent_->remainingDistance();
    if (agent_->pathPending() || std::isinf(left)) return;
    // The larger distance wins: with arriveDistance 0.6 and a stopping distance of 1, the agent
    // has arrived at 1.
    if (left > std::max(arriveDistance, agent_->stoppingDistance)) return;
    ++arrivals;
    Vec3 at = transform().position();
    logDebug("{}: reached waypoint {} of {} at ({:.1f}, {:.1f})", gameObject().name(), current + 1, points.size(), at.x, at.z);
    world().events().emit("demo_waypoint", {{"agent", gameObject().name()}, {"point", current + 1}, {"of", points.size()}});
    int next = current + 1;
    if (next >= int(points.size())) next = loop ? 0 : -1;
    if (next < 0) {
        current = -1;
        return;
    }
    go(next);
}

PW_REGISTER_COMPONENT(NavWaypoints) {
    type.field("points", &NavWaypoints::points)
        .field("loop", &NavWaypoints::loop)
        .field("arriveDistance", &NavWaypoints::arriveDistance)
        .field("current", &NavWaypoints::current)
        .field("arrivals", &NavWaypoints::arrivals);
}

} // namespace pw
