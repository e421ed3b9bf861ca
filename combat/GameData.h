/*
 * Four components own the tables as vectors of rows, and each row type has a static describe()
 * that names its members for the scene data. The vectors begin with three default rows, so an
 * unfilled table is not empty and its size does not tell how many entries are in use.
 */
#pragma once
// The combat data tables: items (consumables and equipment), skills, playable characters and
// crafting recipes. Each table is a component filled in the scene; its rows are plain records
// whose only behaviour is their defaults. Icons and pictures are sprite names, clips are clip
// names, models and attack objects are templates.

#include "combat/AttackTriggerC.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

// A default row costs 10 and has no effect, as every recovery and bonus is 0.
struct Usable {
    std::string itemName;
    std::string icon;
    TemplateRef model;
    std::string description;
    int price = 10;
    int hpRecover = 0;
    int mpRecover = 0;
    int atkPlus = 0;
    int defPlus = 0;
    int matkPlus = 0;
    int mdefPlus = 0;
    bool unusable = false;
    static void describe(Fields<Usable>& f);
};

enum class EqType { Weapon = 0, Armor = 1 };

// A default row is a weapon with attack 5 and three empty combo names. Its attackSpeed of 0.18 and
// attackDelay of 0.12 differ from the 0.15 and 0.1 that AttackTriggerC begins with.
struct Equip {
    std::string itemName;
    std::string icon;
    TemplateRef model;
    bool assignAllWeapon = true;
    std::string description;
    int price = 10;
    int weaponType = 0;
    int attack = 5;
    int defense = 0;
    int magicAttack = 0;
    int magicDefense = 0;
    EqType EquipmentType = EqType::Weapon;
    TemplateRef attackPrefab;
    std::vector<std::string> attackCombo = std::vector<std::string>(3);
    std::string idleAnimation;
    std::string runAnimation;
    std::string rightAnimation;
    std::string leftAnimation;
    std::string backAnimation;
    std::string jumpAnimation;
    whileAtk whileAttack = whileAtk::MeleeFwd;
    float attackSpeed = 0.18f;
    float attackDelay = 0.12f;
    static void describe(Fields<Equip>& f);
};

class ItemDataC : public Component {
public:
    std::vector<Usable> usableItem = std::vector<Usable>(3);
    std::vector<Equip> equipment = std::vector<Equip>(3);
};

// The default cost is 10, whereas the manaCost entries of AttackTriggerC begin at 0.
struct Skil {
    std::string skillName;
    std::string icon;
    TemplateRef skillPrefab;
    std::string skillAnimation;
    int manaCost = 10;
    std::string description;
    static void describe(Fields<Skil>& f);
};

class SkillDataC : public Component {
public:
    std::vector<Skil> skill = std::vector<Skil>(3);
};

struct TextDialogue {
    std::string textLine1, textLine2, textLine3, textLine4;
    static void describe(Fields<TextDialogue>& f);
};

struct PlayerData {
    std::string playerName;
    TemplateRef playerPrefab;
    TemplateRef characterSelectModel;
    TextDialogue description;
    std::string guiDescription;
    static void describe(Fields<PlayerData>& f);
};

class CharacterDataC : public Component {
public:
    std::vector<PlayerData> player = std::vector<PlayerData>(3);
};

// The values are written out, so reordering the names does not change their numbers.
enum class ItType { Usable = 0, Equipment = 1 };

struct Ingredients {
    int itemId = 1;
    ItType itemType = ItType::Usable;
    int quantity = 1;
    static void describe(Fields<Ingredients>& f);
};

// An untouched recipe is not blank: it lists item 1 twice, one piece each, and yields one of item
// 1.
struct CraftData {
    std::string itemName;
    std::vector<Ingredients> ingredient = std::vector<Ingredients>(2);
    Ingredients gotItem;
    static void describe(Fields<CraftData>& f);
};

class CraftingDataC : public Component {
public:
    std::vector<CraftData> craftingData = std::vector<CraftData>(3);
};

} // namespace pw
