#pragma once
// InventoryC: the player's equipment slots over the item table. Equipping a weapon gives the
// attack controller the weapon's combo, movement mode and timing (and its attack object when it
// has one); the piece's bonuses go to the status component. It drives the attack controller, so
// it lives with the combat components.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

namespace pw {

struct Equip;

class InventoryC : public Component {
public:
    Ref<GameObject> itemData; ///< the object of the item table; the first table in the scene when unset
    Ref<GameObject> player;   ///< carries the attack controller and status; this object when unset
    int weaponEquip = -1;     ///< the equipment row in the weapon slot, -1: none
    int armorEquip = -1;      ///< the equipment row in the armour slot, -1: none
    bool equipOnStart = true; ///< the slots set in the scene are equipped on start

    // What the player carries; the slot saves keep these lists element by element.
    std::vector<int> itemSlot;                      ///< usable item rows carried
    std::vector<int> itemQuantity;                  ///< how many of each, same order as itemSlot
    std::vector<int> equipmentSlot;                 ///< equipment rows carried
    std::vector<int> skill = std::vector<int>(3, -1); ///< skill rows on the three skill buttons, -1: empty
    std::vector<int> skillListSlot;                 ///< skill rows learnt
    int cash = 0;

    /// Puts equipment row `id` into its slot (weapon or armour). False for a row that is not there.
    bool EquipItem(int id);
    void start() override;

private:
    void equipWeapon(const Equip& row);
};

} // namespace pw
