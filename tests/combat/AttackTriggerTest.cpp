// The attack controller: the combo's timing (steps, the reset of the step, the recovery), what a
// step does to movement, the attack objects it stamps, flinch, skills, the kill from behind and
// the ray-cast aim.

#include "CombatWorld.h"
#include "combat/Training.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace pw::test {
namespace {

// One row of the timing table. `presses` must be in ascending order, because the test looks only
// at the next unserved entry. The length of `steps` doubles as the expected number of attack
// objects.
struct Timing {
    const char* name;
    std::vector<float> presses; ///< seconds at which the attack button is tapped
    std::vector<int> steps;     ///< combo steps played, in order
    float lastStepNotBefore;    ///< the last step starts this late or later
};

class ComboTiming : public ::testing::TestWithParam<Timing> {};

TEST_P(ComboTiming, PlaysTheStepsTheRequestsEarn) {
    const Timing& tc = GetParam();
    CombatWorld w;
    // The press times and lower bounds in the table are worked out for clips of 0.5 s, so a change
    // here shifts the recovery and with it the expected steps.
    AttackTriggerC& attack = w.fighter(0.5f);
    std::size_t next = 0;
    for (float t = 0; t < 2.5f; t += CombatWorld::kFrame) {
        // At most one press is delivered per frame, before that frame runs. The 1e-4 s of slack
        // absorbs the rounding that builds up in `t`, so that a press at 0.3 s is not pushed to
        // the next frame.
        if (next < tc.presses.size() && tc.presses[next] <= t + 1e-4f) {
            attack.StartHitting();
            ++next;
        }
        w.world.frame(CombatWorld::kFrame);
    }
    std::vector<int> steps;
    for (const Json& e : w.ofType("attack")) steps.push_back(e["step"].get<int>());
    EXPECT_EQ(steps, tc.steps);
    // Stops the test here when nothing was played, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(w.ofType("attack").empty());
    EXPECT_GE(w.ofType("attack").back()["t"].get<double>(), tc.lastStepNotBefore);
    // `made` records every template instantiated, not just "Slash", so equal counts also rule out
    // any stray pop-up or effect.
    EXPECT_EQ(w.made.size(), tc.steps.size()) << "one attack object per step";
    // The loop runs to 2.5 s, about a second past the last press in the table, so the controller
    // must be idle again with no combo count left over.
    EXPECT_FALSE(attack.isCasting);
    EXPECT_EQ(attack.conCombo, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ComboTiming,
    ::testing::Values(
        // Step 0 hits at 0.1 s and allows the next attack from 0.25 s; 0.3 s and 0.6 s continue.
        Timing{"ThreeQuickPressesPlayThreeSteps", {0.0f, 0.3f, 0.6f}, {0, 1, 2}, 0.55f},
        // More than 0.5 s after the cool-down the combo starts over at the first clip.
        Timing{"ALatePressStartsOver", {0.0f, 1.0f}, {0, 0}, 0.95f},
        Timing{"ALatePressMidComboStartsOver", {0.0f, 0.3f, 1.5f}, {0, 1, 0}, 1.45f},
        // A press during the recovery after the last step waits for it: the hit at ~0.7 s plus the
        // 0.5 s clip.
        Timing{"APressDuringTheRecoveryWaitsForIt", {0.0f, 0.3f, 0.6f, 0.8f}, {0, 1, 2, 0}, 1.2f},
        // A press while a step runs is dropped into the pending request and served after it.
        Timing{"APressDuringAStepIsServedAfterIt", {0.0f, 0.05f}, {0, 1}, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

// A press in every one of 90 frames (1.5 s) imitates a held button. Steps 0, 1 and 2 follow one
// another, then the full recovery must pass before step 0 plays again, so the fourth attack event
// is the one to measure.
TEST(AttackTrigger, HeldButtonRestsAfterTheLastStepThenStartsOver) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter(0.5f);
    for (int i = 0; i < 90; ++i) {
        attack.StartHitting();
        w.world.frame(CombatWorld::kFrame);
    }
    auto steps = w.ofType("attack");
    // Guards the accesses to `steps[2]` and `steps[3]` below, which would run past the end if the
    // combo had stalled.
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(steps[3]["step"], 0);
    // The third step's hit comes atkDelay1 after its start; the rest is the clip's 0.5 s.
    EXPECT_GE(steps[3]["t"].get<double>() - steps[2]["t"].get<double>(), 0.1 + 0.5 - 1e-3);
}

TEST(AttackTrigger, StampsEachAttackObjectWithThePlayersStrength) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    // Without a lunge the fighter stays at the origin, so the attack point's local z of 1 is also
    // the world z at which the slash must appear.
    attack.whileAttack = whileAtk::Immobile;
    attack.StartHitting();
    // Twelve frames, enough to get past the hit at 0.1 s that creates the object.
    w.step(0.2f);
    GameObject* slash = w.world.find("Slash");
    ASSERT_NE(slash, nullptr);
    auto* bullet = slash->getComponent<BulletStatusC>();
    EXPECT_EQ(bullet->shooterTag, "Player");
    EXPECT_EQ(bullet->shooter.get(), &attack.gameObject());
    // (addAtk 20 + extra 10) x 99..100 per cent.
    EXPECT_GE(bullet->totalDamage, 29);
    EXPECT_LE(bullet->totalDamage, 30);
    EXPECT_NEAR(slash->transform().position().z, 1.0f, 1e-4f) << "spawned at the attack point";
}

// At time scale 0 frames still run but game time does not advance. A request made then must be
// kept rather than dropped, and once time runs again it must give exactly one attack, although 30
// frames went by with it pending.
TEST(AttackTrigger, NoRequestIsServedWhileTimeStandsStill) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    w.world.setTimeScale(0);
    attack.StartHitting();
    for (int i = 0; i < 30; ++i) w.world.frame(CombatWorld::kFrame);
    EXPECT_TRUE(w.ofType("attack").empty());
    EXPECT_TRUE(attack.hitting) << "the request stays pending";
    w.world.setTimeScale(1);
    w.step(0.1f);
    EXPECT_EQ(w.ofType("attack").size(), 1u);
}

// Two ways for the combo to lack a clip. An empty list drops the request silently and leaves
// `conCombo` at 0. A list whose first name is blank logs the message and leaves `conCombo` at 1.
// In both cases `hitting` is cleared, so the request is not retried, and no attack object appears.
TEST(AttackTrigger, MissingComboClipsConsumeRequestsAndPlayNothing) {
    struct Case {
        std::vector<std::string> combo;
        bool logged;
        // The value expected in `conCombo` afterwards; `hitting` is expected to be false in both
        // cases.
        int pending;
    };
    for (const Case& tc : {Case{{}, false, 0}, Case{{"", "attack2"}, true, 1}}) {
        CombatWorld w;
        AttackTriggerC& attack = w.fighter();
        attack.attackCombo = tc.combo;
        attack.StartHitting();
        w.step(0.5f);
        EXPECT_FALSE(attack.hitting);
        EXPECT_TRUE(w.ofType("attack").empty());
        EXPECT_EQ(w.logged("Please assign attack animation in Attack Combo"), tc.logged);
        EXPECT_EQ(attack.conCombo, tc.pending);
        EXPECT_TRUE(w.made.empty());
    }
}

TEST(AttackTrigger, WithoutAnAttackPointTheControllerStaysInert) {
    CombatWorld w;
    // Built by hand because `CombatWorld::fighter` assigns an attack point. The clip name is still
    // set, so the absent point is what stops the attack.
    GameObject& p = w.world.createObject("Fighter");
    auto* attack = p.addComponent<AttackTriggerC>();
    attack->attackCombo = {"attack1"};
    attack->StartHitting();
    w.step(0.5f);
    EXPECT_TRUE(w.logged("Please assign Attack Point"));
    // `freeze` is left on, which is how the controller shows that it has shut itself off; the
    // request made above yields no attack event.
    EXPECT_TRUE(attack->freeze);
    EXPECT_TRUE(w.ofType("attack").empty());
}

// What one combo step does under each movement mode. The fighter starts at the origin facing +z,
// so `lunge` is compared directly with the final z.
struct Movement {
    whileAtk mode;
    float lunge;            ///< units moved forward by the step
    bool controlDuringStep;
};

class StepMovement : public ::testing::TestWithParam<Movement> {};

TEST_P(StepMovement, TheMovementModeDecidesLungeAndControl) {
    const Movement& tc = GetParam();
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    attack.whileAttack = tc.mode;
    auto* motor = attack.gameObject().getComponent<CharacterMotorC>();
    attack.StartHitting();
    // Six frames in, the step is still running, so this samples control during the attack. The
    // further 0.5 s takes the total to 0.6 s, past the end of the 0.5 s clip.
    w.step(0.1f);
    EXPECT_EQ(motor->canControl, tc.controlDuringStep);
    w.step(0.5f);
    EXPECT_NEAR(attack.transform().position().z, tc.lunge, 0.1f);
    EXPECT_TRUE(motor->canControl) << "control comes back when the step is over";
}

INSTANTIATE_TEST_SUITE_P(Modes, StepMovement,
                         ::testing::Values(Movement{whileAtk::MeleeFwd, 1.0f, false}, Movement{whileAtk::Immobile, 0.f, false},
                                           Movement{whileAtk::WalkFree, 0.f, true}));

// A foe placed around a fighter who stands at the origin and looks along +z. Unhindered, the lunge
// covers 1 unit. With a foe in the way it ends 1.1 units from the foe's centre: 2 - 0.9 for the
// one at the side, 1.6 - 0.5 for the one ahead.
struct FoeNearby {
    const char* name;
    const char* tag;
    Vec3 at;
    bool dead;
    Vec3 facing;  ///< the fighter's forward after the step
    Vec3 endsAt;  ///< where the lunge leaves him
};

class TurnToFoe : public ::testing::TestWithParam<FoeNearby> {};

// A step turns the fighter to a living foe within reach and the lunge stops short of it instead
// of pushing past; a foe too far, a fallen one or a friend leaves the step straight ahead.
TEST_P(TurnToFoe, AStepFacesTheFoeInReachAndTheLungeStopsAtIt) {
    const FoeNearby& tc = GetParam();
    CombatWorld w;
    // Declared after `w`, so it is destroyed before it. That is why the test ends with an explicit
    // `clear()`: the colliders are then removed while the physics world still exists.
    auto physics = std::make_unique<PhysicsWorld>(w.world);
    AttackTriggerC& attack = w.fighter();
    StatusC& foe = w.target("Foe", tc.tag);
    foe.transform().setPosition(tc.at);
    // Only the flag changes while health stays at 100, so the "fallen foe" row shows that `dead`
    // alone rules a foe out as a target.
    foe.dead = tc.dead;
    auto* body = foe.gameObject().addComponent<CapsuleCollider>();
    body->center = Vec3(0, 0.9f, 0);
    attack.StartHitting();
    w.step(0.5f);
    // Every row must play its one step, including those where the foe is ignored; otherwise the
    // facing and position below would say nothing about the attack.
    ASSERT_EQ(w.ofType("attack").size(), 1u);
    const Vec3 forward = attack.transform().forward();
    EXPECT_NEAR(forward.x, tc.facing.x, 0.02f) << tc.name;
    EXPECT_NEAR(forward.z, tc.facing.z, 0.02f) << tc.name;
    const Vec3 at = attack.transform().position();
    EXPECT_NEAR(at.x, tc.endsAt.x, 0.1f) << tc.name;
    EXPECT_NEAR(at.z, tc.endsAt.z, 0.1f) << tc.name;
    w.world.clear();
}

INSTANTIATE_TEST_SUITE_P(
    Foes, TurnToFoe,
    ::testing::Values(FoeNearby{"foe at the side in reach", "Enemy", {2, 0, 0}, false, {1, 0, 0}, {0.9f, 0, 0}},
                      FoeNearby{"foe ahead, the lunge stops short", "Enemy", {0, 0, 1.6f}, false, {0, 0, 1}, {0, 0, 0.5f}},
                      FoeNearby{"foe beyond reach", "Enemy", {4, 0, 0}, false, {0, 0, 1}, {0, 0, 1}},
                      FoeNearby{"fallen foe", "Enemy", {2, 0, 0}, true, {0, 0, 1}, {0, 0, 1}},
                      FoeNearby{"friend", "Ally", {2, 0, 0}, false, {0, 0, 1}, {0, 0, 1}}),
    [](const ::testing::TestParamInfo<FoeNearby>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, and the
        // names must be unique. The row names are phrases, so each other character becomes an
        // underscore: "fallen foe" turns into "fallen_foe".
        std::string name = info.param.name;
        // The cast is needed because `std::isalnum` is undefined for negative values, which a
        // plain `char` may hold.
        std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
        return name;
    });

// 2 and 1 select their own modes, and every other value tried here, 0 as well as the out-of-range
// 7 and -1, falls back to `MeleeFwd`.
TEST(AttackTrigger, WhileAttackSetMapsTheWeaponsMode) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    for (auto [value, mode] : std::vector<std::pair<int, whileAtk>>{
             {2, whileAtk::WalkFree}, {1, whileAtk::Immobile}, {0, whileAtk::MeleeFwd}, {7, whileAtk::MeleeFwd}, {-1, whileAtk::MeleeFwd}}) {
        // Starts from a mode other than the expected one, so a call that changed nothing would
        // fail.
        attack.whileAttack = whileAtk::Immobile == mode ? whileAtk::WalkFree : whileAtk::Immobile;
        attack.WhileAttackSet(value);
        EXPECT_EQ(attack.whileAttack, mode) << value;
    }
}

// The request is made right after the knock-back begins. It must survive the flinch and be served
// once, while the motor keeps control throughout. `Immobile` rules out a lunge, so the x travelled
// comes from the knock-back alone.
TEST(AttackTrigger, FlinchKnocksBackAndHoldsAttacksButLeavesControl) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    attack.whileAttack = whileAtk::Immobile;
    auto* motor = attack.gameObject().getComponent<CharacterMotorC>();
    // Reached by name, as a hostile projectile sends it.
    attack.gameObject().sendMessage("Flinch", Json::array({Json::array({1, 0, 0})}));
    attack.StartHitting();
    // 0.1 s falls in the middle of the 0.2 s knock-back; the next 0.3 s run well past its end.
    w.step(0.1f);
    EXPECT_TRUE(attack.flinch);
    EXPECT_TRUE(w.ofType("attack").empty()) << "no attack while knocked back";
    EXPECT_TRUE(motor->canControl);
    w.step(0.3f);
    EXPECT_FALSE(attack.flinch);
    // 6 units per second for 0.2 s.
    EXPECT_NEAR(attack.transform().position().x, 1.2f, 0.15f);
    EXPECT_EQ(w.ofType("attack").size(), 1u) << "the held request is served after the knock-back";
}

// Each step plays the voice at its own index, and an empty entry plays nothing. The same flinch is
// then tried at health 100 and at health 0, where the hurt voice must stay silent.
TEST(AttackTrigger, VoicesFollowTheStepsAndTheHurtVoiceNeedsHealth) {
    struct Case {
        int health;
        std::vector<std::string> heard;
    };
    for (const Case& tc : {Case{100, {"step0", "step1", "ouch"}}, Case{0, {"step0", "step1"}}}) {
        CombatWorld w;
        AttackTriggerC& attack = w.fighter();
        attack.sound.attackComboVoice = {"step0", "step1", ""};
        attack.sound.hurtVoice = "ouch";
        for (float at : {0.0f, 0.3f, 0.6f}) {
            // `at` serves only to pick out the first round, which waits a single frame. The later
            // rounds wait 0.3 s, so the presses are spaced to continue the combo.
            w.step(at == 0 ? 0.02f : 0.3f);
            attack.StartHitting();
        }
        // Lets the third step and its recovery finish, about 0.6 s after its press, so that the
        // flinch does not cut into the combo.
        w.step(0.9f);
        attack.gameObject().getComponent<StatusC>()->health = tc.health;
        attack.Flinch(Vec3(1, 0, 0));
        w.step(0.3f);
        std::vector<std::string> heard;
        for (const Json& e : w.ofType("sound")) heard.push_back(e["clip"]);
        EXPECT_EQ(heard, tc.heard) << "health " << tc.health << ": the third step has no voice, skipped";
    }
}

// The cost is 10 and the comparison is strict: 10 mana is refused and 11 casts. Silence refuses
// the skill even with 50 mana.
TEST(AttackTrigger, SkillNeedsMoreManaThanItCostsAndNoSilence) {
    struct Case {
        int mana;
        bool silence;
        bool cast;
    };
    for (const Case& tc : {Case{10, false, false}, Case{11, false, true}, Case{50, true, false}}) {
        CombatWorld w;
        AttackTriggerC& attack = w.fighter();
        // The three lists are parallel, indexed by skill number. Only index 1 is filled, so a
        // "Bolt" proves that the number sent was used for all of them.
        attack.skillAnimation = {"", "attack2", ""};
        attack.skillPrefab = {{}, {"Bolt"}, {}};
        attack.manaCost = {0, 10, 0};
        auto* status = attack.gameObject().getComponent<StatusC>();
        status->mana = tc.mana;
        status->silence = tc.silence;
        w.step(0.05f);
        attack.gameObject().sendMessage("MagicSkill", Json::array({1}));
        w.step(1.2f);
        EXPECT_EQ(w.world.find("Bolt") != nullptr, tc.cast) << tc.mana << (tc.silence ? " silenced" : "");
        // Holds for the successful cast too: 11 mana stays 11.
        EXPECT_EQ(status->mana, tc.mana) << "casting checks mana, it takes none";
        EXPECT_FALSE(attack.isCasting);
    }
}

// An index past the end of the skill lists must be caught before they are read, leaving a log line
// and no object.
TEST(AttackTrigger, ASkillOutsideTheListsIsRefused) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    attack.castSkill(5);
    w.step(0.5f);
    EXPECT_TRUE(w.logged("there is no skill 5"));
    EXPECT_TRUE(w.made.empty());
}

// The states the enemy registry can be in when the take-down is triggered: nothing registered, an
// enemy registered and since destroyed, or one still in the world.
enum class Registered { None, Destroyed, Live };

class KillFromBehind : public ::testing::TestWithParam<Registered> {};

TEST_P(KillFromBehind, TakesDownOnlyALiveRegisteredEnemy) {
    CombatWorld w;
    AttackTriggerC& attack = w.fighter();
    GameObject& button = w.world.createObject("KillButton");
    attack.m_KillButton = &button;
    GameObject& enemy = w.world.createObject("Bully");
    enemy.setTag("Enemy2");
    enemy.transform().setPosition(Vec3(5, 0, 5));
    auto* capsule = enemy.addComponent<CapsuleCollider>();
    if (GetParam() != Registered::None) EnemyManager::setEnemy(&enemy);
    // The enemy is destroyed while registered, and the frames let the destruction complete. The
    // registry must then report null rather than a stale pointer.
    if (GetParam() == Registered::Destroyed) {
        w.world.destroy(enemy);
        w.step(0.05f);
    }
    attack.KillEnemyFromBehind();
    w.step(2.1f);
    // The button is hidden in all three cases, even when there was nobody to take down.
    EXPECT_FALSE(button.activeSelf());
    const bool live = GetParam() == Registered::Live;
    EXPECT_EQ(w.ofType("kill_behind").size(), live ? 1u : 0u);
    if (live) {
        // The player is placed half a unit from the enemy along +z: from (5, 0, 5) to (5, 0, 5.5).
        EXPECT_NEAR(glm::distance(attack.transform().position(), Vec3(5, 0, 5.5f)), 0.f, 1e-4f);
        // `capsule` may be read only in the live case; in the destroyed case it has gone along
        // with its enemy.
        EXPECT_FALSE(capsule->enabled());
        EXPECT_EQ(EnemyManager::getEnemy(), &enemy);
    } else {
        EXPECT_NEAR(glm::length(attack.transform().position()), 0.f, 1e-4f) << "the player stays put";
        EXPECT_EQ(EnemyManager::getEnemy(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Registry, KillFromBehind, ::testing::Values(Registered::None, Registered::Destroyed, Registered::Live));

// A bump into an "Enemy2" shows the take-down button even when another component of the player
// (the town's controller, which a player kept from the town brings along) registered it first.
TEST(KillPrompt, ABumpShowsTheButtonWhoeverRegisteredTheEnemy) {
    for (bool registeredFirst : {false, true}) {
        CombatWorld w;
        AttackTriggerC& attack = w.fighter();
        GameObject& button = w.world.createObject("KillButton");
        button.setActive(false);
        auto* prompt = attack.gameObject().addComponent<KillPromptC>();
        prompt->m_KillButton = &button;
        GameObject& bully = w.world.createObject("Bully");
        bully.setTag("Enemy2");
        GameObject& fence = w.world.createObject("Fence");
        // Plays the part of the other component that registers the enemy first. The prompt must
        // not take an enemy that is already registered as a reason to leave the button hidden.
        if (registeredFirst) EnemyManager::setEnemy(&bully);
        prompt->onTriggerEnter(*fence.addComponent<BoxCollider>());
        EXPECT_FALSE(button.activeSelf()) << "a fence is no enemy";
        prompt->onTriggerEnter(*bully.addComponent<CapsuleCollider>());
        EXPECT_TRUE(button.activeSelf()) << registeredFirst;
        EXPECT_EQ(EnemyManager::getEnemy(), &bully);
        // The registry is static and shared by all worlds, so the entry is dropped before this
        // round's `bully` goes away.
        EnemyManager::removeEnemy();
    }
}

// The player's box spans z -0.5 to 0.5 and stands between the camera at z -4 and the wall, whose
// near face is at z 11.5. If the ray stopped at the box, the aim would lie behind the attack point
// at z 1 and `facing.z` would be negative.
TEST(AttackTrigger, RaycastAimLooksPastThePlayersOwnColliders) {
    CombatWorld w;
    auto physics = std::make_unique<PhysicsWorld>(w.world);
    AttackTriggerC& attack = w.fighter();
    attack.aimingType = AimType::Raycast;
    auto* body = attack.gameObject().addComponent<BoxCollider>();
    body->size = Vec3(1, 2, 1);
    body->center = Vec3(0, 1, 0);
    GameObject& cam = w.world.createObject("Camera");
    cam.transform().setPosition(Vec3(0, 1, -4));
    cam.addComponent<Camera>();
    attack.Maincam = &cam;
    GameObject& wall = w.world.createObject("Wall");
    wall.transform().setPosition(Vec3(0, 1, 12));
    wall.addComponent<BoxCollider>()->size = Vec3(20, 20, 1);
    w.step(0.05f);
    const Vec3 facing = attack.attackPoint->transform().forward();
    // The attack point at (0, 1, 1) looks at the wall straight ahead, not back at the player.
    EXPECT_GT(facing.z, 0.99f);
    // Removes the colliders while `physics` is still alive, as it is destroyed before `w`.
    w.world.clear();
}

} // namespace
} // namespace pw::test
