/*
 * Hides its panel at start and shows it for a while on the first key press that finds the shown
 * flag unset; that flag lives on the Ui service, so hints using the same Ui share it.
 */
#include "platform/ui/KeyboardHint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace pw {
namespace {

bool anyKeyDown(const Input& input) {
    for (int k = 0; k < int(Key::Count); ++k)
        if (input.getKeyDown(Key(k))) return true;
    return false;
}

void show(const Ref<GameObject>& o, bool on) {
    if (GameObject* g = o.get()) g->setActive(on);
}

} // namespace

void KeyboardHint::start() { show(panel, false); }

void KeyboardHint::update() {
    // While the panel is up only the countdown runs; keys and services are not looked at.
    if (left_ > 0) {
        left_ -= world().time().unscaledDeltaTime;
        if (left_ <= 0) show(panel, false);
        return;
    }
    Ui* ui = world().services().get<Ui>();
    const Input* input = world().services().get<Input>();
    // A missing service leaves the flag unset, so a later press can still show the panel.
    if (!ui || !input || ui->keyboardHintShown || !anyKeyDown(*input)) return;
    ui->keyboardHintShown = true;
    left_ = seconds;
    show(panel, true);
}

PW_REGISTER_COMPONENT(KeyboardHint) {
    type.field("panel", &KeyboardHint::panel).field("seconds", &KeyboardHint::seconds);
}

} // namespace pw
