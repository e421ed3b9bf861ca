/*
 * Reacts in one of two ways to what enters the pick-up point's trigger. A car raises the cover,
 * swaps the scene objects behind it and switches the point off, while a sequence started on the
 * cover's image fades it and later hides the panel. An arrival on foot only brings up a message
 * and leaves the point in use.
 */
#include "player/TakePassenger.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace pw {

namespace {
/// Fades the cover out and then takes it away. It runs on the cover's image, which stays active
/// while the pick-up point itself is switched off.
Sequence fadeOut(Ref<Image> screen, Ref<GameObject> panel) {
    // Fade and wait both last 2 s, so the panel goes once the image has become transparent; a
    // shorter wait would cut the fade off.
    if (Image* image = screen.get()) image->crossFadeAlpha(0, 2, false);
    co_await wait(2.0f);
    if (GameObject* p = panel.get()) p->setActive(false);
}
} // namespace

void TakePassenger::onTriggerEnter(Component& other) {
    GameObject& arriving = other.gameObject();
    // The tag is tested before the layer, so a car on layer 10 still counts as a car.
    if (arriving.compareTag("PlayerCar")) {
        if (GameObject* panel = BlackPanel.get()) panel->setActive(true);
        // The panel must already be on here: under an inactive parent activeInHierarchy is false
        // and the fade would not start.
        if (Image* image = blackScreen.get(); image && image->gameObject().activeInHierarchy()) {
            image->setAlpha(1);
            image->startSequence(fadeOut(blackScreen, BlackPanel));
        } else {
            logError("TakePassenger on {}: blackScreen is not set or not under BlackPanel, the cover stays", gameObject().path());
        }
        if (GameObject* waiting = helpingMale.get()) waiting->setActive(false);
        if (GameObject* m = male.get()) m->setActive(true);
        if (GameObject* p = particles.get()) p->setActive(false);
        if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
        if (GameObject* end = endPosition.get()) end->setActive(true);
        gameObject().setActive(false);
    } else if (arriving.layer() == kOnFootLayer) {
        if (Text* label = startText.get()) label->setText(kOnFootText);
        if (GameObject* canvas = startCanvas.get()) canvas->setActive(true);
    }
}

PW_REGISTER_COMPONENT(TakePassenger) {
    type.field("particles", &TakePassenger::particles)
        .field("helpingMale", &TakePassenger::helpingMale)
        .field("endPosition", &TakePassenger::endPosition)
        .field("startCanvas", &TakePassenger::startCanvas)
        .field("startText", &TakePassenger::startText)
        .field("BlackPanel", &TakePassenger::BlackPanel)
        .field("blackScreen", &TakePassenger::blackScreen)
        .field("male", &TakePassenger::male);
}

} // namespace pw
