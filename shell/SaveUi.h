#pragma once
// The save screens' widgets, made in code: each screen (the title menu, the save panel, the game
// over, the tutorial, the checkpoint line) builds its own canvas when its scene starts, so a scene
// only needs the screen's component. Objects get stable names: scripts and the autopilot tap them.

#include "platform/core/Binding.h"
#include "platform/core/Math.h"
#include "platform/ui/UiDrawList.h"

#include <string>

namespace pw {

class Component;
class GameObject;
class Text;
class Transform;
class World;

namespace saveui {

/// Where an element sits in its parent: anchors and pivot (0..1 from the top left), offset and
/// size in reference pixels (1280 x 720).
struct Place {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 offset{0, 0};
    Vec2 size{100, 100};
};

/// A full-screen canvas drawn over the scene's own (`sortOrder` above theirs).
GameObject& canvas(World& world, const std::string& name, int sortOrder);
/// A coloured panel.
GameObject& panel(World& world, const std::string& name, Transform& parent, Place at, Color color);
/// A full-screen dimming backdrop that takes the taps meant for what lies under it.
GameObject& backdrop(World& world, const std::string& name, Transform& parent);
/// A label.
Text& label(World& world, const std::string& name, Transform& parent, Place at, std::string text, float fontSize,
            UiTextAlign align = UiTextAlign::MiddleCenter);
/// A button with its caption (child "<name>Label") that calls `op` on `target` with `args`.
GameObject& button(World& world, const std::string& name, Transform& parent, Place at, const std::string& caption,
                   Component& target, const std::string& op, Json args = Json::array(),
                   Color color = {0.18f, 0.55f, 0.3f, 1});
/// The caption of a button made by button().
Text* caption(GameObject& button);

} // namespace saveui
} // namespace pw
