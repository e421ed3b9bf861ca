#pragma once
// Objects that leave by themselves: one the player touches (SelfDeactived: a coin, a hint sign),
// one destroyed a while after the scene starts (DestroyObjectC: a spark, a dropped item) and one
// hidden 5 s after it is switched on (canoff: a short-lived effect). Their waits are game time,
// so a paused game keeps them.

#include "platform/core/Component.h"

namespace pw {

class SelfDeactived : public Component {
public:
    /// The first collider of an object tagged "Player" hides the object; the component then
    /// switches itself off, so it never fires again, even when the object is shown later.
    void onTriggerEnter(Component& other) override;
};

class DestroyObjectC : public Component {
public:
    void start() override;

    float duration = 1.5f; ///< scaled seconds from scene start (or from when the object first starts) to its destruction
};

class canoff : public Component {
public:
    void start() override;

private:
    Sequence hideLater();
};

} // namespace pw
