#pragma once
// The character the player chose on the selection screen (its carousel position, 0 to 3), which
// the shell keeps class-level for the whole run; folders below the shell read it here by name.

namespace pw {

/// The carousel position chosen on the selection screen; 0 before any choice.
[[nodiscard]] int chosenCharacter();

} // namespace pw
