#pragma once
// pickdropmngr: plays a pick or a drop of the wife as a timed sequence (2.7 s of scaled time):
// controls off, the lift or set-down animation, the world item and the hand item swap, the
// carrying pose (animation layer 1) on or off, controls back. It sits on the same object as the
// playermanager, which it asks for the controls.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

namespace pw {

class MissionReports;
class playermanager;

class pickdropmngr : public Component {
public:
    /// Seconds of one pick or drop: controls hidden, lift, swap, controls back.
    static constexpr float kBeforeAnimation = 1.5f, kBeforeSwap = 0.7f, kBeforeControls = 0.5f;

    void pickupobject(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                      Ref<GameObject> thing_to_hide, bool is_ik_needed);
    void dropobject(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                    Ref<GameObject> thing_to_hide, bool is_ik_needed);

    Sequence pickobj(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                     Ref<GameObject> thing_to_hide, bool is_ik_needed);
    Sequence dropobj(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                     Ref<GameObject> thing_to_hide, bool is_ik_needed);

    void start() override;

private:
    Sequence play(const char* logLine, float carryWeight, Ref<GameObject> modal, Ref<GameObject> thingto_on,
                  std::string animationname, Ref<GameObject> thing_to_hide);

    Ref<MissionReports> lm;
};

} // namespace pw
