#pragma once
// OutterDoubleCheck: the outer room switch. SwitchOffRoom switches the room's contents off 6 s of
// scaled time later; the player entering first stops exactly that countdown and switches the
// contents on again if they are off.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class OutterDoubleCheck : public Component {
public:
    bool count = false;         ///< kept for the scenes; nothing uses it
    float time = 10;            ///< kept for the scenes; nothing uses it
    Ref<GameObject> RoomItems;  ///< the room's contents
    bool PlayerEntered = false; ///< kept for the scenes; nothing uses it

    void onTriggerEnter(Component& other) override;
    void SwitchOffRoom();
    Sequence DisableAllItems();

    static constexpr float kSwitchOffDelay = 6; ///< seconds

private:
    SequenceHandle disabling_;
};

} // namespace pw
