/*
 * Hides every listed model first, then shows the one at the index chosenEntryLogged gives for the
 * chosen character. Without an index it returns early and the models stay hidden.
 */
#include "player/PlayerDeathModel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "util/ChosenCharacter.h"
#include "util/Objects.h"

namespace pw {

void PlayerDeathModel::start() {
    for (const Ref<GameObject>& model : models) setActive(model, false);
    const auto entry = chosenEntryLogged(fmt::format("PlayerDeathModel {}", gameObject().path()), "models",
                                                models.size(), chosenCharacter());
    if (!entry) return;
    setActive(models[*entry], true);
}

PW_REGISTER_COMPONENT(PlayerDeathModel) { type.field("models", &PlayerDeathModel::models); }

} // namespace pw
