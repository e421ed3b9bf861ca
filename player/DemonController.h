#pragma once
// DemonController: the touch demo's character. The scene object "demon" walks left and right
// along one axis while a finger holds the on-screen button "Left" or "Right", and jumps when a
// finger touches "Up" while it stands on the ground. The touches come from the input's
// touch-gesture signals (start, held, end per finger), so two fingers work at once: hold Right
// and tap Up to jump forwards.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/input/Input.h"

namespace pw {

class CharacterMover;
class ClipAnimation;

/// Sideways walking speed, units/s.
inline constexpr float kDemonWalkSpeed = 0.7f;
/// Upward speed of a jump, units/s.
inline constexpr float kDemonJumpSpeed = 3;
/// Gravity while airborne, units/s².
inline constexpr float kDemonGravity = 5;

class DemonController : public Component {
public:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void start() override;
    void update() override;

    void On_TouchStart(const Gesture& gesture);
    void On_TouchDown(const Gesture& gesture);
    void On_TouchUp(const Gesture& gesture);
    /// Takes the three handlers off the touch signals.
    void UnsubscribeEvent();

    /// Velocity the next frame moves by, units/s (x: the walk, y: up and down).
    [[nodiscard]] Vec3 velocity() const { return moveDirection; }

private:
    void crossFade(const char* clip);
    void report(const char* step);

    Ref<GameObject> demon;
    Ref<CharacterMover> controller;
    Ref<ClipAnimation> clips;
    Vec3 moveDirection{0};
    bool subscribed_ = false;
    bool walking_ = false;  ///< for the walk's start and stop events
    bool airborne_ = false; ///< for the landing event
};

} // namespace pw
