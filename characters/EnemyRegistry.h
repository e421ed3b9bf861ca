#pragma once
// EnemyManager: the class-level registry of the enemy the player has just bumped into (an object
// tagged "Enemy2"), for the kill from behind. It lives for the whole run, across scene loads; it
// holds the enemy weakly, so an enemy destroyed since (or gone with its scene) reads as none.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class EnemyManager {
public:
    EnemyManager() = delete;

    static inline Ref<GameObject> mEnemy; ///< the registered enemy; none at start
    static inline bool existInstance = false;

    /// Registers `enemy`, replacing the one before.
    static void setEnemy(GameObject* enemy);
    /// The registered enemy, or null when there is none or it has been destroyed (or is being).
    [[nodiscard]] static GameObject* getEnemy();
    static void removeEnemy();
    static void makeInstance() { existInstance = true; }
    static void removeInstance() { existInstance = false; }
    [[nodiscard]] static bool isInstanceExits() { return existInstance; }
};

} // namespace pw
