#pragma once
// Components of the physics demo scenes (PhysicsStack, TriggerRoom, CarRoad): they report what
// the physics does as log lines, so that a headless run shows it in its events.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace pw {

class Rigidbody;

/// Logs the trigger enters and leaves (and, when asked, the collision enters) of its object:
/// "TriggerVolume: Roller0 entered".
class PhysicsEventLog : public Component {
public:
    bool triggers = true;
    bool collisions = false;
    int entered = 0; ///< trigger enters so far
    int left = 0;    ///< trigger leaves so far

    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;
    void onCollisionEnter(const Collision& c) override;
};

/// Logs once when every watched body has been still (below restSpeed) for holdTime seconds of
/// scaled time: "PhysicsStack: 10 bodies at rest after 2.40 s". No bodies listed: all in the scene.
class RestWatcher : public Component {
public:
    std::vector<Ref<Rigidbody>> bodies;
    float restSpeed = 0.05f; ///< units/s (and rad/s for spin)
    float holdTime = 0.5f;   ///< seconds
    bool atRest = false;

    void start() override;
    void update() override;

private:
    float stillFor_ = 0;
    float elapsed_ = 0;
};

} // namespace pw
