/*
 * Runs the character's timed actions as sequences that mark themselves with flags while they wait:
 * dodging, sleeping_, dashing_, eats and alwJump. Sprinting and rolling both draw on stamina and
 * then set recover, which makes update refill it step by step. Partner objects are looked up in
 * start, and those of the scene again in sceneLoaded. When the object is deactivated, onDisable
 * does the releasing that a sequence would have done at its own end, so a new action that holds
 * something needs a matching release there.
 */
#include "player/PlayerInputControllerC.h"

#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/kit/Motion.h"
#include "platform/kit/PlayerAnimation.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/CharacterMover.h"
#include "platform/store/Store.h"
#include "util/DayNightCycle.h"
#include "util/EnemyContact.h"
#include "util/LateBound.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"

#include <algorithm>

namespace pw {

namespace stamina {

float drain(float stamina) { return std::max(0.f, stamina - 1); }

Refill refill(float stamina, float maxStamina, float period) {
    const float next = stamina + 1;
    // The step that reaches the maximum ends the refill. With a maximum of 100 and a period of
    // 1.4, 98 gives 99 and 1.38 s to the next step, while 99 gives 100 with recover false. A value
    // above the maximum is brought down to it.
    if (next >= maxStamina) return {maxStamina, false, 0};
    return {next, true, period - 0.02f};
}

// Having exactly the cost is enough: with a staminaUse of 25, a stamina of 25 may roll and ends at
// 0.
bool canRoll(float stamina, bool dodging, int staminaUse) { return !dodging && stamina >= float(staminaUse); }

float fill(float stamina, float maxStamina) {
    // Written as a negation so that a NaN maximum gives 0 too, and the division below has a
    // positive divisor.
    if (!(maxStamina > 0)) return 0;
    return std::clamp(stamina / maxStamina, 0.f, 1.f);
}

} // namespace stamina

void DodgeSetting::describe(Fields<DodgeSetting>& f) {
    f.field("canDodgeRoll", &DodgeSetting::canDodgeRoll)
        .field("staminaUse", &DodgeSetting::staminaUse)
        .field("dodgeForward", &DodgeSetting::dodgeForward)
        .field("dodgeLeft", &DodgeSetting::dodgeLeft)
        .field("dodgeRight", &DodgeSetting::dodgeRight)
        .field("dodgeBack", &DodgeSetting::dodgeBack);
}

// [SECTION] scene start and the frame --------------------------------------------------------------

void PlayerInputControllerC::start() {
    eats = false;
    runr = false;
    if (Component* manager = late::find(*this, &gameObject(), "Manager"))
        gameManager = late::objectField(*this, manager, "gameManager");
    tutorial = false;
    motor = gameObject().getComponent<CharacterMotorC>();
    controller = gameObject().getComponent<CharacterMover>();
    status = gameObject().getComponent<StatusC>();
    // Whatever the registered stamina field held before, the character starts with a full bar.
    stamina = maxStamina;
    // Needs status from the lines above: a model that is not set is taken from there.
    if (!mainModel && status) mainModel = status->mainModel;
    if (Component* attack = late::find(*this, &gameObject(), "AttackTriggerC")) {
        const Json mecanim = late::field(*this, attack, "useMecanim");
        // A missing or non-boolean value leaves useMecanim at what it was, true by default.
        if (mecanim.is_boolean()) useMecanim = mecanim.get<bool>();
    } else {
        // Without an attack controller the model's own animation decides.
        GameObject* model = mainModel ? mainModel.get() : &gameObject();
        // Clip animation is chosen only when the model has a ClipAnimation and no Animator. With
        // both, or with neither, the animator path is used.
        useMecanim = !model->getComponentInChildren<ClipAnimation>() || model->getComponentInChildren<Animator>();
    }
    findScenePartners();
}

// Shared by start and sceneLoaded. The character's own components are not looked up here but in
// start, as they do not change with the scene.
void PlayerInputControllerC::findScenePartners() {
    daynight = world().findObjectOfType<DayNightCycle>();
    freeQ = late::findInScene(*this, "FreeQuests");
    aifriend = world().findObjectOfType<AIfriendC>();
    colQuest = late::findInScene(*this, "CollectionQuest");
    pointAndDest = late::findInScene(*this, "PointsAndDestinations");
}

void PlayerInputControllerC::sceneLoaded() { findScenePartners(); }

void PlayerInputControllerC::update() {
    // Done every frame while frozen, so a direction written since the last frame is cleared again.
    // It leaves canControl alone, which belongs to the rolls and the sleep.
    if (status && status->freeze && motor) motor->inputMoveDirection = Vec3(0);
    // A sprint switched on by the scene or another component drains as one from setSprint does.
    if (sprint && !dashing_) setSprint(true);
    // The refill runs on its own timer once a roll or a sprint is over.
    if (recover) {
        // The timer may already be at 0, as after a roll, and then the first refill step comes in
        // this same update. StaminaRecovery sets the wait for the next one.
        recoverStamina -= world().time().deltaTime;
        if (recoverStamina <= 0) StaminaRecovery();
    }
}

void PlayerInputControllerC::onDisable() {
    // Only deactivating the object ends the sequences; a component switched off keeps them.
    if (gameObject().activeInHierarchy()) return;
    // The flags are read here before they are cleared below. Control is given back only if a roll
    // or a sleep was running, so a loss of control caused elsewhere is not undone.
    if (dodging || sleeping_) setControl(true);
    if (dodging && status) status->dodge = false;
    // Stands in for the refill that the end of a roll or a sprint would have switched on. If
    // neither was running, recover keeps its value.
    if (dodging || dashing_) recover = stamina < maxStamina;
    dodging = false;
    sleeping_ = false;
    // The sprint field itself is not cleared: if it is still true when the character returns,
    // update finds no drain running and starts a new one.
    dashing_ = false;
    eats = false;
    alwJump = false;
}

// [SECTION] what the character runs into -----------------------------------------------------------

void PlayerInputControllerC::onTriggerEnter(Component& other) {
    GameObject& o = other.gameObject();
    if (o.name() == "HomeCollider") showHomePopUp = true;
    if (o.compareTag("Trigger")) {
        if (Component* task = pointAndDest.get()) {
            // Switched off before the step runs, so the same volume does not start the step again.
            // It stays off even when doAction returns an error.
            o.setActive(false);
            if (auto err = callOperation(*task, "doAction"))
                logError("PlayerInputControllerC on {}: {}", gameObject().path(), *err);
        } else {
            // The step stays where it is, so a scene that gets its task later loses nothing.
            logWarning("PlayerInputControllerC on {}: {} is a quest step but the scene has no PointsAndDestinations",
                       gameObject().path(), o.path());
        }
    }
    if (o.name() == "Destination") o.setActive(false);
    if (o.compareTag("Food")) {
        // Set before the call because Eat does nothing without a chosen food. Eating reads it only
        // after its wait, so another stall entered during a meal becomes the one that is eaten.
        chosenFood = &o;
        Eat();
    }
}

void PlayerInputControllerC::onTriggerExit(Component& other) {
    if (other.gameObject().name() == "HomeCollider") showHomePopUp = false;
}

void PlayerInputControllerC::onCollisionEnter(const Collision& collision) {
    GameObject* enemy = collision.other;
    if (!enemy || !enemy->compareTag("Enemy2")) return;
    if (!EnemyContact::report(enemy))
        logWarning("PlayerInputControllerC on {}: bumped into {} but no enemy registry is linked", gameObject().path(),
                   enemy->path());
    setActive(m_KillButton, true);
}

void PlayerInputControllerC::onControllerColliderHit(const ControllerHit& hit) {
    // The character mover's contacts are its collisions.
    Collision c;
    // Repacks the hit as an ordinary collision, so both kinds of contact go through the one enemy
    // check in onCollisionEnter.
    c.collider = hit.collider;
    c.other = hit.other;
    c.point = hit.point;
    c.normal = hit.normal;
    onCollisionEnter(c);
}

// [SECTION] sleep ----------------------------------------------------------------------------------

int PlayerInputControllerC::storedQuest() const {
    const Store* store = world().services().get<Store>();
    // Without a store the quest counts as 0, which leads Sleep to the ordinary night.
    return store ? store->getInt(keys::Quest, 0) : 0;
}

void PlayerInputControllerC::Sleep() {
    // The popup closes whether or not a night follows, including when there is no cycle or a sleep
    // is already running.
    showHomePopUp = false;
    if (!daynight) {
        logWarning("PlayerInputControllerC on {}: no DayNight in the scene; the character stays awake", gameObject().path());
        return;
    }
    if (sleeping_) return; // one night at a time
    // Quest 15 gives the child's night, 5 s without control. Any other number gives the ordinary
    // one, 3 s, during which this code leaves control alone.
    if (storedQuest() == kChildSleepQuest)
        startSequence(SleepRoutineForChild1());
    else
        startSequence(SleepRoutine());
}

Sequence PlayerInputControllerC::SleepRoutine() {
    // Set before the wait so that Sleep turns down further calls until the morning clears it.
    sleeping_ = true;
    world().events().emit("sleep", {{"by", gameObject().name()}, {"step", "night"}, {"child", false}});
    playAnimation("sleep", false);
    if (DayNightCycle* cycle = daynight.get()) cycle->startNight();
    co_await wait(kNightSeconds);
    // The reference is read again after the wait, since the cycle may have gone or been replaced
    // by another scene's in the meantime.
    if (DayNightCycle* cycle = daynight.get()) cycle->startDay();
    playAnimation("idle", false);
    sleeping_ = false;
    // Sent after sleeping_ is cleared, so a listener that calls Sleep in answer is not turned
    // down.
    world().events().emit("sleep", {{"by", gameObject().name()}, {"step", "day"}, {"child", false}});
}

Sequence PlayerInputControllerC::SleepRoutineForChild1() { return childNight(); }

Sequence PlayerInputControllerC::SleepRoutineForChild2() { return childNight(); }

// Differs from SleepRoutine in its length, in the child flag of its events and in taking control
// away. If the object is deactivated during the night, onDisable gives control back, relying on
// sleeping_ being set.
Sequence PlayerInputControllerC::childNight() {
    sleeping_ = true;
    world().events().emit("sleep", {{"by", gameObject().name()}, {"step", "night"}, {"child", true}});
    playAnimation("sleep", false);
    if (DayNightCycle* cycle = daynight.get()) cycle->startNight();
    setControl(false);
    co_await wait(kChildNightSeconds);
    if (DayNightCycle* cycle = daynight.get()) cycle->startDay();
    playAnimation("idle", false);
    // The morning gives the player the character back.
    setControl(true);
    sleeping_ = false;
    world().events().emit("sleep", {{"by", gameObject().name()}, {"step", "day"}, {"child", true}});
}

// [SECTION] eating and the jump window -------------------------------------------------------------

void PlayerInputControllerC::Eat() {
    if (eats) return;
    // The reference is reset after a finished meal, so the same food cannot be eaten twice.
    if (!chosenFood) return;
    startSequence(Eating());
}

// Plays the animation for a second and only then heals and removes the food. The food is used up
// only if the healing worked.
Sequence PlayerInputControllerC::Eating() {
    eats = true;
    playAnimation(EatingAnim, false);
    co_await wait(1.0f);
    // Cleared before the early exits below, so none of them can leave the character unable to eat
    // again.
    eats = false;
    if (GameObject* model = mainModel.get()) {
        if (auto* clips = model->getComponentInChildren<ClipAnimation>()) {
            clips->stopClip(EatingAnim);
            if (ClipState* s = clips->state(EatingAnim)) s->layer = 1;
        }
    }
    GameObject* food = chosenFood.get();
    // The food can disappear during the wait; the meal then ends without healing.
    if (!food) co_return;
    // The meal heals through the health display when there is one, else straight on the status.
    bool healed = false;
    if (Component* bar = late::find(*this, &gameObject(), "NewHealthBarC")) {
        const Json amount = kMealHealth;
        auto err = callOperation(*bar, "increaseHealth", std::span<const Json>(&amount, 1));
        if (err) logError("PlayerInputControllerC on {}: {}", gameObject().path(), *err);
        // A failed call leaves healed false, which keeps the food in the scene.
        healed = !err;
    } else if (StatusC* s = status.get()) {
        // Capped at the maximum: with a maxHealth of 100, a health of 80 becomes 100, not 120.
        s->health = std::min(s->maxHealth, s->health + kMealHealth);
        healed = true;
    }
    if (!healed) {
        logWarning("PlayerInputControllerC on {}: nothing to heal (no NewHealthBarC or StatusC); {} is left uneaten",
                   gameObject().path(), food->path());
        // chosenFood stays set here, so a later Eat can try the same food again.
        co_return;
    }
    // Copied before the object is destroyed, because the event below still needs the name.
    const std::string name = food->name();
    world().destroy(*food);
    chosenFood.reset();
    world().events().emit("meal", {{"by", gameObject().name()}, {"food", name},
                                   {"health", status ? Json(status->health) : Json(nullptr)}});
}

// Only opens the window in which alwJump is true; nothing in this sequence moves the character.
void PlayerInputControllerC::Jump() { startSequence(jumping()); }

Sequence PlayerInputControllerC::jumping() {
    alwJump = true;
    co_await wait(1.0f);
    alwJump = false;
}

// [SECTION] stamina: sprint and dodge --------------------------------------------------------------

void PlayerInputControllerC::setSprint(bool on) {
    sprint = on;
    // The dashing_ check lets repeated calls with true pass without starting a second drain, which
    // would double the rate. The refill is switched off so that it does not work against the
    // drain.
    if (on && !dashing_) {
        recover = false;
        startSequence(Dasher());
    }
    // The refill may start at once, while Dasher is still in its last wait.
    if (!on && stamina < maxStamina) recover = true;
}

Sequence PlayerInputControllerC::Dasher() {
    dashing_ = true;
    while (sprint) {
        // One point per 0.04 s is at most 25 points a second. An empty bar does not end the loop;
        // it goes on at 0 until sprint is cleared.
        co_await wait(useStamina);
        // Checked again because sprint may have been switched off during the wait, and that last
        // interval is not charged.
        if (!sprint) break;
        stamina = stamina::drain(stamina);
    }
    dashing_ = false;
    if (stamina < maxStamina) recover = true;
}

// Takes its step at once when called, whatever the timer says, then sets the timer for the next
// one.
void PlayerInputControllerC::StaminaRecovery() {
    const stamina::Refill r = stamina::refill(stamina, maxStamina, staminaRecover);
    stamina = r.stamina;
    recover = r.recover;
    recoverStamina = r.recoverStamina;
}

void PlayerInputControllerC::Dodge(std::string direction) {
    const DodgeSetting& d = dodgeRollSetting;
    std::string clip = direction == "forward" ? d.dodgeForward
                       : direction == "left"  ? d.dodgeLeft
                       : direction == "right" ? d.dodgeRight
                       : direction == "back"  ? d.dodgeBack
                                              : direction;
    // Reached by a known direction whose clip is not set, and by an empty text.
    if (clip.empty()) clip = "dodge";
    if (!stamina::canRoll(stamina, dodging, d.staminaUse)) {
        // Too tired (or already rolling): the roll does not happen, and stamina never goes below 0.
        world().events().emit("dodge", {{"by", gameObject().name()}, {"step", "refused"}, {"stamina", stamina}});
        return;
    }
    startSequence(DodgeRoll(clip));
}

Sequence PlayerInputControllerC::DodgeRoll(std::string anim) {
    playAnimation(anim, true);
    dodging = true;
    // canRoll has made sure there is enough: 30 with a cost of 25 leaves 5. The cost is taken at
    // the start, so a roll that is cut short is still paid for.
    stamina -= float(dodgeRollSetting.staminaUse);
    if (status) status->dodge = true;
    setControl(false);
    world().events().emit("dodge", {{"by", gameObject().name()}, {"step", "roll"}, {"clip", anim}, {"stamina", stamina}});
    // For this half second the status is marked as dodging, control is off and further rolls are
    // refused.
    co_await wait(0.5f);
    // Tested again because the status component may have gone during the wait.
    if (status) status->dodge = false;
    recover = true;
    setControl(true);
    dodging = false;
    // Drops what was left of an earlier wait, so the first refill step comes with the next update.
    recoverStamina = 0;
}

// [SECTION] helpers --------------------------------------------------------------------------------

void PlayerInputControllerC::setControl(bool on) {
    if (motor) motor->canControl = on;
}

// Picks one of three players: the mecanim component on this object, an Animator in the model, or
// its clip animation. An empty name, or a model without the matching component, plays nothing.
void PlayerInputControllerC::playAnimation(const std::string& name, bool clipLayer18) {
    if (name.empty()) return;
    GameObject* model = mainModel ? mainModel.get() : &gameObject();
    if (useMecanim) {
        if (auto* mecanim = gameObject().getComponent<PlayerMecanimAnimationC>()) {
            mecanim->AttackAnimation(name);
            return;
        }
        if (auto* animator = model->getComponentInChildren<Animator>()) {
            const AnimatorControllerData* data = animator->controllerData();
            // The state is looked up in the first layer before playing, so a name the controller
            // does not have there is skipped.
            if (data && !data->layers.empty() && data->layers[0].findState(name) >= 0) animator->play(name);
        }
        // In mecanim mode there is no falling back to clips, even if nothing was played.
        return;
    }
    if (auto* clips = model->getComponentInChildren<ClipAnimation>()) {
        if (!clipLayer18) {
            clips->play(name);
            return;
        }
        // Set before the clip is queued, so it already has its layer when it starts. Only the
        // rolls ask for this.
        if (ClipState* s = clips->state(name)) s->layer = 18;
        clips->playQueuedNow(name);
    }
}

// The lateBound entries list the components this code finds by name, with the fields it reads from
// them.
PW_REGISTER_COMPONENT(PlayerInputControllerC) {
    type.field("mainModel", &PlayerInputControllerC::mainModel)
        .field("walkSpeed", &PlayerInputControllerC::walkSpeed)
        .field("sprintSpeed", &PlayerInputControllerC::sprintSpeed)
        .field("canSprint", &PlayerInputControllerC::canSprint)
        .field("sprint", &PlayerInputControllerC::sprint)
        .field("eats", &PlayerInputControllerC::eats)
        .field("runr", &PlayerInputControllerC::runr)
        .field("dodging", &PlayerInputControllerC::dodging)
        .field("alwJump", &PlayerInputControllerC::alwJump)
        .field("staminaGauge", &PlayerInputControllerC::staminaGauge)
        .field("staminaBorder", &PlayerInputControllerC::staminaBorder)
        .field("EatingAnim", &PlayerInputControllerC::EatingAnim)
        .field("maxStamina", &PlayerInputControllerC::maxStamina)
        .field("stamina", &PlayerInputControllerC::stamina)
        .field("m_KillButton", &PlayerInputControllerC::m_KillButton)
        .field("tutorial", &PlayerInputControllerC::tutorial)
        .field("tutorialprogress", &PlayerInputControllerC::tutorialprogress)
        .field("dodgeRollSetting", &PlayerInputControllerC::dodgeRollSetting)
        .op("Sleep", &PlayerInputControllerC::Sleep)
        .op("setSprint", &PlayerInputControllerC::setSprint)
        .op("Dodge", &PlayerInputControllerC::Dodge)
        .op("Jump", &PlayerInputControllerC::Jump)
        .op("Eat", &PlayerInputControllerC::Eat)
        .op("StaminaRecovery", &PlayerInputControllerC::StaminaRecovery)
        .lateBound("AttackTriggerC", {"useMecanim"})
        .lateBound("Manager", {"gameManager"})
        .lateBound("NewHealthBarC")
        .lateBound("PointsAndDestinations")
        .lateBound("CollectionQuest")
        .lateBound("FreeQuests");
}

} // namespace pw
