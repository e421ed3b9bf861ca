#pragma once
// PointerTrigger: bindings called when the pointer goes down on the object and when that touch
// is released (wherever it ends): the hold buttons of the mini-games. A Button on the same object
// that is not interactable switches the trigger off too.

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/input/Input.h"

#include <vector>

namespace pw {

class PointerTrigger : public Component, public PointerReceiver {
public:
    std::vector<Binding> onPointerDownCalls; ///< scene field "onPointerDown"
    std::vector<Binding> onPointerUpCalls;   ///< scene field "onPointerUp"

    [[nodiscard]] bool held() const { return held_; }

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    /// A held trigger whose object is switched off releases (its up bindings run).
    void onDisable() override;

private:
    [[nodiscard]] bool blockedByButton() const;
    bool held_ = false;
};

} // namespace pw
