#pragma once
// The car: a ray-cast vehicle (four wheels with suspension) on the Rigidbody of its object,
// driven by the driving panel. The panel's on-screen buttons bind their pointer-down and
// pointer-up to the press/release operations below; keys (arrows or W/A/S/D) feed the same
// controls through setKeys. Brake/reverse brakes while the car rolls forward and reverses once
// it has (nearly) stopped. freeze/release set the body's constraints (the game stops the car at
// pick-up points); panelOn/panelOff switch the panel object and whether the car takes input.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <vector>

namespace pw {

class GameObject;
class Rigidbody;

namespace physics_detail {
struct Impl;
struct VehicleRec;
} // namespace physics_detail

class CarController : public Component {
public:
    float maxEngineForce = 3000;  ///< N per driven (rear) wheel
    float reverseForce = 1500;    ///< N per driven wheel
    float maxBrakeForce = 40;     ///< brake: the most grip impulse per wheel and step, N·s (40: about 1 g for 800 kg)
    float rollingBrake = 3;       ///< brake with no pedal held, N·s per wheel and step
    float maxSteerAngle = 30;     ///< degrees
    float steerSpeed = 120;       ///< degrees/s towards the wanted angle
    float wheelRadius = 0.4f;     ///< units
    float suspensionRest = 0.35f; ///< units
    float suspensionStiffness = 30;
    float suspensionDamping = 4.4f;
    float suspensionCompression = 2.3f;
    float frictionSlip = 10.0f;   ///< tyre grip (higher: less sliding)
    float rollInfluence = 0.1f;
    float halfTrack = 0.85f;      ///< wheel offset sideways from the centre, units
    float frontAxle = 1.3f;       ///< front wheels forward of the centre, units
    float rearAxle = -1.3f;       ///< rear wheels (negative: behind), units
    float axleHeight = -0.2f;     ///< wheel connection height below the centre, units
    Ref<GameObject> panel;        ///< the driving panel (on-screen buttons), switched by panelOn/Off
    bool inputEnabled = true;     ///< panelOff clears it
    std::vector<Ref<GameObject>> wheelVisuals; ///< optional, front-left, front-right, rear-left, rear-right

    // The driving panel: pointer-down / pointer-up of its buttons.
    void accelerateDown() { accelerateButton_ = true; }
    void accelerateUp() { accelerateButton_ = false; }
    void brakeDown() { brakeButton_ = true; }
    void brakeUp() { brakeButton_ = false; }
    void leftDown() { leftButton_ = true; }
    void leftUp() { leftButton_ = false; }
    void rightDown() { rightButton_ = true; }
    void rightUp() { rightButton_ = false; }
    /// Keys held this frame (the input side calls this each frame).
    void setKeys(bool accelerate, bool brake, bool left, bool right);
    /// Lets go of every button and key.
    void releaseAll();

    /// Constraints FreezeAll on the car's body (it stops dead); release lifts them.
    void freeze();
    void release();
    void panelOn();
    /// The desktop's stick (keys or gamepad) while the driving panel is showing; zero otherwise.
    [[nodiscard]] Vec2 desktopStick() const;
    void panelOff();

    /// Forward speed, units/s (negative when reversing).
    [[nodiscard]] float speed() const;
    /// Current steering angle, degrees (positive: to the right).
    [[nodiscard]] float steerAngle() const { return steer_; }
    [[nodiscard]] bool frozen() const;
    /// Wheels touching the ground.
    [[nodiscard]] int wheelsOnGround() const;

    void start() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend struct physics_detail::Impl;
    [[nodiscard]] Rigidbody* body() const;
    bool ensureVehicle();

    physics_detail::VehicleRec* rec_ = nullptr; ///< owned by the physics service
    bool accelerateButton_ = false, brakeButton_ = false, leftButton_ = false, rightButton_ = false;
    bool accelerateKey_ = false, brakeKey_ = false, leftKey_ = false, rightKey_ = false;
    float steer_ = 0; ///< degrees
};

} // namespace pw
