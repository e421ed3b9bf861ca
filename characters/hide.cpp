/*
 * Runs the player's side of hiding, noise and being caught. Trigger contacts offer a hiding spot
 * or start the caught sequence, hideunder toggles between hidden and out, and lateUpdate moves the
 * cameras while the flags set by those methods are on. Pushed furniture raises b_noise_visible
 * after a delay. chasing reads b_visible and b_noise_visible each frame, so their timing affects
 * when granny comes or gives up. inPlay guards the trigger and controller-hit handlers and
 * hideunder, since more than one character carries this component.
 */
#include "characters/hide.h"

#include "characters/chasing.h"
#include "characters/enemymanager.h"
#include "platform/core/AppServices.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Image.h"
#include "player/VehicleCamera.h"
#include "player/camswipe.h"
#include "util/Objects.h"

namespace pw {

namespace {
GameObject* firstChild(GameObject& object) {
    return object.transform().childCount() ? &object.transform().child(0).gameObject() : nullptr;
}
} // namespace

void hide::start() {
    // The push handler plays furniture sounds only while this is false, so a true left over from
    // scene data would mute them.
    sound = false;
    em = world().findObjectOfType<enemymanager>();
    lm = world().findObjectOfType<MissionReports>();
}

bool hide::inPlay() const {
    // The husband and the wife both carry one; the character the player moves is the one that
    // hides and can be caught (the other stands about the house).
    const MissionReports* director = lm.get();
    const GameObject* player = director ? director->groundPlayer() : nullptr;
    return gameObject().activeInHierarchy() && (!player || player == &gameObject());
}

void hide::onTriggerEnter(Component& other) {
    if (!inPlay()) return;
    GameObject& o = other.gameObject();
    logDebug("undercollider");
    world().events().emit("hide_trigger", {{"step", "enter"}, {"other", o.name()}, {"tag", o.tag()}});
    if (o.compareTag("undercollider")) {
        logDebug("undercollider");
        // A spot without a child leaves this null, and lateUpdate then does not move the camera.
        second_maincam_pos = firstChild(o);
        logDebug("undercollider");
        setActive(hide_btn, true);
    }
    if (o.compareTag("Enemy2") && !B_hide) {
        // Granny may touch the player again (or a second volume of hers) while the caught
        // sequence runs: it runs once per mission scene.
        if (caught_) return;
        // The attack falls 1.7 s into the 3 s caught sequence, before the mission fails. A missing
        // chasing costs only the animation; the sequence still runs.
        if (auto* granny = o.getComponent<chasing>()) granny->invoke("attack", kAttackDelay);
        else logWarning("hide: '{}' is tagged Enemy2 but carries no chasing", o.name());
        GameObject* head = firstChild(o);
        // This is the first child of granny's first child. It is set before finaleffect, which
        // turns on the camera move that reads it.
        campos = head ? firstChild(*head) : nullptr;
        finaleffect();
    }
}

void hide::onTriggerExit(Component& other) {
    if (!inPlay()) return;
    if (!other.gameObject().compareTag("undercollider")) return;
    logDebug("undercollider");
    world().events().emit("hide_trigger", {{"step", "leave"}, {"other", other.gameObject().name()}, {"tag", "undercollider"}});
    setActive(hide_btn, false);
}

void hide::onControllerColliderHit(const ControllerHit& hit) {
    if (!inPlay()) return;
    GameObject* o = hit.other;
    if (!o || !o->compareTag("soundcollider")) return;
    logDebug("sound collider");
    if (auto* body = dynamic_cast<Rigidbody*>(hit.rigidbody))
        body->addForce(kForward * world().time().deltaTime);
    const bool vase = matchesIgnoreCase(o->name(), "Vase");
    // The cool-down covers only the furniture sound; the danger call below is queued on every hit.
    if (!sound) {
        startSequence(soundbool());
        if (MissionReports* director = lm.get()) {
            if (vase) director->play_bottle_sound();
            else director->play_wood_sound();
        }
    }
    invoke("playdangersound", kDangerDelay);
}

void hide::onCollisionEnter(const Collision& collision) {
    if (collision.other && collision.other->compareTag("soundcollider")) logDebug("sound collider");
}

Sequence hide::soundbool() {
    sound = true;
    co_await wait(kSoundCooldown);
    sound = false;
}

void hide::playdangersound() {
    // Several calls may be pending after a push; the first plays the sound and raises the flag,
    // the rest find it set and stay silent.
    if (!b_noise_visible)
        if (MissionReports* director = lm.get()) director->play_collision_sound();
    b_noise_visible = true;
}

void hide::m_b_visible_false() {
    b_visible = false;
    b_noise_visible = false;
}

void hide::hideunder() {
    // The hide buttons call every character's hide; only the one in play answers.
    if (!inPlay()) return;
    GameObject* cam = maincam.get();
    auto* follow = cam ? cam->getComponent<Utiltiy::VehicleCamera>() : nullptr;
    auto* swipe = cam ? cam->getComponent<camswipe>() : nullptr;
    if (!B_hide) {
        // The start point is the camera itself, so lateUpdate blends from where it is now and the
        // move slows down as it nears the spot.
        first_maincam_pos = cam;
        if (follow) follow->setEnabled(false);
        if (swipe) swipe->rotatearound = false;
        b_chhangepos = true;
        if (enemymanager* manager = em.get()) setActive(manager->player_bag, false);
        setActive(modal_body, false);
        B_hide = true;
        // The flags outlive the hiding by 5 s. That is longer than the 2 s danger delay, so a call
        // queued by a push just before hiding lands first and is cleared as well.
        invoke("m_b_visible_false", kVisibleReset);
        setActive(hide_btn, false);
        setActive(show_btn, true);
        if (MissionReports* director = lm.get()) director->hidePlayerUI();
        return;
    }
    // Uses bagonoff instead of a plain activation, because the bag is shown only in missions above
    // 3.
    if (enemymanager* manager = em.get()) manager->bagonoff();
    b_chhangepos = false;
    B_hide = false;
    if (follow) follow->setEnabled(true);
    if (swipe) swipe->rotatearound = true;
    if (MissionReports* director = lm.get()) director->showPlayerUI();
    setActive(hide_btn, true);
    setActive(show_btn, false);
    if (MissionReports* director = lm.get()) director->camonoff();
    setActive(modal_body, true);
    b_visible = true;
}

void hide::hidebtn() {
    setActive(hide_btn, false);
    setActive(show_btn, false);
}

void hide::finaleffect() {
    // Set before the sequence starts and not cleared in this class, so a further touch by granny
    // is ignored.
    caught_ = true;
    if (MissionReports* director = lm.get()) director->hidePlayerUI();
    startSequence(finaleff());
}

Sequence hide::finaleff() {
    setActive(hide_btn, false);
    b_chhangeto_backpos = true;
    setActive(secondcam, true);
    setActive(modal_body, false);
    co_await wait(2.0f);
    if (MissionReports* director = lm.get()) director->play_final_destsound();
    co_await wait(1.0f);
    // Fetched again after each wait, because the director may have gone in the meantime.
    MissionReports* director = lm.get();
    if (!director) {
        logError("hide: no LevelManager in the scene, the catch does not fail the mission");
        co_return;
    }
    if (Image* blood = director->bloodOverlay()) blood->gameObject().setActive(false);
    director->TriggerFail();
}

void hide::lateUpdate() {
    const float dt = world().time().deltaTime;
    if (b_chhangepos) {
        GameObject* cam = maincam.get();
        GameObject* from = first_maincam_pos.get();
        GameObject* to = second_maincam_pos.get();
        if (cam && from && to) {
            Transform& t = cam->transform();
            // Each frame covers the share dt of the distance left: at 0.02 s per frame and 10
            // units to go, 0.2 units, then 0.196.
            t.setPosition(glm::mix(from->transform().position(), to->transform().position(), dt));
            const auto* swipe = cam->getComponent<camswipe>();
            // While camswipe reports a rotation only the position is moved, so the blend does not
            // fight the swipe.
            if (!(swipe && swipe->_isRotating))
                t.setRotation(glm::slerp(from->transform().rotation(), to->transform().rotation(), dt));
        }
    }
    if (b_chhangeto_backpos) {
        GameObject* cam = secondcam.get();
        GameObject* target = campos.get();
        if (cam && target) {
            Transform& t = cam->transform();
            // Blends three times as fast as the hiding move. The target sits under granny, so the
            // view follows her as she moves.
            t.setPosition(glm::mix(t.position(), target->transform().position(), dt * 3));
            t.setRotation(glm::slerp(t.rotation(), target->transform().rotation(), dt * 3));
        }
    }
}

// playdangersound and m_b_visible_false are also named by string in invoke calls above, so a
// rename has to be made in both places.
PW_REGISTER_COMPONENT(hide) {
    type.field("hide_btn", &hide::hide_btn)
        .field("show_btn", &hide::show_btn)
        .field("maincam", &hide::maincam)
        .field("modal_body", &hide::modal_body)
        .field("secondcam", &hide::secondcam)
        .field("first_maincam_pos", &hide::first_maincam_pos)
        .field("second_maincam_pos", &hide::second_maincam_pos)
        .field("campos", &hide::campos)
        .field("lm", &hide::lm)
        .field("em", &hide::em)
        .field("b_chhangepos", &hide::b_chhangepos)
        .field("b_chhangeto_backpos", &hide::b_chhangeto_backpos)
        .field("b_visible", &hide::b_visible)
        .field("b_noise_visible", &hide::b_noise_visible)
        .field("B_hide", &hide::B_hide)
        .field("sound", &hide::sound)
        .op("hideunder", &hide::hideunder)
        .op("hidebtn", &hide::hidebtn)
        .op("finaleffect", &hide::finaleffect)
        .op("playdangersound", &hide::playdangersound)
        .op("m_b_visible_false", &hide::m_b_visible_false)
        .op("finaleff", &hide::finaleff)
        .op("soundbool", &hide::soundbool);
}

} // namespace pw
