#pragma once
// Translation of SDL events into the input layer's words. Private to platform/render.

#include "platform/input/Input.h"

#include <SDL2/SDL.h>

#include <optional>

namespace pw {

/// The game's key for an SDL key, or none for keys the game does not use.
[[nodiscard]] std::optional<Key> keyFromSdl(SDL_Keycode key);

/// A game controller's left stick value (-32768..32767) to -1..1 with a dead zone.
[[nodiscard]] float stickAxis(Sint16 raw);

} // namespace pw
