/*
 * Writes level progress to the store in two steps: the caller's key always gets the new value,
 * while "SavedQuest" can only rise. Without a store nothing is written, and the getter then
 * returns 0.
 */
#include "shell/CLProgress.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "util/ProgressKeys.h"

namespace pw {

Store* CLProgress::store() const {
    Store* s = world().services().get<Store>();
    if (!s) logError("CLProgress on {}: no store, progress not saved", gameObject().path());
    return s;
}

// Replaying an early level cannot close later ones: currentLevel 1 stores 2 under the key, but a
// "SavedQuest" of 4 stays 4.
void CLProgress::updateLevel(std::string key, int currentLevel) {
    Store* s = store();
    if (!s) return;
    s->setInt(key, currentLevel + 1);
    int value = s->getInt(key);
    if (s->getInt(keys::SavedQuest) < value) s->setInt(keys::SavedQuest, value);
}

int CLProgress::getUpdatedLevel(std::string key, int currentLevel) {
    updateLevel(key, currentLevel);
    Store* s = store();
    return s ? s->getInt(key) : 0;
}

PW_REGISTER_COMPONENT(CLProgress) {
    type.op("updateLevel", &CLProgress::updateLevel).op("getUpdatedLevel", &CLProgress::getUpdatedLevel);
}

} // namespace pw
