#pragma once
// MissionGuide: the mission screen's guidance. Each frame it writes the current step's objective
// line, keeps the instruction bar out of sight while it is empty, and lays the guide arrow on the
// ground just ahead of the player, pointing at LevelState's `arrowtarget` while an arrow is wanted (guidance::arrowShown).
// The level director says which step is current and whether the mission is over.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace pw {

class LevelManager;

class MissionGuide : public Component {
public:
    Ref<GameObject> objectivePanel; ///< the objective line's panel, hidden while there is no objective
    Ref<Text> objectiveText;
    Ref<GameObject> instructionPanel; ///< the instruction bar, hidden while its text is empty
    Ref<Text> instructionText;
    Ref<GameObject> arrow; ///< the arrow model; it points along its own +Z
    float arrowHeight = 0.25f; ///< units above the player's feet
    float arrowAhead = 1.8f;   ///< units from the player towards the goal

    void start() override;
    void lateUpdate() override;

private:
    Ref<LevelManager> director_;
};

} // namespace pw
