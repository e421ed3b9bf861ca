/*
 * Looks up a hint by quest number and writes it into the text label found under the side notifier.
 * Only quest 4 has a hint, so it is the only number that reaches the label and the event.
 */
#include "story/FreeQuests.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <string>

namespace pw {

std::string_view freeQuestHint(int quest) { return quest == 4 ? "Go Sleep to get Baby Wolf" : ""; }

void FreeQuests::StartFreeQuest(int quest) {
    const std::string_view hint = freeQuestHint(quest);
    // Quest 2, for example, yields an empty hint and ends here without a log line, leaving an
    // earlier hint on the label.
    if (hint.empty()) return;
    Image* notifier = sideNotifier.get();
    Text* label = notifier ? notifier->gameObject().getComponentInChildren<Text>(true) : nullptr;
    // A missing notifier and a notifier without a label both end up as a null label; the message
    // tells them apart.
    if (!label) {
        logWarning("{}: FreeQuests: sideNotifier {} for the hint of free quest {}", gameObject().path(),
                   notifier ? "has no text label" : "is not set", quest);
        return;
    }
    label->text = std::string(hint);
    world().events().emit("free_quest", {{"quest", quest}, {"hint", label->text}});
}

PW_REGISTER_COMPONENT(FreeQuests) {
    type.field("FreeQuestVar", &FreeQuests::FreeQuestVar)
        .field("mate", &FreeQuests::mate)
        .field("Child1", &FreeQuests::Child1)
        .field("Player", &FreeQuests::Player)
        .field("sideNotifier", &FreeQuests::sideNotifier)
        .op("StartFreeQuest", &FreeQuests::StartFreeQuest);
}

} // namespace pw
