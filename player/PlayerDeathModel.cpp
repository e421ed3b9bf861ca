#include "player/PlayerDeathModel.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "util/CarouselChoice.h"
#include "util/Objects.h"

namespace pw {

void PlayerDeathModel::start() {
    for (const Ref<GameObject>& model : models) setActive(model, false);
    const int position = carousel::chosenPosition();
    const auto entry = carousel::entryFor(models.size(), position);
    if (!entry) {
        logWarning("PlayerDeathModel {}: no death models to show", gameObject().path());
        return;
    }
    if (*entry != std::size_t(position))
        logWarning("PlayerDeathModel {}: models has no entry for choice {} (it has {}), the first is shown",
                   gameObject().path(), position, models.size());
    setActive(models[*entry], true);
}

PW_REGISTER_COMPONENT(PlayerDeathModel) { type.field("models", &PlayerDeathModel::models); }

} // namespace pw
