/*
 * Shows the open button while the player is in the door's volume and sets the "open" trigger on
 * the door's animator. An "Enemy" entering reaches openTrigger() directly, while the player's way
 * in is OpenDoor(), registered as an op. Without an animator, openTrigger() only logs a warning.
 */
#include "missions/DoorController.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace pw {

void DoorController::start() {
    // A value set through the registered field is replaced here; the door's own object is tried
    // before its children.
    m_Animator = getComponent<Animator>();
    if (!m_Animator) m_Animator = gameObject().getComponentInChildren<Animator>();
}

void DoorController::openTrigger() {
    if (Animator* door = m_Animator.get()) door->setTrigger("open");
    else logWarning("DoorController {}: the door has no animation controller", gameObject().path());
}

void DoorController::onTriggerEnter(Component& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("Player")) {
        if (GameObject* button = OpenButton.get()) button->setActive(true);
    } else if (o.compareTag("Enemy")) {
        openTrigger();
    }
}

void DoorController::onTriggerExit(Component& other) {
    if (!other.gameObject().compareTag("Player")) return;
    if (GameObject* button = OpenButton.get()) button->setActive(false);
}

void DoorController::OpenDoor() {
    // The push animation is optional: with no model or no animator, the door's trigger is still
    // set.
    if (GameObject* model = Player.get()) {
        Animator* animator = model->getComponent<Animator>();
        if (!animator) animator = model->getComponentInChildren<Animator>();
        if (animator) animator->play("ButtonPush_RH");
    }
    openTrigger();
    if (GameObject* button = OpenButton.get()) button->setActive(false);
    if (GameObject* effect = particles.get()) effect->setActive(false);
}

PW_REGISTER_COMPONENT(DoorController) {
    type.field("m_Animator", &DoorController::m_Animator)
        .field("OpenButton", &DoorController::OpenButton)
        .field("Player", &DoorController::Player)
        .field("particles", &DoorController::particles)
        .op("OpenDoor", &DoorController::OpenDoor);
}

} // namespace pw
