#pragma once
// KeyboardHint: the keys on screen for a player on a desktop. The first time a key is pressed in a
// run of the app, its panel (a small card naming the keys) shows for `seconds` of unscaled time,
// then hides; later key presses, in this scene or the next, do not bring it back. A touch player
// never sees it.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class GameObject;

class KeyboardHint : public Component {
public:
    Ref<GameObject> panel; ///< the card naming the keys; switched off at start
    float seconds = 8;     ///< how long it stays up

    void start() override;
    void update() override;

    /// Whether the panel is up now.
    [[nodiscard]] bool showing() const { return left_ > 0; }

private:
    float left_ = 0; ///< unscaled seconds the panel stays up
};

} // namespace pw
