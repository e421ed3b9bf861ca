#pragma once
// EnemyHitWatcher: a mix-in for a component on a shooter that wants to know when one of its
// projectiles hurt an enemy (the player's enemy health bar). The projectile's status component
// tells every watcher on its shooter after the damage is done; the watchers live above the kit.

#include <string>

namespace pw {

class GameObject;

class EnemyHitWatcher {
public:
    virtual ~EnemyHitWatcher() = default;
    /// `enemy` (named `enemyName`) took a hit; its health is at most `maxHealth`.
    virtual void GetHP(int maxHealth, GameObject& enemy, const std::string& enemyName) = 0;
};

} // namespace pw
