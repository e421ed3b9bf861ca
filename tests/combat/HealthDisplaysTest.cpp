// The health displays in small worlds: the status panel's bars and numbers, the health fill, the
// heal of eating and potions, and the enemy's bar shown for a while after each hit.

#include "CombatWorld.h"

#include "combat/GameData.h"
#include "combat/HealthDisplays.h"
#include "platform/ui/Image.h"
#include "platform/ui/Ui.h"
#include "player/PlayerInputControllerC.h"

#include <cmath>

namespace pw::test {
namespace {

// The fill is health over maximum, held between 0 and 1, except that a very small share is drawn
// as empty. The first two rows pin that cutoff from both sides: 15 / 200 = 0.075 gives 0, while 16
// / 200 = 0.08 is shown as it is.
TEST(HealthDisplay, TheHealthFillFollowsTheMaximumAndNeverGoesUndefined) {
    struct Case {
        int health, maxHealth;
        float fill;
    } cases[] = {
        {15, 200, 0.f},    // 0.075 shows empty
        {16, 200, 0.08f},
        {100, 100, 1.f},   // full whatever the maximum
        {50, 100, 0.5f},
        {300, 300, 1.f},
        {250, 200, 1.f},   // above the maximum: full, not more
        {-5, 200, 0.f},
        {10, 0, 0.f},      // no maximum: empty, not NaN
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the health, the fill and the components of one case out
        // of the next.
        CombatWorld w;
        StatusC& player = w.target("Player", "Player");
        player.maxHealth = c.maxHealth;
        player.health = c.health;
        GameObject& bar = w.world.createObject("HealthFill");
        auto* image = bar.addComponent<Image>();
        auto* display = player.gameObject().addComponent<NewHealthBarC>();
        display->health = image;
        // One frame has to be enough: the expected fill is the final value, so a bar that eased
        // towards it over several frames would fail here.
        w.step(1.f / 60);
        // A NaN would fail the comparison below as well, but this check names the cause, a
        // division by a maximum of zero.
        EXPECT_FALSE(std::isnan(image->fillAmount));
        EXPECT_NEAR(image->fillAmount, c.fill, 1e-4f) << c.health << " of " << c.maxHealth;
        EXPECT_NEAR(display->healthChange, c.fill, 1e-4f);
    }
}

// Stamina is read from the input controller, not from the status. A negative value (-15), a
// maximum of zero and a player without a controller must all give an empty fill.
TEST(HealthDisplay, TheStaminaFillIsThePlayersStaminaOverItsMaximum) {
    struct Case {
        bool controller;
        float stamina, maxStamina, fill;
    } cases[] = {
        {true, 25, 100, 0.25f}, {true, 100, 100, 1.f}, {true, -15, 100, 0.f}, {true, 50, 0, 0.f}, {false, 0, 0, 0.f},
    };
    for (const Case& c : cases) {
        CombatWorld w;
        StatusC& player = w.target("Player", "Player");
        auto* controller = c.controller ? player.gameObject().addComponent<PlayerInputControllerC>() : nullptr;
        GameObject& bar = w.world.createObject("StaminaFill");
        auto* image = bar.addComponent<Image>();
        auto* display = player.gameObject().addComponent<NewHealthBarC>();
        display->stamina = image;
        w.step(1.f / 60); // the controller starts full
        // The stamina is written between two steps because the controller fills it up when it
        // starts. Values set before the first step would be overwritten, and the case would
        // measure a full bar.
        if (controller) {
            controller->maxStamina = c.maxStamina;
            controller->stamina = c.stamina;
        }
        w.step(1.f / 60);
        EXPECT_NEAR(image->fillAmount, c.fill, 1e-4f) << c.stamina << " of " << c.maxStamina;
    }
}

// The result is the smaller of health plus amount and the maximum: 150 + 40 = 190 stays, 170 + 40
// = 210 becomes 200. Health that starts above the maximum is brought down to it, so 250 ends at
// 200 although it was a heal.
TEST(HealthDisplay, HealingStopsAtTheMaximum) {
    struct Case {
        int health, amount, maxHealth, after;
    } cases[] = {
        {180, 40, 200, 200}, {150, 40, 200, 190}, {170, 40, 200, 200}, {250, 40, 200, 200}, {0, 40, 200, 40},
    };
    for (const Case& c : cases) {
        CombatWorld w;
        StatusC& player = w.target("Player", "Player");
        player.maxHealth = c.maxHealth;
        player.health = c.health;
        auto* display = player.gameObject().addComponent<NewHealthBarC>();
        w.step(1.f / 60);
        display->increaseHealth(c.amount);
        EXPECT_EQ(player.health, c.after) << c.health << " + " << c.amount;
        // The ASSERT ends the test here if no heal was recorded, because back() on the next line
        // needs at least one entry.
        ASSERT_FALSE(w.ofType("heal").empty());
        // The event carries the health after the limit is applied, not the amount asked for: 180 +
        // 40 reports 200.
        EXPECT_EQ(w.ofType("heal").back()["health"], c.after);
    }
}

// The display decides by the object's name whether something is a potion, and the PotionC
// component only adds a table row. Row 0 gives 100 + 75 = 175 health and 20 + 15 = 35 mana. Row 7
// is not in the table, so the plain 40 applies and gives 140, yet the potion is still used up as
// an item.
TEST(HealthDisplay, PotionsHealByNameAndAnItemRowIsDrunkOnce) {
    struct Case {
        const char* name;
        int row; ///< usable row of the table, -1: a bare potion
        int health, mana;  ///< after the first touch, from 100 of 300 and 20 of 100
        int secondHealth;  ///< after a second touch
        bool gone;
    } cases[] = {
        {"PotionC", -1, 140, 20, 180, false},       // a bare potion heals 40 and stays
        {"PotionC(Clone)", -1, 140, 20, 180, false},
        {"Potion", -1, 100, 20, 100, false},        // any other name does nothing
        {"PotionC", 0, 175, 35, 175, true},         // the row's numbers, then it is gone
        {"PotionC", 7, 140, 20, 140, true},         // no such row: the plain heal, once
    };
    for (const Case& c : cases) {
        CombatWorld w;
        StatusC& player = w.target("Player", "Player", 300);
        player.health = 100;
        player.mana = 20;
        auto* display = player.gameObject().addComponent<NewHealthBarC>();
        GameObject& table = w.world.createObject("Items");
        auto* items = table.addComponent<ItemDataC>();
        items->usableItem[0].hpRecover = 75;
        items->usableItem[0].mpRecover = 15;
        GameObject& potion = w.world.createObject(c.name);
        // The Ref turns false once the potion is destroyed, so the test can ask whether it is gone
        // without touching a dead object through the plain reference.
        Ref<GameObject> ref(potion);
        auto* part = potion.addComponent<CharacterMotorC>(); // stands for its collider
        if (c.row >= 0) {
            auto* p = potion.addComponent<PotionC>();
            p->usableItem = c.row;
        }
        w.step(1.f / 60);
        display->onTriggerEnter(*part);
        EXPECT_EQ(player.health, c.health) << c.name << " row " << c.row;
        EXPECT_EQ(player.mana, c.mana) << c.name << " row " << c.row;
        // No frame runs between the two touches, so a used potion may still exist here. It must
        // then heal nothing more: row 0 stays at 175, while the bare potion goes from 140 to 180.
        if (ref) display->onTriggerEnter(*part);
        // A destroyed object may last until the frame ends, so the check that the potion is gone
        // comes after this step.
        w.step(1.f / 60);
        EXPECT_EQ(player.health, c.secondHealth) << c.name << " row " << c.row << ", touched again";
        EXPECT_EQ(!ref, c.gone);
    }
}

/// A status panel over a player on a 1280 x 720 screen.
struct PanelWorld : CombatWorld {
    // The Ui is built after the CombatWorld base and destroyed before it, so the world it refers
    // to outlives it.
    Ui ui{world};
    // Finds the first draw command of a kind whose top left corner lies within 0.01 of the given
    // point, or returns null. The pointer leads into the current draw list, so look it up after
    // the step and do not keep it across another one.
    [[nodiscard]] const UiDrawCommand* at(UiDrawCommand::Kind kind, float x, float y) const {
        for (const UiDrawCommand& c : ui.drawList().commands)
            if (c.kind == kind && std::abs(c.rect.x - x) < 0.01f && std::abs(c.rect.y - y) < 0.01f) return &c;
        return nullptr;
    }
};

// A full bar is 160 wide, and the width is that times value over maximum: 75 of 200 gives 60. A
// value above the maximum stops at 160 and a maximum of zero gives 0. The three bars share x = 152
// and lie 23 apart, at y = 48, 71 and 94.
TEST(StatusPanel, BarsAreAPercentOfTheirMaximumAndTheNumbersSitOnThem) {
    struct Case {
        int value, maximum;
        float width;
    } cases[] = {
        {50, 100, 80}, {100, 100, 160}, {75, 200, 60}, {0, 100, 0}, {20, 0, 0}, {150, 100, 160},
    };
    for (const Case& c : cases) {
        PanelWorld w;
        StatusC& player = w.target("Husband", "Player");
        player.health = player.mana = player.exp = c.value;
        player.maxHealth = player.maxMana = player.maxExp = c.maximum;
        w.world.createObject("Panel").addComponent<HealthBarC>();
        w.step(1.f / 60);
        // This text labels the failures and also supplies the expected number further down, so its
        // format, value first and then a space, matters to the test.
        const std::string what = std::to_string(c.value) + " of " + std::to_string(c.maximum);
        const UiDrawCommand* hp = w.at(UiDrawCommand::Kind::Rect, 152, 48);
        const UiDrawCommand* mp = w.at(UiDrawCommand::Kind::Rect, 152, 71);
        const UiDrawCommand* exp = w.at(UiDrawCommand::Kind::Rect, 152, 94);
        // A bar of width 0 must still be in the draw list, otherwise 0 of 100 would stop here.
        ASSERT_TRUE(hp && mp && exp) << what;
        EXPECT_FLOAT_EQ(hp->rect.width, c.width) << what;
        EXPECT_FLOAT_EQ(mp->rect.width, c.width) << what;
        EXPECT_FLOAT_EQ(exp->rect.width, c.width) << what;
        EXPECT_FLOAT_EQ(hp->rect.height, 19);
        EXPECT_FLOAT_EQ(exp->rect.height, 8);
        // The text starts at the same corner as the health bar, so only the kind tells the two
        // commands apart.
        const UiDrawCommand* hpText = w.at(UiDrawCommand::Kind::Text, 152, 48);
        ASSERT_TRUE(hpText);
        // Cuts the label at its first space, so "75 of 200" becomes "75/200". The number is not
        // limited as the bar is: 150 of 100 reads "150/100" over a bar of 160.
        EXPECT_EQ(hpText->text, what.substr(0, what.find(' ')) + "/" + std::to_string(c.maximum));
        EXPECT_FLOAT_EQ(hpText->rect.width, 160) << "the text spans a full bar";
    }
}

// The panel exists before the player does. It has to draw nothing at first and keep looking in
// later frames, since a search made only at the start would never find this player.
TEST(StatusPanel, DrawsTheFrameAndLevelAndNothingWithoutAPlayer) {
    PanelWorld w;
    GameObject& panel = w.world.createObject("Panel");
    panel.addComponent<HealthBarC>();
    w.step(1.f / 60);
    EXPECT_TRUE(w.ui.drawList().commands.empty()) << "no object is tagged Player";

    StatusC& player = w.target("Husband", "Player");
    player.level = 7;
    w.step(1.f / 60);
    const UiDrawCommand* frame = w.at(UiDrawCommand::Kind::Rect, 20, 20);
    ASSERT_TRUE(frame) << "the player is found when it turns up";
    EXPECT_FLOAT_EQ(frame->rect.width, 310);
    EXPECT_FLOAT_EQ(frame->rect.height, 115);
    const UiDrawCommand* level = w.at(UiDrawCommand::Kind::Text, 24, 86);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->text, "7");
}

TEST(StatusPanel, StaysBelowABannerAtTheTop) {
    PanelWorld w;
    w.target("Husband", "Player");
    w.world.createObject("Panel").addComponent<HealthBarC>();
    // The strip is reserved before the first frame. The frame normally starts at y = 20, so a
    // strip of 100 puts it at 20 + 100 = 120.
    w.ui.setReservedStrips(100, 0);
    w.step(1.f / 60);
    EXPECT_TRUE(w.at(UiDrawCommand::Kind::Rect, 20, 120)) << "the frame moves down by the banner's strip";
    // The old position must be empty too, or a panel drawn twice would pass.
    EXPECT_FALSE(w.at(UiDrawCommand::Kind::Rect, 20, 20));
}

/// The player with its enemy bar, and an enemy the player's slashes hurt.
struct EnemyBarWorld : CombatWorld {
    // Members are set up in the order written here. The player has to come before the display,
    // which is added to the player's object, and the constructor then links the display to the
    // bar.
    StatusC& player = target("Husband", "Player", 300);
    StatusC& enemy = target("Monster", "Enemy", 60);
    Image* bar = world.createObject("EnemyBar").addComponent<Image>();
    ShowEnemyHealthC* display = player.gameObject().addComponent<ShowEnemyHealthC>();
    EnemyBarWorld() { display->HealthBar = bar; }

    // Sends the damage through a real shot instead of lowering the health directly, because the
    // display learns of an enemy from the shot's hit. The trigger is called by hand, so the shot
    // needs no movement or collision.
    void hit(int damage, StatusC& who) {
        GameObject& shot = world.createObject("Slash");
        auto* b = shot.addComponent<BulletStatusC>();
        b->shooter = &player.gameObject();
        b->shooterTag = "Player";
        b->totalDamage = damage;
        b->onTriggerEnter(*who.gameObject().getComponent<StatusC>());
    }
    [[nodiscard]] bool shown() const { return bar->gameObject().activeSelf(); }
};

// A hit restarts the seven seconds instead of adding to them: hits at 0.5 and 5 hide the bar at 5
// + 7 = 12, not at 7.5 or 14.5. The gaps between hits stay below 7 s, so the bar never disappears
// in the middle of a case.
TEST(EnemyBar, ShowsForSevenSecondsAfterTheLastHit) {
    struct Case {
        std::vector<float> hits; ///< seconds into the run
        float hiddenAt;          ///< the last hit plus 7 s
    } cases[] = {{{0.5f}, 7.5f}, {{0.5f, 5.f}, 12.f}, {{0.5f, 3.f, 9.f}, 16.f}};
    for (const Case& c : cases) {
        EnemyBarWorld w;
        w.step(0.1f);
        EXPECT_FALSE(w.shown()) << "hidden on start";
        // Counts the time run so far, so that the hit times, given from the start of the run, can
        // be turned into step lengths. Every step up to the last hit has to be added to it.
        float t = 0.1f;
        for (float at : c.hits) {
            w.step(at - t);
            t = at;
            w.hit(5, w.enemy);
            w.step(1.f / 60);
            t += 1.f / 60;
            EXPECT_TRUE(w.shown()) << "after the hit at " << at;
        }
        // Stops 0.15 s before the expected moment, and the next step ends 0.15 s after it. For 7.5
        // the bar is checked at 7.35 and 7.65, which leaves room for frame rounding.
        w.step(c.hiddenAt - 0.15f - t);
        EXPECT_TRUE(w.shown()) << "just before " << c.hiddenAt;
        w.step(0.3f);
        EXPECT_FALSE(w.shown()) << "just after " << c.hiddenAt;
        EXPECT_FALSE(w.display->show);
        // Further hits while the bar is up extend its time without another event, so three hits
        // still give two.
        EXPECT_EQ(w.ofType("enemy_bar").size(), 2u) << "shown once and hidden once";
    }
}

TEST(EnemyBar, FillsWithTheEnemysHealthNowAndEmptiesWhenItIsGone) {
    EnemyBarWorld w;
    // Without defence the whole 15 points arrive, which makes the expected fill (60 - 15) / 60 =
    // 0.75 exact.
    w.enemy.def = 0;
    w.hit(15, w.enemy);
    // The maximum and the name are stored during the hit itself, before any frame runs. Only the
    // fill waits for the next step.
    EXPECT_EQ(w.display->maxHp, 60);
    EXPECT_EQ(w.display->enemyName, "Monster");
    w.step(1.f / 60);
    EXPECT_NEAR(w.bar->fillAmount, 45.f / 60, 1e-4f) << "the health after the hit, on the first frame";
    // 100 is more than the 45 health left. After this the enemy's object may be gone, so the test
    // reads only the bar and no longer touches w.enemy.
    w.hit(100, w.enemy); // it dies and goes
    w.step(0.5f);
    EXPECT_TRUE(w.shown()) << "the bar stays its time";
    EXPECT_FLOAT_EQ(w.bar->fillAmount, 0);
    // Together with the half second before, 7.5 s have passed since the last hit, beyond the bar's
    // 7.
    w.step(7.f);
    EXPECT_FALSE(w.shown());
}

TEST(EnemyBar, OnlyThePlayersHitsOnEnemiesShowIt) {
    EnemyBarWorld w;
    StatusC& friendly = w.target("Dog", "Ally", 50);
    w.hit(5, friendly); // a player's shot does not hurt an ally
    // The shot is built by hand because hit() always names the player as the shooter, and this one
    // has to come from the enemy.
    GameObject& shot = w.world.createObject("Claw");
    auto* b = shot.addComponent<BulletStatusC>();
    b->shooter = &w.enemy.gameObject();
    b->shooterTag = "Enemy";
    b->totalDamage = 5;
    b->onTriggerEnter(w.player);
    w.step(0.1f);
    EXPECT_FALSE(w.shown());
    EXPECT_TRUE(w.ofType("enemy_bar").empty());
}

TEST(EnemyBar, AMaximumOfZeroShowsAnEmptyBar) {
    EnemyBarWorld w;
    // GetHP is called directly so that it receives a maximum of 0, since a hit on this enemy would
    // pass its 60. The bar must still appear, with the division by zero caught.
    w.display->GetHP(0, w.enemy.gameObject(), "Monster");
    w.step(1.f / 60);
    EXPECT_TRUE(w.shown());
    EXPECT_FALSE(std::isnan(w.bar->fillAmount));
    EXPECT_FLOAT_EQ(w.bar->fillAmount, 0);
}

} // namespace
} // namespace pw::test
