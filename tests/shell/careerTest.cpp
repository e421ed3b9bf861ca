// The adventure's way in: the mode selection's free-mode lock and its modes, and the career level
// map's locks, level choice and the rewarded video that opens a locked level.

#include "MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "shell/CLManager.h"
#include "shell/Modes.h"

#include <algorithm>

using namespace pw;

// The two rules are asked separately and don't exclude each other. levelOpen weighs the choice
// against the saved quest alone, while needsVideo also gets the level total, passed as 10 here.
// With quest 20 and level 11 both answer true: 11 is below 20, yet above 10. setLevel has to let
// the video win in that case, as LockedLevelOpensTheVideoDialog checks on a real map.
TEST(CareerRules, LevelLocksAndTheVideoDialog) {
    struct Case {
        int savedQuest, selected;
        bool open, video;
    } const cases[] = {
        {0, 0, true, false},   // fresh store: level 0 open
        {0, 1, false, true},   // ... every other level locked
        {0, 9, false, true},
        {3, 3, true, false},
        {3, 4, false, true},
        {20, 10, true, false}, // totalLevels itself can be started
        {20, 11, true, true},  // past totalLevels: the video dialog although SavedQuest is higher
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SavedQuest " << c.savedQuest << ", level " << c.selected);
        EXPECT_EQ(CLManager::levelOpen(c.savedQuest, c.selected), c.open);
        EXPECT_EQ(CLManager::needsVideo(c.savedQuest, 10, c.selected), c.video);
    }
}

TEST(CareerRules, FreeModeOpensPastQuestEight) {
    // Quest 8 is still locked and 9 is the first to open, so the bound is exclusive. The first
    // entry has to name std::pair, because the element type of the list is deduced from it and the
    // braced entries convert to it.
    for (auto [quest, open] : {std::pair{0, false}, {8, false}, {9, true}, {12, true}})
        EXPECT_EQ(Modes::questOpensFreeMode(quest), open) << quest;
}

namespace {

class Career : public test::MenuWorldWithAds {
protected:
    /// The map with `buttons` level buttons and lock images, and `icons` level icons.
    CLManager* openMap(int buttons, int icons) {
        // The component is added first and its references are filled in afterwards. It is started
        // by the frame run at the end, so a field set after that frame would come too late for the
        // sprites given out at start.
        map = world.createObject("Map").addComponent<CLManager>();
        GameObject& levels = world.createObject("Levels");
        GameObject& locks = world.createObject("Locks");
        for (int i = 0; i < buttons; ++i) {
            world.createObject("Level").transform().setParent(&levels.transform());
            // The new object is fetched again as the last child of its parent, so child i in both
            // containers stands for level i.
            levels.transform().children().back()->gameObject().addComponent<Image>();
            world.createObject("Lock").transform().setParent(&locks.transform());
            locks.transform().children().back()->gameObject().addComponent<Image>();
        }
        map->container = &levels;
        map->lockcontainer = &locks;
        // The number of icons is independent of the number of buttons, so that a test can leave
        // some buttons without one.
        for (int i = 0; i < icons; ++i) map->levelIcons.push_back(SpriteRef{"icon" + std::to_string(i)});
        map->lockImage = SpriteRef{"lock"};
        map->unlockImage = SpriteRef{"open"};
        map->watchvideopanel = &world.createObject("WatchVideo");
        // Switched off here, so a test that later finds the panel active knows setLevel opened it.
        map->watchvideopanel->setActive(false);
        frames(1);
        return map;
    }
    // Sprite names in child order, which is level order. Each child must carry an Image, as those
    // built by openMap do.
    [[nodiscard]] std::vector<std::string> sprites(const Ref<GameObject>& parent) const {
        std::vector<std::string> out;
        for (Transform* child : parent->transform().children()) out.push_back(child->gameObject().getComponent<Image>()->sprite.name);
        return out;
    }
    // Belongs to the current world: openMap has to run before a test uses it, and again after
    // world.clear().
    CLManager* map = nullptr;
};

} // namespace

TEST_F(Career, FreshStoreOpensOnlyTheFirstLevel) {
    openMap(10, 10);
    EXPECT_EQ(sprites(map->container)[9], "icon9");
    std::vector<std::string> expected(10, "lock");
    expected[0] = "open";
    EXPECT_EQ(sprites(map->lockcontainer), expected);
    // The rewarded video is requested as soon as the map opens, once and at placement 3, before
    // any level is chosen.
    EXPECT_EQ(adPlacements("rewarded_load"), std::vector<int>{3});
}

TEST_F(Career, SavedQuestOpensTheLevelsUpToIt) {
    // The store must be filled before openMap, since the locks are drawn from it at start. Quest 3
    // opens levels 0 to 3, four of the five buttons, and the stored level is picked up separately.
    store().setInt("SavedQuest", 3);
    store().setInt("Level", 2);
    openMap(5, 5);
    EXPECT_EQ(sprites(map->lockcontainer), (std::vector<std::string>{"open", "open", "open", "open", "lock"}));
    EXPECT_EQ(map->level, 2);
}

TEST_F(Career, FewerIconsThanButtonsIsLoggedNotACrash) {
    std::vector<std::string> lines;
    ScopedLogSink sink([&](LogLevel level, std::string_view text) {
        // Lower levels are dropped, so the count below is not disturbed by ordinary log output.
        if (level >= LogLevel::Warning) lines.emplace_back(text);
    });
    openMap(4, 2);
    EXPECT_EQ(sprites(map->container), (std::vector<std::string>{"icon0", "icon1", "", ""}));
    // The missing icons must not end the setup early: all four locks still get their image.
    EXPECT_EQ(sprites(map->lockcontainer), (std::vector<std::string>{"open", "lock", "lock", "lock"}));
    // Four buttons and two icons leave buttons 2 and 3 without one, which makes two messages.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("levelIcons has 2 entries, no icon for level button 2"), std::string::npos) << lines[0];
}

TEST_F(Career, OpenLevelStartsThroughTheLoadingScreen) {
    store().setInt("SavedQuest", 4);
    openMap(10, 10);
    // Level 4 is the highest one that quest 4 opens.
    map->setLevel(4);
    frames(1);
    EXPECT_EQ(store().getInt("Level"), 4);
    // The real destination is only stored under this key; the scene actually loaded is the loading
    // screen.
    EXPECT_EQ(store().getString("Scene"), "MainScene");
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"Loading"});
}

TEST_F(Career, LockedLevelOpensTheVideoDialog) {
    // Two different reasons for the dialog: level 1 lies beyond quest 0, and level 11 lies beyond
    // the ten levels although quest 20 is higher.
    for (auto [savedQuest, chosen] : {std::pair{0, 1}, {20, 11}}) {
        SCOPED_TRACE(chosen);
        // Both rounds share one fixture, so the world, the recorded events and the store are
        // emptied first. Otherwise leftovers of round one could decide the checks for a missing
        // "Level" and for no loaded scene.
        world.clear();
        events.clear();
        store().deleteAll();
        store().setInt("SavedQuest", savedQuest);
        openMap(10, 10);
        map->setLevel(chosen);
        frames(1);
        EXPECT_TRUE(map->watchvideopanel->activeSelf());
        // The locked choice is remembered in the component only; the store gets it once the video
        // has been watched.
        EXPECT_EQ(map->index, chosen);
        EXPECT_FALSE(store().hasKey("Level"));
        EXPECT_TRUE(loadedScenes().empty());
    }
}

TEST_F(Career, WatchedVideoStartsTheRememberedLevel) {
    openMap(10, 10);
    map->setLevel(7);
    map->no();
    EXPECT_FALSE(map->watchvideopanel->activeSelf());
    map->setLevel(6); // the last locked choice is the one the video starts
    // yes() only asks for the video. The level is stored and the load requested when the reward
    // comes in, during the frames that follow.
    map->yes();
    EXPECT_EQ(adPlacements("rewarded"), std::vector<int>{3});
    frames(3);
    EXPECT_EQ(store().getInt("Level"), 6);
    EXPECT_EQ(store().getString("Scene"), "MainScene");
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"Loading"});
}

TEST_F(Career, VideoWatchedElsewhereNeverStartsAMapLevel) {
    openMap(10, 10);
    map->setLevel(5); // chosen, but the player did not ask for the video
    // Placement 3 is shared, so the completed video alone can't tell the map that it was meant.
    // Only a preceding yes() makes the reward start the chosen level.
    ads->showRewarded(3); // the rate-us or skip-offer video at the same placement
    frames(3);
    // Proves that the video did run to its end; without this the two checks below would pass even
    // if nothing had happened.
    EXPECT_FALSE(adPlacements("rewarded_completed").empty());
    EXPECT_FALSE(store().hasKey("Level"));
    EXPECT_TRUE(loadedScenes().empty());

    // Once the map is gone its handler is too: a video in the next scene starts nothing.
    map->yes();
    // The world is cleared between the request and the frames in which the reward arrives, so the
    // reward finds no map to act on.
    world.clear();
    frames(3);
    EXPECT_FALSE(store().hasKey("Level"));
    EXPECT_TRUE(loadedScenes().empty());
}

TEST_F(Career, ModeSelectionLockAndModes) {
    struct Case {
        int quest;
        // Null leaves the key out of the store, which is not the same case as a stored "locked".
        const char* storedLock;
        bool lockShown;
    } const cases[] = {{0, nullptr, true}, {8, nullptr, true}, {9, nullptr, false}, {0, "unlocked", false}, {0, "locked", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Quest " << c.quest);
        world.clear();
        store().deleteAll();
        store().setInt("Quest", c.quest);
        if (c.storedLock) store().setString("FreeModeLock", c.storedLock);
        Modes* modes = world.createObject("Modes").addComponent<Modes>();
        modes->lockImage = &world.createObject("Lock");
        frames(1);
        EXPECT_EQ(modes->lockImage->activeSelf(), c.lockShown);
        // Passing quest 8 also writes the unlock to the store. From then on the stored word is
        // enough, as the row with quest 0 and "unlocked" shows.
        if (c.quest == 9) {
            EXPECT_EQ(store().getString("FreeModeLock"), "unlocked");
        }
    }
    events.clear();
    // The loop clears the world at the start of a round, not at its end, so the Modes of the last
    // case is still there.
    Modes* modes = world.findObjectOfType<Modes>();
    ASSERT_NE(modes, nullptr);
    modes->playFreeMode();
    frames(1);
    EXPECT_EQ(store().getInt("FreeMode"), 1);
    EXPECT_EQ(store().getString("Scene"), "CutScene");
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"Loading"});
    modes = world.createObject("Modes").addComponent<Modes>();
    modes->playCareerMode();
    frames(1);
    // Career mode has to write the 0 itself, since free mode left a 1 in the store. The events are
    // not cleared in between, so the list below holds both loads in order.
    EXPECT_EQ(store().getInt("FreeMode"), 0);
    // Career goes through the chosen vehicle's yard before the level map.
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Loading", "InAppPurchase"}));
}
