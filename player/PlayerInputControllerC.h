#pragma once
// PlayerInputControllerC: the playable character's state around its walking (the joystick moves
// it). It holds the freeze stop, the stamina with its timed drain while sprinting, the dodge roll
// and the refill after it, the jump window, eating at a "Food" stall, sleeping at home through the
// town's night (a popup at the "HomeCollider" volume offers it), and what the character runs into:
// "Trigger" volumes start the next step of the point-to-point task, a bump into an "Enemy2"
// registers it for the kill from behind and shows that button.
//
// Partners above this folder are reached without seeing their classes: the day and night through
// util/DayNightCycle, the enemy registry through util/EnemyContact, and the attack controller, the
// health display, the point-to-point task, the quests and the scene's Manager by name
// (util/LateBound). A missing partner is logged and its step skipped without using anything up.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>

namespace pw {

class CharacterMotorC;
class DayNightCycle;
class StatusC;

/// The dodge roll's settings; the clips are animation state (or clip) names.
struct DodgeSetting {
    bool canDodgeRoll = false;
    int staminaUse = 25; ///< stamina one roll takes
    std::string dodgeForward;
    std::string dodgeLeft;
    std::string dodgeRight;
    std::string dodgeBack;

    static void describe(Fields<DodgeSetting>& f);
};

/// The stamina rules, state in and state out.
namespace stamina {

/// One drain while sprinting: one point, never below 0.
[[nodiscard]] float drain(float stamina);

struct Refill {
    float stamina = 0;
    bool recover = false;      ///< still refilling
    float recoverStamina = 0;  ///< seconds to the next refill step
};
/// One refill step: one point up to `maxStamina`; the next step comes `period` - 0.02 s later.
[[nodiscard]] Refill refill(float stamina, float maxStamina, float period);

/// Whether a roll may start: not while one runs, and only with the stamina it takes.
[[nodiscard]] bool canRoll(float stamina, bool dodging, int staminaUse);

/// The share of the bar that is full, 0..1 (0 for a maximum of 0 or less).
[[nodiscard]] float fill(float stamina, float maxStamina);

} // namespace stamina

class PlayerInputControllerC : public Component {
public:
    Ref<GameObject> mainModel; ///< the visible model; the status component's when unset
    float walkSpeed = 6;
    float sprintSpeed = 12;
    bool canSprint = true;
    bool sprint = false; ///< true while sprinting: Dasher drains stamina while it stays so
    bool eats = false;
    bool runr = false;
    bool dodging = false; ///< a roll is running
    bool alwJump = false; ///< the jump window: 1 s after a jump starts
    std::string staminaGauge;
    std::string staminaBorder;
    std::string EatingAnim = "Enter Anim Name"; ///< the eating clip (clip animation) or state (animator)
    float maxStamina = 1;
    float stamina = 1;
    Ref<GameObject> m_KillButton; ///< the kill-from-behind button, shown on bumping into an "Enemy2"
    bool tutorial = true;
    int tutorialprogress = 0;
    DodgeSetting dodgeRollSetting;

    /// Seconds the sleep routines keep the night.
    static constexpr float kNightSeconds = 3;
    static constexpr float kChildNightSeconds = 5;
    /// The quest step at which the night is the child's (control is taken away while it lasts).
    static constexpr int kChildSleepQuest = 15;
    /// Health one meal gives.
    static constexpr int kMealHealth = 40;

    void start() override;
    /// Walked through a gate into another scene: the day-night cycle, the quests, the companion
    /// and the route task are that scene's.
    void sceneLoaded() override;
    void update() override;
    /// A character put away (a role switch) ends its routines: what they held is let go.
    void onDisable() override;
    void onTriggerEnter(Component& other) override;
    void onTriggerExit(Component& other) override;
    void onCollisionEnter(const Collision& collision) override;
    void onControllerColliderHit(const ControllerHit& hit) override;

    /// Goes to sleep through the night (the home popup's sleep button).
    void Sleep();
    /// Starts or stops sprinting: the drain runs while it lasts, the refill after it.
    void setSprint(bool on);
    /// Rolls: "forward", "left", "right" or "back" pick the setting's clip; any other text is a clip name.
    void Dodge(std::string direction);
    /// Opens the jump window.
    void Jump();
    /// Eats the food whose stall the character stands at.
    void Eat();
    /// One refill step (the refill timer calls it while `recover`).
    void StaminaRecovery();

    [[nodiscard]] bool showsHomePopUp() const { return showHomePopUp; }
    [[nodiscard]] bool recovering() const { return recover; }
    [[nodiscard]] GameObject* food() const { return chosenFood.get(); }
    /// The stamina bar's fill, 0..1, whatever maximum the scene sets.
    [[nodiscard]] float staminaFill() const { return stamina::fill(stamina, maxStamina); }
    [[nodiscard]] bool hasGameManager() const { return bool(gameManager); }

private:
    void findScenePartners();
    Sequence SleepRoutine();
    Sequence SleepRoutineForChild1();
    Sequence SleepRoutineForChild2();
    Sequence Eating();
    Sequence jumping();
    Sequence Dasher();
    Sequence DodgeRoll(std::string anim);
    Sequence childNight();
    void playAnimation(const std::string& name, bool clipLayer18);
    void setControl(bool on);
    [[nodiscard]] int storedQuest() const;

    bool showHomePopUp = false;
    bool recover = false;
    float staminaRecover = 1.4f;
    float useStamina = 0.04f;
    Ref<GameObject> chosenFood;
    Ref<Component> aifriend;
    Ref<Component> colQuest;
    Ref<Component> freeQ;
    float recoverStamina = 0;
    Ref<DayNightCycle> daynight;
    Ref<Component> pointAndDest;
    Ref<GameObject> gameManager;
    bool useMecanim = true;
    Ref<CharacterMotorC> motor;
    Ref<Component> controller;
    Ref<StatusC> status;
    bool dashing_ = false;  ///< the drain sequence runs
    bool sleeping_ = false; ///< a sleep routine runs
};

} // namespace pw
