// The home popup: the active character chosen on the first frame, the popup shown at the door, the
// sleep button's night and day, and the leave/call button's follow flags and label.

#include "tests/player/PlayerWorld.h"

#include "platform/kit/Motion.h"
#include "platform/ui/Text.h"
#include "player/HomePopUp.h"
#include "player/PlayerInputControllerC.h"
#include "story/DayNight.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Checks the popup's two decisions, choosePlayer and leaveCall, as plain functions over tables,
// then the component in a small home scene. There the first frame picks the player from
// playerList, and a door contact given to that player's controller brings up the panel.
// SleepWakeUp then swaps day for night and closes the panel, and the day returns by itself after a
// wait. LeaveCallMate turns the follow flags of both companions together and rewrites the button's
// label. The fixture fills the popup's fields before its first frame, because the choice is made
// then and kept.
TEST(HomePopUpRules, TheLastActiveCandidateIsThePlayer) {
    using V = std::vector<bool>;
    struct Case {
        V active;
        std::optional<std::size_t> chosen;
    };
    // The result is an index into the list: with slots 0 and 1 active the answer is 1, as the
    // later one wins. No active slot, an empty list or one active only in a fourth slot gives no
    // choice.
    for (const Case& c : {Case{{true, false, false}, 0}, Case{{true, true, false}, 1}, Case{{false, false, true}, 2},
                          Case{{false, false, false}, std::nullopt}, Case{{}, std::nullopt},
                          Case{{false, false, false, true}, std::nullopt} /* only three slots count */})
        EXPECT_EQ(HomePopUp::choosePlayer(c.active), c.chosen) << ::testing::PrintToString(c.active);
}

TEST(HomePopUpRules, LeaveOrCallBothCompanionsTogether) {
    struct Case {
        bool mate, child;
        bool follow;
        std::string label;
    };
    // One follower is enough to dismiss both, so a mixed pair ends up equal after one press. The
    // label names what the next press will do: "Call" once they stay behind, "Leave" once they
    // follow.
    for (const Case& c : {Case{true, true, false, "Call"}, Case{false, true, false, "Call"}, Case{true, false, false, "Call"},
                          Case{false, false, true, "Leave"}}) {
        const HomePopUp::LeaveCall r = HomePopUp::leaveCall(c.mate, c.child);
        EXPECT_EQ(r.follow, c.follow) << c.mate << c.child;
        EXPECT_EQ(r.label, c.label) << c.mate << c.child;
    }
}

class HomePopUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Inactive, so the husband in slot 1 is the only candidate the first frame can choose.
        wife = &w.object("Wife", nullptr, false);
        husband = &w.object("Husband");
        husband->addComponent<CharacterMotorC>();
        controller = husband->addComponent<PlayerInputControllerC>();
        GameObject& cycleObject = w.object("DayNight");
        cycle = cycleObject.addComponent<DayNight>();
        cycle->Day = &w.object("Day");
        cycle->Night = &w.object("Night", nullptr, false);
        mate = companion("Mate", true);
        child = companion("Child", true);
        button = &w.object("LeaveCallButton");
        // The popup is given only the button; the text it rewrites is found on this child.
        label = w.object("Label", button).addComponent<Text>();
        label->text = "Leave";
        panel = &w.object("HomePopup", nullptr, false);
        door = &w.object("HomeCollider");
        door->addComponent<BoxCollider>()->isTrigger = true;
        popup = w.object("HomePopUp").addComponent<HomePopUp>();
        // The empty third slot has to be tolerated like an inactive candidate.
        popup->playerList = {wife, husband, nullptr};
        popup->Mate = &mate->gameObject();
        popup->Child = &child->gameObject();
        popup->leaveCallButton = button;
        popup->popup = panel;
        // Runs the popup's first frame, when the player is chosen, so the lists and references
        // must be complete by now.
        w.frames(1);
    }
    AIfriendC* companion(const char* name, bool follows) {
        auto* ai = w.object(name).addComponent<AIfriendC>();
        ai->allowFollowing = follows;
        return ai;
    }

    test::PlayerWorld w;
    GameObject *wife = nullptr, *husband = nullptr, *button = nullptr, *panel = nullptr, *door = nullptr;
    PlayerInputControllerC* controller = nullptr;
    DayNight* cycle = nullptr;
    AIfriendC *mate = nullptr, *child = nullptr;
    Text* label = nullptr;
    HomePopUp* popup = nullptr;
};

TEST_F(HomePopUpTest, AtTheDoorThePopupSleepsTheActiveCharacterThroughTheNight) {
    EXPECT_EQ(popup->player.get(), husband) << "the inactive wife is passed over";
    EXPECT_FALSE(popup->startFlow);
    // Two candidates are active from here on, and the earlier choice must still stand.
    wife->setActive(true);
    w.frames(1);
    EXPECT_EQ(popup->player.get(), husband) << "chosen once";

    // The contact goes to the character's controller, not to the popup, so this also covers the
    // way from one to the other.
    controller->onTriggerEnter(*door->getComponent<BoxCollider>());
    w.frames(1);
    EXPECT_TRUE(panel->activeSelf());
    popup->SleepWakeUp();
    EXPECT_FALSE(cycle->Day->activeSelf());
    EXPECT_TRUE(cycle->Night->activeSelf());
    w.frames(1);
    EXPECT_FALSE(panel->activeSelf()) << "the popup closes for the night";
    // Together with the frame before it this is just over three seconds, enough for the night to
    // end without a second press.
    w.run(3.05f);
    EXPECT_TRUE(cycle->Day->activeSelf());
    EXPECT_FALSE(cycle->Night->activeSelf());
    // One event for nightfall and one for the morning.
    EXPECT_EQ(w.countEvents({{"type", "day_night"}}), 2);
}

TEST_F(HomePopUpTest, LeaveAndCallTheFamily) {
    child->allowFollowing = true;
    mate->allowFollowing = false; // only the child follows
    popup->LeaveCallMate();
    EXPECT_FALSE(mate->allowFollowing);
    EXPECT_FALSE(child->allowFollowing);
    EXPECT_EQ(label->text, "Call");
    popup->LeaveCallMate();
    EXPECT_TRUE(mate->allowFollowing);
    EXPECT_TRUE(child->allowFollowing);
    EXPECT_EQ(label->text, "Leave");
    EXPECT_EQ(w.countEvents({{"type", "companions"}, {"follow", true}, {"label", "Leave"}}), 1);

    // The mate still follows, so a press would normally dismiss her; with one companion missing
    // the press must change neither flag nor label and log one line instead.
    popup->Child = {};
    popup->LeaveCallMate();
    EXPECT_TRUE(mate->allowFollowing) << "without the child nothing changes";
    EXPECT_EQ(label->text, "Leave");
    EXPECT_EQ(std::count_if(w.logs.begin(), w.logs.end(),
                            [](const std::string& l) { return l.find(HomePopUp::kMissingCompanions) != std::string::npos; }),
              1);
}

TEST_F(HomePopUpTest, WithNoActiveCandidateTheSleepButtonWaitsForOne) {
    auto* late = w.object("LatePopUp").addComponent<HomePopUp>();
    // Switched off before the new popup's first frame, and the wife is inactive from SetUp, so
    // that frame finds nobody.
    husband->setActive(false);
    late->playerList = {wife, husband};
    w.frames(1);
    EXPECT_EQ(late->player.get(), nullptr);
    late->SleepWakeUp(); // no one to put to bed: a warning, no night
    EXPECT_TRUE(cycle->Day->activeSelf());
    husband->setActive(true);
    // No frame runs after the husband comes back, so it is the press itself that looks for a
    // player again.
    late->SleepWakeUp();
    EXPECT_EQ(late->player.get(), husband) << "the press finds the character that is active now";
    EXPECT_TRUE(cycle->Night->activeSelf());
}

} // namespace
} // namespace pw
