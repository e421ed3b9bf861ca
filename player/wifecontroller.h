#pragma once
// wifecontroller: on the wife. Walking into a carrying place (tag "pickdrop") snaps her to the
// place's stand spot, stops her walk and picks up or sets down the hand item of the place's kind.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <vector>

namespace pw {

class MissionReports;
class playermanager;

class wifecontroller : public Component {
public:
    std::vector<Ref<GameObject>> handthings; ///< the hand-held copy of every item kind, named after it
    Ref<GameObject> modal;                   ///< the wife's model (animation controller, JoystickEvent)

    /// The hand item she holds now, or null.
    [[nodiscard]] GameObject* pickedItem() const { return curent_picked_item.get(); }

    void start() override;
    void onTriggerEnter(Component& other) override;

private:
    Ref<playermanager> plrmngr;
    Ref<MissionReports> lm;
    Ref<GameObject> curent_picked_item;
};

} // namespace pw
