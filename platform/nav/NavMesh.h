#pragma once
// Navigation: a navmesh baked with Recast from the static colliders of the World (colliders
// without a dynamic body, triggers and character movers excluded) and from objects marked
// NavWalkable, path queries with Detour, and the crowd (built from DetourCrowd's parts, see
// detail/NavCrowd.h) that moves NavAgents.
//
// The app creates it with the World, after the physics service, and bakes after each scene
// load (an agent that needs a path also bakes a World that was never baked):
//     pw::NavMesh nav(world, settings);   // settings from the scene's agent radius/height/climb
//     ... load the scene ...
//     nav.bake();

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pw {

class World;

struct NavSettings {
    float agentRadius = 0.5f;  ///< units
    float agentHeight = 2.0f;  ///< units
    float agentClimb = 0.4f;   ///< highest step, units
    float maxSlope = 45;       ///< degrees
    float cellSize = 0.25f;    ///< voxel size across, units (smaller: finer and slower)
    float cellHeight = 0.1f;   ///< voxel size up, units
    int maxAgents = 512;
    /// Frames between one agent's looks for a straighter line along its path (a ray cast); the
    /// agents take turns, so each frame only a share of them looks. 1: every agent every frame.
    int shortcutInterval = 8;
    /// Agents steer round each other only while a neighbour is on a course to come near within
    /// the avoidance horizon (2.5 s); the rest follow their path, and the push apart of agents
    /// that touch still applies to all. false: every agent with a neighbour in range steers.
    bool avoidOnlyOnCourse = true;
    /// Threads that share the crowd's update, this one included: 0 lets the crowd use up to half
    /// the cores once it has enough agents to gain from them (fewer while other programs keep
    /// the machine busy), 1 keeps it on this thread. The agents move the same whatever the number.
    int threads = 0;
    static void describe(Fields<NavSettings>& f);
};

/// A path between two points on the navmesh (corners, start and end included).
struct NavPath {
    std::vector<Vec3> points;
    bool complete = false; ///< false: it ends at the nearest reachable point
    [[nodiscard]] float length() const;
};

namespace nav_detail {
struct Impl;
}
class NavAgent;

class NavMesh {
public:
    explicit NavMesh(World& world, NavSettings settings = {});
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    [[nodiscard]] const NavSettings& settings() const;
    void setSettings(const NavSettings& s);

    /// Bakes the navmesh from the World's static geometry; false (and a log line) when nothing
    /// walkable was found or Recast failed. Agents are re-placed on the new mesh.
    bool bake();
    [[nodiscard]] bool baked() const;
    /// Microseconds the last bake took; polygons it made.
    [[nodiscard]] double lastBakeMicros() const;
    [[nodiscard]] int polygonCount() const;

    /// The nearest point on the navmesh within `searchRadius` (units), or none.
    [[nodiscard]] std::optional<Vec3> nearestPoint(Vec3 p, float searchRadius = 5) const;
    /// The shortest path; to an unreachable point it leads to the nearest reachable one.
    [[nodiscard]] std::optional<NavPath> findPath(Vec3 from, Vec3 to) const;

    [[nodiscard]] nav_detail::Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<nav_detail::Impl> impl_;
    World& world_;
    int systemId_ = 0;
};

/// Marks an object as walkable ground for the bake: its colliders count even when it has a body,
/// and with no collider a box of `size` (local units) centred on it does.
class NavWalkable : public Component {
public:
    Vec3 size{0};
};

/// Limits the bake to a box of `size` (world units across x and z) centred on the object: with
/// one or more in the scene, only the ground inside the box that holds them all is baked, so a
/// wide scene whose agents keep to a part of it bakes only that part.
class NavBounds : public Component {
public:
    Vec3 size{0};
};

} // namespace pw
