/*
 * Reads the chosen position by name from the static record of `gameplay` and turns it into a list
 * index that is in range for any non-empty list. A missing record, or a `count` that is absent or
 * not an integer, reads as 0.
 */
#include "util/ChosenCharacter.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace pw {

int chosenCharacter() {
    const StaticRecord* record = StaticRecords::find("gameplay");
    if (!record) return 0;
    const Json fields = record->read();
    const auto it = fields.find("count");
    return it != fields.end() && it->is_number_integer() ? it->get<int>() : 0;
}

std::optional<std::size_t> chosenEntry(std::size_t size, int position) {
    if (size == 0) return std::nullopt;
    if (position >= 0 && std::size_t(position) < size) return std::size_t(position);
    return 0;
}

std::optional<std::size_t> chosenEntryLogged(std::string_view owner, std::string_view list, std::size_t size,
                                             int position) {
    // With 3 entries and position 3, chosenEntry gives 0, which differs from 3, so the warning is
    // logged.
    const auto entry = chosenEntry(size, position);
    if (!entry) logWarning("{}: {} is empty, nothing for choice {}", owner, list, position);
    else if (*entry != std::size_t(position))
        logWarning("{}: {} has no entry for choice {} (it has {}), the first is used", owner, list, position, size);
    return entry;
}

} // namespace pw
