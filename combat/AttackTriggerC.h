#pragma once
// AttackTriggerC: the player's attack controller. An attack request (the F key or the on-screen
// attack button) plays the next step of a timed combo: the step's animation, a lunge or a stop of
// the movement input (each step turns to the nearest foe within reach and the lunge stops at
// it), and after `atkDelay1` an attack object spawned at the attack point and
// stamped with the player's attack values. After the last step the controller rests for the
// clip's recovery time. It also aims the attack point at the screen centre in ray-cast aim mode,
// answers "Flinch" with a short knock-back, casts skills that need mana, and performs the kill
// from behind on the enemy the player last bumped into.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "util/AttackLinks.h"

#include <string>
#include <vector>

namespace pw {

class Animator;
class CharacterMover;
class StatusC;

/// What the character does while a combo step runs.
enum class whileAtk { MeleeFwd = 0, Immobile = 1, WalkFree = 2 };
/// How the attack point is turned: its own orientation, or at the screen centre every frame.
enum class AimType { Normal = 0, Raycast = 1 };

/// The attack controller's voices, played on the character's own sound source.
struct AtkSound {
    std::vector<std::string> attackComboVoice = std::vector<std::string>(3); ///< one per combo step
    std::string magicCastVoice;
    std::string hurtVoice;
    static void describe(Fields<AtkSound>& f);
};

class AttackTriggerC : public Component, public AttackLinks {
public:
    Ref<GameObject> mainModel;   ///< carries the clip animation; the own object when unset
    Ref<GameObject> attackPoint; ///< where attack objects spawn and which way they face
    TemplateRef attackPrefab;    ///< spawned by each combo step
    Ref<GameObject> particlePoints;
    bool shoot = false;          ///< a skill's projectile is out
    Ref<GameObject> m_KillButton;
    bool hitting = false;        ///< a pending attack request
    bool useMecanim = false;     ///< animation controller (true) or clip animation on mainModel
    whileAtk whileAttack = whileAtk::MeleeFwd;
    AimType aimingType = AimType::Normal;
    std::vector<TemplateRef> skillPrefab = std::vector<TemplateRef>(3);
    bool tutorial = true;
    bool atkDelay = false;       ///< resting after a completed combo
    bool freeze = false;         ///< inert
    std::vector<Ref<GameObject>> skillIcon = std::vector<Ref<GameObject>>(3);
    int skillIconSize = 80;
    float attackSpeed = 0.15f;   ///< seconds from a step's hit to the next attack
    float nextFire = 0;          ///< game clock of the earliest next attack
    float atkDelay1 = 0.1f;      ///< seconds from a step's start to its hit
    float skillDelay = 0.3f;
    bool bulletDelay = true;
    std::vector<std::string> attackCombo = std::vector<std::string>(3); ///< clip names; "" is empty
    float attackAnimationSpeed = 1;
    std::vector<std::string> skillAnimation = std::vector<std::string>(3);
    float skillAnimationSpeed = 1;
    std::vector<int> manaCost = std::vector<int>(3, 0);
    std::string hurt;            ///< the clip animation's hurt clip
    bool meleefwd = false;       ///< the lunge of a MeleeFwd step is running
    bool isCasting = false;
    int c = 0;                   ///< next combo step
    int conCombo = 0;            ///< accepted requests not yet served
    Ref<GameObject> Maincam;     ///< the main camera, for ray-cast aiming
    Ref<GameObject> MaincamPrefab;
    TemplateRef attackPointPrefab; ///< made into the attack point when `attackPoint` is unset
    int str = 0;
    int matk = 0;
    Ref<GameObject> aimIcon;
    int aimIconSize = 40;
    bool flinch = false;         ///< the knock-back is running
    int skillEquip = 0;
    Vec3 knock{0};
    AtkSound sound;
    Ref<GameObject> pet;

    [[nodiscard]] GameObject* mainCamera() const override { return Maincam.get(); }
    void setMainCamera(GameObject* camera) override { Maincam = camera; }
    [[nodiscard]] GameObject* currentPet() const override { return pet.get(); }
    void setPet(GameObject* companion) override { pet = companion; }

    void StartHitting() { hitting = true; }
    void StopHitting() { hitting = false; }
    void Flinch(Vec3 dir);
    void WhileAttackSet(int watk);
    void KillEnemyFromBehind();
    /// Casts skill `skillID` (its mana is checked, not taken).
    void castSkill(int skillID);

    /// Creation: the model, the status's model and animation mode, the "Player" tag, the attack
    /// point. It runs on scene start, once the scene's fields are in.
    void start() override;
    void update() override;

private:
    Sequence AttackCombo();
    Sequence MeleeDash();
    Sequence KnockBack();
    Sequence KillWait(Ref<GameObject> enemy);
    Sequence MagicSkill(int skillID);

    void aim();
    /// The nearest living object this fighter's attacks hurt, within `reach` units across the ground.
    [[nodiscard]] GameObject* foeInReach(float reach) const;
    /// Turns the fighter about the up axis to the nearest foe in reach, so a step lands where the
    /// player meant it.
    void turnToFoe();
    void setCanControl(bool on);
    void playVoice(const std::string& clip);
    /// Starts clip `name` as an attack or skill step; returns its length in seconds.
    float playStep(const std::string& name, int clipLayer, float speed);
    [[nodiscard]] Animator* animator() const;
    void spawnAttack(const TemplateRef& prefab);
    [[nodiscard]] float clock() const;

    Ref<StatusC> stat;
    Ref<CharacterMover> controller;
};

} // namespace pw
