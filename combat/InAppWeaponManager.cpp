/*
 * Splits a weapon switch into an immediate part and a delayed part. SwitchWeapon checks the chosen
 * character, numbers the press and flips the shared state, then starts one of two coroutines. The
 * coroutine plays the handling state, waits, and changes the combo and the model only if its press
 * number is still the newest. The character choice indexes the tables and the lookup functions
 * alike, so these must keep the same order.
 */
#include "combat/InAppWeaponManager.h"

#include "combat/AttackTriggerC.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "util/ChosenCharacter.h"
#include "util/Objects.h"

#include <array>

namespace pw {

namespace {
// Rows are indexed by character choice and must stay in step with kSetNames, weaponOf and clipsOf.
// The numbers are seconds before arming and before disarming: the last two sets take 0.8 to arm
// but only 0.4 to disarm.
constexpr std::array<WeaponHandling, InAppWeaponManager::kSets> kHandling{{
    {"PutWeapon", 0.8f, 0.8f},    // FC
    {"PutWeapon", 0.8f, 0.8f},    // SC
    {"ThrowAway_RH", 0.8f, 0.4f}, // TC
    {"ThrowAway_RH", 0.8f, 0.4f}, // FRC
}};
constexpr std::array<const char*, InAppWeaponManager::kSets> kSetNames{"FC", "SC", "TC", "FRC"};

const char* stateName(WeaponState s) { return s == WeaponState::ARMED ? "ARMED" : "UNARMED"; }
} // namespace

// The checked access throws std::out_of_range for a choice outside the table; a negative one
// becomes a huge index and throws too.
const WeaponHandling& InAppWeaponManager::handling(int choice) { return kHandling.at(std::size_t(choice)); }

// The combo keeps its length: slots are overwritten, none are added or removed, and clips beyond
// the last slot go unused. A combo without slots stays empty and still returns true.
bool InAppWeaponManager::fillCombo(std::vector<std::string>& combo, const std::vector<std::string>& clips) {
    if (clips.empty()) return false;
    std::size_t i = 0;
    for (std::string& slot : combo) {
        if (i < clips.size()) {
            slot = clips[i++];
        } else {
            slot = clips.front();
            i = 0;
        }
    }
    return true;
}

// Resets only the state; it neither hides a model nor touches the combo.
void InAppWeaponManager::awake() { weaponState = WeaponState::UNARMED; }

// Any choice other than 0 to 2 lands on the last set, so the range must be checked beforehand, as
// SwitchWeapon does. The same holds for clipsOf.
Ref<GameObject>& InAppWeaponManager::weaponOf(int choice) {
    switch (choice) {
    case 0: return FCWeapon;
    case 1: return SCWeapon;
    case 2: return TCWeapon;
    default: return FRCWeapon;
    }
}

const std::vector<std::string>& InAppWeaponManager::clipsOf(int choice) const {
    switch (choice) {
    case 0: return FCAnim;
    case 1: return SCAnim;
    case 2: return TCAnim;
    default: return FRCAnim;
    }
}

// The choice is read once per press and handed on, so a handling already under way keeps the set
// it began with.
void InAppWeaponManager::SwitchWeapon() {
    const int choice = chosenCharacter();
    if (choice < 0 || choice >= kSets) {
        // No weapon belongs to this character: the state stays, so it keeps matching what is shown.
        logWarning("InAppWeaponManager on '{}': there is no weapon set for character {} (sets 0 to {})", gameObject().path(),
                   choice, kSets - 1);
        return;
    }
    GameObject* player = Player.get();
    attackTrigger = player ? player->getComponent<AttackTriggerC>() : nullptr;
    // A missing attack controller deserves a warning only if some clip list is filled; with all
    // lists empty there is no combo to change.
    const bool combos = !FCAnim.empty() || !SCAnim.empty() || !TCAnim.empty() || !FRCAnim.empty() || !UnArmedAnim.empty();
    if (!attackTrigger && combos)
        logWarning("InAppWeaponManager on '{}': no attack controller on the player; only the weapon model changes",
                   gameObject().path());
    // Taken after the range check, so a refused press does not cancel a handling that is still
    // waiting.
    const int press = ++presses_;
    // The state flips before the wait, so a second press during a handling goes the other way. If
    // press 1 arms and press 2 follows 0.3 seconds later, press 1 wakes to find the count at 2 and
    // stops, and press 2 completes the disarming.
    weaponState = weaponState == WeaponState::UNARMED ? WeaponState::ARMED : WeaponState::UNARMED;
    world().events().emit("weapon", {{"by", gameObject().name()},
                                     {"step", "switch"},
                                     {"state", stateName(weaponState)},
                                     {"set", kSetNames[std::size_t(choice)]}});
    if (weaponState == WeaponState::ARMED) startSequence(Arm(choice, press));
    else startSequence(UnArm(choice, press));
}

void InAppWeaponManager::playHandling(const char* state) {
    GameObject* player = Player.get();
    Animator* animator = nullptr;
    // The first child is preferred; the wider search below runs only when that child is absent or
    // has no animator.
    if (player && player->transform().childCount() > 0)
        animator = player->transform().child(0).gameObject().getComponent<Animator>();
    if (!animator && player) animator = player->getComponentInChildren<Animator>();
    // A missing animator costs only the animation: the caller still waits and then changes the
    // weapon.
    if (!animator) {
        logWarning("InAppWeaponManager on '{}': no animation controller on the player to play '{}'", gameObject().path(),
                   state);
        return;
    }
    animator->play(state);
}

void InAppWeaponManager::fill(const std::vector<std::string>& clips, const char* which) {
    AttackTriggerC* attack = attackTrigger.get();
    // Silent here because SwitchWeapon has already warned where it matters.
    if (!attack) return;
    if (!fillCombo(attack->attackCombo, clips))
        logWarning("InAppWeaponManager on '{}': the {} clip list is empty; the combo keeps its clips", gameObject().path(),
                   which);
}

Sequence InAppWeaponManager::Arm(int choice, int press) {
    // The reference points into a constant table, so it remains valid while the coroutine is
    // suspended.
    const WeaponHandling& h = handling(choice);
    playHandling(h.state);
    co_await wait(h.armSeconds);
    if (press != presses_) co_return; // a later press took over
    // No wait lies between here and the end, so the combo and the model change together once the
    // press check has passed.
    fill(clipsOf(choice), kSetNames[std::size_t(choice)]);
    setActive(weaponOf(choice), true);
    world().events().emit("weapon", {{"by", gameObject().name()},
                                     {"step", "armed"},
                                     {"state", stateName(weaponState)},
                                     {"set", kSetNames[std::size_t(choice)]}});
}

Sequence InAppWeaponManager::UnArm(int choice, int press) {
    const WeaponHandling& h = handling(choice);
    playHandling(h.state);
    // For the third set this is 0.4 seconds, half of its arming time.
    co_await wait(h.unarmSeconds);
    // Without this check an outdated disarming could hide the weapon that a newer press is
    // bringing out.
    if (press != presses_) co_return;
    setActive(weaponOf(choice), false);
    // If the bare-handed list is empty, the combo keeps the weapon's clips and a warning is
    // logged.
    fill(UnArmedAnim, "unarmed");
    world().events().emit("weapon", {{"by", gameObject().name()},
                                     {"step", "unarmed"},
                                     {"state", stateName(weaponState)},
                                     {"set", kSetNames[std::size_t(choice)]}});
}

// attackTrigger is left out because each accepted switch fetches it again from Player.
PW_REGISTER_COMPONENT(InAppWeaponManager) {
    type.field("FCAnim", &InAppWeaponManager::FCAnim)
        .field("SCAnim", &InAppWeaponManager::SCAnim)
        .field("TCAnim", &InAppWeaponManager::TCAnim)
        .field("FRCAnim", &InAppWeaponManager::FRCAnim)
        .field("UnArmedAnim", &InAppWeaponManager::UnArmedAnim)
        .field("Player", &InAppWeaponManager::Player)
        .field("FCWeapon", &InAppWeaponManager::FCWeapon)
        .field("SCWeapon", &InAppWeaponManager::SCWeapon)
        .field("TCWeapon", &InAppWeaponManager::TCWeapon)
        .field("FRCWeapon", &InAppWeaponManager::FRCWeapon)
        .op("SwitchWeapon", &InAppWeaponManager::SwitchWeapon);
}

} // namespace pw
