#pragma once
// Markers a scene object carries for others to read: Manager holds the game manager object (the
// player controller takes it from the Manager on its own object), and the stair markers name the
// steps a character climbs; they do nothing themselves.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class GameObject;

class Manager : public Component {
public:
    Ref<GameObject> gameManager; ///< the scene's game manager object
};

/// Marks a flight of stairs.
class StairClimbing : public Component {};

/// Marks a flight of stairs (the name the town's later scenes use).
class StairsClimbing : public Component {};

} // namespace pw
