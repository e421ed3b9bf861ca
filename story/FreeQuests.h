#pragma once
// FreeQuests: the free quests of the town, started by the scene's controls; a started quest puts
// its hint on the side notifier.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class Image;

/// The side notifier's hint for a free quest; empty for a quest without one.
[[nodiscard]] std::string_view freeQuestHint(int quest);

class FreeQuests : public Component {
public:
    /// Shows the quest's hint on the side notifier; a quest without a hint changes nothing.
    void StartFreeQuest(int quest);

    std::vector<int> FreeQuestVar{0, 0, 0, 0}; ///< per free quest (kept for the scenes)
    Ref<GameObject> mate;   ///< the spouse
    Ref<GameObject> Child1; ///< the first child
    Ref<GameObject> Player; ///< the player
    Ref<Image> sideNotifier; ///< the notifier image; its child text label shows the hint
};

} // namespace pw
