#include "platform/nav/NavMesh.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/detail/NavCrowd.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

// [SECTION] the Detour side   [SECTION] baking   [SECTION] queries   [SECTION] the crowd   [SECTION] NavMesh

namespace pw {
namespace nav_detail {

// [SECTION] the Detour side ----------------------------------------------------------------------

struct NavMeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};

struct Impl {
    World& world;
    NavSettings settings;
    std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    std::unique_ptr<NavCrowd> crowd;
    dtQueryFilter filter;
    std::vector<Ref<NavAgent>> agents; ///< by crowd slot
    std::vector<Ref<NavAgent>> waiting; ///< enabled before a mesh existed
    double bakeMicros = 0;
    float bakedClimb = 0; ///< the mesh's climb, which Detour's nearest-polygon measure uses
    int polygons = 0;
    bool triedBake = false;
    std::string bakedScene;
    std::size_t frameCount = 0; ///< crowd updates so far: whose turn it is to look for shortcuts

    Impl(World& w, NavSettings s) : world(w), settings(s) {}

    bool bake();
    bool addAgent(NavAgent& a);
    void removeAgent(NavAgent& a);
    void update(float dt);
    [[nodiscard]] dtPolyRef nearest(Vec3 p, Vec3 extents, float* out) const;
    /// The nearest polygon within `reach` (units) of p, found by widening boxes: the same answer
    /// as one search of the whole reach, without testing every polygon of the mesh.
    [[nodiscard]] dtPolyRef nearestWithin(Vec3 p, float reach, float* out) const;
    [[nodiscard]] bool ensureMesh();
    [[nodiscard]] const dtCrowdAgent* agentOf(const NavAgent& a) const {
        return crowd && a.index_ >= 0 ? crowd->getAgent(a.index_) : nullptr;
    }
    void fillParams(const NavAgent& a, dtCrowdAgentParams& p) const;
    bool target(NavAgent& a, Vec3 target);
    void reset(NavAgent& a);
    void detachAll();
};

// [SECTION] baking -------------------------------------------------------------------------------

namespace {

/// Grid cells (across x along) up to which the bake splits the ground into watershed regions.
constexpr std::int64_t kWatershedCells = 400 * 400;

struct Geometry {
    std::vector<float> verts;
    std::vector<int> tris;
    float bmin[3] = {1e30f, 1e30f, 1e30f};
    float bmax[3] = {-1e30f, -1e30f, -1e30f};
};

void collect(World& world, Geometry& g) {
    std::vector<Vec3> v;
    std::vector<int> t;
    world.visit([&](GameObject& o) {
        auto* walkable = o.getComponent<NavWalkable>();
        bool any = false;
        for (Collider* c : o.getComponents<Collider>()) {
            if (!c->isActiveAndEnabled() || c->isTrigger || dynamic_cast<CharacterMover*>(c)) continue;
            // Colliders that move with a dynamic body (on its object or below it) are not ground.
            Rigidbody* rb = c->attachedRigidbody();
            bool dynamicBody = rb && rb->isActiveAndEnabled() && !rb->isKinematic;
            if (dynamicBody && !walkable) continue;
            c->appendWorldTriangles(v, t);
            any = true;
        }
        if (!any && walkable && walkable->isActiveAndEnabled() && glm::length(walkable->size) > 0) {
            Mat4 m = o.transform().localToWorld();
            int base = int(v.size());
            for (int i = 0; i < 8; ++i) {
                Vec3 p(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f);
                v.push_back(Vec3(m * Vec4(p * walkable->size, 1)));
            }
            static const int faces[] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                        2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
            for (int f : faces) t.push_back(base + f);
        }
        return true;
    });
    g.verts.reserve(v.size() * 3);
    for (Vec3 p : v) {
        g.verts.insert(g.verts.end(), {p.x, p.y, p.z});
        for (int k = 0; k < 3; ++k) {
            g.bmin[k] = std::min(g.bmin[k], p[k]);
            g.bmax[k] = std::max(g.bmax[k], p[k]);
        }
    }
    // Bounds boxes cut the baked area down to what they cover together (across x and z; the
    // height stays the geometry's); ground outside them is left out of the navmesh.
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    bool bounded = false;
    for (NavBounds* b : world.findObjectsOfType<NavBounds>()) {
        const Vec3 c = b->transform().position(), h = glm::abs(b->size) * 0.5f;
        lo[0] = std::min(lo[0], c.x - h.x), hi[0] = std::max(hi[0], c.x + h.x);
        lo[1] = std::min(lo[1], c.z - h.z), hi[1] = std::max(hi[1], c.z + h.z);
        bounded = true;
    }
    if (bounded) {
        g.bmin[0] = std::max(g.bmin[0], lo[0]), g.bmax[0] = std::min(g.bmax[0], hi[0]);
        g.bmin[2] = std::max(g.bmin[2], lo[1]), g.bmax[2] = std::min(g.bmax[2], hi[1]);
    }
    // Our colliders wind their faces either way; Recast wants counter-clockwise seen from above
    // for a walkable face, so each triangle is turned to face up when it is not vertical.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec3 a = v[std::size_t(t[i])], b = v[std::size_t(t[i + 1])], c = v[std::size_t(t[i + 2])];
        Vec3 n = glm::cross(b - a, c - a);
        if (n.y < 0) std::swap(t[i + 1], t[i + 2]);
    }
    g.tris = std::move(t);
}

} // namespace

bool Impl::bake() {
    auto started = std::chrono::steady_clock::now();
    triedBake = true;
    bakedScene = world.activeScene().name;
    Geometry g;
    collect(world, g);
    if (g.tris.empty()) {
        // A scene without agents (a menu or the loading screen after a town) needs no navmesh:
        // only an agent left without ground is worth a warning.
        auto live = [](const Ref<NavAgent>& a) { return a.get() != nullptr; };
        if (std::any_of(waiting.begin(), waiting.end(), live) || std::any_of(agents.begin(), agents.end(), live))
            logWarning("nav: scene '{}': nothing walkable to bake a navmesh from", world.activeScene().name);
        else
            logDebug("nav: scene '{}': nothing walkable and no agents, no navmesh", world.activeScene().name);
        return false;
    }
    if (g.bmin[0] >= g.bmax[0] || g.bmin[2] >= g.bmax[2]) {
        logWarning("nav: scene '{}': its NavBounds cover none of the ground, no navmesh is baked", world.activeScene().name);
        return false;
    }
    const NavSettings& s = settings;
    rcConfig cfg{};
    cfg.cs = std::max(s.cellSize, 0.01f);
    cfg.ch = std::max(s.cellHeight, 0.01f);
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = int(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = int(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = int(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = int(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch * 1;
    rcVcopy(cfg.bmin, g.bmin);
    rcVcopy(cfg.bmax, g.bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    const int nverts = int(g.verts.size() / 3), ntris = int(g.tris.size() / 3);
    auto fail = [&](const char* what) {
        logError("nav: scene '{}': navmesh bake failed: {}", world.activeScene().name, what);
        return false;
    };
    rcHeightfield* solid = rcAllocHeightfield();
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        rcFreeHeightField(solid);
        return fail("out of memory for the heightfield");
    }
    std::vector<unsigned char> areas(std::size_t(ntris), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, g.tris.data(), ntris, areas.data());
    rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb);
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    bool ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf);
    rcFreeHeightField(solid);
    ok = ok && rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
    // Watershed regions give the best polygons but grow slow on a large open ground (a whole town
    // block is a million cells); there the monotone split builds in a fraction of the time.
    if (std::int64_t(cfg.width) * cfg.height <= kWatershedCells) {
        ok = ok && rcBuildDistanceField(&ctx, *chf);
        ok = ok && rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    } else {
        ok = ok && rcBuildRegionsMonotone(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea);
    }
    rcContourSet* cset = rcAllocContourSet();
    ok = ok && rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset);
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    ok = ok && rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh);
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    ok = ok && rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    auto cleanup = [&] {
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    };
    if (!ok) {
        cleanup();
        return fail("Recast could not build the polygons");
    }
    if (pmesh->npolys == 0) {
        cleanup();
        logWarning("nav: scene '{}': the navmesh has no walkable polygons", world.activeScene().name);
        return false;
    }
    for (int i = 0; i < pmesh->npolys; ++i) {
        if (pmesh->areas[i] == RC_WALKABLE_AREA) pmesh->areas[i] = 0;
        pmesh->flags[i] = 1;
    }
    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    int polyCount = pmesh->npolys;
    bool built = dtCreateNavMeshData(&params, &data, &dataSize);
    cleanup();
    if (!built) return fail("Detour could not pack the mesh (too many vertices?)");

    // Agents leave the old crowd and join the new one.
    std::vector<Ref<NavAgent>> keep;
    for (auto& a : agents)
        if (a) keep.push_back(a);
    for (auto& a : keep) removeAgent(*a);

    mesh.reset(dtAllocNavMesh());
    if (dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        mesh.reset();
        return fail("Detour could not load the mesh");
    }
    query.reset(dtAllocNavMeshQuery());
    query->init(mesh.get(), 4096);
    crowd = std::make_unique<NavCrowd>(std::max(settings.maxAgents, 1), *query, settings.threads);
    dtObstacleAvoidanceParams avoid = *crowd->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 1;
    crowd->setObstacleAvoidanceParams(0, &avoid);
    agents.assign(std::size_t(std::max(settings.maxAgents, 1)), Ref<NavAgent>());
    polygons = polyCount;
    bakedClimb = s.agentClimb;
    for (auto& a : keep)
        if (a && a->isActiveAndEnabled()) addAgent(*a);
    auto list = std::move(waiting);
    waiting.clear();
    for (auto& a : list)
        if (a && a->isActiveAndEnabled() && a->index_ < 0) addAgent(*a);
    bakeMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count();
    return true;
}

bool Impl::ensureMesh() {
    if (!mesh && !triedBake) bake();
    return mesh != nullptr;
}

// [SECTION] queries ------------------------------------------------------------------------------

dtPolyRef Impl::nearest(Vec3 p, Vec3 extents, float* out) const {
    if (!query) return 0;
    dtPolyRef ref = 0;
    const float c[3] = {p.x, p.y, p.z};
    const float e[3] = {extents.x, extents.y, extents.z};
    query->findNearestPoly(c, e, &filter, &ref, out);
    return ref;
}

dtPolyRef Impl::nearestWithin(Vec3 p, float reach, float* out) const {
    // Detour ranks a polygon straight below or above by its height less the climb, any other by
    // the distance to its nearest point. A hit closer than r in a box r across (r + climb up) is
    // therefore nearer than anything outside the box, and the wider searches can be skipped.
    for (float r : {2.0f, 8.0f}) {
        if (r >= reach) break;
        dtPolyRef ref = nearest(p, {r, r + bakedClimb, r}, out);
        if (ref && glm::length(Vec3(out[0], out[1], out[2]) - p) <= r) return ref;
    }
    return nearest(p, Vec3(reach), out);
}

// [SECTION] the crowd ----------------------------------------------------------------------------

void Impl::fillParams(const NavAgent& a, dtCrowdAgentParams& p) const {
    std::memset(&p, 0, sizeof p);
    p.radius = std::max(a.radius, 0.05f);
    p.height = std::max(a.height, 0.1f);
    p.maxAcceleration = std::max(a.acceleration, 0.0f);
    p.maxSpeed = std::max(a.speed, 0.0f);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS |
                    DT_CROWD_OPTIMIZE_TOPO;
    p.obstacleAvoidanceType = 0;
}

bool Impl::addAgent(NavAgent& a) {
    // An agent of a scene being loaded waits for that scene's own navmesh, not the last one's.
    if (!ensureMesh() || (triedBake && bakedScene != world.activeScene().name)) {
        waiting.emplace_back(a);
        return false;
    }
    float at[3];
    Vec3 pos = a.transform().position();
    if (!nearest(pos, {2, 4, 2}, at)) {
        logWarning("{}: NavAgent: not on or near the navmesh at ({:.1f}, {:.1f}, {:.1f})", a.gameObject().path(), pos.x, pos.y,
                   pos.z);
        waiting.emplace_back(a);
        return false;
    }
    dtCrowdAgentParams p;
    fillParams(a, p);
    int idx = crowd->addAgent(at, &p);
    if (idx < 0) {
        logError("{}: NavAgent: the crowd is full ({} agents)", a.gameObject().path(), settings.maxAgents);
        return false;
    }
    a.index_ = idx;
    agents[std::size_t(idx)] = Ref<NavAgent>(a);
    if (a.hasDestination_) a.setDestination(a.destination_);
    return true;
}

void Impl::removeAgent(NavAgent& a) {
    std::erase_if(waiting, [&](const Ref<NavAgent>& r) { return r.get() == &a; });
    if (a.index_ < 0 || !crowd) {
        a.index_ = -1;
        return;
    }
    crowd->removeAgent(a.index_);
    agents[std::size_t(a.index_)].reset();
    a.index_ = -1;
}

namespace {

/// The rotation about the up axis that faces along the flat direction (x, z), which is not zero.
Quat yawTowards(float x, float z) {
    const float len = std::sqrt(x * x + z * z);
    const float c = z / len, s = x / len; // cosine and sine of the yaw from +Z
    // Half-angle form: (1 + cos, sin) points along half the yaw.
    if (c < -0.9999f) return Quat(0, 0, 1, 0);
    const float w = 1 + c, n = std::sqrt(w * w + s * s);
    return Quat(w / n, 0, s / n, 0);
}

/// The top speed that still lets the agent stop at its stopping distance: it brakes at its own
/// acceleration, so it may go no faster than it can shed over the path it has left before that
/// distance (v² = 2·a·d), and stands once within it (its target stays set).
float arrivalSpeed(const NavAgent& a) {
    const float top = std::max(a.speed, 0.0f);
    if (!a.hasPath()) return top;
    const float remaining = a.remainingDistance();
    if (std::isinf(remaining)) return top;
    const float left = remaining - std::max(a.stoppingDistance, 0.0f);
    if (left <= 0) return 0.0f;
    return std::min(top, std::sqrt(2 * std::max(a.acceleration, 0.0f) * left));
}

} // namespace

void Impl::update(float dt) {
    if (!waiting.empty() && !mesh && !triedBake) bake();
    if (!crowd || dt <= 0) return;
    ++frameCount;
    const int shortcutEvery = std::max(settings.shortcutInterval, 1);
    crowd->setAvoidOnlyOnCourse(settings.avoidOnlyOnCourse);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        NavAgent* a = agents[i].get();
        if (!a) continue;
        const dtCrowdAgent* ag = crowd->getAgent(int(i));
        // Scene fields may change at any time (speed, acceleration): hand them to the crowd.
        const float wantSpeed = a->stopped_ ? 0.0f : arrivalSpeed(*a);
        if (ag->params.maxSpeed != wantSpeed || ag->params.maxAcceleration != a->acceleration || ag->params.radius != a->radius) {
            dtCrowdAgentParams p;
            fillParams(*a, p);
            p.maxSpeed = wantSpeed;
            crowd->updateAgentParameters(int(i), &p);
        }
        // Looking for a shortcut casts a ray along the path: the agents take turns. (Steering
        // round others, which samples velocities against every neighbour and wall nearby, the
        // crowd keeps to the agents on a collision course.)
        unsigned char flags = ag->params.updateFlags & ~DT_CROWD_OPTIMIZE_VIS;
        if ((frameCount + i) % std::size_t(shortcutEvery) == 0) flags |= DT_CROWD_OPTIMIZE_VIS;
        crowd->getEditableAgent(int(i))->params.updateFlags = flags;
    }
    crowd->update(dt);
    for (std::size_t i = 0; i < agents.size(); ++i) {
        NavAgent* a = agents[i].get();
        if (!a) continue;
        const dtCrowdAgent* ag = crowd->getAgent(int(i));
        Transform& t = a->transform();
        t.setPosition(Vec3(ag->npos[0], ag->npos[1], ag->npos[2]));
        const float vx = ag->vel[0], vz = ag->vel[2];
        if (!a->updateRotation || vx * vx + vz * vz <= 0.05f * 0.05f) continue;
        Quat want = yawTowards(vx, vz);
        Quat now = t.rotation();
        float cosHalf = std::min(std::abs(glm::dot(now, want)), 1.0f);
        if (cosHalf >= 1.0f) continue; // already facing that way
        float angle = glm::degrees(2 * std::acos(cosHalf));
        float maxTurn = a->angularSpeed * dt;
        t.setRotation(angle <= maxTurn || angle < 1e-3f ? want : glm::slerp(now, want, maxTurn / angle));
    }
}

} // namespace nav_detail

using namespace nav_detail;

// [SECTION] NavMesh ------------------------------------------------------------------------------

void NavSettings::describe(Fields<NavSettings>& f) {
    f.field("agentRadius", &NavSettings::agentRadius)
        .field("agentHeight", &NavSettings::agentHeight)
        .field("agentClimb", &NavSettings::agentClimb)
        .field("maxSlope", &NavSettings::maxSlope)
        .field("cellSize", &NavSettings::cellSize)
        .field("cellHeight", &NavSettings::cellHeight)
        .field("maxAgents", &NavSettings::maxAgents)
        .field("shortcutInterval", &NavSettings::shortcutInterval)
        .field("avoidOnlyOnCourse", &NavSettings::avoidOnlyOnCourse)
        .field("threads", &NavSettings::threads);
}

float NavPath::length() const {
    float d = 0;
    for (std::size_t i = 1; i < points.size(); ++i) d += glm::length(points[i] - points[i - 1]);
    return d;
}

NavMesh::NavMesh(World& world, NavSettings settings) : impl_(std::make_unique<Impl>(world, settings)), world_(world) {
    world.services().provide(this);
    systemId_ = world.addSystem(Phase::PreUpdate, [this](World& w) {
        // A newly loaded scene gets its own navmesh before its agents move.
        if (impl_->triedBake && impl_->bakedScene != w.activeScene().name) bake();
        impl_->update(w.time().deltaTime);
    });
    world.visit([this](GameObject& o) {
        for (NavAgent* a : o.getComponents<NavAgent>())
            if (a->isActiveAndEnabled()) impl_->waiting.emplace_back(a);
        return true;
    });
}

void Impl::detachAll() {
    for (auto& a : agents)
        if (a) a->index_ = -1;
}

NavMesh::~NavMesh() {
    impl_->detachAll();
    world_.removeSystem(systemId_);
    if (world_.services().get<NavMesh>() == this) world_.services().provide<NavMesh>(nullptr);
}

const NavSettings& NavMesh::settings() const { return impl_->settings; }
void NavMesh::setSettings(const NavSettings& s) { impl_->settings = s; }
bool NavMesh::bake() { return impl_->bake(); }
bool NavMesh::baked() const { return impl_->mesh != nullptr; }
double NavMesh::lastBakeMicros() const { return impl_->bakeMicros; }
int NavMesh::polygonCount() const { return impl_->polygons; }

std::optional<Vec3> NavMesh::nearestPoint(Vec3 p, float r) const {
    float out[3];
    if (!impl_->nearest(p, Vec3(r), out)) return std::nullopt;
    return Vec3(out[0], out[1], out[2]);
}

std::optional<NavPath> NavMesh::findPath(Vec3 from, Vec3 to) const {
    Impl& m = *impl_;
    if (!m.query) return std::nullopt;
    float a[3], b[3];
    dtPolyRef ra = m.nearest(from, {2, 4, 2}, a);
    dtPolyRef rb = m.nearestWithin(to, 50, b);
    if (!ra || !rb) return std::nullopt;
    constexpr int kMax = 512;
    dtPolyRef polys[kMax];
    int npolys = 0;
    dtStatus st = m.query->findPath(ra, rb, a, b, &m.filter, polys, &npolys, kMax);
    if (dtStatusFailed(st) || npolys == 0) return std::nullopt;
    float end[3];
    rcVcopy(end, b);
    bool complete = polys[npolys - 1] == rb && !(st & DT_PARTIAL_RESULT);
    if (polys[npolys - 1] != rb) m.query->closestPointOnPoly(polys[npolys - 1], b, end, nullptr);
    float straight[kMax * 3];
    int n = 0;
    m.query->findStraightPath(a, end, polys, npolys, straight, nullptr, nullptr, &n, kMax);
    NavPath path;
    path.complete = complete && glm::length(Vec3(end[0], end[1], end[2]) - to) < m.settings.agentRadius + 0.5f;
    for (int i = 0; i < n; ++i) path.points.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return path;
}

PW_REGISTER_COMPONENT(NavWalkable) { type.field("size", &NavWalkable::size); }
PW_REGISTER_COMPONENT(NavBounds) { type.field("size", &NavBounds::size); }

} // namespace pw

namespace pw::nav_detail {

// The agent side of the crowd, used by NavAgent.cpp.
bool agentAdd(Impl& impl, NavAgent& a) { return impl.addAgent(a); }
void agentRemove(Impl& impl, NavAgent& a) { impl.removeAgent(a); }
const dtCrowdAgent* agentRecord(const Impl& impl, const NavAgent& a) { return impl.agentOf(a); }

bool agentTarget(Impl& impl, NavAgent& a, Vec3 target) { return impl.target(a, target); }
bool agentWarp(Impl& impl, NavAgent& a, Vec3) {
    impl.removeAgent(a);
    return impl.addAgent(a);
}
void agentReset(Impl& impl, NavAgent& a) { impl.reset(a); }

bool Impl::target(NavAgent& a, Vec3 target) {
    float at[3];
    // Far search box: an unreachable or off-mesh point leads to the nearest reachable one.
    dtPolyRef ref = nearestWithin(target, 50, at);
    if (!ref || !crowd || a.index_ < 0) {
        logWarning("{}: NavAgent: no navmesh near the destination ({:.1f}, {:.1f}, {:.1f})", a.gameObject().path(), target.x,
                   target.y, target.z);
        return false;
    }
    return crowd->requestMoveTarget(a.index_, ref, at);
}

void Impl::reset(NavAgent& a) {
    if (crowd && a.index_ >= 0) crowd->resetMoveTarget(a.index_);
}

} // namespace pw::nav_detail
