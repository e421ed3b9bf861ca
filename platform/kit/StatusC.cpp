/*
 * Takes hits off a character's health, carries out its death, adds experience and saves its
 * numbers. Physical and magic hits differ only in the defence they pass to applyHit, which calls
 * Death when health runs out. Death destroys the object, leaves a body and, for the player, picks
 * one way to end the game or scene. Growth is computed by the combat rules on a copy of the
 * numbers, and saving turns them into key and value pairs for the Store.
 */
#include "platform/kit/StatusC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Services.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/CombatRules.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"

#include <algorithm>

namespace pw {

// A percentage looked up by element index. With the list {100, 50} element 1 gives 50, while 2 and
// -1 both fall outside it and give 100.
int StatusC::effectiveness(int element) const {
    if (element < 0 || element >= static_cast<int>(elementEffective.size())) return 100;
    return elementEffective[static_cast<std::size_t>(element)];
}

std::string StatusC::applyHit(int amount, int defenceValue, int element) {
    kit::HitOutcome hit = kit::resolveHit(dead, dodge, amount, defenceValue, effectiveness(element));
    // The rules see the dead and dodge flags; a hit they turn away leaves before health changes
    // and before any event goes out.
    if (hit.ignored || hit.evaded) return hit.text;
    health -= hit.damage;
    // The event never shows negative health: a hit of 25 on 10 health leaves -15 in the field for
    // a moment, but listeners read 0.
    world().events().emit("hit", {{"target", gameObject().name()}, {"damage", hit.damage}, {"health", std::max(health, 0)}});
    if (health <= 0) {
        health = 0;
        // Set before Death, which emits events, so that a further hit coming from a listener
        // already reaches resolveHit as one on a dead character.
        dead = true;
        Death();
    }
    return hit.text;
}

std::string StatusC::OnDamage(int amount, int element) { return applyHit(amount, defence(), element); }

// buffDef does not count here: with mdef 5, addMdef 2 and buffDef 10 the defence is 7.
std::string StatusC::OnMagicDamage(int amount, int element) { return applyHit(amount, mdef + addMdef, element); }

void StatusC::Death() {
    GameObject& self = gameObject();
    if (self.destroyRequested()) return; // one death per character
    const bool isPlayer = self.compareTag("Player");
    Vec3 at = transform().position();
    Quat facing = transform().rotation();
    world().events().emit("death", {{"object", self.name()}, {"tag", self.tag()}});
    // The lines below still use this component and its object, so they rely on destroy marking the
    // object for removal instead of freeing it within the call.
    world().destroy(self);
    if (deathBody)
        world().instantiate(deathBody.name, at, facing);
    else
        logDebug("This Object didn't assign the Death Body");
    // The player's death always ends in something the player sees, body or not.
    if (isPlayer) reportPlayerDeath();
}

GameObject* StatusC::findFirstOfType(const char* typeName) const {
    // The level director and the game-over screen are game classes: the kit finds them by name.
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type) return nullptr;
    GameObject* found = nullptr;
    // The visitor returns false to end the walk at the first object that has the component; the
    // assignment inside the condition records that object and is true by itself.
    world().visit([&](GameObject& o) { return !(o.getComponent(*type) && (found = &o)); });
    return found;
}

// The reference set on the character wins over the search, which matters in a scene with more than
// one director.
GameObject* StatusC::findLevelDirector() const {
    if (GameObject* director = levelManager.get()) return director;
    return findFirstOfType(kLevelDirectorType);
}

// Tries the level director, then the game-over screen, then a restart. Each branch returns, so one
// call emits exactly one player_death event, and it goes out before the action it announces.
void StatusC::reportPlayerDeath() {
    GameObject& self = gameObject();
    if (GameObject* director = findLevelDirector()) {
        logInfo("StatusC on '{}': the player died, the mission is lost", self.name());
        world().events().emit("player_death", {{"object", self.name()}, {"outcome", "fail"}});
        director->sendMessage("TriggerFail");
        return;
    }
    // Outside the missions a scene with a game-over screen shows it.
    if (GameObject* screen = findFirstOfType(kGameOverType)) {
        logDebug("StatusC on '{}': the player died, showing the game-over screen", self.name());
        world().events().emit("player_death", {{"object", self.name()}, {"outcome", "game_over"}});
        screen->sendMessage("ShowGameOver");
        return;
    }
    // No level director (a scene outside the missions): the scene starts over.
    auto* scenes = world().services().get<SceneManager>();
    const std::string scene = world().activeScene().name;
    logInfo("StatusC on '{}': the player died outside a mission, restarting the scene '{}'", self.name(), scene);
    world().events().emit("player_death", {{"object", self.name()}, {"outcome", "restart"}, {"scene", scene}});
    // A missing SceneManager and a failed reload end in the same error. The event has already said
    // "restart" by then.
    if (!scenes || !scenes->reloadScene())
        logError("StatusC on '{}': the scene cannot be restarted after the player's death", self.name());
}

void StatusC::gainEXP(int gain) {
    // The values are matched by position, and neighbours of the same type can be swapped without a
    // compile error: keep this order in step with kit::Growth. Whatever gainExperience changes
    // reaches the character only through the copies back below, so a new growth number needs a
    // line in both places.
    kit::Growth g{level, exp, maxExp, statusPoint, health, maxHealth, mana, maxMana};
    kit::GainResult r = kit::gainExperience(g, gain);
    level = g.level;
    exp = g.exp;
    maxExp = g.maxExp;
    statusPoint = g.statusPoint;
    health = g.health;
    maxHealth = g.maxHealth;
    mana = g.mana;
    maxMana = g.maxMana;
    if (r.noThreshold)
        logWarning("StatusC on '{}': maxExp is {}, so experience cannot raise the level", gameObject().name(), maxExp);
    // A skill window on the character, if any, hears of the new level.
    if (r.levelsGained > 0) gameObject().sendMessage("SetLevel", Json::array({level}));
}

// Holds the base numbers and the maxima. Current health and mana, the add bonuses, buffDef and the
// ailments are not part of it.
std::vector<SnapshotEntry> StatusC::snapshot() const {
    return {
        {"PreviousSave", 10},
        {"TempName", characterName},
        {"TempID", characterId},
        {"TempPlayerLevel", level},
        {"TempPlayerATK", atk},
        {"TempPlayerDEF", def},
        {"TempPlayerMATK", matk},
        {"TempPlayerMDEF", mdef},
        {"TempPlayerEXP", exp},
        {"TempPlayerMaxEXP", maxExp},
        {"TempPlayerMaxHP", maxHealth},
        {"TempPlayerMaxMP", maxMana},
        {"TempPlayerSTP", statusPoint},
    };
}

void StatusC::writeSnapshot(Store& store, const std::vector<SnapshotEntry>& entries) {
    for (const SnapshotEntry& e : entries) {
        // The type held by the value picks the setter: TempPlayerLevel goes to setInt, TempName to
        // setString. A third type in the variant would make std::get throw here.
        if (const int* i = std::get_if<int>(&e.value))
            store.setInt(e.key, *i);
        else
            store.setString(e.key, std::get<std::string>(e.value));
    }
}

// True means the keys were handed to the store; writeSnapshot reports nothing back about the
// writing itself.
bool StatusC::saveSnapshot() {
    Store* store = world().services().get<Store>();
    if (!store) {
        logWarning("StatusC on '{}': no store to save the character to", gameObject().name());
        return false;
    }
    writeSnapshot(*store, snapshot());
    return true;
}

// Scene data and messages use these strings, so renaming a member in C++ must leave its string as
// it is.
PW_REGISTER_COMPONENT(StatusC) {
    type.field("characterName", &StatusC::characterName)
        .field("characterId", &StatusC::characterId)
        .field("level", &StatusC::level)
        .field("atk", &StatusC::atk)
        .field("def", &StatusC::def)
        .field("matk", &StatusC::matk)
        .field("mdef", &StatusC::mdef)
        .field("exp", &StatusC::exp)
        .field("maxExp", &StatusC::maxExp)
        .field("maxHealth", &StatusC::maxHealth)
        .field("health", &StatusC::health)
        .field("maxMana", &StatusC::maxMana)
        .field("mana", &StatusC::mana)
        .field("statusPoint", &StatusC::statusPoint)
        .field("addAtk", &StatusC::addAtk)
        .field("addDef", &StatusC::addDef)
        .field("addMatk", &StatusC::addMatk)
        .field("addMdef", &StatusC::addMdef)
        .field("buffDef", &StatusC::buffDef)
        .field("elementEffective", &StatusC::elementEffective)
        .field("silence", &StatusC::silence)
        .field("freeze", &StatusC::freeze)
        .field("dodge", &StatusC::dodge)
        .field("dead", &StatusC::dead)
        .field("mainModel", &StatusC::mainModel)
        .field("useMecanim", &StatusC::useMecanim)
        .field("spawnPointName", &StatusC::spawnPointName)
        .field("deathBody", &StatusC::deathBody)
        .field("levelManager", &StatusC::levelManager)
        .field("requireCount", &StatusC::requireCount)
        .op("OnDamage", &StatusC::OnDamage)
        .op("OnMagicDamage", &StatusC::OnMagicDamage)
        .op("Death", &StatusC::Death)
        .op("gainEXP", &StatusC::gainEXP)
        .op("saveSnapshot", &StatusC::saveSnapshot);
}

} // namespace pw
