/*
 * Hands what the pickup holds to the inventory of the player who enters its trigger, then destroys
 * the pickup's object. The touching object is traced up to the tagged player and from there to an
 * inventory; taken is set only after AddItem accepts, so a refused pickup can be touched again.
 */
#include "combat/ItemPickupC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace pw {

namespace {

/// The object tagged "Player" at or above `o`, else null.
GameObject* playerAt(GameObject& o) {
    for (Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().compareTag("Player")) return &t->gameObject();
    return nullptr;
}

} // namespace

InventoryC* ItemPickupC::inventoryOf(GameObject& toucher) const {
    // An inventory on the player or its parents wins; otherwise one elsewhere counts if its player
    // reference names exactly this object.
    if (auto* own = toucher.getComponentInParent<InventoryC>()) return own;
    for (InventoryC* inventory : world().findObjectsOfType<InventoryC>())
        if (inventory->player.get() == &toucher) return inventory;
    return nullptr;
}

void ItemPickupC::onTriggerEnter(Component& other) {
    if (taken) return;
    GameObject* who = playerAt(other.gameObject());
    if (!who) return;
    InventoryC* inventory = inventoryOf(*who);
    if (!inventory) {
        if (!warned_) logWarning("ItemPickupC on '{}': '{}' has no inventory to take it", gameObject().path(), who->name());
        warned_ = true;
        return;
    }
    if (!inventory->AddItem(kind, row, quantity)) return; // a row the tables lack: the pickup stays
    // Set before the destroy call, so another trigger entry on this object returns at once and
    // adds nothing twice.
    taken = true;
    world().destroy(gameObject());
}

PW_REGISTER_COMPONENT(ItemPickupC) {
    type.field("kind", &ItemPickupC::kind).field("row", &ItemPickupC::row).field("quantity", &ItemPickupC::quantity);
}

} // namespace pw
