// The vehicle selection screen: the carousel rules, moving through the positions, purchase,
// auto-unlock, the rewarded unlock, the back key and the camera glide.

#include "MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/gameplay.h"

#include <cmath>

using namespace pw;
using State = gameplay::VehicleState;
using Buy = gameplay::BuyOutcome;

// [SECTION] rules ----------------------------------------------------------------------------------

struct RuleCase {
    // The level only feeds vehicleState and the score only feeds buyOutcome; neither rule sees the
    // other's number.
    int position, totalScore, level;
    bool owned;
    State state;
    Buy buy;
};

TEST(GameplayRules, StateAndBuyOutcomeByScoreLevelAndOwnership) {
    // The two answers are independent, so an unlocked vehicle can still report NotEnoughScore:
    // position 1 at level 4 with score 0 is playable but not affordable. Ownership doesn't change
    // the buy outcome either. A caller has to look at the state first and ask about buying only
    // when the vehicle is locked.
    const RuleCase cases[] = {
        // Position 0 is always free.
        {0, 0, 0, false, State::Unlocked, Buy::Play},
        {0, 99999, 9, false, State::Unlocked, Buy::Play},
        // Fresh install: 1..3 locked, nothing affordable.
        {1, 0, 0, false, State::Locked, Buy::NotEnoughScore},
        {2, 0, 0, false, State::Locked, Buy::NotEnoughScore},
        {3, 0, 0, false, State::Locked, Buy::NotEnoughScore},
        // Prices are inclusive: exactly the price buys.
        {1, 1199, 0, false, State::Locked, Buy::NotEnoughScore},
        {1, 1200, 0, false, State::Locked, Buy::Buyable},
        {2, 1999, 0, false, State::Locked, Buy::NotEnoughScore},
        {2, 2000, 0, false, State::Locked, Buy::Buyable},
        {3, 2999, 9, false, State::Locked, Buy::NotEnoughScore},
        {3, 3000, 9, false, State::Locked, Buy::Buyable},
        // Auto-unlock: position 1 once "Level" > 3, position 2 once > 6, position 3 never.
        {1, 0, 3, false, State::Locked, Buy::NotEnoughScore},
        {1, 0, 4, false, State::Unlocked, Buy::NotEnoughScore},
        {2, 0, 6, false, State::Locked, Buy::NotEnoughScore},
        {2, 0, 7, false, State::Unlocked, Buy::NotEnoughScore},
        {3, 0, 100, false, State::Locked, Buy::NotEnoughScore},
        // Owned vehicles play whatever the score and level.
        {1, 0, 0, true, State::Unlocked, Buy::NotEnoughScore},
        {3, 0, 0, true, State::Unlocked, Buy::NotEnoughScore},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(fmt::format("position {} score {} level {} owned {}", c.position, c.totalScore, c.level, c.owned));
        EXPECT_EQ(gameplay::vehicleState(c.position, c.level, c.owned), c.state);
        EXPECT_EQ(gameplay::buyOutcome(c.position, c.totalScore), c.buy);
    }
}

TEST(GameplayRules, GlideFractionIsFiniteForEmptyJourneysAndStalledTime) {
    // The arguments are the current time, the start time, the speed and the journey length. A
    // journey without length counts as finished, whatever the time, so the camera lands on its
    // target instead of getting a NaN position.
    EXPECT_FLOAT_EQ(gameplay::glideFraction(0.0, 0.0f, 2.0f, 0.0f), 1.0f);  // 0/0
    EXPECT_FLOAT_EQ(gameplay::glideFraction(5.0, 0.0f, 2.0f, 0.0f), 1.0f);  // x/0
    EXPECT_FLOAT_EQ(gameplay::glideFraction(1.0, 1.0f, 2.0f, 10.0f), 0.0f); // time stalled at the start
    // Worked through: 3.5 - 1 = 2.5 seconds at speed 2 cover 5 of 10 units, which is 0.5.
    EXPECT_FLOAT_EQ(gameplay::glideFraction(3.5, 1.0f, 2.0f, 10.0f), 0.5f);
    // 99 seconds at speed 2 would be 198 of 10 units; the fraction is held at 1 so the camera
    // can't overshoot.
    EXPECT_FLOAT_EQ(gameplay::glideFraction(100.0, 1.0f, 2.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(gameplay::glideFraction(0.0, 1.0f, 2.0f, 10.0f), 0.0f); // before the start clamps
    // A NaN length fails every ordinary comparison, so a plain test for zero would let it through.
    // It has to end as a finished journey too.
    EXPECT_FLOAT_EQ(gameplay::glideFraction(1.0, 0.0f, 2.0f, std::nanf("")), 1.0f);
}

// [SECTION] the screen -----------------------------------------------------------------------------

namespace {

class Selection : public test::MenuWorld {
protected:
    // The world owns the object; the reference is good until world.clear().
    GameObject& object(const char* name, bool active = true) {
        GameObject& o = world.createObject(name);
        o.setActive(active);
        return o;
    }
    template <class T>
    T* labelled(const char* name) {
        return object(name).addComponent<T>();
    }

    /// Builds the screen with the store as it is now and runs its start.
    void open() {
        GameObject& root = object("Selection");
        for (int k = 0; k < 4; ++k) bikes.push_back(&object(("Bike" + std::to_string(k)).c_str()));
        camObject = &object("Camera");
        // The camera starts two units behind the first viewpoint, and viewpoint k stands at x =
        // 4k. Each step of the carousel therefore gives the camera a real distance to cover.
        camObject->transform().setPosition({0, 2, -8});
        for (int k = 0; k < 4; ++k) {
            views.push_back(&object(("View" + std::to_string(k)).c_str()));
            views.back()->transform().setPosition({float(k) * 4.0f, 2, -6});
        }
        screen = root.addComponent<gameplay>();
        // The order matters: index k in this list is the vehicle of carousel position k, and the
        // viewpoints below follow the same order, with pos1 belonging to position 0.
        for (auto* b : bikes) screen->bikes.push_back(b);
        screen->cam = camObject;
        screen->pos1 = views[0], screen->pos2 = views[1], screen->pos3 = views[2], screen->pos4 = views[3];
        screen->LockedBike = &object("LockedBike", false);
        screen->prices = &object("Prices");
        screen->score = labelled<Text>("Score");
        screen->carprice = labelled<Text>("CarPrice");
        // This dialog, the not-enough screen, the buy button and the back button are created
        // active on purpose. The start test can find them hidden only if the screen's own start
        // switched them off.
        screen->buycar = &object("BuyCar");
        screen->maincanvas = &object("MainCanvas");
        screen->popup = &object("Popup");
        screen->notEnoughscr = &object("NotEnough");
        screen->buy = &object("Buy");
        screen->play = &object("Play");
        screen->HealthBar = labelled<Image>("HealthBar");
        screen->HealthBar->fillAmount = 0.5f;
        screen->UnlockPanel = &object("UnlockPanel", false);
        screen->Unlocktext = labelled<Text>("UnlockText");
        screen->next = &object("Next");
        screen->back = &object("Back");
        // The first frame runs the screen's start, so everything above has to be assigned before
        // it and the store filled before open() is called.
        frames(1);
    }

    // A missing reference counts as not shown. Only the object's own flag is read, not whether a
    // parent is switched off.
    [[nodiscard]] bool shown(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
    [[nodiscard]] std::string price() const { return screen->carprice->text; }
    // Returns the position of the visible vehicle, or -1 when none is shown. A second visible one
    // fails the test but doesn't stop it, and the later position is returned.
    [[nodiscard]] int shownBike() const {
        int found = -1;
        for (int k = 0; k < 4; ++k)
            if (bikes[k]->activeSelf()) {
                EXPECT_EQ(found, -1) << "two vehicles shown";
                found = k;
            }
        return found;
    }
    /// Checks the one-of buy/play rule and the lock icon against the expected playability.
    void expectPlayable(bool playable) {
        EXPECT_EQ(shown(screen->play), playable);
        EXPECT_EQ(shown(screen->buy), !playable);
        EXPECT_EQ(shown(screen->LockedBike), !playable);
    }

    // Raw pointers into the current world. open() appends to both lists, so a test that opens the
    // screen a second time must empty them after world.clear(); otherwise indexes 0 to 3 would
    // still lead to the old objects.
    std::vector<GameObject*> bikes, views;
    GameObject* camObject = nullptr;
    gameplay* screen = nullptr;
};

} // namespace

TEST_F(Selection, StartShowsTheFreeVehicleAndReadsTheStore) {
    store().setInt("TotalScore", 1500);
    store().setInt("Level", 2);
    store().setInt("car2", 1);
    // The position is a static member and outlives the screen, so start has to reset it along with
    // p.
    gameplay::count = 3; // left over from an earlier visit
    open();
    EXPECT_EQ(gameplay::count, 0);
    EXPECT_EQ(screen->p, 0);
    EXPECT_EQ(screen->scorecount, 1500);
    EXPECT_EQ(screen->levelId, 2);
    EXPECT_EQ(screen->purchasedcar2, 1);
    EXPECT_EQ(screen->score->text, "1500");
    EXPECT_EQ(price(), "FREE");
    EXPECT_EQ(shownBike(), 0);
    EXPECT_FALSE(shown(screen->back));
    EXPECT_FALSE(shown(screen->buy));
    EXPECT_FALSE(shown(screen->buycar));
    EXPECT_FALSE(shown(screen->notEnoughscr));
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
}

TEST_F(Selection, FreshInstallLocksEveryPositionButTheFirst) {
    open();
    struct Step {
        int position;
        const char* price;
        const char* lockText; ///< null: the lock panel is not shown
        float fill;
    };
    // The steps are listed in the order in which nextteam reaches them, one call per row.
    const Step steps[] = {
        {1, "1,200", "Auto Unlocked after 4th Level", 0.7f},
        {2, "2,000", "Auto Unlocked after 7th Level", 1.0f},
        {3, "3,000", "Auto Unlocked after 7th Level", 1.0f}, // position 3 leaves the panel of 2 up
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(fmt::format("position {}", s.position));
        screen->nextteam();
        EXPECT_EQ(screen->p, s.position);
        EXPECT_EQ(gameplay::count, s.position);
        EXPECT_EQ(shownBike(), s.position);
        EXPECT_EQ(price(), s.price);
        EXPECT_TRUE(shown(screen->prices));
        EXPECT_TRUE(shown(screen->UnlockPanel));
        EXPECT_EQ(screen->Unlocktext->text, s.lockText);
        EXPECT_FLOAT_EQ(screen->HealthBar->fillAmount, s.fill);
        EXPECT_TRUE(shown(screen->back));
        expectPlayable(false);
    }
    EXPECT_FALSE(shown(screen->next));
    // At the last position the call must change neither p nor the static count; an index of 4
    // would point past the four vehicles.
    screen->nextteam(); // already at the end
    EXPECT_EQ(screen->p, 3);
    EXPECT_EQ(gameplay::count, 3);

    // Three steps back from 3 reach 0. Price, bar, panel and buttons must all return to their
    // first state, which shows that backteam writes them itself and doesn't rely on start.
    for (int k = 0; k < 3; ++k) screen->backteam();
    EXPECT_EQ(screen->p, 0);
    EXPECT_EQ(gameplay::count, 0);
    EXPECT_EQ(price(), "FREE");
    EXPECT_FLOAT_EQ(screen->HealthBar->fillAmount, 0.5f);
    EXPECT_FALSE(shown(screen->UnlockPanel));
    EXPECT_FALSE(shown(screen->back));
    EXPECT_TRUE(shown(screen->next));
    expectPlayable(true);
    screen->backteam(); // already at the start
    EXPECT_EQ(gameplay::count, 0);
}

// nextteam and backteam are checked at each position they reach, because both have to set up the
// full display. An owned vehicle must look the same from either side.
TEST_F(Selection, OwnedVehiclesAreFreeAndPlayableBothWaysRound) {
    for (const char* key : {"car1", "car2", "car3"}) store().setInt(key, 1);
    open();
    const float fills[] = {0.5f, 0.7f, 1.0f, 1.0f};
    // The back button is missing only at position 0 and the next button only at position 3;
    // everything else but the bar is the same for each owned vehicle.
    auto expectOwned = [&](int position) {
        SCOPED_TRACE(fmt::format("position {}", position));
        EXPECT_EQ(screen->p, position);
        EXPECT_EQ(shownBike(), position);
        EXPECT_EQ(price(), "FREE");
        EXPECT_FALSE(shown(screen->prices));
        EXPECT_FALSE(shown(screen->UnlockPanel));
        EXPECT_FLOAT_EQ(screen->HealthBar->fillAmount, fills[position]);
        EXPECT_EQ(shown(screen->back), position > 0);
        EXPECT_EQ(shown(screen->next), position < 3);
        expectPlayable(true);
    };
    for (int k = 1; k <= 3; ++k) {
        screen->nextteam();
        expectOwned(k);
    }
    // The loop above ends at position 3, so the first step back arrives at 2.
    for (int k = 2; k >= 0; --k) {
        screen->backteam();
        expectOwned(k);
    }
}

TEST_F(Selection, MidGameLevelAutoUnlocksTheFirstVehicleAndStoresItOnTheWayBack) {
    // Level 5 is above 3 but not above 6: position 1 is unlocked by progress and position 2 is
    // still locked.
    store().setInt("Level", 5);
    open();
    screen->nextteam();
    EXPECT_EQ(price(), "1,200"); // still priced, but playable
    EXPECT_FALSE(shown(screen->UnlockPanel));
    expectPlayable(true);
    screen->nextteam();
    EXPECT_EQ(screen->Unlocktext->text, "Auto Unlocked after 7th Level");
    expectPlayable(false);
    // Passing position 1 on the way forward has only made it playable; nothing has been stored
    // yet.
    EXPECT_EQ(store().getInt("car1"), 0);
    screen->backteam();
    EXPECT_FALSE(shown(screen->UnlockPanel));
    expectPlayable(true);
    // Coming back to position 1 is what records the unlock as ownership.
    EXPECT_EQ(store().getInt("car1"), 1);

    // The next visit reads it as owned: free, no price tag.
    world.clear();
    bikes.clear();
    views.clear();
    // The store was not emptied, so this visit starts with the car1 entry written above.
    open();
    screen->nextteam();
    EXPECT_EQ(price(), "FREE");
    EXPECT_FALSE(shown(screen->prices));
    expectPlayable(true);
}

TEST_F(Selection, BuyingWithExactlyThePriceLeavesZeroAndThePlayButton) {
    // Exactly the price of position 2, which is reached by two steps.
    store().setInt("TotalScore", 2000);
    open();
    screen->nextteam();
    screen->nextteam();
    // Selecting a locked vehicle that can be paid for only opens the purchase dialog in place of
    // the main canvas. The score is spent by BUYCAR.
    screen->bikeselect();
    EXPECT_TRUE(shown(screen->buycar));
    EXPECT_FALSE(shown(screen->maincanvas));
    // The purchase must reach the store, the component's own copy and the score label together:
    // 2000 - 2000 leaves 0, and car2 becomes 1 in both places.
    screen->BUYCAR();
    EXPECT_EQ(store().getInt("TotalScore"), 0);
    EXPECT_EQ(store().getInt("car2"), 1);
    EXPECT_EQ(screen->purchasedcar2, 1);
    EXPECT_EQ(screen->score->text, "0");
    EXPECT_FALSE(shown(screen->buycar));
    EXPECT_FALSE(shown(screen->UnlockPanel));
    EXPECT_TRUE(shown(screen->maincanvas));
    expectPlayable(true);
}

TEST_F(Selection, TooLowAScoreOpensTheNotEnoughScreenAndOkClosesIt) {
    // One point short of the 3,000 asked at position 3.
    store().setInt("TotalScore", 2999);
    open();
    for (int k = 0; k < 3; ++k) screen->nextteam();
    screen->bikeselect();
    EXPECT_TRUE(shown(screen->notEnoughscr));
    EXPECT_FALSE(shown(screen->buycar));
    EXPECT_FALSE(shown(screen->maincanvas));
    // OK only swaps the screens back. Score and ownership stay as they were, and the vehicle is
    // still locked.
    screen->OK();
    EXPECT_FALSE(shown(screen->notEnoughscr));
    EXPECT_TRUE(shown(screen->maincanvas));
    EXPECT_EQ(store().getInt("TotalScore"), 2999);
    EXPECT_EQ(store().getInt("car3"), 0);
    expectPlayable(false);
}

TEST_F(Selection, RewardedResultsOwnOrKeepTheVehicleLocked) {
    open();
    screen->nextteam();
    screen->bikeselect();
    // The outcome of the video is fed in directly, so no ad is needed here. A video that wasn't
    // watched still writes the key, with the value 0, and brings the main canvas back.
    screen->ifVideoNotWatched();
    EXPECT_EQ(store().getInt("car1"), 0);
    EXPECT_TRUE(store().hasKey("car1"));
    EXPECT_TRUE(shown(screen->maincanvas));
    EXPECT_FALSE(shown(screen->notEnoughscr));
    EXPECT_TRUE(shown(screen->buy));
    EXPECT_FALSE(shown(screen->play));

    // With no score at all the selection ends at the not-enough screen again, and the watched
    // video then grants the vehicle from there.
    screen->bikeselect();
    screen->ifVideoWatched();
    EXPECT_EQ(store().getInt("car1"), 1);
    EXPECT_EQ(screen->purchasedcar1, 1);
    EXPECT_EQ(store().getInt("TotalScore"), 0); // a video costs no score
    expectPlayable(true);
}

TEST_F(Selection, HeldBackKeyAsksForOneMainMenuLoad) {
    open();
    // The key is never released in this test, so it counts as held in each of the frames below.
    input().queueKey(Key::Escape, true);
    // Held for half a second: each frame asks, but while the first load is pending no new one
    // starts (a new request would supersede it, and the menu would never arrive while held).
    frames(30);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(world.activeScene().buildIndex, 0);
}

TEST_F(Selection, PlayStartsTheMissionSceneAndKeepsTheChoice) {
    store().setInt("car3", 1);
    open();
    for (int k = 0; k < 3; ++k) screen->nextteam();
    expectPlayable(true);
    // A stopped clock, as a pause would leave it. playlevel has to set it running again, or the
    // mission would begin frozen.
    world.setTimeScale(0);
    screen->playlevel();
    EXPECT_FLOAT_EQ(world.timeScale(), 1.0f);
    frames(1);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"CrazyLevelScene"});
    EXPECT_EQ(gameplay::count, 3); // class-level: the mission reads the choice
    // The same count must also be readable by class name through the static records, without
    // touching the class itself.
    EXPECT_EQ(StaticRecords::find("gameplay")->read()["count"], 3);
}

TEST_F(Selection, CameraGlidesToTheShownViewpointWithoutNaN) {
    open();
    Vec3 target = views[1]->transform().position();
    screen->nextteam();
    // Ten seconds are far more than the glide needs, so the camera must have arrived and stayed
    // there.
    run(10.0f);
    EXPECT_NEAR(glm::distance(camObject->transform().position(), target), 0.0f, 1e-3f);

    // A camera already on its viewpoint has no journey; stalled time must not break it either.
    world.clear();
    bikes.clear();
    views.clear();
    open();
    camObject->transform().setPosition(views[1]->transform().position());
    // start is called again by hand because the camera was moved after the first run. The length
    // of 0 shows that the journey is measured to the second viewpoint, where the camera now
    // stands.
    screen->start();
    EXPECT_FLOAT_EQ(screen->journeyLength, 0.0f);
    // With the clock stopped as well, the glide has neither time nor distance. This is the 0/0
    // case that glideFraction answers with 1, so the camera stays on the viewpoint.
    world.setTimeScale(0);
    screen->nextteam();
    frames(3);
    Vec3 c = camObject->transform().position();
    // Checked by component first, so that a NaN shows up as such and not merely as a wrong
    // distance.
    EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
    EXPECT_NEAR(glm::distance(c, views[1]->transform().position()), 0.0f, 1e-3f);
}
