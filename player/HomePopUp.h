#pragma once
// HomePopUp: the popup at the family's front door. It shows while the active character stands in
// the "HomeCollider" volume; its sleep button puts that character to bed through the night, its
// leave/call button makes the mate and the child stay behind or follow the player again.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <optional>
#include <string>
#include <vector>

namespace pw {

class AIfriendC;
class Button;

class HomePopUp : public Component {
public:
    std::vector<Ref<GameObject>> playerList{3}; ///< candidate player characters, looked at in order on the first frame
    Ref<GameObject> Mate;
    Ref<GameObject> Child;
    Ref<GameObject> player; ///< the active character, chosen on the first frame
    bool startFlow = true;  ///< the choice of `player` is still to come
    Ref<GameObject> leaveCallButton;   ///< its child label reads "Leave" or "Call"
    Ref<GameObject> sleepWakeUpButton;
    bool sleep = false;
    Ref<GameObject> popup; ///< the panel shown while `player` stands at the door (none: always as the scene set it)

    static constexpr std::size_t kCandidates = 3;
    static constexpr const char* kMissingCompanions = "Please assign mate and child object in HomePopUp script";

    /// The player among the candidates by their active flags: the last active one of the first three.
    [[nodiscard]] static std::optional<std::size_t> choosePlayer(const std::vector<bool>& active);
    /// What the leave/call button does with the companions' follow flags: both follow, or neither;
    /// the label then reads "Leave" (they follow) or "Call" (they stay).
    struct LeaveCall {
        bool follow = false;
        const char* label = "";
    };
    [[nodiscard]] static LeaveCall leaveCall(bool mateFollows, bool childFollows);

    void start() override;
    void update() override;

    void SleepWakeUp();
    void LeaveCallMate();

private:
    void choose();
    Ref<AIfriendC> aifriend;
};

} // namespace pw
