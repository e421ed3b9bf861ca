/*
 * Keeps what the player carries as lists of table rows and applies them to the status and attack
 * components. Slots given by callers are positions in these lists; the row found there is then
 * looked up in the item or skill table. Most player actions follow one pattern: check everything
 * first, refuse with an event, a sound and a line of text, or else make the change and report it
 * the same way. start must run first, because it repairs the stacks and gives the skill list its
 * fixed length, on which the skill methods rely. update only takes the message line away when its
 * time is up.
 */
#include "combat/InventoryC.h"

#include "combat/AttackTriggerC.h"
#include "combat/GameData.h"
#include "combat/HealthDisplays.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/kit/StatusC.h"
#include "platform/ui/Text.h"
#include "util/Objects.h"
#include "util/Sound.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace pw {

namespace {

// Sets the length of the skill list and the least length of the attack controller's three skill
// arrays, so the button checks and those arrays depend on the same number.
constexpr int kSkillButtons = 3;
constexpr float kSoundVolume = 0.8f;
constexpr float kHintSeconds = 8;

// Rejects negative indexes, which here also stand for "nothing set", before the conversion to an
// unsigned type.
bool inside(int index, std::size_t size) { return index >= 0 && std::size_t(index) < size; }

const char* kindName(PickupKind kind) {
    switch (kind) {
    case PickupKind::Usable: return "usable";
    case PickupKind::Equipment: return "equipment";
    case PickupKind::Skill: return "skill";
    case PickupKind::Cash: return "cash";
    }
    return "usable";
}

} // namespace

// [SECTION] the carried lists ----------------------------------------------------------------------

int bag::addStack(std::vector<int>& slots, std::vector<int>& quantities, int row, int quantity) {
    // Evens out the lists before adding, so a stack without a quantity counts as one. With rows 4
    // and 7 and the single quantity 2, adding 3 of row 7 first gives 2 and 1, then 2 and 4, and
    // returns 4.
    quantities.resize(slots.size(), 1);
    // The first stack of the row grows; a new one is appended only if none exists, so existing
    // slots keep their positions.
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i] == row) return quantities[i] += quantity;
    slots.push_back(row);
    quantities.push_back(quantity);
    return quantity;
}

// Returns a description of what was changed, and an empty text means the lists were in order. Rows
// 4, 7 and 9 with quantities 1 and 0 become 1, 0 and 1; row 7 is then removed and the text names
// both changes.
std::string bag::repair(std::vector<int>& slots, std::vector<int>& quantities) {
    std::vector<std::string> changes;
    // The mismatch is measured before the resize, which would wipe out the difference.
    if (quantities.size() < slots.size())
        changes.push_back(fmt::format("{} item(s) had no quantity and count as one", slots.size() - quantities.size()));
    else if (quantities.size() > slots.size())
        changes.push_back(fmt::format("{} quantity(ies) without an item were dropped", quantities.size() - slots.size()));
    quantities.resize(slots.size(), 1);
    int empty = 0;
    // Runs from the back so that an erase shifts only entries already visited. Both lists are
    // erased at the same index to stay paired.
    for (std::size_t i = slots.size(); i-- > 0;)
        if (quantities[i] <= 0) {
            slots.erase(slots.begin() + std::ptrdiff_t(i));
            quantities.erase(quantities.begin() + std::ptrdiff_t(i));
            ++empty;
        }
    if (empty > 0) changes.push_back(fmt::format("{} empty stack(s) were removed", empty));
    return fmt::format("{}", fmt::join(changes, "; "));
}

bool bag::holds(const std::vector<int>& list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// [SECTION] tables and partners --------------------------------------------------------------------

ItemDataC* InventoryC::items() const {
    // The scene is searched only when no table object is set. A set object without the component
    // yields null, and callers treat that as having no table.
    GameObject* table = itemData.get();
    return table ? table->getComponent<ItemDataC>() : world().findObjectOfType<ItemDataC>();
}

SkillDataC* InventoryC::skills() const {
    GameObject* table = skillData.get();
    return table ? table->getComponent<SkillDataC>() : world().findObjectOfType<SkillDataC>();
}

// Falls back to this component's own object, so the methods also work before start has filled in
// player. Callers still test for null.
GameObject* InventoryC::owner() const { return player ? player.get() : &gameObject(); }

StatusC* InventoryC::status() const {
    GameObject* o = owner();
    return o ? o->getComponent<StatusC>() : nullptr;
}

AttackTriggerC* InventoryC::attackController() const {
    GameObject* o = owner();
    return o ? o->getComponent<AttackTriggerC>() : nullptr;
}

// Gives null both for a missing table and for a row outside it. The pointer leads into the table's
// own vector, so it must not be kept across a change to that vector.
const Usable* InventoryC::usableRow(int row) const {
    const ItemDataC* t = items();
    return t && inside(row, t->usableItem.size()) ? &t->usableItem[std::size_t(row)] : nullptr;
}

const Equip* InventoryC::equipmentRow(int row) const {
    const ItemDataC* t = items();
    return t && inside(row, t->equipment.size()) ? &t->equipment[std::size_t(row)] : nullptr;
}

const Skil* InventoryC::skillRow(int row) const {
    const SkillDataC* t = skills();
    return t && inside(row, t->skill.size()) ? &t->skill[std::size_t(row)] : nullptr;
}

// [SECTION] start and the on-screen line -----------------------------------------------------------

void InventoryC::start() {
    if (!player) player = &gameObject();
    // Comes before anything uses a slot, because removing empty stacks moves the later ones down.
    if (std::string fixed = bag::repair(itemSlot, itemQuantity); !fixed.empty())
        logWarning("InventoryC on '{}': the carried items did not add up: {}", gameObject().path(), fixed);
    if (skill.size() != std::size_t(kSkillButtons)) {
        logWarning("InventoryC on '{}': {} skill buttons given, the HUD has {}", gameObject().path(), skill.size(), kSkillButtons);
        // Missing buttons are filled with -1, meaning no skill, and extra ones are cut off.
        // applySkill, SetSkill and UseSkill index this list without checking its length.
        skill.resize(kSkillButtons, -1);
    }
    // Goes through EquipItem rather than EquipSlot, so the starting gear is applied with its event
    // but without a sound or a message. A negative number means nothing is worn there.
    if (equipOnStart)
        for (int slot : {weaponEquip, armorEquip})
            if (slot >= 0) EquipItem(slot);
    // Without a skill table the attack controller keeps the skills it already had, instead of
    // having them cleared by failed lookups.
    if (skills())
        for (int b = 0; b < kSkillButtons; ++b) applySkill(b);
    // A hint the scene put on the line stays a while, then the line is free for pickups.
    if (message && message->activeSelf()) lineLeft_ = kHintSeconds;
    // Set last on purpose: equipWeapon reads it to tell the starting gear from a later change, and
    // leaves the models alone until then.
    started_ = true;
}

void InventoryC::update() {
    // At zero or below no line is being timed, so the clearing further down happens once and not
    // on each frame.
    if (lineLeft_ <= 0) return;
    lineLeft_ -= world().time().deltaTime;
    if (lineLeft_ > 0) return;
    line_.clear();
    setActive(message, false);
}

// A new text replaces the old one and restarts the full time. The text is set before the object is
// activated, so the previous words do not reappear.
void InventoryC::say(const std::string& text) {
    line_ = text;
    lineLeft_ = messageSeconds;
    if (Text* label = message ? message->getComponentInChildren<Text>(true) : nullptr) label->setText(text);
    setActive(message, true);
}

// The caller supplies the details of its event, and the shared keys are added to that copy. This
// method changes none of the carried lists; callers return false afterwards.
void InventoryC::refuse(const char* event, Json fields, const std::string& why, const std::string& text) {
    fields["by"] = owner() ? owner()->name() : std::string();
    fields["result"] = "refused";
    fields["why"] = why;
    world().events().emit(event, std::move(fields));
    sound::playInterface(world(), refuseSound, kSoundVolume);
    say(text);
}

// [SECTION] equipment ------------------------------------------------------------------------------

bool InventoryC::EquipItem(int id) {
    const ItemDataC* table = items();
    if (!table) {
        logWarning("InventoryC on '{}': no item table to equip row {} from", gameObject().name(), id);
        return false;
    }
    if (!inside(id, table->equipment.size())) {
        logWarning("InventoryC on '{}': the item table has no equipment row {} (it has {})", gameObject().name(), id,
                   table->equipment.size());
        return false;
    }
    const Equip& row = table->equipment[std::size_t(id)];
    GameObject* o = owner();
    StatusC* s = status();
    // Everything that is not a weapon goes to the armour slot.
    if (row.EquipmentType == EqType::Weapon) {
        weaponEquip = id;
        equipWeapon(id, row);
        // The bonuses are assigned, not added, so the new piece replaces the old one's: going from
        // attack 5 to attack 8 leaves a bonus of 8, not 13. A weapon leaves the defence bonuses
        // alone, and armour leaves the attack bonuses alone.
        if (s) {
            s->addAtk = row.attack;
            s->addMatk = row.magicAttack;
        }
    } else {
        armorEquip = id;
        if (s) {
            s->addDef = row.defense;
            s->addMdef = row.magicDefense;
        }
    }
    world().events().emit("equip", {{"by", o ? o->name() : std::string()},
                                    {"item", row.itemName},
                                    {"slot", row.EquipmentType == EqType::Weapon ? "weapon" : "armor"}});
    return true;
}

// Models are switched only when the new weapon has one at its own row index. Otherwise whatever
// the hand shows stays, rather than leaving the hand empty. The status bonuses are set by the
// caller and do not depend on an attack controller.
void InventoryC::equipWeapon(int id, const Equip& row) {
    // The scene decides what the hand shows at the start; a weapon taken from the bag shows itself.
    if (started_ && inside(id, weaponModels.size()) && weaponModels[std::size_t(id)])
        for (std::size_t i = 0; i < weaponModels.size(); ++i) setActive(weaponModels[i], int(i) == id);
    AttackTriggerC* attack = attackController();
    if (!attack) {
        logWarning("InventoryC on '{}': no attack controller to arm with '{}'", gameObject().name(), row.itemName);
        return;
    }
    // The weapon's clips replace the whole list, so the combo takes on the new weapon's number of
    // steps.
    attack->attackCombo = row.attackCombo;
    attack->c = 0; // the new weapon's combo starts from its first step
    attack->WhileAttackSet(int(row.whileAttack));
    attack->attackSpeed = row.attackSpeed;
    attack->atkDelay1 = row.attackDelay;
    // A row without a prefab keeps the one already in use.
    if (row.attackPrefab) attack->attackPrefab = row.attackPrefab;
}

// Two steps of lookup: the slot picks an entry of the carried list, and that entry is the row in
// the equipment table. If slot 1 holds 6, row 6 is equipped. The piece stays in the carried list
// while worn.
bool InventoryC::EquipSlot(int slot) {
    if (!inside(slot, equipmentSlot.size())) {
        refuse("equip", {{"slot_index", slot}}, "no_slot", "Nothing to equip there");
        return false;
    }
    const int id = equipmentSlot[std::size_t(slot)];
    const Equip* row = equipmentRow(id);
    if (!row) {
        logWarning("InventoryC on '{}': carried equipment row {} is not in the item table", gameObject().path(), id);
        refuse("equip", {{"slot_index", slot}, {"row", id}}, "no_row", "That piece cannot be equipped");
        return false;
    }
    const std::string name = row->itemName;
    if (!EquipItem(id)) return false;
    sound::playInterface(world(), equipSound, kSoundVolume);
    say(fmt::format("{} equipped", name));
    return true;
}

// [SECTION] pickups and items ----------------------------------------------------------------------

bool InventoryC::AddItem(PickupKind kind, int row, int quantity) {
    // The name also serves as the sign of success: an unknown row leaves its case with the name
    // still empty, and the check after the switch turns that into a warning and false.
    std::string name;
    int total = 0;
    switch (kind) {
    case PickupKind::Usable:
        if (const Usable* u = usableRow(row)) name = u->itemName;
        else break;
        // A pickup brings at least one item, so 0 or a negative quantity counts as 1.
        if (quantity < 1) quantity = 1;
        total = bag::addStack(itemSlot, itemQuantity, row, quantity);
        break;
    case PickupKind::Equipment:
        if (const Equip* e = equipmentRow(row)) name = e->itemName;
        else break;
        // Equipment is held once per row whatever quantity was given. Picking up a piece already
        // carried adds no entry but still reports success.
        quantity = 1;
        if (!bag::holds(equipmentSlot, row)) equipmentSlot.push_back(row);
        total = 1;
        break;
    case PickupKind::Skill:
        if (const Skil* k = skillRow(row)) name = k->skillName;
        else break;
        // Skills follow the same rule as equipment: one entry per row, and learning it again
        // changes nothing in the list.
        quantity = 1;
        if (!bag::holds(skillListSlot, row)) skillListSlot.push_back(row);
        total = 1;
        break;
    case PickupKind::Cash:
        // A negative amount becomes 0, so a cash pickup cannot take coins away. The row is not
        // used for cash.
        if (quantity < 0) quantity = 0;
        name = "coins";
        cash += quantity;
        total = cash;
        break;
    }
    if (name.empty() && kind != PickupKind::Cash) {
        logWarning("InventoryC on '{}': a pickup names {} row {}, which the tables lack", gameObject().path(), kindName(kind), row);
        return false;
    }
    // The total is the stack's new size for usable items, 1 for equipment and skills, and the
    // whole purse for cash.
    world().events().emit("pickup", {{"by", owner() ? owner()->name() : std::string()},
                                     {"kind", kindName(kind)},
                                     {"item", name},
                                     {"quantity", quantity},
                                     {"total", total}});
    sound::playInterface(world(), pickupSound, kSoundVolume);
    switch (kind) {
    case PickupKind::Usable: say(fmt::format("{} x{} into the BAG (you have {})", name, quantity, total)); break;
    case PickupKind::Equipment: say(fmt::format("{} into the BAG: equip it there", name)); break;
    case PickupKind::Skill: say(fmt::format("Learnt {}: set it in BAG > SKILLS", name)); break;
    case PickupKind::Cash: say(fmt::format("+{} coins (you have {})", quantity, cash)); break;
    }
    return true;
}

bool InventoryC::UseItem(int slot) {
    // Lists set after the start (a loaded save) are put in step without moving any stack, so the
    // slot still names the stack the player tapped.
    if (itemQuantity.size() != itemSlot.size()) {
        logWarning("InventoryC on '{}': {} items but {} quantities; a missing quantity counts as one", gameObject().path(),
                   itemSlot.size(), itemQuantity.size());
        // Only the quantities are resized. bag::repair would also remove empty stacks, which could
        // shift the slot given by the caller.
        itemQuantity.resize(itemSlot.size(), 1);
    }
    if (!inside(slot, itemSlot.size())) {
        refuse("use_item", {{"slot", slot}}, "no_slot", "Nothing to use there");
        return false;
    }
    // A stack with nothing left is removed here and the use refused. Later slots move down by one,
    // so a caller must read its list again.
    if (itemQuantity[std::size_t(slot)] <= 0) {
        itemSlot.erase(itemSlot.begin() + slot);
        itemQuantity.erase(itemQuantity.begin() + slot);
        refuse("use_item", {{"slot", slot}}, "empty", "None of it is left");
        return false;
    }
    const int row = itemSlot[std::size_t(slot)];
    const Usable* item = usableRow(row);
    if (!item) {
        logWarning("InventoryC on '{}': carried item row {} is not in the item table", gameObject().path(), row);
        refuse("use_item", {{"slot", slot}, {"row", row}}, "no_row", "That item cannot be used");
        return false;
    }
    // The item is checked before the status, so an item that cannot be used gives that reason even
    // when there is nobody to use it on.
    if (item->unusable) {
        refuse("use_item", {{"slot", slot}, {"item", item->itemName}}, "unusable", item->itemName + " cannot be used");
        return false;
    }
    StatusC* s = status();
    if (!s) {
        logWarning("InventoryC on '{}': no status component to use '{}' on", gameObject().path(), item->itemName);
        refuse("use_item", {{"slot", slot}, {"item", item->itemName}}, "no_status", "Nobody to use it on");
        return false;
    }
    // Both results are worked out before anything is written, so the refusal below leaves the
    // status and the stack as they were.
    const int health = health::healed(s->health, item->hpRecover, s->maxHealth);
    const int mana = health::healed(s->mana, item->mpRecover, s->maxMana);
    // Refuses only when neither value would rise. An item restoring 40 is kept at 100 of 100 with
    // full mana, but at 90 of 100 it is used and health goes to 100.
    if (health <= s->health && mana <= s->mana) {
        refuse("use_item", {{"slot", slot}, {"item", item->itemName}}, "full",
               fmt::format("Health and mana are full: keep the {}", item->itemName));
        return false;
    }
    // The gains are taken before the status is overwritten, as the old values are needed. At 90 of
    // 100 an item worth 40 reports +10.
    const int gainedHealth = health - s->health;
    const int gainedMana = mana - s->mana;
    s->health = health;
    s->mana = mana;
    const std::string name = item->itemName;
    const int left = --itemQuantity[std::size_t(slot)];
    // Using up the last one removes the stack from both lists, and the slots behind it move down
    // by one.
    if (left <= 0) {
        itemSlot.erase(itemSlot.begin() + slot);
        itemQuantity.erase(itemQuantity.begin() + slot);
    }
    world().events().emit("use_item", {{"by", owner() ? owner()->name() : std::string()},
                                       {"result", "used"},
                                       {"item", name},
                                       {"slot", slot},
                                       {"health", s->health},
                                       {"mana", s->mana},
                                       {"left", std::max(left, 0)}});
    sound::playInterface(world(), useSound, kSoundVolume);
    // Only values that rose are mentioned. Each part begins with a space, so the line reads like
    // "Name: +10 health".
    std::string gains;
    if (gainedHealth > 0) gains += fmt::format(" +{} health", gainedHealth);
    if (gainedMana > 0) gains += fmt::format(" +{} mana", gainedMana);
    say(fmt::format("{}:{}", name, gains));
    return true;
}

// [SECTION] skills ---------------------------------------------------------------------------------

void InventoryC::applySkill(int button) {
    AttackTriggerC* attack = attackController();
    if (!attack) return;
    // The arrays are only lengthened, so an attack controller with more entries keeps the extra
    // ones.
    if (attack->skillAnimation.size() < std::size_t(kSkillButtons)) attack->skillAnimation.resize(kSkillButtons);
    if (attack->skillPrefab.size() < std::size_t(kSkillButtons)) attack->skillPrefab.resize(kSkillButtons);
    if (attack->manaCost.size() < std::size_t(kSkillButtons)) attack->manaCost.resize(kSkillButtons, 0);
    const auto b = std::size_t(button);
    const Skil* row = skillRow(skill[b]);
    // A button set to -1 is simply empty and passes quietly; a warning is logged only for a row
    // number the table cannot resolve.
    if (skill[b] >= 0 && !row)
        logWarning("InventoryC on '{}': skill button {} holds skill row {}, which the skill table lacks", gameObject().path(),
                   button, skill[b]);
    // Without a row all three entries are cleared, so nothing of the skill that was there before
    // stays on the button.
    attack->skillPrefab[b] = row ? row->skillPrefab : TemplateRef{};
    attack->skillAnimation[b] = row ? row->skillAnimation : std::string();
    attack->manaCost[b] = row ? row->manaCost : 0;
}

// The second argument is a position in the learnt list, not a table row. With rows 5 and 2 learnt,
// position 1 puts row 2 on the button.
bool InventoryC::SetSkill(int button, int learnt) {
    if (!inside(button, std::size_t(kSkillButtons))) {
        refuse("skill_set", {{"button", button}}, "no_button", "There is no such skill button");
        return false;
    }
    if (!inside(learnt, skillListSlot.size()) || !skillRow(skillListSlot[std::size_t(learnt)])) {
        refuse("skill_set", {{"button", button}, {"learnt", learnt}}, "not_learnt", "That skill is not learnt");
        return false;
    }
    const int row = skillListSlot[std::size_t(learnt)];
    // A skill sits on one button: setting it elsewhere takes it off the old one.
    for (int b = 0; b < kSkillButtons; ++b)
        if (b != button && skill[std::size_t(b)] == row) {
            // The old button is applied at once, so the attack controller does not keep the skill
            // on both buttons.
            skill[std::size_t(b)] = -1;
            applySkill(b);
        }
    skill[std::size_t(button)] = row;
    applySkill(button);
    // The row was already resolved in the check above and the table has not been changed since, so
    // the lookup yields a row.
    const Skil& k = *skillRow(row);
    world().events().emit("skill_set", {{"by", owner() ? owner()->name() : std::string()},
                                        {"result", "set"},
                                        {"button", button},
                                        {"skill", k.skillName},
                                        {"manaCost", k.manaCost}});
    sound::playInterface(world(), equipSound, kSoundVolume);
    // Buttons count from 0 in the code and from 1 for the player.
    say(fmt::format("{} is on skill button {}", k.skillName, button + 1));
    return true;
}

// The checks run from the button to the caster, the mana and the readiness, and the first that
// fails gives the reason reported. Nothing is spent on any refusal.
bool InventoryC::UseSkill(int button) {
    // The order matters: the button is checked before it indexes the list, and an empty button is
    // caught before its row is looked up.
    if (!inside(button, std::size_t(kSkillButtons)) || skill[std::size_t(button)] < 0 ||
        !skillRow(skill[std::size_t(button)])) {
        refuse("skill_use", {{"button", button}}, "empty", "No skill on this button: set one in the BAG");
        return false;
    }
    const Skil& k = *skillRow(skill[std::size_t(button)]);
    AttackTriggerC* attack = attackController();
    StatusC* s = status();
    if (!attack || !s) {
        logWarning("InventoryC on '{}': no attack controller or status to cast '{}'", gameObject().path(), k.skillName);
        refuse("skill_use", {{"button", button}, {"skill", k.skillName}}, "no_caster", "Nobody to cast it");
        return false;
    }
    // Mana must exceed the cost, not just match it. A skill costing 10 is refused at 10 mana and
    // leaves 1 at 11.
    if (s->mana <= k.manaCost) {
        refuse("skill_use", {{"button", button}, {"skill", k.skillName}, {"mana", s->mana}}, "mana",
               fmt::format("Not enough mana for {}: it needs more than {}", k.skillName, k.manaCost));
        return false;
    }
    // A cast already running is refused here, and the success test after castSkill relies on that.
    if (s->silence || attack->isCasting || attack->freeze) {
        refuse("skill_use", {{"button", button}, {"skill", k.skillName}}, "busy", "Wait a moment");
        return false;
    }
    // Written again just before the cast, so the attack controller works with this button's
    // current row even if its arrays were changed in the meantime.
    applySkill(button);
    attack->castSkill(button);
    // isCasting was false a moment ago, so finding it true now means that this call started the
    // cast. If it is still false, the skill is reported as not cast.
    if (!attack->isCasting) {
        refuse("skill_use", {{"button", button}, {"skill", k.skillName}}, "not_cast", k.skillName + " did not go off");
        return false;
    }
    // Deducted only once the cast has begun, so an attempt that does not go off costs nothing
    // here.
    s->mana -= k.manaCost;
    world().events().emit("skill_use", {{"by", owner() ? owner()->name() : std::string()},
                                        {"result", "cast"},
                                        {"button", button},
                                        {"skill", k.skillName},
                                        {"mana", s->mana}});
    say(fmt::format("{}! -{} mana", k.skillName, k.manaCost));
    return true;
}

namespace {
// The constant exists only so that its initialiser runs at program start and registers the enum's
// names; its value is not read.
[[maybe_unused]] const bool kEnums = [] {
    registerEnum<PickupKind>("PickupKind", {{"Usable", PickupKind::Usable},
                                            {"Equipment", PickupKind::Equipment},
                                            {"Skill", PickupKind::Skill},
                                            {"Cash", PickupKind::Cash}});
    return true;
}();
} // namespace

// Fields are reached by these strings, so they must stay in step with the data that uses them. The
// message timer and the started flag are left out as running state. AddItem is not offered as an
// operation by name.
PW_REGISTER_COMPONENT(InventoryC) {
    type.field("itemData", &InventoryC::itemData)
        .field("skillData", &InventoryC::skillData)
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
        .field("weaponModels", &InventoryC::weaponModels)
        .field("message", &InventoryC::message)
        .field("messageSeconds", &InventoryC::messageSeconds)
        .field("pickupSound", &InventoryC::pickupSound)
        .field("useSound", &InventoryC::useSound)
        .field("equipSound", &InventoryC::equipSound)
        .field("refuseSound", &InventoryC::refuseSound)
        .op("EquipItem", &InventoryC::EquipItem)
        .op("UseItem", &InventoryC::UseItem)
        .op("EquipSlot", &InventoryC::EquipSlot)
        .op("SetSkill", &InventoryC::SetSkill)
        .op("UseSkill", &InventoryC::UseSkill);
}

} // namespace pw
