#pragma once
// DoorController: a door with an open button. The player entering its volume shows the button;
// granny's side ("Enemy") opens the door on arrival; the button plays the player's push and sets
// the door's "open" trigger.

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class DoorController : public Component {
public:
    Ref<Animator> m_Animator;   ///< the door's own animation controller, found on scene start
    Ref<GameObject> OpenButton; ///< the on-screen open button
    Ref<GameObject> Player;     ///< the player model
    Ref<GameObject> particles;  ///< optional door marker effect

    void start() override;
    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;
    void OpenDoor();

private:
    void openTrigger();
};

} // namespace pw
