#pragma once
// What the UI draws this frame, in screen pixels from the top left: filled by the UI each frame
// (canvas widgets and the immediate GUI pass), drawn by the renderer, ignored when headless.

#include "platform/core/Math.h"

#include <string>
#include <vector>

namespace pw {

struct UiRect {
    float x = 0, y = 0, width = 0, height = 0; ///< pixels; x right, y down from the top left
};

enum class UiTextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class UiFill { None, Horizontal, Vertical, Radial };

struct UiDrawCommand {
    enum class Kind { Rect, Image, Text };
    Kind kind = Kind::Rect;
    UiRect rect;
    Color color;
    float cornerRadius = 0;   ///< pixels, for rounded panels
    std::string sprite;       ///< image: sprite name under assets/ (empty: plain colour)
    UiFill fill = UiFill::None;
    float fillAmount = 1;     ///< 0..1 of the fill
    bool fillFromEnd = false; ///< fill origin: right / top / clockwise from the top when true
    std::string text;         ///< text: UTF-8
    float fontSize = 24;      ///< pixels
    UiTextAlign align = UiTextAlign::MiddleCenter;
    bool wrap = true;
};

/// The frame's commands in painter's order (later ones on top).
struct UiDrawList {
    std::vector<UiDrawCommand> commands;
    void clear() { commands.clear(); }
};

} // namespace pw
