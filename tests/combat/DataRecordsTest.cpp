// The data tables' defaults and the inventory's equip rule.

#include "CombatWorld.h"

#include "combat/GameData.h"
#include "combat/InventoryC.h"

namespace pw::test {
namespace {

// These values are what a row ends up with for a field its scene data leaves out, so changing a
// default in a struct also changes existing rows that do not set that field.
TEST(DataRecords, FreshRowsCarryTheirDefaults) {
    const Equip e;
    EXPECT_TRUE(e.assignAllWeapon);
    EXPECT_EQ(e.price, 10);
    EXPECT_EQ(e.attack, 5);
    EXPECT_FLOAT_EQ(e.attackSpeed, 0.18f);
    EXPECT_FLOAT_EQ(e.attackDelay, 0.12f);
    // The expected value is a list of three empty strings, so a fresh weapon has three unnamed
    // combo steps, not an empty combo.
    EXPECT_EQ(e.attackCombo, std::vector<std::string>(3));
    EXPECT_EQ(e.EquipmentType, EqType::Weapon);
    EXPECT_EQ(e.whileAttack, whileAtk::MeleeFwd);

    const Ingredients i;
    EXPECT_EQ(i.itemId, 1);
    EXPECT_EQ(i.itemType, ItType::Usable);
    EXPECT_EQ(i.quantity, 1);
    EXPECT_EQ(Usable{}.price, 10);
    EXPECT_EQ(Skil{}.manaCost, 10);
    EXPECT_EQ(CraftData{}.ingredient.size(), 2u);
}

TEST(DataRecords, TablesStartWithThreeFreshRowsAndReadFromTheScene) {
    CombatWorld w;
    GameObject& o = w.world.createObject("Tables");
    auto* items = o.addComponent<ItemDataC>();
    EXPECT_EQ(items->usableItem.size(), 3u);
    EXPECT_EQ(items->equipment.size(), 3u);
    EXPECT_EQ(o.addComponent<SkillDataC>()->skill.size(), 3u);
    EXPECT_EQ(o.addComponent<CharacterDataC>()->player.size(), 3u);
    auto* crafting = o.addComponent<CraftingDataC>();
    EXPECT_EQ(crafting->craftingData.size(), 3u);

    FieldContext ctx;
    // The JSON list replaces the three fresh rows instead of being laid over the first of them,
    // which is why the size drops from 3 to 1. The new row is built with its defaults first, so
    // the quantity of 1 and the two ingredients survive though the text names neither.
    ASSERT_TRUE(readFields(typeOf<CraftingDataC>().fields, crafting,
                           Json::parse(R"({"craftingData": [{"itemName": "Stick", "gotItem": {"itemType": "Equipment", "itemId": 2}}]})"),
                           ctx));
    ASSERT_EQ(crafting->craftingData.size(), 1u);
    EXPECT_EQ(crafting->craftingData[0].gotItem.itemType, ItType::Equipment);
    EXPECT_EQ(crafting->craftingData[0].gotItem.quantity, 1) << "unset fields keep their defaults";
    EXPECT_EQ(crafting->craftingData[0].ingredient.size(), 2u);
}

TEST(Inventory, EquippingAWeaponArmsTheAttackController) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    GameObject& tables = w.world.createObject("Items");
    auto* items = tables.addComponent<ItemDataC>();
    // This reference points into the equipment vector, so the table must not be resized while the
    // test still writes through it.
    Equip& sword = items->equipment[1];
    sword.itemName = "Broom";
    sword.attackCombo = {"sweep1", "sweep2"};
    sword.whileAttack = whileAtk::WalkFree;
    sword.attackSpeed = 0.3f;
    sword.attackDelay = 0.2f;
    sword.attack = 12;
    // Row 2 keeps the three empty combo steps of a fresh row. If equipping armour copied its
    // combo, the controller would end up with 3 steps in place of the broom's 2.
    items->equipment[2].EquipmentType = EqType::Armor;
    items->equipment[2].defense = 4;
    auto* inventory = attack.gameObject().addComponent<InventoryC>();

    ASSERT_TRUE(inventory->EquipItem(1));
    EXPECT_EQ(attack.attackCombo, (std::vector<std::string>{"sweep1", "sweep2"}));
    EXPECT_EQ(attack.whileAttack, whileAtk::WalkFree);
    EXPECT_FLOAT_EQ(attack.attackSpeed, 0.3f);
    EXPECT_FLOAT_EQ(attack.atkDelay1, 0.2f);
    auto* status = attack.gameObject().getComponent<StatusC>();
    EXPECT_EQ(status->addAtk, 12);

    ASSERT_TRUE(inventory->EquipItem(2));
    EXPECT_EQ(status->addDef, 4);
    EXPECT_EQ(attack.attackCombo.size(), 2u) << "armour leaves the weapon's combo";

    // The table has rows 0 to 2, so 3 is the first index past its end.
    EXPECT_FALSE(inventory->EquipItem(3));
    EXPECT_FALSE(inventory->EquipItem(-1));
    EXPECT_TRUE(w.logged("has no equipment row 3"));
    // Still 1 after the armour and both refusals: armour in row 2 does not take the weapon's
    // place, and a refused row changes nothing.
    EXPECT_EQ(inventory->weaponEquip, 1);
}

} // namespace
} // namespace pw::test
