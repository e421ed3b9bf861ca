/*
 * Hands out and takes back the slots behind weak handles, reusing the most recently released slot
 * first.
 */
#include "platform/core/Ref.h"

namespace pw {

Handle HandleTable::create(void* target) {
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = std::uint32_t(slots_.size());
        slots_.push_back(Slot{});
    }
    slots_[slot].target = target;
    return {slot, slots_[slot].generation};
}

void HandleTable::release(Handle h) {
    Slot& s = slots_[h.slot];
    // A second release of the same handle stops here, so its slot cannot enter the free list
    // twice.
    if (h.slot == 0 || s.generation != h.generation) return;
    s.target = nullptr;
    // After {3, 1} is released, slot 3 is next handed out as {3, 2}, and old copies no longer
    // match.
    ++s.generation;
    if (s.generation == 0) s.generation = 1; // a wrapped generation must never match a default handle
    free_.push_back(h.slot);
}

std::size_t HandleTable::liveCount() { return slots_.size() - 1 - free_.size(); }

} // namespace pw
