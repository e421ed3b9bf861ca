#pragma once
// The player's choice on the vehicle selection screen as the scenes below the shell read it: the
// carousel position (`gameplay`'s class-level `count`, kept across loads), and the entry of a
// per-position list that goes with it.

#include <cstddef>
#include <optional>
#include <string_view>

namespace pw::carousel {

/// The carousel position chosen on the selection screen; 0 when that screen is not built in.
[[nodiscard]] int chosenPosition();

/// The list entry for carousel position `position` in a list of `size` entries: that entry when
/// the list has it, else the first entry (a list shorter than the carousel still shows the first
/// choice rather than nothing); none for an empty list.
[[nodiscard]] std::optional<std::size_t> entryFor(std::size_t size, int position);

/// entryFor with a warning that names `owner` (the object path and component) and `list` when the
/// list is empty or has no entry for the choice.
[[nodiscard]] std::optional<std::size_t> entryForLogged(std::string_view owner, std::string_view list, std::size_t size,
                                                        int position);

} // namespace pw::carousel
