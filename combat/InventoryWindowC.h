#pragma once
// InventoryWindowC: the bag and skill windows over an inventory, and the HUD's three skill
// buttons. The bag lists the carried items with their quantities (a tap uses one), the carried
// equipment with the equipped pieces marked (a tap equips), and the cash; the skill window lists
// the learnt skills, each with a button per skill button to put it there. The rows are scene
// objects with a label (the first Text in them) and a button bound to the inventory; rows without
// anything to show are hidden. On a keyboard B opens the bag and 1 to 3 are the skill buttons.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace pw {

class InventoryC;

class InventoryWindowC : public Component {
public:
    Ref<GameObject> inventory;   ///< carries the InventoryC; the first in the scene when unset
    Ref<GameObject> window;      ///< the bag window
    Ref<GameObject> skillWindow; ///< the skill window
    std::vector<Ref<GameObject>> itemRows;
    std::vector<Ref<GameObject>> equipRows;
    std::vector<Ref<GameObject>> skillRows;
    std::vector<Ref<GameObject>> skillButtons; ///< the HUD's buttons, one per skill button
    Ref<GameObject> cashLabel;
    Ref<GameObject> manaLabel;   ///< the fighter's mana beside the skill buttons
    Color equippedColor{0.95f, 0.75f, 0.2f, 0.95f}; ///< an equipped piece, a skill's own button
    Color rowColor{0.12f, 0.23f, 0.32f, 0.94f};
    Color setButtonColor{0.07f, 0.47f, 0.39f, 0.94f};

    /// Opens the bag, or closes whichever window is open.
    void ToggleBag();
    void CloseBag();
    /// Swaps the bag for the skill window.
    void OpenSkills();
    /// Swaps the skill window back for the bag.
    void CloseSkills();

    void start() override;
    void update() override;

    /// The texts shown now, for the windows' rows (empty for a hidden row) and the skill buttons.
    [[nodiscard]] std::vector<std::string> itemTexts() const;
    [[nodiscard]] std::vector<std::string> equipTexts() const;
    [[nodiscard]] std::vector<std::string> skillTexts() const;
    [[nodiscard]] std::vector<std::string> buttonTexts() const;

private:
    [[nodiscard]] InventoryC* bag() const;
    void refresh();
};

} // namespace pw
