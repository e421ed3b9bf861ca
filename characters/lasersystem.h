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
class Rigidbody;

/// How far a shot reaches, units.
inline constexpr float kLaserReach = 100;
/// How long a shot's beam shows, seconds of game time.
inline constexpr float kLaserShotSeconds = 1;

/// Whether a shot spares the object it hit. It switches off loose things only: an object moved by
/// the physics (a rigid body that is not kinematic) tagged as nothing the game looks for
/// (untagged, "Crate", "Dragable", "Nothing") and carrying no character or camera. Everything else
/// stays: "Enemy" and "Grass", every other tag the game uses (the player, granny, the player's car,
/// carrying places, walls ...), the fixed scenery (no rigid body: the ground, walls, houses) and
/// what the game moves itself (a kinematic body: a door, a lift), which nothing would switch on
/// again.
[[nodiscard]] bool laserSpares(const GameObject& hit, const Rigidbody* body);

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
