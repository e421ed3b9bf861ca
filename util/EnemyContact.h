#pragma once
// EnemyContact: the player's bump into an enemy tagged "Enemy2", handed on to the enemy registry
// of the characters' folder (EnemyManager), which routes itself here when it is linked in. The
// player's folder reports the bump without seeing the registry's class.

#include "platform/core/GameObject.h"

namespace pw {

class EnemyContact {
public:
    EnemyContact() = delete;

    using Handler = void (*)(GameObject* enemy);

    /// Where reported enemies go (null: nowhere).
    static void route(Handler handler);
    /// Registers `enemy` as the one the player just bumped into; false when no registry is routed.
    static bool report(GameObject* enemy);

private:
    static inline Handler handler_ = nullptr;
};

} // namespace pw
