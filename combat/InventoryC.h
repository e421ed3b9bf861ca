#pragma once
// InventoryC: what the player carries over the item and skill tables. Equipping a weapon gives
// the attack controller the weapon's combo, movement mode and timing (and its attack object when
// it has one); the piece's bonuses go to the status component. Pickups add to the bag (usable
// items stack), potions heal through the status component, and the three skill buttons cast the
// learnt skills set on them, for their mana. It drives the attack controller, so it lives with
// the combat components.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace pw {

struct Equip;
struct Skil;
struct Usable;
class AttackTriggerC;
class ItemDataC;
class SkillDataC;
class StatusC;

/// What a pickup lying in the world puts into the bag.
enum class PickupKind { Usable = 0, Equipment = 1, Skill = 2, Cash = 3 };

namespace bag {
/// Adds `quantity` of item `row` to the carried lists: onto its stack when it is carried already,
/// else as a new stack at the end. Returns the stack's quantity now.
int addStack(std::vector<int>& slots, std::vector<int>& quantities, int row, int quantity);
/// Puts the quantity list in step with the item list after a load: a missing quantity counts as
/// one (the item is there), extra quantities are dropped, and stacks of none or less go.
/// Returns a line for the log when something had to change, else an empty string.
std::string repair(std::vector<int>& slots, std::vector<int>& quantities);
/// Whether `value` is in `list`.
[[nodiscard]] bool holds(const std::vector<int>& list, int value);
} // namespace bag

class InventoryC : public Component {
public:
    Ref<GameObject> itemData;  ///< the object of the item table; the first table in the scene when unset
    Ref<GameObject> skillData; ///< the object of the skill table; the first table in the scene when unset
    Ref<GameObject> player;    ///< carries the attack controller and status; this object when unset
    int weaponEquip = -1;      ///< the equipment row in the weapon slot, -1: none
    int armorEquip = -1;       ///< the equipment row in the armour slot, -1: none
    bool equipOnStart = true;  ///< the slots set in the scene are equipped on start

    // What the player carries; the slot saves keep these lists element by element.
    std::vector<int> itemSlot;                      ///< usable item rows carried
    std::vector<int> itemQuantity;                  ///< how many of each, same order as itemSlot
    std::vector<int> equipmentSlot;                 ///< equipment rows carried
    std::vector<int> skill = std::vector<int>(3, -1); ///< skill rows on the three skill buttons, -1: empty
    std::vector<int> skillListSlot;                 ///< skill rows learnt
    int cash = 0;

    /// Models in the player's hand by equipment row: the weapon equipped from the bag is shown,
    /// the others hidden.
    std::vector<Ref<GameObject>> weaponModels;
    Ref<GameObject> message;          ///< a Text for the short line after a pickup or a use
    float messageSeconds = 2.5f;      ///< how long the line stays
    std::string pickupSound = "pickup";
    std::string useSound = "bottle";
    std::string equipSound = "wood";
    std::string refuseSound = "ohno";

    /// Puts equipment row `id` into its slot (weapon or armour). False for a row that is not there.
    bool EquipItem(int id);
    /// Puts what a pickup holds into the bag: `quantity` of usable row `row`, equipment row `row`,
    /// skill row `row` learnt, or `quantity` cash. False for a row the tables lack.
    bool AddItem(PickupKind kind, int row, int quantity);
    /// Uses the carried stack at `slot` (an index into itemSlot): a potion restores health and
    /// mana by its row, and the stack loses one; a stack at none goes.
    bool UseItem(int slot);
    /// Equips the carried piece at `slot` (an index into equipmentSlot).
    bool EquipSlot(int slot);
    /// Puts the learnt skill at `learnt` (an index into skillListSlot) on skill button `button`.
    bool SetSkill(int button, int learnt);
    /// Casts the skill on skill button `button` through the attack controller, for its mana.
    bool UseSkill(int button);

    /// Names for the windows: the item table's usable and equipment rows, the skill table's rows
    /// ("" for a row the table lacks).
    [[nodiscard]] const Usable* usableRow(int row) const;
    [[nodiscard]] const Equip* equipmentRow(int row) const;
    [[nodiscard]] const Skil* skillRow(int row) const;
    [[nodiscard]] StatusC* status() const;
    [[nodiscard]] AttackTriggerC* attackController() const;
    /// The player the bag belongs to.
    [[nodiscard]] GameObject* owner() const;
    /// The line shown now ("" when none).
    [[nodiscard]] const std::string& line() const { return line_; }

    void start() override;
    void update() override;

private:
    void equipWeapon(int id, const Equip& row);
    void applySkill(int button);
    void say(const std::string& text);
    void refuse(const char* event, Json fields, const std::string& why, const std::string& text);
    [[nodiscard]] ItemDataC* items() const;
    [[nodiscard]] SkillDataC* skills() const;

    bool started_ = false;
    std::string line_;
    float lineLeft_ = 0;
};

} // namespace pw
