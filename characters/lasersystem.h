#pragma once
// lasersystem: a security laser. startlaser() (a button or a trigger of the scene) fires one shot:
// the beam shows for a second of game time from the emitter along its forward axis, and the
// first solid thing it meets within 100 units is switched off, unless it is tagged "Enemy" or
// "Grass" or the game needs it (laserSpares). The ray is cast once, when the shot starts.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class GameObject;
class LineRenderer;

/// How far a shot reaches, units.
inline constexpr float kLaserReach = 100;
/// How long a shot's beam shows, seconds of game time.
inline constexpr float kLaserShotSeconds = 1;

/// Whether a shot spares the object it hit: tagged "Enemy" or "Grass"; anything the game cannot
/// do without: a character or a camera (or what carries one), the player's car, granny's catch
/// volume, route points, walls; and the fixed scenery (a collider without a rigid body: the
/// ground, walls, houses), which nothing would ever switch on again.
[[nodiscard]] bool laserSpares(const GameObject& hit, bool hasRigidbody);

class lasersystem : public Component {
public:
    Ref<LineRenderer> line;       ///< the beam (two points, world space)
    Ref<GameObject> startingpoint; ///< the emitter; its own object when unset
    bool stop = false;            ///< ends the current shot

    void start() override;
    /// Fires a shot; a shot still showing ends and a new one starts with a new cast.
    void startlaser();

private:
    Sequence laser();
    SequenceHandle shot_;
};

} // namespace pw
