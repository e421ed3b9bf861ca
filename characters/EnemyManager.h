#pragma once
// EnemyManager: the class-level registry of the enemy the player last bumped into, read by the
// kill from behind. It lives for the whole run of the app, across scene loads; the entry is a weak
// reference, so an enemy destroyed since (or unloaded with its scene) reads as none.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class EnemyManager {
public:
    EnemyManager() = delete;

    static inline Ref<GameObject> mEnemy;
    static inline bool existInstance = false;

    static void setEnemy(GameObject* enemy) { mEnemy = enemy; }
    /// The registered enemy, or null when none is registered or it is gone.
    [[nodiscard]] static GameObject* getEnemy() { return mEnemy.get(); }
    static void removeEnemy() { mEnemy.reset(); }
    static void makeInstance() { existInstance = true; }
    static void removeInstance() { existInstance = false; }
    [[nodiscard]] static bool isInstanceExits() { return existInstance; }
};

} // namespace pw
