/*
 * Turns SDL key codes and raw stick readings into the input layer's terms, using stateless
 * functions that the window's event handler can call in any order.
 */
#include "platform/render/SdlInput.h"

#include <cmath>

namespace pw {

std::optional<Key> keyFromSdl(SDL_Keycode key) {
    // Maps by offset, so Key must keep its letters, and likewise its digits, consecutive and in
    // order.
    if (key >= SDLK_a && key <= SDLK_z) return Key(int(Key::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return Key(int(Key::Num0) + (key - SDLK_0));
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_SPACE: return Key::Space;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_F11: return Key::F11;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_LCTRL: return Key::LeftControl;
    default: return std::nullopt;
    }
}

float stickAxis(Sint16 raw) {
    constexpr float kDeadZone = 0.2f;
    float v = std::max(-1.0f, float(raw) / 32767.0f);
    float magnitude = std::abs(v);
    if (magnitude < kDeadZone) return 0;
    // Rescales so output grows from 0 at the dead zone's edge: 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
    return std::copysign((magnitude - kDeadZone) / (1 - kDeadZone), v);
}

} // namespace pw
