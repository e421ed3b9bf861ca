#pragma once
// The sounds the family's movement makes. Footsteps, on a walking character: a step each stride
// while it moves on foot. EngineSound, on the player's car: the engine's loop while the car is
// being driven (its driving panel is up), louder as it goes faster, silent while time stands still.
// Both play on their object's audio source (added when the object has none).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <string>

namespace pw {

class Footsteps : public Component {
public:
    std::string clip = "footstep"; ///< clip of assets/audio
    float volume = 0.5f;           ///< 0..1
    float stride = 0.9f;           ///< units walked between two steps
    float minSpeed = 0.5f;         ///< units/s: slower than this is standing
    float maxSpeed = 12;           ///< units/s: faster than this is a jump of the placement, not a walk

    void start() override;
    void lateUpdate() override;

    /// Steps sounded since the scene started.
    [[nodiscard]] int steps() const { return steps_; }

private:
    Vec3 last_{0};
    float walked_ = 0;
    int steps_ = 0;
};

class EngineSound : public Component {
public:
    std::string clip = "car_engine"; ///< a loop of assets/audio
    float idleVolume = 0.25f;        ///< 0..1, standing with the engine on
    float fullVolume = 0.7f;         ///< 0..1, at fullSpeed and faster
    float fullSpeed = 15;            ///< units/s

    void update() override;
    void onDisable() override;

    [[nodiscard]] bool running() const { return running_; }

private:
    void setRunning(bool on);
    bool running_ = false;
};

} // namespace pw
