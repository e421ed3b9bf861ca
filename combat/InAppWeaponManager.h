#pragma once
// InAppWeaponManager: arms and disarms the player character with the weapon of the character
// chosen on the selection screen (FC, SC, TC, FRC for choices 0 to 3). One control toggles; each
// way first plays the weapon-handling state on the character's animation controller and, after a
// short wait, arming fills the attack controller's combo with the weapon's clips and shows its
// model, disarming hides the model and fills the combo with the bare-handed clips. A press during
// a handling supersedes it: only the last press's handling completes, so the weapon shown and the
// combo always match the state.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

class AttackTriggerC;

enum class WeaponState { UNARMED = 0, ARMED = 1 };

/// One weapon set's handling: the controller state played, the waits and the model.
struct WeaponHandling {
    const char* state;   ///< "PutWeapon" or "ThrowAway_RH"
    float armSeconds;
    float unarmSeconds;
};

class InAppWeaponManager : public Component {
public:
    std::vector<std::string> FCAnim;  ///< combo clips of set FC (choice 0)
    std::vector<std::string> SCAnim;  ///< set SC (choice 1)
    std::vector<std::string> TCAnim;  ///< set TC (choice 2)
    std::vector<std::string> FRCAnim; ///< set FRC (choice 3)
    std::vector<std::string> UnArmedAnim;
    Ref<GameObject> Player;           ///< its first child carries the animation controller
    Ref<GameObject> FCWeapon;
    Ref<GameObject> SCWeapon;
    Ref<GameObject> TCWeapon;
    Ref<GameObject> FRCWeapon;
    Ref<AttackTriggerC> attackTrigger; ///< fetched from `Player` on every switch

    /// Shared by every manager; back to UNARMED whenever one is made.
    static inline WeaponState weaponState = WeaponState::UNARMED;
    static constexpr int kSets = 4;

    /// The on-screen weapon control: arms when unarmed, disarms when armed.
    void SwitchWeapon();
    void awake() override;

    /// The handling of set `choice` (0..3).
    [[nodiscard]] static const WeaponHandling& handling(int choice);
    /// Fills `combo` in place from `clips`, repeating from the first clip when they run out; an
    /// empty `clips` leaves it as it was and returns false.
    static bool fillCombo(std::vector<std::string>& combo, const std::vector<std::string>& clips);

private:
    Sequence Arm(int choice, int press);
    Sequence UnArm(int choice, int press);
    [[nodiscard]] Ref<GameObject>& weaponOf(int choice);
    [[nodiscard]] const std::vector<std::string>& clipsOf(int choice) const;
    void playHandling(const char* state);
    void fill(const std::vector<std::string>& clips, const char* which);

    int presses_ = 0; ///< the last press; an older handling that finds a newer press gives way
};

} // namespace pw
