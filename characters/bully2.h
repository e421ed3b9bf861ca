#pragma once
// bully2: the bully who can be sent running to a target (RunAway) and caught (gotCought). A player
// who comes near sees the button of the vehicle chosen on the selection screen (`Push2`[count]);
// once caught he stays caught and the button is not offered again.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <optional>
#include <vector>

namespace pw {

class Animator;
class NavAgent;

class bully2 : public Component {
public:
    Ref<GameObject> Target;            ///< where the bully runs to
    std::vector<Ref<GameObject>> Push2; ///< one button per carousel position of the selection screen
    Ref<Animator> m_Animator;
    Ref<NavAgent> m_Agent;
    bool running = false;

    static constexpr float kArriveDistance = 5; ///< stops this near the target, units

    void start() override;
    void update() override;
    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;

    void RunAway();
    void gotCought();

    /// The button for the carousel position chosen on the selection screen; none (logged) when
    /// `Push2` has no entry for it.
    [[nodiscard]] GameObject* chosenButton() const;

private:
    [[nodiscard]] Animator* controller() const;
    bool caught_ = false;
};

} // namespace pw
