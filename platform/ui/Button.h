#pragma once
// Button: taps call its on-click bindings. It tints the graphics of its own object (normal,
// pressed, disabled colours) and takes the pointer even without a graphic. A button that is not
// interactable ignores the pointer, and the script's `press` and `click` refuse it. Every click
// sounds `clickSound` (the interface click, not tied to a source) unless the click's own
// operations already started that clip in this frame; an empty `clickSound` keeps it silent.

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/input/Input.h"

#include <string>
#include <vector>

namespace pw {

class Button : public Component, public PointerReceiver, public Tappable {
public:
    bool interactable = true;
    /// A popup's main choice: the keyboard focus moves to it when it comes up (Enter then presses it).
    bool defaultChoice = false;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<Binding> onClick;
    std::string clickSound = "click"; ///< clip of assets/audio played on every click; empty: none
    float clickVolume = 0.7f;         ///< 0..1

    /// Tint for the graphics of this object now.
    [[nodiscard]] Color tint() const { return !interactable ? disabledColor : pressed_ ? pressedColor : normalColor; }
    [[nodiscard]] bool pressed() const { return pressed_; }
    void setInteractable(bool on);

    /// Runs the on-click bindings now, as a completed tap does (no pointer involved).
    void click();

    void onDisable() override { pressed_ = false; }
    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;

    // Tappable: the script's press goes through the real pointer path (a touch at the centre).
    [[nodiscard]] const std::vector<Binding>& tapBindings() const override { return onClick; }
    [[nodiscard]] bool acceptsTap() const override;
    void tap() override;

private:
    bool pressed_ = false;
};

} // namespace pw
