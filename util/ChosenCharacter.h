#pragma once
// The character the player chose on the selection screen (its carousel position, 0 to 3), which
// the shell keeps class-level for the whole run; folders below the shell read it here by name.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pw {

/// The carousel position chosen on the selection screen; 0 before any choice.
[[nodiscard]] int chosenCharacter();

/// The list entry for carousel position `position` in a list of `size` entries: that entry when
/// the list has it, else the first entry (a list shorter than the carousel still gives the first
/// choice rather than nothing); none for an empty list.
[[nodiscard]] std::optional<std::size_t> chosenEntry(std::size_t size, int position);

/// chosenEntry with a warning that names `owner` (the object path and component) and `list` when
/// the list is empty or has no entry for the choice.
[[nodiscard]] std::optional<std::size_t> chosenEntryLogged(std::string_view owner, std::string_view list, std::size_t size,
                                                           int position);

} // namespace pw
