#pragma once
// VehicleAIMotor: a scripted car of the town. It stands parked (its navigation agent off) until
// `StartDelay` is called from the scene; 3 seconds later it either drives the loop of the
// PatrolRoute on its object (traffic) or drives after the player on its agent (the chasing car),
// slowing to 10 once within 50 units and turning itself to face the player while more than 15
// units away. The chase lasts as long as the player does; `StopChase` parks the car.

#include "characters/ScriptedMotion.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavAgent.h"

namespace pw {

class VehicleAIMotor : public Component {
public:
    Ref<GameObject> Radius;   ///< switched on when the car starts working
    bool waypoint = false;    ///< true: drive the PatrolRoute on this object; false: chase the player
    Ref<GameObject> player;   ///< whom to chase; the object tagged "Player" when not set
    Ref<NavAgent> agent;      ///< the car's own agent, fetched on scene start
    Vec3 position{0};         ///< the player's position at the car's height, while far
    bool Startchase = false;  ///< set when the chase begins

    void start() override;
    void update() override;

    /// Starts StartWait: StartWorking 3 seconds (scaled) later. Each call starts its own wait.
    void StartDelay();
    Sequence StartWait();
    void StartWorking();
    /// Ends the chase: the car stops where it is and its agent is switched off.
    void StopChase();

    static constexpr float kStartDelay = 3;         ///< seconds of scaled time
    static constexpr float kSlowRange = 50;         ///< units: within it the car slows down
    static constexpr float kSlowAcceleration = 10;  ///< units/s², above it the car is still fast
    static constexpr float kSlowSpeed = 10;         ///< units/s
    static constexpr float kSteerRange = 15;        ///< units: beyond it the car turns itself

private:
    void endChase(const char* why);
    scripted::Pursuit pursuit_;
    bool working_ = false; ///< StartWorking has run: scene start no longer parks the agent
};

} // namespace pw
