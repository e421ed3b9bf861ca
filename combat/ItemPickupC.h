#pragma once
// ItemPickupC: something lying in the world for the player to take (a potion, a weapon, a skill
// scroll, coins). The player walking into its trigger volume puts it into the bag of the
// inventory that belongs to them; the pickup is gone after that.

#include "combat/InventoryC.h"
#include "platform/core/Component.h"

namespace pw {

class ItemPickupC : public Component {
public:
    PickupKind kind = PickupKind::Usable;
    int row = 0;      ///< the row of the item or skill table (not read for cash)
    int quantity = 1; ///< how many; for cash the amount
    bool taken = false;

    void onTriggerEnter(Component& other) override;

    /// The inventory of the player whose collider touched: on the player or its parents, else the
    /// one whose `player` is that player.
    [[nodiscard]] InventoryC* inventoryOf(GameObject& toucher) const;

private:
    bool warned_ = false;
};

} // namespace pw
