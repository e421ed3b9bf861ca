#include "platform/nav/detail/NavCrowd.h"

#include "platform/core/Threads.h"

#include <DetourCommon.h>
#include <DetourNode.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace pw::nav_detail {

namespace {

constexpr int kPathsPerFrame = 256; ///< full path searches per update (~10 us each); more wait a frame
constexpr std::uint32_t kCornerEvery = 8;    ///< frames between corner searches at the latest
constexpr std::uint32_t kNeighbourEvery = 4; ///< frames between grid look-ups at the latest
constexpr float kTopologyEvery = 0.5f;  ///< seconds between local re-plans of one agent's path
constexpr float kCollisionResolve = 0.7f;
/// Agents walking from which a crowd left to choose shares its steps over threads: below, waking
/// the helpers costs more than they save.
constexpr std::size_t kShareFrom = 64;
constexpr int kAutoThreads = 8; ///< threads a crowd chooses at most (half the cores), the caller included
/// A crowd left to choose takes one thread fewer (down to two) each time the system holds a
/// helper up in the middle of its run, a sign of a machine busy with other programs, and one more
/// again after this many updates without: the agents move the same whatever the number.
constexpr std::uint32_t kCalmUpdates = 600;

bool followsPath(const dtCrowdAgent& ag) {
    return ag.targetState != DT_CROWDAGENT_TARGET_NONE && ag.targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}

/// Inserts a neighbour in the list kept sorted by distance, dropping the farthest when full.
int addNeighbour(int idx, float dist, dtCrowdNeighbour* neis, int n, int max) {
    int at = n;
    while (at > 0 && neis[at - 1].dist > dist) --at;
    if (at >= max) return n;
    const int last = std::min(n, max - 1);
    for (int k = last; k > at; --k) neis[k] = neis[k - 1];
    neis[at].idx = idx;
    neis[at].dist = dist;
    return std::min(n + 1, max);
}

} // namespace

NavCrowd::NavCrowd(int maxAgents, dtNavMeshQuery& query, int threads)
    : query_(query), agents_(new dtCrowdAgent[std::size_t(std::max(maxAgents, 1))]),
      extra_(std::size_t(std::max(maxAgents, 1))), maxAgents_(std::max(maxAgents, 1)), threadsAsked_(std::max(threads, 0)) {
    avoidQuery_ = dtAllocObstacleAvoidanceQuery();
    avoidQuery_->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8);
    lanes_.push_back(Lane{&query_, avoidQuery_});
    // Detour's default steering: bias to the wanted velocity, a 2.5 s horizon.
    avoidParams_.velBias = 0.4f;
    avoidParams_.weightDesVel = 2.0f;
    avoidParams_.weightCurVel = 0.75f;
    avoidParams_.weightSide = 0.75f;
    avoidParams_.weightToi = 2.5f;
    avoidParams_.horizTime = 2.5f;
    avoidParams_.gridSize = 33;
    avoidParams_.adaptiveDivs = 7;
    avoidParams_.adaptiveRings = 2;
    avoidParams_.adaptiveDepth = 5;
    for (int i = 0; i < maxAgents_; ++i) {
        agents_[i].active = false;
        agents_[i].corridor.init(maxPath_);
    }
    active_.reserve(std::size_t(maxAgents_));
    px_.resize(std::size_t(maxAgents_));
    py_.resize(std::size_t(maxAgents_));
    pz_.resize(std::size_t(maxAgents_));
    ph_.assign(std::size_t(maxAgents_), -1.0f);
    for (auto* v : {&vx_, &vz_, &dvx_, &dvz_}) v->resize(std::size_t(maxAgents_));
}

NavCrowd::~NavCrowd() {
    workers_.reset(); // the helpers stop before their lanes go
    for (std::size_t i = 1; i < lanes_.size(); ++i) {
        dtFreeNavMeshQuery(lanes_[i].query);
        dtFreeObstacleAvoidanceQuery(lanes_[i].avoid);
    }
    dtFreeObstacleAvoidanceQuery(avoidQuery_);
}

void NavCrowd::prepareThreads() {
    int want = threadsAsked_;
    if (want == 0) {
        static const int cores = int(std::max(std::thread::hardware_concurrency(), 1u)); // asks the system: once
        want = active_.size() >= kShareFrom ? std::clamp(cores / 2, 1, kAutoThreads) : 1;
    }
    want = std::max(want, 1);
    if constexpr (!kWorkerThreads) want = 1; // a page without threads: the caller does it all
    if (threadsAsked_ == 0 && want > 1) {
        if (threadCap_ == 0 || threadCap_ > want) threadCap_ = want;
        if (threadCap_ < want && frame_ - calmSince_ >= kCalmUpdates) ++threadCap_, calmSince_ = frame_;
        threadsUsed_ = threadCap_;
    } else {
        threadsUsed_ = want;
    }
    if (threadsUsed_ == 1 || (workers_ && workers_->threads() == threadsUsed_)) return;
    workers_.reset(); // a new pool: helpers left out would take the cores from those at work
    while (int(lanes_.size()) < threadsUsed_) {
        Lane lane{dtAllocNavMeshQuery(), dtAllocObstacleAvoidanceQuery()};
        // Paths are planned on the lanes too: as many nodes as the crowd's own query.
        lane.query->init(query_.getAttachedNavMesh(), query_.getNodePool()->getMaxNodes());
        lane.avoid->init(DT_CROWDAGENT_MAX_NEIGHBOURS, 8);
        lanes_.push_back(lane);
    }
    workers_ = std::make_unique<NavWorkers>(threadsUsed_);
}

template <class Fn>
void NavCrowd::forEachActive(Fn fn) {
    if (threadsUsed_ == 1) {
        for (int i : active_) fn(i, lanes_[0]);
        return;
    }
    const bool heldUp = workers_->run(int(active_.size()), [&](int begin, int end, int lane) {
        for (int k = begin; k < end; ++k) fn(active_[std::size_t(k)], lanes_[std::size_t(lane)]);
    });
    if (heldUp && threadsAsked_ == 0 && threadCap_ > 2) --threadCap_, calmSince_ = frame_;
}

const dtCrowdAgent* NavCrowd::getAgent(int idx) const {
    return idx >= 0 && idx < maxAgents_ ? &agents_[idx] : nullptr;
}

dtCrowdAgent* NavCrowd::getEditableAgent(int idx) { return idx >= 0 && idx < maxAgents_ ? &agents_[idx] : nullptr; }

int NavCrowd::addAgent(const float* pos, const dtCrowdAgentParams* params) {
    int idx = -1;
    for (int i = 0; i < maxAgents_; ++i)
        if (!agents_[i].active) {
            idx = i;
            break;
        }
    if (idx < 0) return -1;
    dtCrowdAgent& ag = agents_[idx];
    ag.params = *params;
    const float r = params->radius;
    const float ext[3] = {r * 2, r * 1.5f, r * 2};
    float nearest[3];
    dtPolyRef ref = 0;
    dtVcopy(nearest, pos);
    if (dtStatusFailed(query_.findNearestPoly(pos, ext, &filter_, &ref, nearest))) ref = 0;
    if (!ref) dtVcopy(nearest, pos);
    ag.corridor.reset(ref, nearest);
    ag.boundary.reset();
    ag.partial = false;
    ag.topologyOptTime = 0;
    ag.targetReplanTime = 0;
    ag.nneis = 0;
    dtVset(ag.dvel, 0, 0, 0);
    dtVset(ag.nvel, 0, 0, 0);
    dtVset(ag.vel, 0, 0, 0);
    dtVset(ag.disp, 0, 0, 0);
    dtVcopy(ag.npos, nearest);
    ag.desiredSpeed = 0;
    ag.ncorners = 0;
    ag.state = ref ? DT_CROWDAGENT_STATE_WALKING : DT_CROWDAGENT_STATE_INVALID;
    ag.targetState = DT_CROWDAGENT_TARGET_NONE;
    ag.targetRef = 0;
    dtVset(ag.targetPos, 0, 0, 0);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.active = true;
    extra_[std::size_t(idx)] = Extra{};
    refreshAll_ = true; // the others learn of the newcomer at once
    return idx;
}

void NavCrowd::removeAgent(int idx) {
    if (idx >= 0 && idx < maxAgents_) agents_[idx].active = false;
}

void NavCrowd::updateAgentParameters(int idx, const dtCrowdAgentParams* params) {
    if (idx < 0 || idx >= maxAgents_) return;
    agents_[idx].params = *params;
    extra_[std::size_t(idx)].neighboursFresh = false; // its range may have changed
}

bool NavCrowd::requestMoveTarget(int idx, dtPolyRef ref, const float* pos) {
    if (idx < 0 || idx >= maxAgents_ || !ref) return false;
    dtCrowdAgent& ag = agents_[idx];
    ag.targetRef = ref;
    dtVcopy(ag.targetPos, pos);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetState = DT_CROWDAGENT_TARGET_REQUESTING;
    return true;
}

bool NavCrowd::resetMoveTarget(int idx) {
    if (idx < 0 || idx >= maxAgents_) return false;
    dtCrowdAgent& ag = agents_[idx];
    ag.targetRef = 0;
    dtVset(ag.targetPos, 0, 0, 0);
    dtVset(ag.dvel, 0, 0, 0);
    ag.targetPathqRef = DT_PATHQ_INVALID;
    ag.targetReplan = false;
    ag.targetState = DT_CROWDAGENT_TARGET_NONE;
    extra_[std::size_t(idx)].cornersDirty = true;
    return true;
}

void NavCrowd::planPath(dtCrowdAgent& ag, Extra& ex, dtNavMeshQuery& query) {
    std::vector<dtPolyRef> path(static_cast<std::size_t>(maxPath_));
    int n = 0;
    dtStatus st = query.findPath(ag.corridor.getFirstPoly(), ag.targetRef, ag.npos, ag.targetPos, &filter_, path.data(), &n,
                                  maxPath_);
    ag.targetReplanTime = 0;
    if (dtStatusFailed(st) || n == 0) {
        ag.targetState = DT_CROWDAGENT_TARGET_FAILED;
        return;
    }
    float end[3];
    dtVcopy(end, ag.targetPos);
    // A destination that cannot be reached: the path ends at the nearest point of its last polygon.
    if (path[std::size_t(n - 1)] != ag.targetRef && dtStatusFailed(query.closestPointOnPoly(path[std::size_t(n - 1)], ag.targetPos, end, nullptr))) {
        ag.targetState = DT_CROWDAGENT_TARGET_FAILED;
        return;
    }
    ag.corridor.setCorridor(end, path.data(), n);
    ag.boundary.reset();
    ag.partial = path[std::size_t(n - 1)] != ag.targetRef;
    ag.targetState = DT_CROWDAGENT_TARGET_VALID;
    ex.cornersDirty = true;
}

void NavCrowd::pickTopology(float dt) {
    // One agent per frame, the one that waited longest, re-plans the start of its path locally.
    dtCrowdAgent* oldest = nullptr;
    for (int i : active_) {
        dtCrowdAgent& ag = agents_[i];
        if (!followsPath(ag) || !(ag.params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) continue;
        ag.topologyOptTime += dt;
        if (ag.topologyOptTime >= kTopologyEvery && (!oldest || ag.topologyOptTime > oldest->topologyOptTime)) oldest = &ag;
    }
    if (!oldest) return;
    extra_[std::size_t(oldest - agents_.get())].reshapesNow = true;
    oldest->topologyOptTime = 0;
}

void NavCrowd::buildGrid(float cell) {
    // Agents binned by square cells of the look-up range: a look-up visits the 3 x 3 cells round
    // its agent. Counting sort: the slots of a cell are consecutive in cellItems_.
    float minX = FLT_MAX, minZ = FLT_MAX, maxX = -FLT_MAX, maxZ = -FLT_MAX;
    for (int i : active_) {
        minX = std::min(minX, px_[std::size_t(i)]), maxX = std::max(maxX, px_[std::size_t(i)]);
        minZ = std::min(minZ, pz_[std::size_t(i)]), maxZ = std::max(maxZ, pz_[std::size_t(i)]);
    }
    // Cells grow when the agents are spread so far that the grid would be too large.
    cell_ = std::max({cell, (maxX - minX) / 1000, (maxZ - minZ) / 1000, 0.01f});
    gridMinX_ = minX, gridMinZ_ = minZ;
    gridW_ = std::clamp(int((maxX - minX) / cell_) + 1, 1, 1024);
    gridH_ = std::clamp(int((maxZ - minZ) / cell_) + 1, 1, 1024);
    cellStart_.assign(std::size_t(gridW_ * gridH_ + 1), 0);
    cellOf_.resize(std::size_t(maxAgents_));
    for (int i : active_) {
        const int cx = std::min(int((px_[std::size_t(i)] - gridMinX_) / cell_), gridW_ - 1);
        const int cz = std::min(int((pz_[std::size_t(i)] - gridMinZ_) / cell_), gridH_ - 1);
        cellOf_[std::size_t(i)] = cz * gridW_ + cx;
        ++cellStart_[std::size_t(cellOf_[std::size_t(i)] + 1)];
    }
    for (std::size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    cellItems_.resize(active_.size());
    std::vector<int>& fill = cellFill_;
    fill.assign(cellStart_.begin(), cellStart_.end() - 1);
    for (int i : active_) cellItems_[std::size_t(fill[std::size_t(cellOf_[std::size_t(i)])]++)] = i;
}

void NavCrowd::refreshCandidates(int idx, float margin) {
    const dtCrowdAgent& ag = agents_[idx];
    Extra& ex = extra_[std::size_t(idx)];
    const float range = ag.params.collisionQueryRange + margin;
    const float x = px_[std::size_t(idx)], z = pz_[std::size_t(idx)];
    const int reach = int(std::ceil(range / cell_));
    const int c = cellOf_[std::size_t(idx)], cx = c % gridW_, cz = c / gridW_;
    ex.candidates.clear();
    for (int gz = std::max(cz - reach, 0); gz <= std::min(cz + reach, gridH_ - 1); ++gz)
        for (int gx = std::max(cx - reach, 0); gx <= std::min(cx + reach, gridW_ - 1); ++gx) {
            const int cellIdx = gz * gridW_ + gx;
            for (int k = cellStart_[std::size_t(cellIdx)]; k < cellStart_[std::size_t(cellIdx + 1)]; ++k) {
                const int j = cellItems_[std::size_t(k)];
                if (j == idx) continue;
                const float dx = px_[std::size_t(j)] - x, dz = pz_[std::size_t(j)] - z;
                if (dx * dx + dz * dz <= range * range) ex.candidates.push_back(j);
            }
        }
    ex.neighboursFresh = true;
    ex.neighboursAt[0] = x;
    ex.neighboursAt[1] = z;
}

void NavCrowd::pickNeighbours(int idx) {
    dtCrowdAgent& ag = agents_[idx];
    const float range = ag.params.collisionQueryRange;
    const float x = px_[std::size_t(idx)], y = py_[std::size_t(idx)], z = pz_[std::size_t(idx)], h = ph_[std::size_t(idx)];
    ag.nneis = 0;
    for (int j : extra_[std::size_t(idx)].candidates) {
        if (ph_[std::size_t(j)] < 0) continue; // gone or not walking
        if (std::fabs(y - py_[std::size_t(j)]) >= (h + ph_[std::size_t(j)]) / 2.0f) continue;
        const float dx = x - px_[std::size_t(j)], dz = z - pz_[std::size_t(j)];
        const float d2 = dx * dx + dz * dz;
        if (d2 > range * range) continue;
        ag.nneis = addNeighbour(j, d2, ag.neis, ag.nneis, DT_CROWDAGENT_MAX_NEIGHBOURS);
    }
}

bool NavCrowd::onCollisionCourse(int idx) const {
    // True when a neighbour found by the last update would come closer to the agent than twice
    // their two radii before the avoidance horizon, both going straight on at either the
    // velocities they want or the ones they have. The neighbours are a frame old: in a frame an
    // agent moves a few centimetres (8 at 5 units/s), far less than the margin of one radius sum.
    const dtCrowdAgent& ag = agents_[idx];
    const float horizon = avoidParams_.horizTime;
    const std::size_t i = std::size_t(idx);
    for (int n = 0; n < ag.nneis; ++n) {
        const std::size_t j = std::size_t(ag.neis[n].idx);
        const dtCrowdAgent& other = agents_[j];
        if (!other.active) continue;
        const float px = px_[j] - px_[i], pz = pz_[j] - pz_[i];
        const float reach = 2 * (ag.params.radius + other.params.radius);
        // Theirs less mine: the wanted velocities, then the ones they have.
        const float rel[2][2] = {{dvx_[j] - dvx_[i], dvz_[j] - dvz_[i]}, {vx_[j] - vx_[i], vz_[j] - vz_[i]}};
        for (const auto& u : rel) {
            const float uu = u[0] * u[0] + u[1] * u[1];
            const float t = uu > 1e-8f ? std::clamp(-(px * u[0] + pz * u[1]) / uu, 0.0f, horizon) : 0.0f;
            const float dx = px + u[0] * t, dz = pz + u[1] * t;
            if (dx * dx + dz * dz < reach * reach) return true;
        }
    }
    return false;
}

void NavCrowd::findCorners(int idx, dtNavMeshQuery& query) {
    dtCrowdAgent& ag = agents_[idx];
    Extra& ex = extra_[std::size_t(idx)];
    bool again = ex.cornersDirty || ag.ncorners == 0 || frame_ - ex.cornersFrame >= kCornerEvery;
    if (!again) {
        // Come half the way to the first corner, or turned from it by more than ~25 degrees: the
        // corner may be passed or a new one may have come into view.
        const float dx = ag.cornerVerts[0] - ag.npos[0], dz = ag.cornerVerts[2] - ag.npos[2];
        const float d2 = dx * dx + dz * dz;
        const float d02 = ex.cornerDir[0] * ex.cornerDir[0] + ex.cornerDir[1] * ex.cornerDir[1];
        const float dot = dx * ex.cornerDir[0] + dz * ex.cornerDir[1];
        again = d2 < 0.25f * d02 || dot < 0 || dot * dot < 0.81f * d2 * d02;
    }
    if (!again) return;
    ag.ncorners =
        ag.corridor.findCorners(ag.cornerVerts, ag.cornerFlags, ag.cornerPolys, DT_CROWDAGENT_MAX_CORNERS, &query, &filter_);
    ex.cornersDirty = false;
    ex.cornersFrame = frame_;
    if (ag.ncorners > 0) {
        ex.cornerDir[0] = ag.cornerVerts[0] - ag.npos[0];
        ex.cornerDir[1] = ag.cornerVerts[2] - ag.npos[2];
    }
}

void NavCrowd::optimizeVisibility(int idx, dtNavMeshQuery& query) {
    dtCrowdAgent& ag = agents_[idx];
    const dtPolyRef first = ag.corridor.getFirstPoly();
    const int count = ag.corridor.getPathCount();
    const dtPolyRef second = count > 1 ? ag.corridor.getPath()[1] : 0;
    ag.corridor.optimizePathVisibility(&ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3], ag.params.pathOptimizationRange, &query,
                                       &filter_);
    const int after = ag.corridor.getPathCount();
    if (ag.corridor.getFirstPoly() != first || after != count || (after > 1 && ag.corridor.getPath()[1] != second))
        extra_[std::size_t(idx)].cornersDirty = true;
}

void NavCrowd::steer(dtCrowdAgent& ag) {
    float dvel[3] = {0, 0, 0};
    if (ag.targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
        dtVcopy(dvel, ag.targetPos);
        ag.desiredSpeed = dtVlen(ag.targetPos);
    } else if (ag.ncorners > 0) {
        // Towards the first corner, bent towards the next one so that turns are taken round.
        const float* p0 = &ag.cornerVerts[0];
        const float* p1 = &ag.cornerVerts[std::min(1, ag.ncorners - 1) * 3];
        float dir0[3], dir1[3];
        dtVsub(dir0, p0, ag.npos);
        dtVsub(dir1, p1, ag.npos);
        dir0[1] = dir1[1] = 0;
        const float len0 = dtVlen(dir0), len1 = dtVlen(dir1);
        if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
        dvel[0] = dir0[0] - dir1[0] * len0 * 0.5f;
        dvel[2] = dir0[2] - dir1[2] * len0 * 0.5f;
        dtVnormalize(dvel);
        // Slows down within two radii of the end of the path.
        const float slowDown = ag.params.radius * 2;
        float toGoal = slowDown;
        if (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)
            toGoal = std::min(dtVdist2D(ag.npos, &ag.cornerVerts[(ag.ncorners - 1) * 3]), slowDown);
        ag.desiredSpeed = ag.params.maxSpeed;
        dtVscale(dvel, dvel, ag.desiredSpeed * toGoal / slowDown);
    } else {
        ag.desiredSpeed = ag.params.maxSpeed;
    }
    if (ag.params.updateFlags & DT_CROWD_SEPARATION) {
        const float sepDist = ag.params.collisionQueryRange, invSep = 1.0f / sepDist;
        float disp[3] = {0, 0, 0}, w = 0;
        for (int j = 0; j < ag.nneis; ++j) {
            // Positions as this update found them (nobody has moved yet), from the compact arrays.
            const std::size_t k = std::size_t(ag.neis[j].idx);
            float diff[3] = {ag.npos[0] - px_[k], 0, ag.npos[2] - pz_[k]};
            const float d2 = dtVlenSqr(diff);
            if (d2 < 0.00001f || d2 > sepDist * sepDist) continue;
            const float dist = std::sqrt(d2);
            const float weight = ag.params.separationWeight * (1.0f - dtSqr(dist * invSep));
            dtVmad(disp, disp, diff, weight / dist);
            w += 1.0f;
        }
        if (w > 0.0001f) {
            dtVmad(dvel, dvel, disp, 1.0f / w);
            const float s2 = dtVlenSqr(dvel), want2 = dtSqr(ag.desiredSpeed);
            if (s2 > want2) dtVscale(dvel, dvel, want2 / s2);
        }
    }
    dtVcopy(ag.dvel, dvel);
}

void NavCrowd::avoid(dtCrowdAgent& ag, const Lane& lane) {
    // The walls nearby, gathered again once the agent moved a quarter of its look-up range.
    const float thr = ag.params.collisionQueryRange * 0.25f;
    if (dtVdist2DSqr(ag.npos, ag.boundary.getCenter()) > dtSqr(thr))
        ag.boundary.update(ag.corridor.getFirstPoly(), ag.npos, ag.params.collisionQueryRange, lane.query, &filter_);
    dtObstacleAvoidanceQuery& q = *lane.avoid;
    q.reset();
    for (int j = 0; j < ag.nneis; ++j) {
        const dtCrowdAgent& nei = agents_[ag.neis[j].idx];
        q.addCircle(nei.npos, nei.params.radius, nei.vel, nei.dvel);
    }
    for (int j = 0; j < ag.boundary.getSegmentCount(); ++j) {
        const float* s = ag.boundary.getSegment(j);
        if (dtTriArea2D(ag.npos, s, s + 3) < 0.0f) continue;
        q.addSegment(s, s + 3);
    }
    q.sampleVelocityAdaptive(ag.npos, ag.params.radius, ag.desiredSpeed, ag.vel, ag.dvel, ag.nvel, &avoidParams_, nullptr);
}

void NavCrowd::resolveCollisions() {
    // Agents that overlap are pushed apart in four passes. A pass visits an agent again only when
    // it or one of its neighbours moved in the pass before: for the others nothing changed.
    for (int i : active_) extra_[std::size_t(i)].moved = true;
    for (int iter = 0; iter < 4; ++iter) {
        for (int i : active_) {
            dtCrowdAgent& ag = agents_[i];
            bool check = extra_[std::size_t(i)].moved;
            for (int j = 0; j < ag.nneis && !check; ++j) check = extra_[std::size_t(ag.neis[j].idx)].moved;
            dtVset(ag.disp, 0, 0, 0);
            if (!check) continue;
            float w = 0;
            for (int j = 0; j < ag.nneis; ++j) {
                const int k = ag.neis[j].idx;
                const dtCrowdAgent& nei = agents_[k];
                float diff[3];
                dtVsub(diff, ag.npos, nei.npos);
                diff[1] = 0;
                float dist = dtVlenSqr(diff);
                const float reach = ag.params.radius + nei.params.radius;
                if (dist > reach * reach) continue;
                dist = std::sqrt(dist);
                float pen = reach - dist;
                if (dist < 0.0001f) {
                    // On top of each other: diverging directions, by slot order.
                    if (i > k) dtVset(diff, -ag.dvel[2], 0, ag.dvel[0]);
                    else dtVset(diff, ag.dvel[2], 0, -ag.dvel[0]);
                    pen = 0.01f;
                } else {
                    pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolve;
                }
                dtVmad(ag.disp, ag.disp, diff, pen);
                w += 1.0f;
            }
            if (w > 0.0001f) dtVscale(ag.disp, ag.disp, 1.0f / w);
        }
        for (int i : active_) {
            dtCrowdAgent& ag = agents_[i];
            const bool moved = ag.disp[0] != 0 || ag.disp[2] != 0;
            extra_[std::size_t(i)].moved = moved;
            if (moved) dtVadd(ag.npos, ag.npos, ag.disp);
        }
    }
}

void NavCrowd::moveOnSurface(int idx, dtNavMeshQuery& query) {
    // Back onto the surface along the corridor.
    dtCrowdAgent& ag = agents_[idx];
    const dtPolyRef first = ag.corridor.getFirstPoly();
    const float* at = ag.corridor.getPos();
    if (at[0] != ag.npos[0] || at[1] != ag.npos[1] || at[2] != ag.npos[2]) ag.corridor.movePosition(ag.npos, &query, &filter_);
    dtVcopy(ag.npos, ag.corridor.getPos());
    if (ag.corridor.getFirstPoly() != first) extra_[std::size_t(idx)].cornersDirty = true;
    if (!followsPath(ag)) {
        ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
        ag.partial = false;
    }
}

void NavCrowd::update(float dt) {
    ++frame_;
    active_.clear();
    for (int i = 0; i < maxAgents_; ++i)
        if (agents_[i].active && agents_[i].state == DT_CROWDAGENT_STATE_WALKING) active_.push_back(i);

    // Paths asked for since the last update, planned with the agent's other work below.
    int budget = kPathsPerFrame;
    for (int i : active_) {
        dtCrowdAgent& ag = agents_[i];
        ag.targetReplanTime += dt;
        if (ag.targetState == DT_CROWDAGENT_TARGET_REQUESTING && budget > 0) {
            --budget;
            extra_[std::size_t(i)].plansNow = true;
        }
    }
    pickTopology(dt);

    // Neighbours: each agent looks round itself in its turn, keeping those within its range plus
    // a margin no two agents can close before its next turn, and picks the nearest every frame.
    std::fill(ph_.begin(), ph_.end(), -1.0f);
    float fastest = 0, widest = 0;
    for (int i = 0; i < maxAgents_; ++i) {
        // Every active agent, walking or not, as a neighbour's collision course sees it.
        const dtCrowdAgent& ag = agents_[i];
        if (!ag.active) continue;
        const std::size_t k = std::size_t(i);
        px_[k] = ag.npos[0], pz_[k] = ag.npos[2];
        vx_[k] = ag.vel[0], vz_[k] = ag.vel[2], dvx_[k] = ag.dvel[0], dvz_[k] = ag.dvel[2];
    }
    for (int i : active_) {
        const dtCrowdAgent& ag = agents_[i];
        py_[std::size_t(i)] = ag.npos[1];
        ph_[std::size_t(i)] = ag.params.height;
        fastest = std::max({fastest, ag.params.maxSpeed, dtVlen(ag.vel)});
        widest = std::max(widest, ag.params.collisionQueryRange);
    }
    const float margin = 2 * fastest * dt * float(kNeighbourEvery) * 1.5f + 0.25f;
    bool anyLooks = false;
    for (int i : active_) {
        Extra& ex = extra_[std::size_t(i)];
        const float mx = px_[std::size_t(i)] - ex.neighboursAt[0], mz = pz_[std::size_t(i)] - ex.neighboursAt[1];
        ex.looksNow = refreshAll_ || !ex.neighboursFresh || (frame_ + std::uint32_t(i)) % kNeighbourEvery == 0 ||
                      mx * mx + mz * mz > margin * margin * 0.25f;
        anyLooks = anyLooks || ex.looksNow;
    }
    if (anyLooks) buildGrid(widest + margin);
    refreshAll_ = false;
    prepareThreads();

    // Each agent on its own: the path it asked for and, in its turn, a new start of it, its
    // neighbours, the corners ahead (and, in its turn, a look for a straighter line), and the
    // velocity it wants.
    forEachActive([&](int i, const Lane& lane) {
        dtCrowdAgent& ag = agents_[i];
        Extra& ex = extra_[std::size_t(i)];
        if (ex.plansNow) planPath(ag, ex, *lane.query), ex.plansNow = false;
        if (ex.reshapesNow) {
            if (ag.corridor.optimizePathTopology(lane.query, &filter_)) ex.cornersDirty = true;
            ex.reshapesNow = false;
        }
        // Decided on the last update's neighbours and velocities, before they change.
        ex.avoidsNow = (ag.params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && (!avoidOnlyOnCourse_ || onCollisionCourse(i));
        if (ex.looksNow) refreshCandidates(i, margin);
        pickNeighbours(i);
        if (followsPath(ag)) {
            findCorners(i, *lane.query);
            if ((ag.params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && ag.ncorners > 0) optimizeVisibility(i, *lane.query);
        }
        if (ag.targetState != DT_CROWDAGENT_TARGET_NONE) steer(ag);
    });
    // Steering round the neighbours, whose wanted velocities are all known now.
    forEachActive([&](int i, const Lane& lane) {
        dtCrowdAgent& ag = agents_[i];
        if (extra_[std::size_t(i)].avoidsNow) avoid(ag, lane);
        else dtVcopy(ag.nvel, ag.dvel);
    });

    // The velocity follows the planned one within the acceleration, and moves the agent.
    for (int i : active_) {
        dtCrowdAgent& ag = agents_[i];
        const float maxDelta = ag.params.maxAcceleration * dt;
        float dv[3];
        dtVsub(dv, ag.nvel, ag.vel);
        const float ds = dtVlen(dv);
        if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
        dtVadd(ag.vel, ag.vel, dv);
        if (dtVlen(ag.vel) > 0.0001f) dtVmad(ag.npos, ag.npos, ag.vel, dt);
        else dtVset(ag.vel, 0, 0, 0);
    }
    resolveCollisions();
    forEachActive([&](int i, const Lane& lane) { moveOnSurface(i, *lane.query); });
}

} // namespace pw::nav_detail
