#pragma once
// Keys, pointer and touches. The window (SDL events) and the scripted input of tests and the
// autopilot feed the same queue; the game reads the state of the current frame.
//
// Feeding (window, script): queueKey, queueTouch, queueStick. The queue is applied at the start of
// the frame (Phase::Input): "pressed this frame" and "released this frame" hold for that frame.

#include "platform/core/Math.h"

#include <string_view>

namespace pw {

enum class Key {
    Escape, // the back key
    Enter, Space, Tab, Backspace, F11,
    Up, Down, Left, Right,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    LeftShift, LeftControl,
    Count
};

/// "Escape", "P", "Up", "F11" ...; false when unknown.
bool keyFromName(std::string_view name, Key& out);
const char* keyName(Key key);

enum class TouchPhase { Began, Moved, Ended };

} // namespace pw
