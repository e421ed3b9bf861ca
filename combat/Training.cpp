/*
 * Helpers for the fighting ground, each driven by its own engine callback. Some react to contact,
 * by offering the kill button or calling a list of bindings; others draw or refresh text from data
 * that another component holds. The fallen target replaces itself by way of a timed call.
 */
#include "combat/Training.h"

#include "characters/EnemyRegistry.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/StatusC.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

#include <algorithm>

namespace pw {

void TrainingDummyC::start() {
    // A zero or negative delay skips the timer and replaces the body within start itself.
    if (delay <= 0) standUp();
    else invoke("standUp", delay);
}

// The new target is spawned before this object is destroyed, as it takes its place and facing from
// it. With no dummy set, the body simply goes.
void TrainingDummyC::standUp() {
    if (dummy) {
        if (GameObject* fresh = world().instantiate(dummy.name, transform().position(), transform().rotation()))
            world().events().emit("dummy_up", {{"object", fresh->name()}});
    }
    world().destroy(gameObject());
}

void DamageNumberC::start() { born_ = world().time().time; }

void DamageNumberC::onGUI() {
    auto* popup = gameObject().getComponent<DamagePopupC>();
    Ui* ui = world().services().get<Ui>();
    const Camera* camera = Camera::main(world());
    if (!popup || !ui || !camera || popup->damage.empty()) return;
    // Subtracted in double and narrowed afterwards, so the age stays precise even when the world
    // clock is large.
    const float age = float(world().time().time - born_);
    // Starts 1.6 units above the object; at the default riseSpeed, half a second later it is at
    // 1.6 + 0.6 = 2.2.
    const Vec3 at = transform().position() + Vec3(0, 1.6f + age * riseSpeed, 0);
    const Vec3 screen = camera->worldToScreenPoint(at);
    if (screen.z <= 0) return; // behind the camera
    Color shown = color;
    // Fades linearly and replaces the alpha of `color`: with a duration of 2, an age of 0.5 gives
    // 0.75. The clamp stops it going negative, and a duration of 0 or less means no fading.
    if (popup->duration > 0) shown.a = std::max(0.f, 1 - age / popup->duration);
    ui->guiLabel(UiRect{screen.x - 60, screen.y - 20, 120, 40}, popup->damage, fontSize, shown, UiTextAlign::MiddleCenter,
                 false);
}

// Both contact callbacks below end here, so solid bumps and trigger overlaps are treated alike.
void KillPromptC::offer(GameObject& enemy) {
    if (!enemy.compareTag("Enemy2")) return;
    // Another component of the player (his controller from the town) may have registered the bump
    // already: the button shows all the same.
    EnemyManager::setEnemy(&enemy);
    if (GameObject* button = m_KillButton.get()) button->setActive(true);
}

void KillPromptC::onControllerColliderHit(const ControllerHit& hit) {
    if (hit.other) offer(*hit.other);
}

void KillPromptC::onTriggerEnter(Component& other) { offer(other.gameObject()); }

void PlayerNearC::onTriggerEnter(Component& other) {
    if (!other.gameObject().compareTag("Player") || (once && done_)) return;
    // Set before the bindings run, so that an entry caused by one of them can't fire the list
    // again when `once` is set.
    done_ = true;
    invokeAll(onEnter);
}

void FighterHudC::update() {
    GameObject* f = fighter.get();
    GameObject* l = label.get();
    Text* text = l ? l->getComponent<Text>() : nullptr;
    // Leaves before shown_ is updated, so a label that turns up later still receives the current
    // line.
    if (!text) return;
    // A fighter that is gone, or has no status, reads as knocked out.
    const StatusC* status = f ? f->getComponent<StatusC>() : nullptr;
    std::string line = status ? fmt::format("Level {}   Health {}/{}   EXP {}/{}", status->level, status->health,
                                            status->maxHealth, status->exp, status->maxExp)
                              : std::string("Knocked out");
    // The line is rebuilt every frame but the Text is touched just on a change. shown_ starts
    // empty and the line is not, so the first pass writes.
    if (line == shown_) return;
    shown_ = line;
    text->setText(line);
}

PW_REGISTER_COMPONENT(FighterHudC) { type.field("fighter", &FighterHudC::fighter).field("label", &FighterHudC::label); }

PW_REGISTER_COMPONENT(TrainingDummyC) {
    type.field("dummy", &TrainingDummyC::dummy).field("delay", &TrainingDummyC::delay).op("standUp", &TrainingDummyC::standUp);
}

PW_REGISTER_COMPONENT(DamageNumberC) {
    type.field("riseSpeed", &DamageNumberC::riseSpeed).field("fontSize", &DamageNumberC::fontSize).field("color", &DamageNumberC::color);
}

PW_REGISTER_COMPONENT(PlayerNearC) { type.field("onEnter", &PlayerNearC::onEnter).field("once", &PlayerNearC::once); }

PW_REGISTER_COMPONENT(KillPromptC) { type.field("m_KillButton", &KillPromptC::m_KillButton); }

} // namespace pw
