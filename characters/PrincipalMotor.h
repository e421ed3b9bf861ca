#pragma once
// PrincipalMotor: the school principal of the town. She waits at her desk ("Writing" when she
// has a start pose) with her navigation agent off until `StartDelay` is called from the scene;
// 3 seconds later she walks her PatrolRoute, or walks up to the player and points at them while
// within 5 units, walking again whenever the player steps away.

#include "characters/ScriptedMotion.h"
#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavAgent.h"

namespace pw {

class PrincipalMotor : public Component {
public:
    bool waypoint = false;       ///< true: walk the PatrolRoute on this object; false: walk to the player
    bool hasStartAnim = false;   ///< she starts in the "Writing" pose
    Ref<GameObject> player;      ///< whom to walk to; the object tagged "Player" when not set
    Ref<NavAgent> agent;         ///< own agent, fetched on scene start
    Ref<Animator> m_Animator;    ///< own controller (on the object or its model), fetched on scene start when unset
    Vec3 position{0};            ///< the player's position at her height
    bool Startchase = false;     ///< set when the walk to the player begins

    void start() override;
    void update() override;

    /// Starts StartWait: StartWorking 3 seconds (scaled) later. Each call starts its own wait.
    void StartDelay();
    Sequence StartWait();
    void StartWorking();

    static constexpr float kStartDelay = 3;    ///< seconds of scaled time
    static constexpr float kPointRange = 5;    ///< units: at most this far she points
    static constexpr const char* kWriting = "Writing";
    static constexpr const char* kWalk = "walk";
    static constexpr const char* kPoint = "point";

private:
    void setBool(const char* name, bool value);
    [[nodiscard]] bool walking();
    scripted::Pursuit pursuit_;
    bool working_ = false; ///< StartWorking has run: scene start no longer parks the agent
    bool walk_ = false; ///< "walk" as last set, when she has no animator
};

} // namespace pw
