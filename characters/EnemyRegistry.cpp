#include "characters/EnemyRegistry.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "util/EnemyContact.h"

namespace pw {

void EnemyManager::setEnemy(GameObject* enemy) { mEnemy = enemy; }

// The player's bumps into an "Enemy2" reach the registry through util/, from below this folder.
static const bool routedContact = (EnemyContact::route(&EnemyManager::setEnemy), true);

GameObject* EnemyManager::getEnemy() {
    GameObject* enemy = mEnemy.get();
    // One destroyed this frame (itself or with a parent) is still in memory until the frame ends:
    // it is gone already.
    for (const Transform* t = enemy ? &enemy->transform() : nullptr; t; t = t->parent())
        if (t->gameObject().destroyRequested()) return nullptr;
    return enemy;
}

void EnemyManager::removeEnemy() { mEnemy.reset(); }

PW_REGISTER_STATIC_RECORD(EnemyManager, "EnemyManager") {
    record.field("mEnemy", &EnemyManager::mEnemy)
        .field("existInstance", &EnemyManager::existInstance)
        .reset([] {
            EnemyManager::mEnemy.reset();
            EnemyManager::existInstance = false;
        });
}

} // namespace pw
