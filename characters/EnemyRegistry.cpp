#include "characters/EnemyRegistry.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

namespace pw {

void EnemyManager::setEnemy(GameObject* enemy) { mEnemy = enemy; }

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
