#pragma once
// The physics service: a Bullet discrete world stepped in the frame's fixed steps (scaled time;
// a time scale of 0 takes no steps). It owns every collision object made for the colliders, rigid
// bodies, character movers, hinges and cars of the World, reports trigger enter/leave and
// collision enter to both sides, and answers ray casts, line casts and overlap spheres.
//
// Create it with the World before loading a scene (the app owns it):
//     pw::PhysicsWorld physics(world);               // gravity -9.81 on Y, all layers collide
// Components find it through world.services().get<PhysicsWorld>().

#include "platform/core/Math.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pw {

class World;
class Component;
class Collider;
class Rigidbody;
class GameObject;

/// Whether a query sees trigger colliders.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

/// Every layer but "Ignore Raycast" (2): what a ray cast without a mask sees.
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);
inline constexpr std::uint32_t kAllLayers = ~0u;

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0}; ///< units/s²
    bool queriesHitTriggers = true; ///< what QueryTriggers::UseGlobal means
};

/// The first (or one) collider a ray or line met.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; ///< the collider's body, null for static colliders
    GameObject* object = nullptr;
    Vec3 point{0};  ///< world units
    Vec3 normal{0}; ///< unit, away from the surface
    float distance = 0; ///< units from the ray origin
};

namespace physics_detail {
struct Impl;
}

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world, PhysicsSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    [[nodiscard]] World& world() const;
    [[nodiscard]] Vec3 gravity() const;
    void setGravity(Vec3 g);
    [[nodiscard]] bool queriesHitTriggers() const;
    void setQueriesHitTriggers(bool on);

    /// The collision matrix: whether objects on layers a and b touch (both ways). All do by default.
    void setLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool layersCollide(int a, int b) const;

    // Queries (world units; directions need not be normalised) ---------------------------------
    /// The nearest hit within maxDistance, or none.
    [[nodiscard]] std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                                                    std::uint32_t layerMask = kDefaultRaycastLayers,
                                                    QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    /// Every collider the ray meets within maxDistance (one hit each), nearest first.
    [[nodiscard]] std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance = 1e6f,
                                                     std::uint32_t layerMask = kDefaultRaycastLayers,
                                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    /// The first collider between two points, or none.
    [[nodiscard]] std::optional<RaycastHit> linecast(Vec3 from, Vec3 to, std::uint32_t layerMask = kDefaultRaycastLayers,
                                                     QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    /// The first collider a sphere of `radius` meets when swept from `origin` along `direction`
    /// (at most maxDistance); `distance` is how far the sphere's centre travelled, `point` where it
    /// touched. A collider the sphere starts inside is not reported.
    [[nodiscard]] std::optional<RaycastHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance = 1e6f,
                                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;
    /// Colliders touching or inside the sphere, in the order they were enabled (stable from call to call).
    [[nodiscard]] std::vector<Collider*> overlapSphere(Vec3 center, float radius, std::uint32_t layerMask = kAllLayers,
                                                       QueryTriggers triggers = QueryTriggers::UseGlobal) const;

    // Statistics -------------------------------------------------------------------------------
    /// Fixed steps taken since creation.
    [[nodiscard]] std::int64_t stepCount() const;
    /// Microseconds the last step took (sync, simulation and events).
    [[nodiscard]] double lastStepMicros() const;
    /// Collision objects in the Bullet world.
    [[nodiscard]] int objectCount() const;

    /// Runs one step of `seconds` now (the frame's fixed steps call this; tests may too).
    void step(float seconds);

    /// Internal: the Bullet side, for the physics components' own sources.
    [[nodiscard]] physics_detail::Impl& impl() const { return *impl_; }

private:
    std::unique_ptr<physics_detail::Impl> impl_;
    World& world_;
    int systemId_ = 0;
};

/// The physics service of the component's World, or null when the World has none (nothing is logged:
/// most callers then have nothing to do; a component that cannot work without it says so itself).
[[nodiscard]] PhysicsWorld* physicsOf(const Component& c);

} // namespace pw
