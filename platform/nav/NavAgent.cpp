/*
 * Connects a scene object to its slot in the NavMesh crowd. The component keeps what is wanted
 * (destination, stopped flag), while the crowd's record holds path, position and velocity, which
 * the getters read afresh on each call. Enabling joins the crowd and disabling leaves it; a
 * destination outlives the slot and is sent again on joining. With no NavMesh or no slot the
 * getters fall back to neutral answers.
 */
#include "platform/nav/NavAgent.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/nav/NavMesh.h"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <cmath>

namespace pw {

using namespace nav_detail;

namespace {
// Looked up on each call and not cached, because a NavMesh can appear after the agent and
// withdraws itself from the services when destroyed.
Impl* implOf(const Component& c) {
    NavMesh* m = c.world().services().get<NavMesh>();
    return m ? &m->impl() : nullptr;
}
} // namespace

// The crowd's records are reached through the service's Impl, defined in NavMesh.cpp.
namespace nav_detail {
bool agentAdd(Impl& impl, NavAgent& a);
void agentRemove(Impl& impl, NavAgent& a);
const dtCrowdAgent* agentRecord(const Impl& impl, const NavAgent& a);
bool agentTarget(Impl& impl, NavAgent& a, Vec3 target);
bool agentWarp(Impl& impl, NavAgent& a, Vec3 p);
void agentReset(Impl& impl, NavAgent& a);
} // namespace nav_detail

bool NavAgent::setDestination(Vec3 target) {
    if (!isActiveAndEnabled()) {
        logWarning("{}: NavAgent: setDestination on a disabled agent is ignored", gameObject().path());
        return false;
    }
    // Stored before the slot check: Impl::addAgent reads both fields and calls setDestination
    // again when the agent gets its slot. False can therefore mean "later" as well as "refused".
    destination_ = target;
    hasDestination_ = true;
    Impl* impl = implOf(*this);
    if (!impl || index_ < 0) return false; // sent on once the agent is on the mesh
    return agentTarget(*impl, *this, target);
}

float NavAgent::remainingDistance() const {
    Impl* impl = implOf(*this);
    const dtCrowdAgent* ag = impl ? agentRecord(*impl, *this) : nullptr;
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (!ag || !hasDestination_) return inf;
    if (ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
        ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH || ag->targetState == DT_CROWDAGENT_TARGET_NONE ||
        ag->targetState == DT_CROWDAGENT_TARGET_FAILED)
        return inf;
    // Along the corners Detour keeps ahead of the agent, then straight on to the path's end.
    Vec3 at(ag->npos[0], ag->npos[1], ag->npos[2]);
    // From (0,0,0) over corners (3,0,0) and (3,0,4) this gives 3 + 4 = 7. If the last corner is
    // not the path's end and the target is (3,0,10), 6 more makes 13. That tail is a straight
    // line, so a path with further bends is longer than the result.
    float d = 0;
    for (int i = 0; i < ag->ncorners; ++i) {
        Vec3 c(ag->cornerVerts[i * 3], ag->cornerVerts[i * 3 + 1], ag->cornerVerts[i * 3 + 2]);
        d += glm::length(c - at);
        at = c;
    }
    const float* end = ag->corridor.getTarget();
    bool reachedEnd = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
    if (!reachedEnd) d += glm::length(Vec3(end[0], end[1], end[2]) - at);
    return d;
}

// False without a crowd record, so an agent still waiting for a mesh is not pending even with a
// destination stored.
bool NavAgent::pathPending() const {
    Impl* impl = implOf(*this);
    const dtCrowdAgent* ag = impl ? agentRecord(*impl, *this) : nullptr;
    if (!ag) return false;
    return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING || ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::hasPath() const {
    Impl* impl = implOf(*this);
    const dtCrowdAgent* ag = impl ? agentRecord(*impl, *this) : nullptr;
    return ag && hasDestination_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Only a flag: the crowd update gives a stopped agent a top speed of 0 and keeps its target, so
// clearing the flag resumes the same path.
void NavAgent::setStopped(bool stopped) { stopped_ = stopped; }

bool NavAgent::warp(Vec3 position) {
    Impl* impl = implOf(*this);
    // The object must move first, because agentWarp takes the agent out and adds it again at the
    // object's own position. The destination flag is cleared before that too, or joining would
    // send the old target again.
    transform().setPosition(position);
    hasDestination_ = false;
    if (!impl) return false;
    return agentWarp(*impl, *this, position);
}

void NavAgent::resetPath() {
    // Cleared along with the crowd's target, since a new bake adds the agents again and would
    // revive the old path. destination() still returns the last point.
    hasDestination_ = false;
    if (Impl* impl = implOf(*this)) agentReset(*impl, *this);
}

Vec3 NavAgent::velocity() const {
    Impl* impl = implOf(*this);
    const dtCrowdAgent* ag = impl ? agentRecord(*impl, *this) : nullptr;
    return ag ? Vec3(ag->vel[0], ag->vel[1], ag->vel[2]) : Vec3(0);
}

// Does nothing without a NavMesh; its constructor picks up the agents that are already enabled.
void NavAgent::onEnable() {
    if (Impl* impl = implOf(*this)) agentAdd(*impl, *this);
}

void NavAgent::onDisable() {
    if (Impl* impl = implOf(*this)) agentRemove(*impl, *this);
}

PW_REGISTER_COMPONENT(NavAgent) {
    type.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("updateRotation", &NavAgent::updateRotation)
        .op("setDestination", &NavAgent::setDestination)
        .op("warp", &NavAgent::warp)
        .op("resetPath", &NavAgent::resetPath)
        .op("setStopped", &NavAgent::setStopped);
}

} // namespace pw
