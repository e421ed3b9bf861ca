#pragma once
// CheckPointC: a checkpoint volume (on a trigger collider). The player walking in stores the
// checkpoint's spot as the last saved position ("PlayerX/Y/Z"), with the character snapshot, so
// a game over continues from here; a chime and a short line on screen say so.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

class GameObject;

class CheckPointC : public Component {
public:
    std::string message = "Checkpoint reached"; ///< the line shown
    float showSeconds = 2.5f;                    ///< how long it stays (unscaled)
    std::string sound = "pickup";                ///< the chime; empty: none

    void start() override;
    void update() override;
    void onTriggerEnter(Component& other) override;

    /// Stores `player` at this checkpoint; false without a store.
    bool Reach(GameObject& player);

private:
    Ref<GameObject> line_;
    /// When the line goes (unscaled seconds); one line for all the scene's checkpoints.
    static inline double lineUntil_ = 0;
};

} // namespace pw
