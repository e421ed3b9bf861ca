// The weapon switch in a small world: each chosen character's handling, waits, combo and model,
// the combo fill rule, presses during a handling, and choices without a weapon set.

#include "CombatWorld.h"

#include "combat/InAppWeaponManager.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "shell/gameplay.h"

namespace pw::test {
namespace {

// Builds a small world per test, presses the weapon switch and steps the clock, then compares the
// shared weapon state, the fighter's combo and which weapon model is active. The state flips at
// the press, while the combo and the model follow only after a wait, so the tests look on both
// sides of that wait. The chosen character is a global number that ArmingWorld sets before it adds
// the manager and puts back to 0 when it goes.
const std::vector<std::string> kUnarmed{"punch1", "punch2", "punch3"};

/// The husband with his model (the animation controller) first, his attack controller, the four
/// weapon models, and the manager on an object of its own.
struct ArmingWorld : CombatWorld {
    // Built from the base's world, which exists before any member, and destroyed before it.
    AnimationSystem animation{world, {std::string(PELLWORTH_SOURCE_DIR) + "/assets/anim"}};
    // Bound before the constructor body runs, so fighter() is called before the choice is set.
    AttackTriggerC& attack = fighter();
    Animator* animator = nullptr;
    InAppWeaponManager* manager = nullptr;
    // Indexed by the character choice: weapons[c.choice] is that character's own model.
    GameObject* weapons[4] = {};

    explicit ArmingWorld(int choice) {
        // Set before the manager is added. Values outside 0 to 3 are allowed and stand for a
        // character without a weapon set.
        gameplay::count = choice;
        GameObject& player = attack.gameObject();
        world.beginBatch();
        GameObject& model = world.createObject("Model", &player.transform());
        animator = model.addComponent<Animator>();
        animator->controller = "Character";
        manager = world.createObject("WeaponSwitch").addComponent<InAppWeaponManager>();
        manager->Player = &player;
        manager->FCAnim = {"fc1", "fc2", "fc3"};
        manager->SCAnim = {"sc1", "sc2", "sc3"};
        manager->TCAnim = {"tc1", "tc2", "tc3"};
        manager->FRCAnim = {"frc1", "frc2", "frc3"};
        manager->UnArmedAnim = kUnarmed;
        // Pairs slot i with weapon i, in the same order as the choices: 0 is FC, 1 SC, 2 TC and 3
        // FRC.
        Ref<GameObject>* slots[4] = {&manager->FCWeapon, &manager->SCWeapon, &manager->TCWeapon, &manager->FRCWeapon};
        for (int i = 0; i < 4; ++i) {
            weapons[i] = &world.createObject("Weapon" + std::to_string(i), &player.transform());
            // All models start hidden, so shownWeapons() counts just what a switch has turned on.
            weapons[i]->setActive(false);
            *slots[i] = weapons[i];
        }
        world.endBatch();
        step(kFrame);
    }
    ~ArmingWorld() { gameplay::count = 0; }
    ArmingWorld(const ArmingWorld&) = delete;
    ArmingWorld& operator=(const ArmingWorld&) = delete;

    // Returns a copy, so a combo saved before a press does not change with the fighter's list.
    [[nodiscard]] std::vector<std::string> combo() const { return attack.attackCombo; }
    [[nodiscard]] int shownWeapons() const {
        int n = 0;
        for (GameObject* w : weapons) n += w->activeSelf();
        return n;
    }
};

TEST(WeaponArming, EachCharacterArmsAndDisarmsWithItsOwnHandlingAndTiming) {
    struct Case {
        int choice;
        const char* state;
        float arm, unarm;
        std::vector<std::string> clips;
    } cases[] = {
        {0, "PutWeapon", 0.8f, 0.8f, {"fc1", "fc2", "fc3"}},
        {1, "PutWeapon", 0.8f, 0.8f, {"sc1", "sc2", "sc3"}},
        {2, "ThrowAway_RH", 0.8f, 0.4f, {"tc1", "tc2", "tc3"}},
        {3, "ThrowAway_RH", 0.8f, 0.4f, {"frc1", "frc2", "frc3"}},
    };
    for (const Case& c : cases) {
        ArmingWorld w(c.choice);
        const auto before = w.combo();
        w.manager->SwitchWeapon();
        EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::ARMED) << "at once";
        w.step(CombatWorld::kFrame);
        EXPECT_EQ(w.animator->currentStateName(0), c.state) << "choice " << c.choice;
        // With a wait of 0.8 s this stops about 0.7 s after the press, and the next 0.15 s step
        // passes the end at about 0.85 s. Disarming characters 2 and 3 is probed the same way
        // around 0.4 s.
        w.step(c.arm - 0.1f);
        EXPECT_EQ(w.combo(), before) << "choice " << c.choice << ": still handling";
        EXPECT_FALSE(w.weapons[c.choice]->activeSelf());
        w.step(0.15f);
        EXPECT_EQ(w.combo(), c.clips) << "choice " << c.choice;
        EXPECT_TRUE(w.weapons[c.choice]->activeSelf());
        EXPECT_EQ(w.shownWeapons(), 1) << "only the character's own weapon";

        // Longer than the longest wait, so the second press meets no handling in progress.
        w.step(1.f);
        w.manager->SwitchWeapon();
        EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::UNARMED);
        w.step(CombatWorld::kFrame);
        EXPECT_EQ(w.animator->currentStateName(0), c.state);
        w.step(c.unarm - 0.1f);
        EXPECT_TRUE(w.weapons[c.choice]->activeSelf()) << "choice " << c.choice << ": still handling";
        w.step(0.15f);
        EXPECT_FALSE(w.weapons[c.choice]->activeSelf()) << "choice " << c.choice;
        EXPECT_EQ(w.combo(), kUnarmed);
        auto done = w.ofType("weapon");
        // Two presses give four events, two for each handling. The assertion also guards the
        // indexing below.
        ASSERT_EQ(done.size(), 4u);
        EXPECT_EQ(done[1]["step"], "armed");
        EXPECT_EQ(done[3]["step"], "unarmed");
    }
}

TEST(WeaponArming, AQuickSecondPressEndsUnarmedWithTheWeaponPutAway) {
    struct Case {
        int choice;
        float gap;
    } cases[] = {{0, 0.2f}, {2, 0.2f}, {2, 0.5f}, {3, 0.1f}};
    for (const Case& c : cases) {
        ArmingWorld w(c.choice);
        w.manager->SwitchWeapon();
        w.step(c.gap);
        w.manager->SwitchWeapon();
        // Outlasts every pending wait; the latest ends 1.0 s after the first press.
        w.step(2.f);
        EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::UNARMED) << "choice " << c.choice << ", gap " << c.gap;
        EXPECT_EQ(w.shownWeapons(), 0) << "choice " << c.choice << ", gap " << c.gap;
        EXPECT_EQ(w.combo(), kUnarmed) << "choice " << c.choice << ", gap " << c.gap;
        // Three quick presses end armed.
        w.manager->SwitchWeapon();
        w.step(c.gap);
        w.manager->SwitchWeapon();
        w.step(c.gap);
        w.manager->SwitchWeapon();
        w.step(2.f);
        EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::ARMED);
        EXPECT_TRUE(w.weapons[c.choice]->activeSelf());
        EXPECT_NE(w.combo(), kUnarmed);
    }
}

// The last rows show that the fill is not a plain cycle: two clips into five slots give a, b, a,
// a, b, where a cycle would give a, b, a, b, a.
TEST(WeaponArming, TheComboTakesTheClipsInTurnAndAnEmptyListLeavesIt) {
    struct Case {
        std::vector<std::string> clips;
        std::size_t slots;
        std::vector<std::string> combo;
        bool filled;
    } cases[] = {
        {{"a", "b", "c", "d"}, 3, {"a", "b", "c"}, true},
        {{"a", "b", "c"}, 3, {"a", "b", "c"}, true},
        {{"a", "b"}, 3, {"a", "b", "a"}, true},
        {{"a"}, 3, {"a", "a", "a"}, true},
        {{"a", "b"}, 4, {"a", "b", "a", "a"}, true},
        {{"a", "b"}, 5, {"a", "b", "a", "a", "b"}, true},
        {{}, 3, {"x", "x", "x"}, false},
    };
    for (const Case& c : cases) {
        // No clip is called "x", so a slot that was left alone shows.
        std::vector<std::string> combo(c.slots, "x");
        EXPECT_EQ(InAppWeaponManager::fillCombo(combo, c.clips), c.filled);
        EXPECT_EQ(combo, c.combo) << c.clips.size() << " clips into " << c.slots << " slots";
    }
}

TEST(WeaponArming, AnEmptyClipListStillShowsTheWeaponAndKeepsTheCombo) {
    ArmingWorld w(1);
    w.manager->SCAnim.clear();
    const auto before = w.combo();
    w.manager->SwitchWeapon();
    w.step(1.f);
    EXPECT_TRUE(w.weapons[1]->activeSelf());
    EXPECT_EQ(w.combo(), before);
    EXPECT_TRUE(w.logged("clip list is empty"));
}

TEST(WeaponArming, ACharacterWithoutAWeaponSetChangesNothing) {
    // Values just below and above the valid range of 0 to 3.
    for (int choice : {-1, 4, 5}) {
        ArmingWorld w(choice);
        const auto before = w.combo();
        w.manager->SwitchWeapon();
        w.step(1.f);
        EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::UNARMED) << "choice " << choice;
        EXPECT_EQ(w.combo(), before);
        EXPECT_EQ(w.shownWeapons(), 0);
        // Not even a starting event, so the press is refused before a handling begins.
        EXPECT_TRUE(w.ofType("weapon").empty());
        EXPECT_TRUE(w.logged("no weapon set for character"));
    }
}

TEST(WeaponArming, AHandlingWaitsWhileTheGameIsPausedAndANewManagerStartsUnarmed) {
    ArmingWorld w(0);
    w.manager->SwitchWeapon();
    w.world.setTimeScale(0);
    // Well past the 0.8 s wait, so the weapon can stay hidden only because the wait follows scaled
    // time.
    w.step(2.f);
    EXPECT_FALSE(w.weapons[0]->activeSelf()) << "paused";
    w.world.setTimeScale(1);
    w.step(1.f);
    EXPECT_TRUE(w.weapons[0]->activeSelf());
    EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::ARMED);
    // No step follows, so adding the component is itself enough to reset the state, although the
    // first manager's weapon is still shown.
    w.world.createObject("SecondSwitch").addComponent<InAppWeaponManager>();
    EXPECT_EQ(InAppWeaponManager::weaponState, WeaponState::UNARMED) << "the state is shared and reset by a new one";
}

} // namespace
} // namespace pw::test
