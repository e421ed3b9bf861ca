#pragma once
// JoystickEvent: on each character model with an animation controller. It turns the on-screen
// joystick's move and move-end events into the controller's "walk" and "run" bools (only the
// joystick named "joystick" counts; LevelState's onlywalke keeps the character walking).

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Joystick.h"

namespace pw {

class Animator;

class JoystickEvent : public Component {
public:
    Ref<Animator> m_Animator; ///< the controller on the same object, fetched on scene start
    Ref<GameObject> stick;    ///< the on-screen joystick's object; not read

    /// Drops "walk" and "run" at once.
    void Stop();
    void On_JoystickMove(const JoystickMove& move);
    void On_JoystickMoveEnd(const JoystickMove& move);

    /// The last axis received (x horizontal, y vertical).
    [[nodiscard]] Vec2 lastAxis() const { return {horizontal, vertical}; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    void unsubscribe();

    float vertical = 0;
    float horizontal = 0;
    int moveId_ = 0, endId_ = 0;
};

} // namespace pw
