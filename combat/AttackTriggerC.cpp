/*
 * Attack requests from the F key or StartHitting() are picked up in update(), which counts one in
 * conCombo and starts AttackCombo(), a sequence that plays the step, waits and spawns the attack
 * object. Sequences and update() share flags: isCasting bars another attack or skill, atkDelay
 * marks the rest after a full combo, and meleefwd and flinch make update() move the body while a
 * timed sequence holds them up. start() has to run first, since it fetches the status and the
 * mover and finds or makes the attack point; if it gets no point it sets freeze, and update() and
 * castSkill() then refuse.
 */
#include "combat/AttackTriggerC.h"

#include "characters/EnemyRegistry.h"
#include "platform/anim/Animator.h"
#include "platform/anim/AnimatorController.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/CombatRules.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"
#include "util/Sound.h"

#include <algorithm>

namespace pw {

namespace {
constexpr float kComboWindow = 0.5f;   // seconds after nextFire in which a request continues the combo
// Held for kDashSeconds, this carries a lunge about 5 * 0.2 = 1 unit forward.
constexpr float kDashSpeed = 5;        // units per second of a MeleeFwd lunge
constexpr float kDashSeconds = 0.2f;
constexpr float kKnockSpeed = 6;       // units per second of a flinch
constexpr float kKnockSeconds = 0.2f;
constexpr float kRecoveryTrim = 0.3f;  // the animation controller's recovery is the clip less this
constexpr int kComboClipLayer = 15;
constexpr int kSkillClipLayer = 16;
constexpr float kKillWait = 2;
constexpr float kTurnToFoeReach = 3;   // units: a step turns the fighter to the nearest foe this near
constexpr float kDashStopReach = 1.1f; // units: the lunge stops this near a foe, not pushing past it

constexpr const char* kJumpState = "jump";

// An animator without controller data counts as having no parameters.
bool hasParameter(const Animator& a, std::string_view name) {
    const AnimatorControllerData* data = a.controllerData();
    if (!data) return false;
    return std::any_of(data->parameters.begin(), data->parameters.end(),
                       [&](const AnimatorParameterDef& p) { return p.name == name; });
}

// Rejects a negative index, one equal to the size, and any index into an empty list, so callers
// may subscript right after it.
bool inside(int index, std::size_t size) { return index >= 0 && std::size_t(index) < size; }

/// Whether `object` is `root` or lies under it.
bool within(const GameObject* object, const GameObject& root) {
    // Climbs from the object through its parents, so colliders on child objects count as part of
    // the fighter; a null object gives false.
    for (const Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}
} // namespace

void AtkSound::describe(Fields<AtkSound>& f) {
    f.field("attackComboVoice", &AtkSound::attackComboVoice)
        .field("magicCastVoice", &AtkSound::magicCastVoice)
        .field("hurtVoice", &AtkSound::hurtVoice);
}

// Game time, the same clock that nextFire is measured on.
float AttackTriggerC::clock() const { return float(world().time().time); }

void AttackTriggerC::start() {
    // Settled before the status is filled in below, because StatusC is handed this same model.
    if (!mainModel) mainModel = &gameObject();
    stat = gameObject().getComponent<StatusC>();
    controller = gameObject().getComponent<CharacterMover>();
    if (StatusC* s = stat.get()) {
        s->mainModel = mainModel;
        s->useMecanim = useMecanim;
        str = s->addAtk;
        matk = s->addMatk;
    }
    // foeInReach() passes this tag to kit::hurts() to tell foes from friends, so it has to be set
    // before the first attack.
    gameObject().setTag("Player");

    ClipAnimation* clips = useMecanim ? nullptr : mainModel->getComponent<ClipAnimation>();
    if (clips) {
        // The combo ends at its first empty name, so clips listed after a gap keep their layer
        // here; playStep() sets the layer again when a step plays.
        for (const std::string& name : attackCombo) {
            if (name.empty()) break;
            if (ClipState* state = clips->state(name)) state->layer = kComboClipLayer;
        }
    }
    // An attack point set in the scene wins; the template is used only when there is none.
    if (!attackPoint) {
        if (!attackPointPrefab) {
            logWarning("Please assign Attack Point");
            freeze = true;
            return;
        }
        // Made as a child of the fighter, so the point moves and turns with it.
        GameObject* point =
            world().instantiate(attackPointPrefab.name, transform().position(), transform().rotation(), &transform());
        if (!point) {
            logWarning("AttackTriggerC on '{}': attack point template '{}' made nothing", gameObject().name(),
                       attackPointPrefab.name);
            freeze = true;
            return;
        }
        attackPoint = point;
    }
    if (clips) {
        if (ClipState* state = clips->state("hurt")) hurt = state->name;
    }
}

void AttackTriggerC::update() {
    // A StartHitting() request made during the rest or a pause stays in `hitting` and is served
    // once these conditions clear, unless StopHitting() withdraws it.
    if (freeze || atkDelay || world().timeScale() == 0) return;
    if (StatusC* s = stat.get(); s && s->freeze) return;
    const float dt = world().time().deltaTime;
    // Goes through the character mover when there is one; otherwise the displacement is added
    // straight to the position.
    auto move = [&](Vec3 delta) {
        if (CharacterMover* mover = controller.get()) mover->move(delta);
        else transform().setPosition(transform().position() + delta);
    };
    // The knock-back takes the whole frame: no lunge, aiming or new attack. A combo sequence
    // already under way still runs on.
    if (flinch) {
        move(knock * kKnockSpeed * dt);
        return;
    }
    // The foe is looked for again every frame of the lunge, so the forward motion pauses as soon
    // as one is within 1.1 units.
    if (meleefwd && !foeInReach(kDashStopReach)) move(transform().forward() * kDashSpeed * dt);
    if (aimingType == AimType::Raycast) aim();

    const Input* input = world().services().get<Input>();
    const bool key = input && input->getKeyDown(Key::F);
    if (!hitting && !key) return;
    // Too early, a StartHitting() request stays pending, but an F press is not stored and has to
    // be repeated.
    if (!(clock() > nextFire) || isCasting) return;
    // With the default timings, a step begun at 10.0 hits at 10.1 and sets nextFire to 10.25. A
    // request up to 10.75 plays the next step; a later one starts again from step 0.
    if (clock() > nextFire + kComboWindow) c = 0;
    hitting = false;
    // conCombo is raised before the sequence starts, because AttackCombo() leaves its loop when
    // the count is 0.
    if (!attackCombo.empty()) {
        ++conCombo;
        startSequence(AttackCombo());
    }
}

GameObject* AttackTriggerC::foeInReach(float reach) const {
    const PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return nullptr;
    const Vec3 self = transform().position();
    GameObject* best = nullptr;
    // Squared, to compare without a square root: for reach 3 the limit is 9, and a foe 2 units
    // along x and 1 along z scores 5. The sphere also reports wide colliders whose object stands
    // farther off, and this limit drops those.
    float bestDistance = reach * reach;
    for (Collider* collider : physics->overlapSphere(self, reach)) {
        GameObject& other = collider->gameObject();
        // The fighter's own colliders are skipped first, then everything its tag does not hurt.
        if (within(&other, gameObject()) || !kit::hurts(gameObject().tag(), other.tag())) continue;
        // A body still lying in the scene would otherwise draw the turn and stop the lunge. An
        // object without a StatusC stays a candidate.
        if (const auto* status = other.getComponent<StatusC>(); status && status->dead) continue;
        const Vec3 d = other.transform().position() - self;
        // Height is left out, so a foe on a step or a slope is judged by its ground distance
        // alone.
        const float distance = d.x * d.x + d.z * d.z;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &other;
        }
    }
    return best;
}

void AttackTriggerC::turnToFoe() {
    GameObject* foe = foeInReach(kTurnToFoeReach);
    if (!foe) return;
    const Vec3 here = transform().position();
    const Vec3 at = foe->transform().position();
    // The target is put at the fighter's own height to keep it upright. A foe straight above or
    // below leaves no direction to face, hence the length check.
    if (Vec3 to{at.x - here.x, 0, at.z - here.z}; glm::dot(to, to) > 1e-6f) transform().lookAt(here + to);
}

void AttackTriggerC::aim() {
    GameObject* cam = Maincam.get();
    GameObject* point = attackPoint.get();
    const Camera* camera = cam ? cam->getComponent<Camera>() : nullptr;
    const PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!camera || !point) return;
    Camera::Ray ray = camera->viewportPointToRay(Vec3(0.5f, 0.5f, 0));
    // The ray leaves the camera behind the player: the player's own colliders (and what it
    // carries) are not a target, so the first hit beyond them is.
    if (physics) {
        // Takes the first hit that is not the fighter's own, so it relies on raycastAll() giving
        // nearer hits first.
        for (const RaycastHit& hit : physics->raycastAll(ray.origin, ray.direction, 1e6f, kDefaultRaycastLayers)) {
            if (within(hit.object, gameObject())) continue;
            point->transform().lookAt(hit.point);
            return;
        }
    }
    // With nothing in the way, the point faces as the camera does, so attacks fly parallel to the
    // view.
    point->transform().setRotation(cam->transform().rotation());
}

void AttackTriggerC::setCanControl(bool on) {
    if (auto* motor = gameObject().getComponent<CharacterMotorC>()) motor->canControl = on;
}

void AttackTriggerC::playVoice(const std::string& clip) {
    if (!clip.empty()) sound::playOn(gameObject(), clip, 1.0f);
}

// The model's animator comes first; the fighter's own object and its children are the fallback
// when the model is gone or has none.
Animator* AttackTriggerC::animator() const {
    if (GameObject* model = mainModel.get())
        if (auto* a = model->getComponentInChildren<Animator>()) return a;
    return gameObject().getComponentInChildren<Animator>();
}

// The two modes return different lengths: with an animation controller the clip less kRecoveryTrim
// (0.9 gives 0.6, 0.2 gives 0), with clip animation the full length. It returns 0 when nothing
// could be played, so callers then wait no time instead of failing.
float AttackTriggerC::playStep(const std::string& name, int clipLayer, float speed) {
    if (useMecanim) {
        Animator* a = animator();
        if (!a) {
            logWarning("AttackTriggerC on '{}': no animation controller to play '{}'", gameObject().name(), name);
            return 0;
        }
        // Clears a leftover jump before the attack state plays; controllers that do not declare
        // the parameter are skipped.
        if (hasParameter(*a, kJumpState)) a->setBool(kJumpState, false);
        a->play(name);
        // The recovery follows the clip that now plays.
        return std::max(0.f, a->currentState(0).length - kRecoveryTrim);
    }
    ClipAnimation* clips = mainModel ? mainModel->getComponent<ClipAnimation>() : nullptr;
    if (!clips) {
        logWarning("AttackTriggerC on '{}': no clip animation on its model to play '{}'", gameObject().name(), name);
        return 0;
    }
    if (ClipState* state = clips->state(name)) {
        state->layer = clipLayer;
        state->speed = speed;
    }
    // Null when the clip could not be started, which ends in a length of 0.
    ClipState* playing = clips->playQueued(name, QueueMode::PlayNow);
    if (!playing) return 0;
    playing->speed = speed;
    return playing->length();
}

void AttackTriggerC::spawnAttack(const TemplateRef& prefab) {
    GameObject* point = attackPoint.get();
    if (!prefab || !point) {
        logWarning("AttackTriggerC on '{}': no attack object to spawn", gameObject().name());
        return;
    }
    // Made without a parent, so the attack object does not follow the fighter after it appears.
    GameObject* made = world().instantiate(prefab.name, point->transform().position(), point->transform().rotation());
    if (!made) return;
    // The attack values are handed over at spawn, from the copies read when the attack began. An
    // object without a BulletStatusC is left as its template made it.
    if (auto* bullet = made->getComponent<BulletStatusC>()) bullet->Setting(str, matk, "Player", &gameObject());
}

Sequence AttackTriggerC::AttackCombo() {
    if (!inside(c, attackCombo.size()) || attackCombo[std::size_t(c)].empty()) {
        logWarning("Please assign attack animation in Attack Combo");
        co_return;
    }
    // Read anew for each attack, so bonuses gained since start() count.
    if (StatusC* s = stat.get()) {
        str = s->addAtk;
        matk = s->addMatk;
    }
    // Stays up until the loop ends, which keeps update() and castSkill() from starting anything
    // over this step.
    isCasting = true;
    switch (whileAttack) {
    case whileAtk::MeleeFwd:
        setCanControl(false);
        startSequence(MeleeDash());
        break;
    case whileAtk::Immobile: setCanControl(false); break;
    case whileAtk::WalkFree: break;
    }
    if (inside(c, sound.attackComboVoice.size())) playVoice(sound.attackComboVoice[std::size_t(c)]);

    // One pass per accepted request. Every pass ends in a wait, and the exit is at the top, so
    // isCasting and the movement lock last through the wait after the hit.
    for (;;) {
        if (conCombo <= 0 || !inside(c, attackCombo.size()) || attackCombo[std::size_t(c)].empty()) {
            isCasting = false;
            // Given back whatever whileAttack says, so changing the mode during a step cannot
            // leave the movement locked.
            setCanControl(true);
            co_return;
        }
        const std::string clip = attackCombo[std::size_t(c)];
        // Turned before the animation and the lunge, since both the forward motion and the attack
        // point follow the fighter's facing.
        turnToFoe();
        const float recovery = playStep(clip, kComboClipLayer, attackAnimationSpeed);
        world().events().emit("attack", {{"by", gameObject().name()}, {"step", c}, {"clip", clip}});
        co_await wait(atkDelay1);
        ++c;
        // Counted from the hit, not from the start of the step: a hit at 10.1 with attackSpeed
        // 0.15 allows the next attack after 10.25.
        nextFire = clock() + attackSpeed;
        spawnAttack(attackPrefab);
        --conCombo;
        // `c` has already moved on. With three clips, the hits of steps 0 and 1 wait only
        // attackSpeed; after step 2 it is 3, so the combo wraps to 0 and rests for the recovery
        // time.
        if (inside(c, attackCombo.size())) {
            co_await wait(attackSpeed);
        } else {
            c = 0;
            atkDelay = true;
            co_await wait(recovery);
            atkDelay = false;
        }
    }
}

// Only times the lunge; update() does the moving while the flag is up.
Sequence AttackTriggerC::MeleeDash() {
    meleefwd = true;
    co_await wait(kDashSeconds);
    meleefwd = false;
}

void AttackTriggerC::castSkill(int skillID) {
    // All three lists are checked here because MagicSkill() indexes them without a check of its
    // own.
    if (!inside(skillID, skillAnimation.size()) || !inside(skillID, manaCost.size()) ||
        !inside(skillID, skillPrefab.size())) {
        logWarning("AttackTriggerC on '{}': there is no skill {}", gameObject().name(), skillID);
        return;
    }
    if (freeze || isCasting) return;
    startSequence(MagicSkill(skillID));
}

Sequence AttackTriggerC::MagicSkill(int skillID) {
    const std::string clip = skillAnimation[std::size_t(skillID)];
    if (clip.empty()) {
        logWarning("Please assign skill animation in Skill Animation");
        co_return;
    }
    StatusC* s = stat.get();
    if (s) {
        str = s->addAtk;
        matk = s->addMatk;
    }
    // Mana has to exceed the cost: 10 against a cost of 10 is refused, 11 is accepted. No status
    // at all, or a silenced one, also means no cast.
    if (!s || s->mana <= manaCost[std::size_t(skillID)] || s->silence) co_return;
    playVoice(sound.magicCastVoice);
    isCasting = true;
    setCanControl(false);
    // Adds back what playStep() took off in controller mode, so both modes work from the full clip
    // length.
    const float length = playStep(clip, kSkillClipLayer, skillAnimationSpeed) + (useMecanim ? kRecoveryTrim : 0.f);
    nextFire = clock() + skillDelay;
    // With bulletDelay a 0.9 second clip releases its projectile after 0.6 seconds; without it,
    // 0.1 seconds after the start whatever the clip.
    co_await wait(bulletDelay ? std::max(0.f, length - kRecoveryTrim) : 0.1f);
    shoot = true;
    spawnAttack(skillPrefab[std::size_t(skillID)]);
    co_await wait(skillDelay);
    isCasting = false;
    shoot = false;
    setCanControl(true);
}

void AttackTriggerC::Flinch(Vec3 dir) {
    // The voice is for a living character only; the push below happens either way.
    if (StatusC* s = stat.get(); s && s->health >= 1) playVoice(sound.hurtVoice);
    knock = dir;
    startSequence(KnockBack());
}

Sequence AttackTriggerC::KnockBack() {
    flinch = true;
    co_await wait(kKnockSeconds);
    flinch = false;
}

void AttackTriggerC::WhileAttackSet(int watk) {
    // Any value other than 1 or 2, negative ones included, selects MeleeFwd.
    whileAttack = watk == 2 ? whileAtk::WalkFree : watk == 1 ? whileAtk::Immobile : whileAtk::MeleeFwd;
}

void AttackTriggerC::KillEnemyFromBehind() {
    if (GameObject* button = m_KillButton.get()) button->setActive(false);
    GameObject* enemy = EnemyManager::getEnemy();
    // The registry outlives scenes and enemies: an entry that is gone, or going, is cleared and
    // the move does not happen.
    if (enemy && (enemy->destroyRequested() || !enemy->activeInHierarchy())) {
        EnemyManager::removeEnemy();
        enemy = nullptr;
    }
    if (!enemy) {
        logDebug("No enemy near enough to take down from behind");
        return;
    }
    // Switched off before the fighter is placed half a unit away, so the enemy's capsule does not
    // collide with it there.
    if (auto* capsule = enemy->getComponent<CapsuleCollider>()) capsule->setEnabled(false);
    transform().setPosition(enemy->transform().position() + Vec3(0, 0, 0.5f));
    transform().setRotation(enemy->transform().rotation());
    if (Animator* a = animator()) a->play("behind");
    if (auto* enemyAnimator = enemy->getComponentInChildren<Animator>()) enemyAnimator->play("No");
    logDebug("{}", enemy->name());
    world().events().emit("kill_behind", {{"by", gameObject().name()}, {"enemy", enemy->name()}});
    startSequence(KillWait(enemy));
}

Sequence AttackTriggerC::KillWait(Ref<GameObject> enemy) {
    co_await wait(kKillWait);
    playVoice(sound.hurtVoice);
    (void)enemy;
}

namespace {
// Exists only for its initialiser, which registers the enum names during static initialisation,
// before main().
[[maybe_unused]] const bool kEnums = [] {
    registerEnum<whileAtk>("whileAtk",
                           {{"MeleeFwd", whileAtk::MeleeFwd}, {"Immobile", whileAtk::Immobile}, {"WalkFree", whileAtk::WalkFree}});
    registerEnum<AimType>("AimType", {{"Normal", AimType::Normal}, {"Raycast", AimType::Raycast}});
    return true;
}();
} // namespace

// The operation named "MagicSkill" leads to castSkill(), so a call by name gets the index, freeze
// and isCasting checks before the sequence starts.
PW_REGISTER_COMPONENT(AttackTriggerC) {
    type.field("mainModel", &AttackTriggerC::mainModel)
        .field("attackPoint", &AttackTriggerC::attackPoint)
        .field("attackPrefab", &AttackTriggerC::attackPrefab)
        .field("particlePoints", &AttackTriggerC::particlePoints)
        .field("shoot", &AttackTriggerC::shoot)
        .field("m_KillButton", &AttackTriggerC::m_KillButton)
        .field("hitting", &AttackTriggerC::hitting)
        .field("useMecanim", &AttackTriggerC::useMecanim)
        .field("whileAttack", &AttackTriggerC::whileAttack)
        .field("aimingType", &AttackTriggerC::aimingType)
        .field("skillPrefab", &AttackTriggerC::skillPrefab)
        .field("tutorial", &AttackTriggerC::tutorial)
        .field("atkDelay", &AttackTriggerC::atkDelay)
        .field("freeze", &AttackTriggerC::freeze)
        .field("skillIcon", &AttackTriggerC::skillIcon)
        .field("skillIconSize", &AttackTriggerC::skillIconSize)
        .field("attackSpeed", &AttackTriggerC::attackSpeed)
        .field("nextFire", &AttackTriggerC::nextFire)
        .field("atkDelay1", &AttackTriggerC::atkDelay1)
        .field("skillDelay", &AttackTriggerC::skillDelay)
        .field("bulletDelay", &AttackTriggerC::bulletDelay)
        .field("attackCombo", &AttackTriggerC::attackCombo)
        .field("attackAnimationSpeed", &AttackTriggerC::attackAnimationSpeed)
        .field("skillAnimation", &AttackTriggerC::skillAnimation)
        .field("skillAnimationSpeed", &AttackTriggerC::skillAnimationSpeed)
        .field("manaCost", &AttackTriggerC::manaCost)
        .field("hurt", &AttackTriggerC::hurt)
        .field("meleefwd", &AttackTriggerC::meleefwd)
        .field("isCasting", &AttackTriggerC::isCasting)
        .field("c", &AttackTriggerC::c)
        .field("conCombo", &AttackTriggerC::conCombo)
        .field("Maincam", &AttackTriggerC::Maincam)
        .field("MaincamPrefab", &AttackTriggerC::MaincamPrefab)
        .field("attackPointPrefab", &AttackTriggerC::attackPointPrefab)
        .field("str", &AttackTriggerC::str)
        .field("matk", &AttackTriggerC::matk)
        .field("aimIcon", &AttackTriggerC::aimIcon)
        .field("aimIconSize", &AttackTriggerC::aimIconSize)
        .field("flinch", &AttackTriggerC::flinch)
        .field("skillEquip", &AttackTriggerC::skillEquip)
        .field("knock", &AttackTriggerC::knock)
        .field("sound", &AttackTriggerC::sound)
        .field("pet", &AttackTriggerC::pet)
        .op("StartHitting", &AttackTriggerC::StartHitting)
        .op("StopHitting", &AttackTriggerC::StopHitting)
        .op("Flinch", &AttackTriggerC::Flinch)
        .op("WhileAttackSet", &AttackTriggerC::WhileAttackSet)
        .op("KillEnemyFromBehind", &AttackTriggerC::KillEnemyFromBehind)
        .op("MagicSkill", &AttackTriggerC::castSkill);
}

} // namespace pw
