#pragma once
// FootprintSystem: footprints behind the character chosen on the selection screen, alternating
// right and left (the right foot first), a pause after each print (0.5 s walking, 0.3 s running).
// While the character moves, prints are laid on their own; drawFootprint places one on request.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

/// Where a print goes: `kFootOffset` to the character's right or left, across the way it faces
/// (level with the ground: its pitch and roll do not tip the offset).
[[nodiscard]] Vec3 footprintPoint(Vec3 position, Quat facing, bool leftFoot);
/// How a print lies: turned to the character's yaw plus 180 degrees, flat on the ground.
[[nodiscard]] Quat footprintRotation(Quat facing);
/// The pause after a print for a gait; another text keeps `last`, seconds.
[[nodiscard]] float footprintPause(const std::string& state, float last);

class FootprintSystem : public Component {
public:
    TemplateRef footprint;                ///< one footprint
    std::vector<Ref<GameObject>> players; ///< one character per carousel position
    float runSpeed = 5;                   ///< from this ground speed the character runs, units per second
    float printLifetime = 8;              ///< a print fades after this many seconds of scaled time

    void start() override;
    void update() override;
    /// Places one footprint; `state` is "Walking" or "Running".
    void drawFootprint(const std::string& state);

    static constexpr float kFootOffset = 0.33f; ///< units from the character's centre line
    static constexpr float kMinWalkSpeed = 0.5f; ///< slower than this the character stands, units per second

    [[nodiscard]] bool trailAllowed() const { return allowTrail; }
    /// The character whose prints are laid (null when the list has none).
    [[nodiscard]] GameObject* character();

private:
    Sequence trails(float seconds);

    bool allowTrail = true;
    int foot = 0;
    float time = 0;
    bool hasLast_ = false;
    Vec3 last_{0};
    bool checked_ = false; ///< the list has been checked against the choice (and any fault said)
    int position_ = 0; ///< the carousel position, read on scene start
};

} // namespace pw
