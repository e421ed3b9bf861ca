#pragma once
// PointsAndDestinations: a destination of the town's route quests. The player controller starts
// `doAction` when the player reaches a volume tagged "Trigger" (it switches that volume off
// first, so this component sits on another object: the destination's root). One second later the
// step removes the object in `player` (the destination's marker) and, for the story's quest 12,
// stores "Quest" = 13 and "Scene" = "CutScene" and opens the loading screen, which goes on to the
// cut scene.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class PointsAndDestinations : public Component {
public:
    int questId = 0;          ///< the quest this destination ends
    Ref<GameObject> player;   ///< what the step removes when reached (set in the scene)

    /// Starts doAction.
    void Action();
    /// One second (scaled), then the removal and, for quest 12, the move on to the cut scene.
    Sequence doAction();

    // Kept for the scenes that bind them; a destination shows and points nothing by itself.
    void showAction() {}
    void pointNext() {}
    void reachedDestination() {}

    static constexpr float kDelay = 1;         ///< seconds of scaled time
    static constexpr int kStoryQuest = 12;     ///< the quest whose destination leads to the cut scene
    static constexpr int kNextQuest = 13;      ///< "Quest" once it is reached
    static constexpr const char* kCutScene = "CutScene"; ///< "Scene" once it is reached
};

} // namespace pw
