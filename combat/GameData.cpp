/*
 * Ties the members of the data records and tables to the field names that scene data uses, and
 * registers the names of the two item enums. Each record lists its own members in describe(),
 * while the table components at the end register only their row lists. A member added to a record
 * needs an entry here too, or the field system does not know of it.
 */
#include "combat/GameData.h"

namespace pw {

// The strings are the names data is matched by, so renaming one separates it from values already
// stored under the old name.
void Usable::describe(Fields<Usable>& f) {
    f.field("itemName", &Usable::itemName)
        .field("icon", &Usable::icon)
        .field("model", &Usable::model)
        .field("description", &Usable::description)
        .field("price", &Usable::price)
        .field("hpRecover", &Usable::hpRecover)
        .field("mpRecover", &Usable::mpRecover)
        .field("atkPlus", &Usable::atkPlus)
        .field("defPlus", &Usable::defPlus)
        .field("matkPlus", &Usable::matkPlus)
        .field("mdefPlus", &Usable::mdefPlus)
        .field("unusable", &Usable::unusable);
}

// whileAttack uses the whileAtk enum, whose names are registered in AttackTriggerC.cpp;
// EquipmentType uses EqType, registered below.
void Equip::describe(Fields<Equip>& f) {
    f.field("itemName", &Equip::itemName)
        .field("icon", &Equip::icon)
        .field("model", &Equip::model)
        .field("assignAllWeapon", &Equip::assignAllWeapon)
        .field("description", &Equip::description)
        .field("price", &Equip::price)
        .field("weaponType", &Equip::weaponType)
        .field("attack", &Equip::attack)
        .field("defense", &Equip::defense)
        .field("magicAttack", &Equip::magicAttack)
        .field("magicDefense", &Equip::magicDefense)
        .field("EquipmentType", &Equip::EquipmentType)
        .field("attackPrefab", &Equip::attackPrefab)
        .field("attackCombo", &Equip::attackCombo)
        .field("idleAnimation", &Equip::idleAnimation)
        .field("runAnimation", &Equip::runAnimation)
        .field("rightAnimation", &Equip::rightAnimation)
        .field("leftAnimation", &Equip::leftAnimation)
        .field("backAnimation", &Equip::backAnimation)
        .field("jumpAnimation", &Equip::jumpAnimation)
        .field("whileAttack", &Equip::whileAttack)
        .field("attackSpeed", &Equip::attackSpeed)
        .field("attackDelay", &Equip::attackDelay);
}

void Skil::describe(Fields<Skil>& f) {
    f.field("skillName", &Skil::skillName)
        .field("icon", &Skil::icon)
        .field("skillPrefab", &Skil::skillPrefab)
        .field("skillAnimation", &Skil::skillAnimation)
        .field("manaCost", &Skil::manaCost)
        .field("description", &Skil::description);
}

// Four separate fields, not a list, so a text has exactly four lines and unused ones stay empty.
void TextDialogue::describe(Fields<TextDialogue>& f) {
    f.field("textLine1", &TextDialogue::textLine1)
        .field("textLine2", &TextDialogue::textLine2)
        .field("textLine3", &TextDialogue::textLine3)
        .field("textLine4", &TextDialogue::textLine4);
}

// Here `description` is a nested TextDialogue with its own describe(), while guiDescription is one
// plain string.
void PlayerData::describe(Fields<PlayerData>& f) {
    f.field("playerName", &PlayerData::playerName)
        .field("playerPrefab", &PlayerData::playerPrefab)
        .field("characterSelectModel", &PlayerData::characterSelectModel)
        .field("description", &PlayerData::description)
        .field("guiDescription", &PlayerData::guiDescription);
}

void Ingredients::describe(Fields<Ingredients>& f) {
    f.field("itemId", &Ingredients::itemId).field("itemType", &Ingredients::itemType).field("quantity", &Ingredients::quantity);
}

// The ingredients and the result are the same record type, so both take their field names from
// Ingredients::describe().
void CraftData::describe(Fields<CraftData>& f) {
    f.field("itemName", &CraftData::itemName).field("ingredient", &CraftData::ingredient).field("gotItem", &CraftData::gotItem);
}

namespace {
// Runs during static initialisation. The order between source files is not fixed by the language,
// so no other static initialiser may count on these names being registered.
[[maybe_unused]] const bool kEnums = [] {
    registerEnum<EqType>("EqType", {{"Weapon", EqType::Weapon}, {"Armor", EqType::Armor}});
    registerEnum<ItType>("ItType", {{"Usable", ItType::Usable}, {"Equipment", ItType::Equipment}});
    return true;
}();
} // namespace

// One component holds two separate lists, so an index means an item only together with the list it
// belongs to.
PW_REGISTER_COMPONENT(ItemDataC) { type.field("usableItem", &ItemDataC::usableItem).field("equipment", &ItemDataC::equipment); }
PW_REGISTER_COMPONENT(SkillDataC) { type.field("skill", &SkillDataC::skill); }
PW_REGISTER_COMPONENT(CharacterDataC) { type.field("player", &CharacterDataC::player); }
PW_REGISTER_COMPONENT(CraftingDataC) { type.field("craftingData", &CraftingDataC::craftingData); }

} // namespace pw
