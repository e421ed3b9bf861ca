#pragma once
// StatusC: a character's numbers in the adventure kit (health, mana, experience, level, attack and
// defence with their bonuses, ailments) and what happens to them: a hit (OnDamage), death and
// growth (gainEXP). The player's snapshot goes to the store under the "Temp..." keys.

#include "platform/core/Component.h"
#include "platform/core/MovementGate.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pw {

class Store;

/// One key of the character snapshot and its value.
struct SnapshotEntry {
    std::string key;
    std::variant<int, std::string> value;
};

/// A frozen character (the `freeze` ailment) is also held still against the player's movement input.
class StatusC : public Component, public MovementGate {
public:
    std::string characterName = "Player"; ///< "TempName"
    int characterId = 0;                  ///< "TempID"
    int level = 1;
    int atk = 0;
    int def = 0;
    int matk = 0;
    int mdef = 0;
    int exp = 0;
    int maxExp = 100;
    int maxHealth = 100;
    int health = 100;
    int maxMana = 100;
    int mana = 100;
    int statusPoint = 0;
    int addAtk = 0;  ///< attack bonus (equipment, buffs)
    int addDef = 0;
    int addMatk = 0;
    int addMdef = 0;
    int buffDef = 0; ///< a timed defence buff
    std::vector<int> elementEffective; ///< per cent per element; an element past the list takes 100
    bool silence = false; ///< no casting
    bool freeze = false;  ///< no attacking, no moving
    bool dodge = false;   ///< hits are evaded
    bool dead = false;
    Ref<GameObject> mainModel;
    bool useMecanim = false;
    std::string spawnPointName; ///< where a teleport puts the character
    TemplateRef deathBody;      ///< left where the character died
    Ref<GameObject> levelManager; ///< the level director told of the player's death
    bool requireCount = false;

    /// A hit of `amount` of `element`, less the defence values: the damage as text, or "Evaded".
    std::string OnDamage(int amount, int element);
    /// A magic hit: as OnDamage, against the magic defence.
    std::string OnMagicDamage(int amount, int element);
    /// Destroys the character and leaves its death body. The player's death is always reported: to
    /// the level director (`levelManager`, else the scene's component registered under
    /// kLevelDirectorType) as "TriggerFail"; without a director to the scene's game-over screen
    /// (registered under kGameOverType) as "ShowGameOver"; without either the scene restarts.
    /// Either way a `player_death` event says which.
    void Death();
    static constexpr const char* kLevelDirectorType = "LevelManager";
    static constexpr const char* kGameOverType = "GameOverC";
    void gainEXP(int gain);
    /// The snapshot of this character, in the store's key names.
    [[nodiscard]] std::vector<SnapshotEntry> snapshot() const;
    /// Writes the snapshot to the store of the running game; false without one.
    bool saveSnapshot();
    static void writeSnapshot(Store& store, const std::vector<SnapshotEntry>& entries);

    [[nodiscard]] bool movementAllowed() const override { return !freeze; }

    [[nodiscard]] int defence() const { return def + addDef + buffDef; }
    [[nodiscard]] int effectiveness(int element) const;

private:
    [[nodiscard]] GameObject* findLevelDirector() const;
    [[nodiscard]] GameObject* findFirstOfType(const char* typeName) const;
    void reportPlayerDeath();
    std::string applyHit(int amount, int defenceValue, int element);
};

} // namespace pw
