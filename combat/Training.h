#pragma once
// The fighting ground's helpers: a training target that stands up again a while after it is
// knocked down, the floating damage number over a hit, the prompt that offers the kill from
// behind when the player bumps into an enemy of that kind, and a lookout volume that sets
// something going when the player comes near.

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

/// On a knocked-down training target (a death body): after `delay` seconds a fresh target from
/// `dummy` stands where it lies, and the fallen one goes.
class TrainingDummyC : public Component {
public:
    TemplateRef dummy;
    float delay = 3;
    void start() override;
    void standUp();
};

/// Draws the text of the damage pop-up on the same object over the hit point, rising as it fades.
class DamageNumberC : public Component {
public:
    float riseSpeed = 1.2f; ///< units per second upwards
    float fontSize = 30;
    Color color{1, 0.85f, 0.2f, 1};
    void start() override;
    void onGUI() override;

private:
    double born_ = 0;
};

/// On the player: bumping into an "Enemy2" registers it for the kill from behind and shows the
/// kill button.
class KillPromptC : public Component {
public:
    Ref<GameObject> m_KillButton;
    void onControllerColliderHit(const ControllerHit& hit) override;
    void onTriggerEnter(Component& other) override;

private:
    void offer(GameObject& enemy);
};

/// The fighter's line on the screen: level, health and experience, refreshed when they change.
class FighterHudC : public Component {
public:
    Ref<GameObject> fighter; ///< carries the status component
    Ref<GameObject> label;   ///< carries the Text
    void update() override;

private:
    std::string shown_;
};

/// On a trigger volume: when the player (tag "Player") steps in, calls `onEnter` in order, only the
/// first time when `once` is set (the bully takes to his heels when the husband comes near).
class PlayerNearC : public Component {
public:
    std::vector<Binding> onEnter;
    bool once = true;
    void onTriggerEnter(Component& other) override;

private:
    bool done_ = false;
};

} // namespace pw
