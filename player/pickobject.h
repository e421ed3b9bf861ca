#pragma once
// pickobject: on each carrying place (a trigger volume tagged "pickdrop"). It says what the place
// does (pick or drop), which item it concerns and which mission step it completes; a pick or a
// drop counts LevelState's totallevelstep down, reports the step to the level director and has the
// pickdropmngr play the lift or set-down.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

#include <string>

namespace pw {

class MissionReports;
class pickdropmngr;

class pickobject : public Component {
public:
    enum class pick_object { fruittray = 0, paistrytray = 1 };
    enum class pick_drop_stat { pick = 0, drop = 1, success = 2 };
    enum class levelstep { none = 0, one = 1, two = 2, three = 3, four = 4, success = 5 };

    pick_object obj_to_pick = pick_object::fruittray;
    levelstep obj__levelstep = levelstep::none;
    pick_drop_stat obj_pickdropstat = pick_drop_stat::pick;
    std::string animation;      ///< the animation controller state the wife plays (lift or set-down)
    float wait = 0;             ///< not read
    bool is_ik_needed = false;  ///< not read
    Ref<GameObject> thing_to_on;   ///< at a drop place: the set-down item in the world
    Ref<GameObject> thing_to_hide; ///< at a pick place: the item standing in the world

    /// A pick here: `thingto_on` is the hand item to show.
    void pickthisitem(Ref<GameObject> modal, Ref<GameObject> thingto_on);
    /// A drop here: `thing_in_hand` is the hand item to hide.
    void dropitem(Ref<GameObject> modal, Ref<GameObject> thing_in_hand);
    /// Reports this place's step to the level director.
    void checklevelstep();

    void start() override;

private:
    [[nodiscard]] pickdropmngr* manager();

    Ref<pickdropmngr> mngr_pickdrop;
    Ref<MissionReports> lm;
};

} // namespace pw
