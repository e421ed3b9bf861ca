/*
 * Polls the inventory and writes its lists into scene objects again on each update, keeping no
 * copy of the carried things here. The text builders return one string per scene row or button,
 * and refresh uses those strings, with the same indexes into the inventory's lists, to show, hide,
 * colour and enable the rows. Which window is open is recorded only in the active flags of the two
 * window objects, which the open, close and swap methods flip.
 */
#include "combat/InventoryWindowC.h"

#include "combat/GameData.h"
#include "combat/InventoryC.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kit/StatusC.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "util/Objects.h"

#include <fmt/format.h>

namespace pw {

namespace {

// Compares before setting, because refresh comes through here on each update and the text has
// mostly not changed. A row without a Text is left as it is.
void setLabel(GameObject& row, const std::string& text) {
    Text* label = row.getComponentInChildren<Text>(true);
    if (label && label->text != text) label->setText(text);
}

/// Shows the row with `text`, or hides it when the text is empty; returns whether it is shown.
bool showRow(const Ref<GameObject>& row, const std::string& text) {
    // A null reference counts as not shown, so refresh may dereference the row without its own
    // check once this has returned true.
    GameObject* o = row.get();
    if (!o) return false;
    o->setActive(!text.empty());
    if (!text.empty()) setLabel(*o, text);
    return !text.empty();
}

// Each part brings its own leading space and is left out unless positive: 50 health and 0 mana
// give " +50 HP", and a row restoring neither gives an empty string.
std::string gains(const Usable& u) {
    std::string out;
    if (u.hpRecover > 0) out += fmt::format(" +{} HP", u.hpRecover);
    if (u.mpRecover > 0) out += fmt::format(" +{} MP", u.mpRecover);
    return out;
}

} // namespace

// Looked up afresh on each call, so the result may be null and callers must check it. The scene
// search runs only when the reference is empty; a set object is asked alone.
InventoryC* InventoryWindowC::bag() const {
    GameObject* o = inventory.get();
    return o ? o->getComponent<InventoryC>() : world().findObjectOfType<InventoryC>();
}

void InventoryWindowC::start() {
    // Both windows are hidden first, so this refresh only has the HUD buttons and mana label to
    // fill.
    setActive(window, false);
    setActive(skillWindow, false);
    refresh();
}

void InventoryWindowC::ToggleBag() {
    // Read before either flag changes. With the skill window open this is true, so the call closes
    // everything instead of swapping to the bag.
    const bool open = (window && window->activeSelf()) || (skillWindow && skillWindow->activeSelf());
    setActive(skillWindow, false);
    setActive(window, !open);
    refresh();
}

void InventoryWindowC::CloseBag() {
    setActive(window, false);
    setActive(skillWindow, false);
}

void InventoryWindowC::OpenSkills() {
    setActive(window, false);
    setActive(skillWindow, true);
    refresh();
}

void InventoryWindowC::CloseSkills() {
    setActive(skillWindow, false);
    setActive(window, true);
    refresh();
}

namespace {

/// One text per window row: what `describe(index, row)` says of each carried row, `none` on the
/// first row when nothing is carried, and empty (a hidden row) past the carried ones.
template <class Describe>
std::vector<std::string> rowTexts(std::size_t rows, const std::vector<int>* carried, const char* none, Describe describe) {
    // Starts with all rows empty, that is hidden. With 4 rows and 2 carried entries, rows 0 and 1
    // get text and 2 and 3 stay hidden; the early return also keeps out[0] from being touched when
    // there are no rows.
    std::vector<std::string> out(rows);
    if (!carried || rows == 0) return out;
    for (std::size_t i = 0; i < rows && i < carried->size(); ++i) out[i] = describe(i, (*carried)[i]);
    if (carried->empty()) out[0] = none;
    return out;
}

} // namespace

std::vector<std::string> InventoryWindowC::itemTexts() const {
    // The lambda uses inv unchecked: a null inv passes a null list, and rowTexts then returns
    // before calling it. The equipment and skill texts rely on the same rule.
    const InventoryC* inv = bag();
    return rowTexts(itemRows.size(), inv ? &inv->itemSlot : nullptr, "No items yet: walk over a potion to pick it up",
                    [inv](std::size_t i, int row) {
                        const Usable* u = inv->usableRow(row);
                        // A quantity list shorter than the item list reads as one for the missing
                        // entries, the same reading bag::repair takes.
                        const int quantity = i < inv->itemQuantity.size() ? inv->itemQuantity[i] : 1;
                        return u ? fmt::format("{}  x{}   {}", u->itemName, quantity, gains(*u))
                                 : fmt::format("Unknown item x{}", quantity);
                    });
}

std::vector<std::string> InventoryWindowC::equipTexts() const {
    const InventoryC* inv = bag();
    return rowTexts(equipRows.size(), inv ? &inv->equipmentSlot : nullptr, "No equipment yet", [inv](std::size_t, int row) {
        const Equip* e = inv->equipmentRow(row);
        if (!e) return std::string("Unknown piece");
        // Matched by table row, not by position in the bag, so carried entries with the same row
        // are marked alike.
        const char* on = row == inv->weaponEquip || row == inv->armorEquip ? "  EQUIPPED" : "";
        return e->EquipmentType == EqType::Weapon ? fmt::format("{}  ATK {}{}", e->itemName, e->attack, on)
                                                  : fmt::format("{}  DEF {}{}", e->itemName, e->defense, on);
    });
}

std::vector<std::string> InventoryWindowC::skillTexts() const {
    const InventoryC* inv = bag();
    return rowTexts(skillRows.size(), inv ? &inv->skillListSlot : nullptr, "No skills learnt yet: find a skill scroll",
                    [inv](std::size_t, int row) {
                        const Skil* k = inv->skillRow(row);
                        if (!k) return std::string("Unknown skill");
                        std::string on;
                        // Indexes count from 0 and the label from 1. A later match replaces an
                        // earlier one, so a skill on indexes 0 and 2 reads "on button 3".
                        for (std::size_t b = 0; b < inv->skill.size(); ++b)
                            if (inv->skill[b] == row) on = fmt::format("  on button {}", b + 1);
                        return fmt::format("{}  ({} mana){}", k->skillName, k->manaCost, on);
                    });
}

std::vector<std::string> InventoryWindowC::buttonTexts() const {
    std::vector<std::string> out(skillButtons.size());
    const InventoryC* inv = bag();
    for (std::size_t b = 0; b < out.size(); ++b) {
        // No inventory, a button past the skill list and a row the table lacks all end as null,
        // and index 1 then reads "SKILL 2" over "empty".
        const Skil* k = inv && b < inv->skill.size() ? inv->skillRow(inv->skill[b]) : nullptr;
        out[b] = k ? fmt::format("{}\n{} MP", k->skillName, k->manaCost) : fmt::format("SKILL {}\nempty", b + 1);
    }
    return out;
}

void InventoryWindowC::refresh() {
    const InventoryC* inv = bag();
    // The skill buttons go with the fighter: off while the player is out of play (in the car).
    const GameObject* fighter = inv ? inv->owner() : nullptr;
    const bool inPlay = fighter && fighter->activeInHierarchy();
    const auto buttons = buttonTexts();
    for (std::size_t b = 0; b < skillButtons.size(); ++b)
        if (GameObject* o = skillButtons[b].get()) {
            o->setActive(inPlay);
            if (inPlay) setLabel(*o, buttons[b]);
        }
    if (GameObject* mana = manaLabel.get()) {
        const StatusC* s = inv ? inv->status() : nullptr;
        mana->setActive(inPlay && s);
        if (inPlay && s) setLabel(*mana, fmt::format("MANA {}/{}", s->mana, s->maxMana));
    }
    // Comes after the HUD part on purpose: without an inventory the skill buttons and mana label
    // must still be switched off. Everything below uses inv unchecked.
    if (!inv) return;
    if (window && window->activeInHierarchy()) {
        const auto items = itemTexts();
        // The "No items yet" line is a visible row with no stack behind it; index 0 is not below
        // size 0, so its button is disabled.
        for (std::size_t i = 0; i < itemRows.size(); ++i)
            if (showRow(itemRows[i], items[i]))
                if (auto* button = itemRows[i]->getComponent<Button>()) button->setInteractable(i < inv->itemSlot.size());
        const auto pieces = equipTexts();
        for (std::size_t i = 0; i < equipRows.size(); ++i) {
            if (!showRow(equipRows[i], pieces[i])) continue;
            // Guards the index on the next line, since the placeholder row is shown while the list
            // is empty.
            const bool carried = i < inv->equipmentSlot.size();
            const bool on = carried && (inv->equipmentSlot[i] == inv->weaponEquip || inv->equipmentSlot[i] == inv->armorEquip);
            if (auto* button = equipRows[i]->getComponent<Button>()) button->setInteractable(carried && !on);
            if (auto* image = equipRows[i]->getComponent<Image>()) image->setColor(on ? equippedColor : rowColor);
        }
        if (GameObject* cash = cashLabel.get()) setLabel(*cash, fmt::format("Cash: {}", inv->cash));
    }
    if (skillWindow && skillWindow->activeInHierarchy()) {
        const auto learnt = skillTexts();
        for (std::size_t i = 0; i < skillRows.size(); ++i) {
            if (!showRow(skillRows[i], learnt[i])) continue;
            const bool holds = i < inv->skillListSlot.size();
            // Counts only the children that have a Button, so a label among them does not shift
            // the numbering. Children Text, Button, Button, Button map to skill buttons 0, 1 and
            // 2, which makes their order in the scene significant.
            std::size_t b = 0;
            for (Transform* child : skillRows[i]->transform().children()) {
                GameObject& set = child->gameObject();
                if (!set.getComponent<Button>()) continue;
                // The placeholder row has no skill to place, so its buttons are hidden.
                set.setActive(holds);
                const bool here = holds && b < inv->skill.size() && inv->skill[b] == inv->skillListSlot[i];
                if (auto* image = set.getComponent<Image>()) image->setColor(here ? equippedColor : setButtonColor);
                ++b;
            }
        }
    }
}

void InventoryWindowC::update() {
    // On a keyboard: B opens and closes the bag, 1 to 3 are the skill buttons (not while paused).
    const Input* input = world().services().get<Input>();
    if (input && world().time().timeScale > 0) {
        if (input->getKeyDown(Key::B)) ToggleBag();
        InventoryC* inv = bag();
        const GameObject* fighter = inv ? inv->owner() : nullptr;
        const Key keys[] = {Key::Num1, Key::Num2, Key::Num3};
        // A non-null fighter implies a non-null inv. The check is repeated before each key, so a
        // cast that puts the fighter out of play stops the remaining ones.
        for (int b = 0; b < 3 && fighter && fighter->activeInHierarchy(); ++b)
            if (input->getKeyDown(keys[b])) inv->UseSkill(b);
    }
    // Outside the pause check, so the display keeps following the inventory while keys are
    // ignored.
    refresh();
}

PW_REGISTER_COMPONENT(InventoryWindowC) {
    type.field("inventory", &InventoryWindowC::inventory)
        .field("window", &InventoryWindowC::window)
        .field("skillWindow", &InventoryWindowC::skillWindow)
        .field("itemRows", &InventoryWindowC::itemRows)
        .field("equipRows", &InventoryWindowC::equipRows)
        .field("skillRows", &InventoryWindowC::skillRows)
        .field("skillButtons", &InventoryWindowC::skillButtons)
        .field("cashLabel", &InventoryWindowC::cashLabel)
        .field("manaLabel", &InventoryWindowC::manaLabel)
        .field("setButtonColor", &InventoryWindowC::setButtonColor)
        .field("equippedColor", &InventoryWindowC::equippedColor)
        .field("rowColor", &InventoryWindowC::rowColor)
        .op("ToggleBag", &InventoryWindowC::ToggleBag)
        .op("CloseBag", &InventoryWindowC::CloseBag)
        .op("OpenSkills", &InventoryWindowC::OpenSkills)
        .op("CloseSkills", &InventoryWindowC::CloseSkills);
}

} // namespace pw
