// The bag: pickups stack, potions heal through the status and their stack goes at none, pieces
// equip through the window with the weapon's combo and timing, and the learnt skills go on the
// skill buttons and cast for their mana. Damaged lists from a save and rows the tables lack are
// refused with a reason, never a crash.

#include "CombatWorld.h"

#include "combat/GameData.h"
#include "combat/InventoryC.h"
#include "combat/InventoryWindowC.h"
#include "combat/ItemPickupC.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <fmt/format.h>

namespace pw::test {
namespace {

/// A fighter with an inventory over a small item table (two potions, a broom, a rolling pin that
/// keeps the player walking, an apron) and a skill table (a bolt for 10 mana, a blast for 30).
struct Bag {
    // The world is declared first because the other members are references to components inside
    // it, and it must exist before they are bound.
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    StatusC& status = *attack.gameObject().getComponent<StatusC>();
    ItemDataC& items = *w.world.createObject("Items").addComponent<ItemDataC>();
    SkillDataC& skills = *w.world.createObject("Skills").addComponent<SkillDataC>();
    InventoryC& inventory = *attack.gameObject().addComponent<InventoryC>();

    // The table sizes matter to the tests: usable rows 0 and 1, equipment rows 0 to 2, skill rows
    // 0 and 1. Adding a row here can make valid an index that a test expects to be refused, such
    // as usable row 2.
    Bag() {
        items.usableItem = std::vector<Usable>(2);
        items.usableItem[0].itemName = "Lemonade";
        items.usableItem[0].hpRecover = 50;
        items.usableItem[1].itemName = "Herb tea";
        items.usableItem[1].hpRecover = 20;
        items.usableItem[1].mpRecover = 30;
        items.equipment = std::vector<Equip>(3);
        items.equipment[0].itemName = "Broom";
        // The broom has three combo steps and the rolling pin two, so the length of the
        // controller's combo alone tells which weapon is in hand.
        items.equipment[0].attackCombo = {"attack1", "attack2", "attack3"};
        items.equipment[1].itemName = "Rolling pin";
        items.equipment[1].attackCombo = {"attack3", "attack1"};
        items.equipment[1].whileAttack = whileAtk::WalkFree;
        items.equipment[1].attackSpeed = 0.3f;
        items.equipment[1].attackDelay = 0.25f;
        items.equipment[1].attack = 14;
        items.equipment[2].itemName = "Apron";
        items.equipment[2].EquipmentType = EqType::Armor;
        items.equipment[2].defense = 3;
        skills.skill = std::vector<Skil>(2);
        const struct {
            const char *name, *prefab, *clip;
            int cost;
        } rows[] = {{"Bolt", "Bolt", "attack2", 10}, {"Blast", "Slash", "attack3", 30}};
        for (std::size_t i = 0; i < 2; ++i) {
            skills.skill[i].skillName = rows[i].name;
            // The prefab name is also the name of the object a cast creates, which is how a test
            // finds the cast bolt in the world.
            skills.skill[i].skillPrefab.name = rows[i].prefab;
            skills.skill[i].skillAnimation = rows[i].clip;
            skills.skill[i].manaCost = rows[i].cost;
        }
        // Half health and 40 of 100 mana leave room for one potion of either kind without reaching
        // a maximum, and the mana covers either skill.
        status.health = 100;
        status.maxHealth = 200;
        status.mana = 40;
        status.maxMana = 100;
    }
};

// Usable items add to the stack of their row, while a piece or skill already owned is accepted
// without a second entry. Stacks keep the order in which they were first picked up, so taking row
// 1 and then row 0 gives slots 1, 0. A refused row changes none of the lists.
TEST(Inventory, PickupsStackItemsAndKeepOneOfEachPieceAndSkill) {
    struct Take {
        PickupKind kind;
        int row, quantity;
        bool taken;
    };
    struct Case {
        const char* name;
        std::vector<Take> takes;
        std::vector<int> slots, quantities, equipment, learnt;
        int cash;
    };
    const std::vector<Case> cases = {
        {"one potion twice stacks", {{PickupKind::Usable, 0, 1, true}, {PickupKind::Usable, 0, 2, true}}, {0}, {3}, {}, {}, 0},
        {"two potions, two stacks", {{PickupKind::Usable, 1, 1, true}, {PickupKind::Usable, 0, 1, true}}, {1, 0}, {1, 1}, {}, {}, 0},
        {"a piece is carried once", {{PickupKind::Equipment, 1, 1, true}, {PickupKind::Equipment, 1, 1, true}}, {}, {}, {1}, {}, 0},
        {"a skill is learnt once", {{PickupKind::Skill, 1, 1, true}, {PickupKind::Skill, 1, 1, true}}, {}, {}, {}, {1}, 0},
        {"coins add up", {{PickupKind::Cash, 0, 25, true}, {PickupKind::Cash, 0, 5, true}}, {}, {}, {}, {}, 30},
        {"rows the tables lack are refused",
         {{PickupKind::Usable, 2, 1, false}, {PickupKind::Equipment, -1, 1, false}, {PickupKind::Skill, 7, 1, false}},
         {}, {}, {}, {}, 0},
    };
    for (const Case& c : cases) {
        Bag b;
        for (const Take& t : c.takes) EXPECT_EQ(b.inventory.AddItem(t.kind, t.row, t.quantity), t.taken) << c.name;
        EXPECT_EQ(b.inventory.itemSlot, c.slots) << c.name;
        EXPECT_EQ(b.inventory.itemQuantity, c.quantities) << c.name;
        EXPECT_EQ(b.inventory.equipmentSlot, c.equipment) << c.name;
        EXPECT_EQ(b.inventory.skillListSlot, c.learnt) << c.name;
        EXPECT_EQ(b.inventory.cash, c.cash) << c.name;
        std::size_t taken = 0;
        // Adds up the bools, so it counts the accepted takes. A piece taken twice therefore needs
        // two pickup events though it is stored once, and refused rows need none.
        for (const Take& t : c.takes) taken += t.taken;
        EXPECT_EQ(b.w.ofType("pickup").size(), taken) << c.name;
    }
}

TEST(Inventory, APickupGoesIntoThePlayersBagOnceAndIsGone) {
    Bag b;
    // The pickup goes to the object tagged Player, so the fighter gets the tag here. The passer
    // below is given neither the tag nor an inventory.
    b.attack.gameObject().setTag("Player");
    GameObject& lying = b.w.world.createObject("Tea");
    auto* pickup = lying.addComponent<ItemPickupC>();
    pickup->row = 1;
    pickup->quantity = 2;
    GameObject& passer = b.w.world.createObject("Passer");
    auto* passerBody = passer.addComponent<StatusC>();
    b.w.step(0.05f);

    pickup->onTriggerEnter(*passerBody);
    EXPECT_TRUE(b.inventory.itemSlot.empty()) << "only the player takes it";
    pickup->onTriggerEnter(b.status);
    // The second touch comes in the same frame, before the pickup has left the world. Without a
    // guard the stack would hold 4 instead of 2.
    pickup->onTriggerEnter(b.status);
    EXPECT_EQ(b.inventory.itemSlot, std::vector<int>{1});
    EXPECT_EQ(b.inventory.itemQuantity, std::vector<int>{2}) << "taken once";
    // The object is removed by the time this step ends, so the search for it has to wait until
    // then.
    b.w.step(0.05f);
    EXPECT_EQ(b.w.world.find("Tea"), nullptr);
    const auto events = b.w.ofType("pickup");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["item"], "Herb tea");
    // The total is the size of the stack after the pickup, here 0 + 2.
    EXPECT_EQ(events[0]["total"], 2);
    EXPECT_NE(b.inventory.line().find("Herb tea"), std::string::npos) << "the player is told";
}

// The repair brings both lists to the same length and returns a description, or an empty string
// when nothing was wrong. Missing quantities become 1, so slots 0, 1, 0 with only a 4 give 4, 1,
// 1. Surplus quantities are cut off, and a stack at 0 is dropped from both lists. Two stacks of
// the same row are not merged.
TEST(Inventory, DamagedQuantityListsAreRepairedWithoutLosingItems) {
    struct Case {
        std::vector<int> slots, quantities;
        std::vector<int> wantSlots, wantQuantities;
        bool reported;
    };
    for (const Case& c : {Case{{0, 1}, {2, 3}, {0, 1}, {2, 3}, false}, Case{{0, 1, 0}, {4}, {0, 1, 0}, {4, 1, 1}, true},
                          Case{{1}, {2, 9, 9}, {1}, {2}, true}, Case{{0, 1}, {0, 2}, {1}, {2}, true}, Case{{}, {}, {}, {}, false}}) {
        // The repair changes the lists in place, so it works on copies and the case stays as
        // written.
        std::vector<int> slots = c.slots, quantities = c.quantities;
        const std::string said = bag::repair(slots, quantities);
        EXPECT_EQ(slots, c.wantSlots);
        EXPECT_EQ(quantities, c.wantQuantities);
        EXPECT_EQ(!said.empty(), c.reported) << said;
    }
}

TEST(Inventory, UsingAPotionHealsThroughTheStatusAndSpendsTheStack) {
    // The slot is a position in the bag, not a row of the item table. They differ as soon as a
    // stack is removed.
    struct Case {
        const char* name;
        int slot;
        int health, mana;
        bool used;
        int wantHealth, wantMana;
        std::vector<int> wantSlots, wantQuantities;
        const char* why;
    };
    // Carried: two lemonades (+50 health) at slot 0, one herb tea (+20 health, +30 mana) at slot 1.
    const std::vector<Case> cases = {
        {"lemonade heals, one left", 0, 100, 40, true, 150, 40, {0, 1}, {1, 1}, ""},
        {"the last tea goes from the bag", 1, 100, 40, true, 120, 70, {0}, {2}, ""},
        {"healing stops at the maximum", 0, 180, 40, true, 200, 40, {0, 1}, {1, 1}, ""},
        {"full health keeps the lemonade", 0, 200, 40, false, 200, 40, {0, 1}, {2, 1}, "full"},
        {"tea at full health still restores mana", 1, 200, 40, true, 200, 70, {0}, {2}, ""},
        {"past the end", 2, 100, 40, false, 100, 40, {0, 1}, {2, 1}, "no_slot"},
        {"below the start", -1, 100, 40, false, 100, 40, {0, 1}, {2, 1}, "no_slot"},
    };
    // A stack at none (set after the start, from a save) is refused and goes; the others stay put.
    {
        Bag b;
        b.inventory.itemSlot = {0, 1};
        b.inventory.itemQuantity = {0, 1};
        EXPECT_FALSE(b.inventory.UseItem(0));
        // The entry is erased, so the tea moves from slot 1 to slot 0. Code that keeps a slot
        // number across a use can end up pointing at another item.
        EXPECT_EQ(b.inventory.itemSlot, std::vector<int>{1});
        EXPECT_EQ(b.status.health, 100);
        EXPECT_EQ(b.w.ofType("use_item").at(0)["why"], "empty");
    }
    for (const Case& c : cases) {
        Bag b;
        b.inventory.itemSlot = {0, 1};
        b.inventory.itemQuantity = {2, 1};
        b.status.health = c.health;
        b.status.mana = c.mana;
        // The limits apply to health and mana separately: 180 + 50 stops at 200, and tea at full
        // health is still used because mana goes from 40 to 70. A use takes one from the stack,
        // and only a stack that reaches 0 leaves the lists, as the single tea does.
        EXPECT_EQ(b.inventory.UseItem(c.slot), c.used) << c.name;
        EXPECT_EQ(b.status.health, c.wantHealth) << c.name;
        EXPECT_EQ(b.status.mana, c.wantMana) << c.name;
        EXPECT_EQ(b.inventory.itemSlot, c.wantSlots) << c.name;
        EXPECT_EQ(b.inventory.itemQuantity, c.wantQuantities) << c.name;
        const auto events = b.w.ofType("use_item");
        // A call leaves exactly one event, whether it was used or refused.
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0]["result"], c.used ? "used" : "refused") << c.name;
        if (!c.used) {
            EXPECT_EQ(events[0]["why"], c.why) << c.name;
        }
    }
}

TEST(Inventory, ItemsTheTableCannotServeAreRefused) {
    Bag b;
    b.items.usableItem[1].unusable = true;
    // Slot 0 holds row 1, marked unusable above, and slot 1 holds row 5, which is past the two
    // rows of the table. The quantity list is one short as well, so the call has to repair it
    // before it can judge the item.
    b.inventory.itemSlot = {1, 5};
    b.inventory.itemQuantity = {1}; // cut short by a damaged save
    EXPECT_FALSE(b.inventory.UseItem(0)) << "an unusable item";
    EXPECT_FALSE(b.inventory.UseItem(1)) << "a row the table lacks";
    // Both refusals leave the stacks alone, and an item with an unknown row stays in the bag
    // instead of being deleted.
    EXPECT_EQ(b.inventory.itemQuantity, (std::vector<int>{1, 1})) << "the missing quantity counts as one";
    EXPECT_EQ(b.status.health, 100);
    EXPECT_TRUE(b.w.logged("2 items but 1 quantities"));
    EXPECT_TRUE(b.w.logged("row 5 is not in the item table"));
}

TEST(Inventory, TheBagWindowEquipsACarriedWeaponAndMarksIt) {
    Bag b;
    GameObject& broomModel = b.w.world.createObject("BroomModel");
    GameObject& pinModel = b.w.world.createObject("PinModel");
    // The model list runs parallel to the equipment rows: entry 0 is the broom's and entry 1 the
    // pin's. The pin starts hidden, so that showing it later must come from the equip.
    pinModel.setActive(false);
    b.inventory.weaponModels = {&broomModel, &pinModel};
    b.inventory.weaponEquip = 0;
    b.inventory.equipmentSlot = {0};
    GameObject& windowObject = b.w.world.createObject("BagWindow");
    // The component sits on an object of its own, so hiding the window does not switch off the
    // component that has to open it again.
    auto* window = b.w.world.createObject("Windows").addComponent<InventoryWindowC>();
    window->window = &windowObject;
    // A row needs a button and a child with a text. Only two pieces will be carried, so the third
    // row is there to show that a spare one is hidden.
    for (int i = 0; i < 3; ++i) {
        GameObject& row = b.w.world.createObject(fmt::format("Row{}", i), &windowObject.transform());
        row.addComponent<Button>();
        b.w.world.createObject("Label", &row.transform()).addComponent<Text>();
        window->equipRows.emplace_back(&row);
    }
    // The first step passes the weapon named in weaponEquip to the attack controller, with no
    // equip call from the test.
    b.w.step(0.05f);
    EXPECT_EQ(b.attack.attackCombo, (std::vector<std::string>{"attack1", "attack2", "attack3"})) << "the broom from the start";
    EXPECT_TRUE(broomModel.activeSelf()) << "the scene's own hand at the start";

    ASSERT_TRUE(b.inventory.AddItem(PickupKind::Equipment, 1, 1));
    window->ToggleBag();
    b.w.step(0.05f);
    // The 5 is the default attack of an equipment row, as the bag gives the broom no value of its
    // own.
    EXPECT_EQ(window->equipTexts()[0], "Broom  ATK 5  EQUIPPED");
    EXPECT_EQ(window->equipTexts()[1], "Rolling pin  ATK 14");
    EXPECT_FALSE(window->equipRows[2]->activeSelf()) << "a row with nothing is hidden";
    EXPECT_FALSE(window->equipRows[0]->getComponent<Button>()->interactable) << "the equipped piece is not offered again";

    // EquipSlot takes a position in the carried pieces, not a table row. The pin was added second,
    // so it is at position 1, which here is also its row.
    ASSERT_TRUE(b.inventory.EquipSlot(1));
    EXPECT_EQ(b.attack.attackCombo, (std::vector<std::string>{"attack3", "attack1"}));
    EXPECT_EQ(b.attack.whileAttack, whileAtk::WalkFree);
    EXPECT_FLOAT_EQ(b.attack.attackSpeed, 0.3f);
    EXPECT_FLOAT_EQ(b.attack.atkDelay1, 0.25f);
    EXPECT_EQ(b.status.addAtk, 14);
    EXPECT_FALSE(broomModel.activeSelf());
    EXPECT_TRUE(pinModel.activeSelf()) << "the hand shows the new weapon";
    b.w.step(0.05f);
    EXPECT_EQ(window->equipTexts()[1], "Rolling pin  ATK 14  EQUIPPED");

    // Position 2 now exists but names row 9, which the table lacks, so the reason is no_row.
    // Position 3 is past the end of the carried list, so the reason is no_slot.
    b.inventory.equipmentSlot.push_back(9); // from a save of a bigger table
    EXPECT_FALSE(b.inventory.EquipSlot(2));
    EXPECT_FALSE(b.inventory.EquipSlot(3));
    EXPECT_EQ(b.inventory.weaponEquip, 1) << "refusals leave the weapon";
    EXPECT_EQ(b.attack.attackCombo.size(), 2u);
    const auto equips = b.w.ofType("equip");
    // Only three of the four events come from the EquipSlot calls. The first belongs to the broom
    // put on at the start, so the pin is at index 1.
    ASSERT_EQ(equips.size(), 4u);
    EXPECT_EQ(equips[1]["item"], "Rolling pin");
    EXPECT_EQ(equips[2]["why"], "no_row");
    EXPECT_EQ(equips[3]["why"], "no_slot");
}

// The mana has to be greater than the cost, not equal to it: 10 for a bolt of 10 is refused, and
// 11 casts and leaves 1.
TEST(Inventory, SkillsSetOnAButtonCastForTheirMana) {
    struct Case {
        int mana;
        bool cast;
        int manaAfter;
    };
    for (const Case& c : {Case{10, false, 10}, Case{11, true, 1}, Case{40, true, 30}}) {
        Bag b;
        b.inventory.skillListSlot = {1, 0};
        b.w.step(0.05f);
        // The first argument is the button and the second a position in the learnt list. That list
        // is 1, 0, so position 1 is skill row 0, the bolt. Passing a table row here would pick the
        // blast.
        ASSERT_TRUE(b.inventory.SetSkill(2, 1)) << "the bolt on the third button";
        EXPECT_EQ(b.attack.skillAnimation[2], "attack2");
        EXPECT_EQ(b.attack.manaCost[2], 10);
        EXPECT_EQ(b.attack.skillPrefab[2].name, "Bolt");
        b.status.mana = c.mana;
        EXPECT_EQ(b.inventory.UseSkill(2), c.cast) << c.mana;
        // A full second lets the cast play out before the bolt and the mana are checked. The wait
        // runs for the refused case too, which shows that nothing appears late.
        b.w.step(1.0f);
        EXPECT_EQ(b.w.world.find("Bolt") != nullptr, c.cast) << c.mana;
        EXPECT_EQ(b.status.mana, c.manaAfter) << "a cast takes its cost";
        const auto uses = b.w.ofType("skill_use");
        ASSERT_EQ(uses.size(), 1u);
        EXPECT_EQ(uses[0]["result"], c.cast ? "cast" : "refused");
        if (!c.cast) {
            EXPECT_EQ(uses[0]["why"], "mana");
        }
    }
}

TEST(Inventory, ASkillSitsOnOneButtonAndOnlyLearntSkillsGoOn) {
    Bag b;
    b.inventory.skillListSlot = {0};
    // An entry of -1 marks an empty button.
    b.inventory.skill = {0, -1, -1};
    b.w.step(0.05f);
    EXPECT_EQ(b.attack.skillAnimation[0], "attack2") << "the buttons set in the scene reach the controller";
    // Setting a skill that already sits on another button moves it. The old button must be cleared
    // in the inventory and in the attack controller, or the bolt could still be cast from both.
    ASSERT_TRUE(b.inventory.SetSkill(1, 0));
    EXPECT_EQ(b.inventory.skill, (std::vector<int>{-1, 0, -1}));
    EXPECT_EQ(b.attack.skillAnimation[0], "") << "moved off the first button";
    EXPECT_FALSE(b.inventory.UseSkill(0)) << "an empty button";
    // Only one skill is learnt, so position 1 is past the end of the learnt list, although the
    // table does have a second row.
    EXPECT_FALSE(b.inventory.SetSkill(0, 1)) << "the blast is not learnt";
    EXPECT_FALSE(b.inventory.SetSkill(3, 0)) << "there are three buttons";
    EXPECT_FALSE(b.inventory.UseSkill(-1));
    // The four refused calls leave the buttons as they were, and the mana below is untouched as
    // well.
    EXPECT_EQ(b.inventory.skill, (std::vector<int>{-1, 0, -1}));
    EXPECT_EQ(b.status.mana, 40);
    EXPECT_TRUE(b.w.made.empty()) << "nothing was cast";
}

TEST(Inventory, KeysOpenTheBagAndTapTheSkillButtons) {
    Bag b;
    Input input(b.w.world);
    // The world's services hold only a pointer to this local Input, which is destroyed before the
    // world is. That is why the last line of the test takes it out again.
    b.w.world.services().provide(&input);
    b.inventory.skillListSlot = {0};
    b.inventory.skill = {-1, 0, -1};
    GameObject& windowObject = b.w.world.createObject("BagWindow");
    auto* window = b.w.world.createObject("Windows").addComponent<InventoryWindowC>();
    window->window = &windowObject;
    b.w.step(0.05f);
    // The key is held for one frame and released for one. Without the release, the second B would
    // not count as a new press and the window would stay open.
    auto press = [&](Key key) {
        input.queueKey(key, true);
        b.w.step(CombatWorld::kFrame);
        input.queueKey(key, false);
        b.w.step(CombatWorld::kFrame);
    };
    press(Key::B);
    EXPECT_TRUE(windowObject.activeSelf());
    press(Key::B);
    EXPECT_FALSE(windowObject.activeSelf());
    // Number keys count from one and buttons from zero: Num1 taps button 0, which is empty, and
    // Num2 taps button 1 with the bolt. The empty button still records a refused use, so there are
    // two events.
    press(Key::Num1);
    press(Key::Num2);
    const auto uses = b.w.ofType("skill_use");
    ASSERT_EQ(uses.size(), 2u);
    EXPECT_EQ(uses[0]["why"], "empty");
    EXPECT_EQ(uses[1]["result"], "cast") << "the bolt sits on the second button";
    b.w.world.services().provide<Input>(nullptr);
}

} // namespace
} // namespace pw::test
