#pragma once
// A tappable object that calls its bindings: the stand-in button of scene files until the UI's
// canvas button takes over (which implements Tappable the same way).
//   {"type": "BindingButton", "fields": {"onClick": [{"target": "#menu/MainMenu", "call": "play"}]}}

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

#include <vector>

namespace pw {

class BindingButton : public Component, public Tappable {
public:
    std::vector<Binding> onClick;
    bool interactable = true;

    [[nodiscard]] const std::vector<Binding>& tapBindings() const override { return onClick; }
    [[nodiscard]] bool acceptsTap() const override { return interactable && isActiveAndEnabled(); }
    /// Calls every binding in order (does nothing when not interactable).
    void tap() override;
    /// The same as a tap; for bindings and scripts that name the button's operation.
    void click() { tap(); }
};

} // namespace pw
