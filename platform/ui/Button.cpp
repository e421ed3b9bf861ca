/*
 * Turns pointer events into runs of the button's bindings and its click sound. A pointer click and
 * the `click` operation both end in click(), while tap() asks the Ui service to tap this object
 * instead of running the bindings itself. `pressed_` follows pointer down and up for the tint;
 * click() does not consult it.
 */
#include "platform/ui/Button.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"

namespace pw {

void Button::setInteractable(bool on) {
    interactable = on;
    // Without this, a button switched off and on again under a held finger would come back with
    // the pressed tint.
    if (!on) pressed_ = false;
}

void Button::click() {
    if (!interactable || !isActiveAndEnabled()) return;
    // Taken before the bindings run: they may switch this button off or load another scene.
    AudioSystem* audio = world().services().get<AudioSystem>();
    const std::string sound = clickSound;
    const float volume = clickVolume;
    invokeAll(onClick);
    // Asked after the bindings have run, so that a clip one of them started is not played a second
    // time.
    if (audio && !sound.empty() && !audio->startedThisFrame(sound)) audio->playClip(sound, volume);
}

void Button::onPointerDown(const PointerEvent&) {
    if (interactable) pressed_ = true;
}

void Button::onPointerUp(const PointerEvent&) { pressed_ = false; }

void Button::onPointerClick(const PointerEvent&) { click(); }

bool Button::acceptsTap() const { return interactable && isActiveAndEnabled(); }

void Button::tap() {
    std::string error;
    Ui* ui = world().services().get<Ui>();
    if (!ui) {
        logError("{}: cannot tap the button: the world has no UI service", gameObject().path());
        return;
    }
    if (!ui->tap(gameObject(), &error)) logError("{}", error);
}

PW_REGISTER_COMPONENT(Button) {
    type.field("interactable", &Button::interactable)
        .field("defaultChoice", &Button::defaultChoice)
        .field("normalColor", &Button::normalColor)
        .field("pressedColor", &Button::pressedColor)
        .field("disabledColor", &Button::disabledColor)
        .field("onClick", &Button::onClick)
        .field("clickSound", &Button::clickSound)
        .field("clickVolume", &Button::clickVolume)
        .op("setInteractable", &Button::setInteractable)
        .op("click", &Button::click);
}

} // namespace pw
