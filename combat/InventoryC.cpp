#include "combat/InventoryC.h"

#include "combat/AttackTriggerC.h"
#include "combat/GameData.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/kit/StatusC.h"

namespace pw {

void InventoryC::start() {
    if (!player) player = &gameObject();
    if (!equipOnStart) return;
    for (int slot : {weaponEquip, armorEquip})
        if (slot >= 0) EquipItem(slot);
}

bool InventoryC::EquipItem(int id) {
    GameObject* table = itemData.get();
    ItemDataC* items = table ? table->getComponent<ItemDataC>() : world().findObjectOfType<ItemDataC>();
    if (!items) {
        logWarning("InventoryC on '{}': no item table to equip row {} from", gameObject().name(), id);
        return false;
    }
    if (id < 0 || std::size_t(id) >= items->equipment.size()) {
        logWarning("InventoryC on '{}': the item table has no equipment row {} (it has {})", gameObject().name(), id,
                   items->equipment.size());
        return false;
    }
    const Equip& row = items->equipment[std::size_t(id)];
    GameObject* owner = player ? player.get() : &gameObject();
    StatusC* status = owner ? owner->getComponent<StatusC>() : nullptr;
    if (row.EquipmentType == EqType::Weapon) {
        weaponEquip = id;
        equipWeapon(row);
        if (status) {
            status->addAtk = row.attack;
            status->addMatk = row.magicAttack;
        }
    } else {
        armorEquip = id;
        if (status) {
            status->addDef = row.defense;
            status->addMdef = row.magicDefense;
        }
    }
    world().events().emit("equip", {{"by", owner ? owner->name() : std::string()},
                                    {"item", row.itemName},
                                    {"slot", row.EquipmentType == EqType::Weapon ? "weapon" : "armor"}});
    return true;
}

void InventoryC::equipWeapon(const Equip& row) {
    GameObject* owner = player ? player.get() : &gameObject();
    auto* attack = owner ? owner->getComponent<AttackTriggerC>() : nullptr;
    if (!attack) {
        logWarning("InventoryC on '{}': no attack controller to arm with '{}'", gameObject().name(), row.itemName);
        return;
    }
    attack->attackCombo = row.attackCombo;
    attack->WhileAttackSet(int(row.whileAttack));
    attack->attackSpeed = row.attackSpeed;
    attack->atkDelay1 = row.attackDelay;
    if (row.attackPrefab) attack->attackPrefab = row.attackPrefab;
}

PW_REGISTER_COMPONENT(InventoryC) {
    type.field("itemData", &InventoryC::itemData)
        .field("player", &InventoryC::player)
        .field("weaponEquip", &InventoryC::weaponEquip)
        .field("armorEquip", &InventoryC::armorEquip)
        .field("equipOnStart", &InventoryC::equipOnStart)
        .field("itemSlot", &InventoryC::itemSlot)
        .field("itemQuantity", &InventoryC::itemQuantity)
        .field("equipmentSlot", &InventoryC::equipmentSlot)
        .field("skill", &InventoryC::skill)
        .field("skillListSlot", &InventoryC::skillListSlot)
        .field("cash", &InventoryC::cash)
        .op("EquipItem", &InventoryC::EquipItem);
}

} // namespace pw
