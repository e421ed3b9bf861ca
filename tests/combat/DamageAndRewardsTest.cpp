// Projectiles, fragments, hazard volumes, rewards, the special attack and the lookout volume,
// through their components: flight and walls, whom a projectile hurts, damage per entry,
// experience once, what the player's approach sets going.

#include "CombatWorld.h"

#include "combat/Projectiles.h"
#include "combat/Training.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/ui/Joystick.h"

#include <memory>

namespace pw::test {
namespace {

// Builds a shot whose total damage is set directly, so the expected health follows without any
// strength calculation. It has no collider: tests either deliver the contact themselves with
// `sendTriggerEnter` or add a collider and a physics world.
GameObject& projectile(CombatWorld& w, const char* shooterTag, int damage, bool penetrate = false) {
    GameObject& o = w.world.createObject("Shot");
    auto* status = o.addComponent<BulletStatusC>();
    status->shooterTag = shooterTag;
    status->totalDamage = damage;
    status->penetrate = penetrate;
    status->Popup.name = "Popup";
    status->hitEffect.name = "Spark";
    o.addComponent<BulletShotC>();
    return o;
}

TEST(BulletShot, FliesItsSpeedForItsLifeThenGoes) {
    CombatWorld w;
    GameObject& shot = projectile(w, "Player", 10);
    // Turns false once the object is destroyed, whereas `shot` would dangle. The position is
    // therefore read at 0.5 s, within the 1 s life, and only `ref` is used after 1.1 s.
    Ref<GameObject> ref(shot);
    w.step(0.5f);
    // 0.5 s at 20 units per second gives 10. The tolerance of 0.4 allows for one frame of travel,
    // about 0.33.
    EXPECT_NEAR(shot.transform().position().z, 10.f, 0.4f) << "20 units per second along its forward axis";
    w.step(0.6f);
    EXPECT_FALSE(ref) << "gone after its 1 s life";
}

TEST(BulletShot, AWallStopsItWithItsHitEffect) {
    CombatWorld w;
    GameObject& shot = projectile(w, "Player", 10);
    Ref<GameObject> ref(shot);
    GameObject& wall = w.world.createObject("Wall");
    wall.setTag("Wall");
    auto* wallPart = wall.addComponent<CharacterMotorC>(); // any component stands for its collider
    w.step(0.05f);
    w.world.sendTriggerEnter(shot, *wallPart);
    w.step(0.05f);
    EXPECT_FALSE(ref);
    // The whole list is compared, so a damage pop-up on a wall would fail the test as well.
    EXPECT_EQ(w.made, std::vector<std::string>{"Spark"});
}

// At 20 units per second the shot reaches the wall's near face at z 5.75 after about 0.29 s and
// would reach the enemy at z 9 after 0.45 s. Both fall within the half second simulated, so the
// enemy's full health is due to the wall and not to lack of time.
TEST(BulletShot, InPhysicsAWallStopsItBeforeWhatStandsBehind) {
    CombatWorld w;
    auto physics = std::make_unique<PhysicsWorld>(w.world);
    GameObject& shot = projectile(w, "Player", 30);
    shot.addComponent<SphereCollider>()->isTrigger = true;
    Ref<GameObject> ref(shot);
    GameObject& wall = w.world.createObject("GardenWall");
    wall.setTag("Wall");
    wall.transform().setPosition(Vec3(0, 0, 6));
    wall.addComponent<BoxCollider>()->size = Vec3(4, 4, 0.5f);
    StatusC& enemy = w.target("Scarecrow", "Enemy");
    enemy.transform().setPosition(Vec3(0, 0, 9));
    enemy.gameObject().addComponent<CapsuleCollider>();
    w.step(0.5f);
    EXPECT_FALSE(ref) << "the wall at 6 units took the projectile within its first half second";
    EXPECT_EQ(enemy.health, 100);
    EXPECT_EQ(w.made, std::vector<std::string>{"Spark"});
    // Empties the world while `physics` still exists; being declared later than `w`, it is
    // destroyed earlier.
    w.world.clear();
}

// One meeting of a 30-damage shot with a target at 100 health. `projectileLeft` tells whether the
// shot outlives the contact.
struct Contact {
    const char* shooter;
    const char* target;
    bool penetrate;
    int healthLeft;
    bool projectileLeft;
};

class ProjectileContact : public ::testing::TestWithParam<Contact> {};

// "Player" and "Ally" form one side and "Enemy" the other. A contact within a side neither hurts
// nor uses up the shot. Across sides the target drops from 100 to 70 and the shot goes, unless it
// penetrates.
TEST_P(ProjectileContact, HurtsOnlyTheOtherSide) {
    const Contact& tc = GetParam();
    CombatWorld w;
    GameObject& shot = projectile(w, tc.shooter, 30, tc.penetrate);
    Ref<GameObject> ref(shot);
    StatusC& target = w.target("Target", tc.target);
    w.step(0.02f);
    w.world.sendTriggerEnter(shot, target);
    w.step(0.02f);
    EXPECT_EQ(target.health, tc.healthLeft);
    EXPECT_EQ(bool(ref), tc.projectileLeft);
    // Derived from the expected health, so rows left at 100 also check that no hit event was sent.
    const bool hurt = tc.healthLeft < 100;
    EXPECT_EQ(w.ofType("hit").size(), hurt ? 1u : 0u);
    if (hurt) {
        EXPECT_EQ(w.ofType("hit")[0]["damage"], 30);
        GameObject* popup = w.world.find("Popup");
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->getComponent<DamagePopupC>()->damage, "30");
    }
}

INSTANTIATE_TEST_SUITE_P(Sides, ProjectileContact,
                         ::testing::Values(Contact{"Player", "Enemy", false, 70, false}, Contact{"Player", "Player", false, 100, true},
                                           Contact{"Player", "Ally", false, 100, true}, Contact{"Enemy", "Player", false, 70, false},
                                           Contact{"Enemy", "Ally", true, 70, true}, Contact{"Enemy", "Enemy", false, 100, true}));

// The fragment takes over its master's total damage and shooter tag during the first frame, so
// that frame must run before the contact. The enemy's 42 then leaves the player at 100 - 42 = 58.
TEST(BulletChild, FragmentCarriesItsMastersDamageAndSide) {
    CombatWorld w;
    GameObject& master = projectile(w, "Enemy", 42);
    GameObject& fragment = w.world.createObject("Fragment");
    auto* own = fragment.addComponent<BulletStatusC>();
    fragment.addComponent<BulletChildGetDamageC>()->master = &master;
    w.step(0.02f);
    EXPECT_EQ(own->totalDamage, 42);
    EXPECT_EQ(own->shooterTag, "Enemy");
    StatusC& player = w.target("Hero", "Player");
    w.world.sendTriggerEnter(fragment, player);
    EXPECT_EQ(player.health, 58);
}

// Each entry costs a player 50: 200 falls to 150, then to 100, and the fourth entry brings 0 and
// death. An "Enemy" loses nothing however often it enters.
TEST(DamageArea, HurtsThePlayerOncePerEntry) {
    struct Case {
        const char* tag;
        int entries;
        int healthLeft;
        bool dead;
    };
    for (const Case& tc : {Case{"Player", 1, 150, false}, Case{"Player", 2, 100, false}, Case{"Enemy", 2, 200, false},
                           Case{"Player", 5, 0, true}}) {
        CombatWorld w;
        GameObject& area = w.world.createObject("Lava");
        area.addComponent<DamageAreaC>();
        StatusC& victim = w.target("Victim", tc.tag, 200);
        Ref<GameObject> ref(victim.gameObject());
        // The fatal entry destroys the victim, so `ref` ends the loop before a fifth entry could
        // reach a dead object.
        for (int i = 0; i < tc.entries && ref; ++i) {
            w.world.sendTriggerEnter(area, victim);
            w.step(0.1f); // staying inside does nothing more
        }
        if (tc.dead) {
            EXPECT_FALSE(ref) << "a player worn down to 0 dies";
            EXPECT_EQ(w.ofType("death").size(), 1u);
        } else {
            EXPECT_EQ(victim.health, tc.healthLeft) << tc.tag << " x" << tc.entries;
        }
    }
}

// Level 1 ends at 100 experience and the surplus carries over: 90 + 20 = 110 gives level 2 with 10
// left. With no object tagged "Player" the reward goes to nobody and sends no event.
TEST(GainEXP, RewardsThePlayerOnceWhenTheRewardAppears) {
    struct Case {
        bool playerThere;
        int exp;
        int gain;
        int expAfter;
        int levelAfter;
    };
    for (const Case& tc : {Case{true, 0, 20, 20, 1}, Case{true, 90, 20, 10, 2}, Case{false, 0, 20, 0, 1}}) {
        CombatWorld w;
        StatusC& hero = w.target("Hero", tc.playerThere ? "Player" : "Ally");
        hero.exp = tc.exp;
        GameObject& reward = w.world.createObject("Reward");
        reward.addComponent<GainEXPC>()->expGain = tc.gain;
        w.step(0.2f);
        EXPECT_EQ(hero.exp, tc.expAfter);
        EXPECT_EQ(hero.level, tc.levelAfter);
        EXPECT_EQ(w.ofType("exp_gain").size(), tc.playerThere ? 1u : 0u);
    }
}

// The bound call adds 1 experience to a bystander, whose `exp` thus counts the calls. Three calls
// stay far below the 100 needed for a level, which would upset the count.
TEST(PlayerNear, ThePlayerStepsInAndTheCallsRunOnceOrEveryTime) {
    struct Case {
        const char* tag;
        bool once;
        int entries;
        int calls; ///< times the bound call ran
    };
    for (const Case& tc : {Case{"Player", true, 3, 1}, Case{"Player", false, 3, 3}, Case{"Enemy", true, 2, 0}}) {
        CombatWorld w;
        StatusC& counter = w.target("Counter", "Ally");
        GameObject& lookout = w.world.createObject("Lookout");
        auto* near = lookout.addComponent<PlayerNearC>();
        near->once = tc.once;
        near->onEnter.push_back(Binding{&counter, "gainEXP", Json::array({1})});
        StatusC& visitor = w.target("Visitor", tc.tag);
        for (int i = 0; i < tc.entries; ++i) {
            w.world.sendTriggerEnter(lookout, visitor);
            w.step(0.05f);
        }
        EXPECT_EQ(counter.exp, tc.calls) << tc.tag << (tc.once ? " once" : " every time");
    }
}

// A launch sets the speeds of both joystick targets to 0 and blocks further launches for 3 s. The
// speeds then become 80 and 16 whatever they were before; starting from 5 and 7 shows that the old
// values are not restored.
TEST(SpecialAttack, LaunchLocksTheJoystickForThreeSecondsAndRefusesAnother) {
    CombatWorld w;
    GameObject& stickObject = w.world.createObject("Joystick");
    auto* stick = stickObject.addComponent<Joystick>();
    GameObject& hero = w.world.createObject("Hero");
    stick->targets = {JoystickTarget{&hero, JoystickAxis::Horizontal}, JoystickTarget{&hero, JoystickAxis::Vertical}};
    stick->targets[0].speed = 5;
    stick->targets[1].speed = 7;
    GameObject& point = w.world.createObject("Point");
    point.transform().setPosition(Vec3(1, 0, 2));
    auto* special = hero.addComponent<SpecialAttackC>();
    special->attackPrefabs = {{"Slash"}, {"Bolt"}};
    special->joystick = &stickObject;

    special->launchAttack(0, &point, {"Spark"});
    EXPECT_EQ(w.made, (std::vector<std::string>{"Slash", "Spark"}));
    EXPECT_EQ(stick->targets[0].speed, 0.f);
    EXPECT_EQ(stick->targets[1].speed, 0.f);
    w.step(1.0f);
    special->launchAttack(1, &point, {});
    EXPECT_EQ(w.made.size(), 2u) << "a second launch within 3 s does nothing";
    // Brings the total to 3.1 s since the first launch. The refused attempt at 1 s must not have
    // restarted the wait.
    w.step(2.1f);
    EXPECT_TRUE(special->allowAttack);
    EXPECT_EQ(stick->targets[0].speed, 80.f);
    EXPECT_EQ(stick->targets[1].speed, 16.f);
    special->launchAttack(1, &point, {});
    EXPECT_EQ(w.made.back(), "Bolt");
}

// With one template only type 0 is valid; 1 is just past the end and -1 lies below the range. A
// refusal must leave `allowAttack` true, or a bad type would block the next valid launch.
TEST(SpecialAttack, AnAttackTypeWithoutATemplateIsRefusedWithoutLocking) {
    CombatWorld w;
    GameObject& hero = w.world.createObject("Hero");
    auto* special = hero.addComponent<SpecialAttackC>();
    special->attackPrefabs = {{"Slash"}};
    for (int type : {1, 2, -1}) {
        special->launchAttack(type, &hero, {});
        EXPECT_TRUE(special->allowAttack) << type;
    }
    EXPECT_TRUE(w.made.empty());
    EXPECT_TRUE(w.logged("no special attack of type 2"));
}

} // namespace
} // namespace pw::test
