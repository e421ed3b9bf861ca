/*
 * Links the home popup to one player character and two companions. The first update() picks the
 * player, and after that the panel follows what that player's input controller reports. The two
 * button operations act on the same references: SleepWakeUp passes the press on to the player's
 * controller, and LeaveCallMate writes both companions' follow flags and the button label. Missing
 * references lead to a warning or no action.
 */
#include "player/HomePopUp.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/Motion.h"
#include "platform/ui/Text.h"
#include "player/PlayerInputControllerC.h"
#include "util/Objects.h"


namespace pw {

// Flags {true, false, true} give index 2, and a fourth entry is not considered.
std::optional<std::size_t> HomePopUp::choosePlayer(const std::vector<bool>& active) {
    return lastActive(active, kCandidates);
}

// The label names what the next press will do. If just one companion follows, both are told to
// stay and the label becomes "Call"; the press after that makes both follow and shows "Leave".
HomePopUp::LeaveCall HomePopUp::leaveCall(bool mateFollows, bool childFollows) {
    if (mateFollows || childFollows) return {false, "Call"};
    return {true, "Leave"};
}

void HomePopUp::start() { aifriend = world().findObjectOfType<AIfriendC>(); }

void HomePopUp::choose() {
    std::vector<bool> active;
    // An empty reference is pushed as false instead of being skipped, so the indices still match
    // playerList.
    for (const Ref<GameObject>& p : playerList) active.push_back(p && p->activeInHierarchy());
    // With no active candidate, player keeps the value it had, which may have been set in the
    // scene.
    if (auto i = choosePlayer(active)) player = playerList[*i];
    if (!player)
        logWarning("HomePopUp on {}: none of its {} candidate players is active; the popup waits for one",
                   gameObject().path(), playerList.size());
}

void HomePopUp::update() {
    if (startFlow) {
        choose();
        // Cleared even when no candidate was active, so the search and its warning do not repeat
        // every frame.
        startFlow = false;
    }
    if (!popup) return;
    GameObject* p = player.get();
    auto* controller = p ? p->getComponent<PlayerInputControllerC>() : nullptr;
    // A missing player or controller counts as false and hides the panel.
    const bool show = controller && controller->showsHomePopUp();
    // Calls setActive on a change of state, not on every frame.
    if (popup->activeSelf() != show) popup->setActive(show);
}

void HomePopUp::SleepWakeUp() {
    // A scene whose characters were all inactive on the first frame gets its player at the press.
    if (!player) choose();
    GameObject* p = player.get();
    auto* controller = p ? p->getComponent<PlayerInputControllerC>() : nullptr;
    if (!controller) {
        logWarning("HomePopUp on {}: {} to put to sleep", gameObject().path(),
                   p ? p->path() + " has no PlayerInputControllerC" : std::string("no player"));
        return;
    }
    controller->Sleep();
}

void HomePopUp::LeaveCallMate() {
    auto* mate = Mate ? Mate->getComponent<AIfriendC>() : nullptr;
    auto* child = Child ? Child->getComponent<AIfriendC>() : nullptr;
    // Both companions are required before either flag is written, so a half-assigned scene leaves
    // them unchanged.
    if (!mate || !child) {
        logWarning("HomePopUp on {}: {}", gameObject().path(), kMissingCompanions);
        return;
    }
    const LeaveCall next = leaveCall(mate->allowFollowing, child->allowFollowing);
    // Both get the same value, which brings a mixed pair back into step.
    mate->allowFollowing = next.follow;
    child->allowFollowing = next.follow;
    // The button is optional: the flags and the event below do not depend on it.
    if (GameObject* button = leaveCallButton.get()) {
        Text* label = button->getComponentInChildren<Text>(true);
        if (label) label->text = next.label;
    }
    world().events().emit("companions", {{"follow", next.follow}, {"label", next.label}});
}

PW_REGISTER_COMPONENT(HomePopUp) {
    type.field("playerList", &HomePopUp::playerList)
        .field("Mate", &HomePopUp::Mate)
        .field("Child", &HomePopUp::Child)
        .field("player", &HomePopUp::player)
        .field("startFlow", &HomePopUp::startFlow)
        .field("leaveCallButton", &HomePopUp::leaveCallButton)
        .field("sleepWakeUpButton", &HomePopUp::sleepWakeUpButton)
        .field("sleep", &HomePopUp::sleep)
        .field("popup", &HomePopUp::popup)
        .op("SleepWakeUp", &HomePopUp::SleepWakeUp)
        .op("LeaveCallMate", &HomePopUp::LeaveCallMate);
}

} // namespace pw
