/*
 * Drives two animation bools from joystick signals. Subscriptions live from onEnable to onDisable
 * or onDestroy, and their ids are kept so that exactly these two are removed. A move event chooses
 * between standing, walking and running, and a move-end event clears both bools. The movement gate
 * is asked on each handled move, so a block takes effect with the next one.
 */
#include "player/JoystickEvent.h"

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/MovementGate.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"
#include "util/LevelState.h"

namespace pw {

void JoystickEvent::start() { m_Animator = getComponent<Animator>(); }

void JoystickEvent::onEnable() {
    Ui* ui = world().services().get<Ui>();
    if (!ui) return;
    // Drops earlier subscriptions first, so a repeated enable cannot leave two handlers running.
    unsubscribe();
    moveId_ = ui->joystickMoved().subscribe(*this, [this](const JoystickMove& m) { On_JoystickMove(m); });
    endId_ = ui->joystickMoveEnded().subscribe(*this, [this](const JoystickMove& m) { On_JoystickMoveEnd(m); });
}

void JoystickEvent::onDisable() {
    logDebug("Disabled");
    unsubscribe();
}

void JoystickEvent::onDestroy() { unsubscribe(); }

void JoystickEvent::unsubscribe() {
    Ui* ui = world().services().get<Ui>();
    if (ui) {
        if (moveId_) ui->joystickMoved().unsubscribe(moveId_);
        if (endId_) ui->joystickMoveEnded().unsubscribe(endId_);
    }
    // 0 means not subscribed, which makes a second call, such as disable followed by destroy, do
    // nothing.
    moveId_ = endId_ = 0;
}

void JoystickEvent::On_JoystickMove(const JoystickMove& move) {
    // Stored before the name check, so lastAxis() also reflects joysticks with other names.
    vertical = move.joystickAxis.y;
    horizontal = move.joystickAxis.x;
    if (move.joystickName != "joystick") return;
    Animator* a = m_Animator.get();
    if (!a) return;
    // A character held still does not walk on the spot.
    if (!movementAllowed(gameObject())) {
        Stop();
        return;
    }
    a->setBool("walk", true);
    // Starts from walking without running, so easing the stick from 0.8 back to 0.3 ends the run.
    a->setBool("run", false);
    // Returns while "run" is still false, however far the stick is pushed.
    if (Utiltiy::LevelState::onlywalke) {
        a->setBool("walk", true);
        return;
    }
    // The vertical axis alone picks the gait: 0.3 walks and 0.8 runs. "walk" is already true by
    // now, so a running character has both bools set.
    if (vertical >= 0.1f && vertical <= 0.5f) a->setBool("walk", true);
    else a->setBool("run", true);
}

void JoystickEvent::On_JoystickMoveEnd(const JoystickMove& move) {
    if (move.joystickName != "joystick") return;
    if (Animator* a = m_Animator.get()) {
        a->setBool("walk", false);
        a->setBool("run", false);
    }
}

// Leaves the stored axis and the subscriptions alone, so the next permitted move event starts the
// animation again.
void JoystickEvent::Stop() {
    if (Animator* a = m_Animator.get()) {
        a->setBool("walk", false);
        a->setBool("run", false);
    }
}

PW_REGISTER_COMPONENT(JoystickEvent) {
    type.field("m_Animator", &JoystickEvent::m_Animator).field("stick", &JoystickEvent::stick).op("Stop", &JoystickEvent::Stop);
}

} // namespace pw
