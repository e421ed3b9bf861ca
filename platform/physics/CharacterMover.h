#pragma once
// The capsule character mover: an upright capsule moved by move(delta) with sweeps, so it slides
// along walls, climbs steps up to stepOffset, walks slopes up to slopeLimit and never passes
// through a wall however fast it goes. It is a collider itself (triggers see it, rays hit it) and
// is not pushed by the physics. Every surface a move touches is reported to the components of
// its object through onControllerColliderHit.

#include "platform/physics/Collider.h"

namespace pw {

/// Which sides touched something during the last move.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };

class CharacterMover : public Collider {
public:
    float radius = 0.5f;       ///< units
    float height = 2;          ///< total, caps included, units
    float stepOffset = 0.3f;   ///< highest step climbed, units
    float slopeLimit = 45;     ///< steepest walkable slope, degrees
    float skinWidth = 0.02f;   ///< gap kept to surfaces, units
    float minMoveDistance = 0; ///< shorter moves are ignored, units

    /// Moves by `delta` (world units) with collisions; returns the sides that touched.
    CollisionFlags move(Vec3 delta);
    /// Moves by velocity × frame time with gravity pulling it to the ground (units/s).
    CollisionFlags simpleMove(Vec3 velocity);

    [[nodiscard]] bool isGrounded() const { return grounded_; }
    [[nodiscard]] CollisionFlags collisionFlags() const { return flags_; }
    /// Actual velocity of the last move, units/s.
    [[nodiscard]] Vec3 velocity() const { return velocity_; }

    [[nodiscard]] ShapeDesc shape() const override;

private:
    bool grounded_ = false;
    CollisionFlags flags_ = CollisionFlags::None;
    Vec3 velocity_{0};
    float fallSpeed_ = 0; ///< simpleMove's gravity, units/s
};

[[nodiscard]] constexpr bool hasFlag(CollisionFlags set, CollisionFlags bit) { return (int(set) & int(bit)) != 0; }

} // namespace pw
