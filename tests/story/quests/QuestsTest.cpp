// The town's quests: the quest timing's set-up and panel, the collection quest's chain to its end,
// and the free quests' hints.

#include "platform/anim/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "story/CollectionQuest.h"
#include "story/FreeQuests.h"
#include "story/QuestProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw {
namespace {

/// Stands in for the other side's collider in a touch.
class Touch : public Component {};

// Fixture that keeps the events and log lines of one test in memory, so that a test can drive the
// world by frames and then ask what was reported. The log sink is not tied to a world, so lines
// caused by a second World land in logs too, while events holds those of the member world.
class QuestTest : public ::testing::Test {
protected:
    QuestTest() {
        Log::setEchoToStderr(false);
        world.defineTag("Player");
        world.events().listen([this](const Json& e) { events.push_back(e); });
        // The quest item's template: a piece of meat the player picks up by touching it.
        world.setTemplateFactory([](World& w, std::string_view name, Transform* parent) -> GameObject* {
            // Any other name yields null, so a quest whose Meat names a different template gets no
            // object from here.
            if (name != "QuestMeat") return nullptr;
            GameObject& o = w.createObject("QuestMeat(Clone)", parent);
            o.addComponent<CollectionItem>();
            return &o;
        });
    }
    // Steps 1/60 s frames until the unscaled clock has moved on by s, ending on the first frame at
    // or past that mark. The 1e-9 slack keeps rounding in the summed frame times from costing an
    // extra frame.
    void seconds(double s) {
        const double until = world.time().unscaledTime + s;
        while (world.time().unscaledTime + 1e-9 < until) world.frame(1.0f / 60);
    }
    // Copies the matching events in the order they arrived, so index 1 is the second of that type.
    // The type is read without a default, so every event is expected to carry one.
    [[nodiscard]] std::vector<Json> eventsOf(const std::string& type) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e["type"] == type) out.push_back(e);
        return out;
    }
    // Looks for words as a substring of the lines gathered since the test began, whatever their
    // level.
    [[nodiscard]] bool logged(const std::string& words) const {
        return std::any_of(logs.begin(), logs.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
    }
    // Items whose destruction is requested but still pending are left out, so a collected item
    // stops counting even while its object is still in the world.
    [[nodiscard]] std::vector<GameObject*> items() const {
        std::vector<GameObject*> out;
        world.visit([&](GameObject& o) {
            if (o.getComponent<CollectionItem>() && !o.destroyRequested()) out.push_back(&o);
            return true;
        });
        return out;
    }
    // Makes a new body on each call, so a test that needs the same body to touch twice has to keep
    // the returned component.
    Component& toucher(const std::string& tag) {
        GameObject& o = world.createObject(tag + "Body");
        o.setTag(tag);
        return *o.addComponent<Touch>();
    }

    World world;
    std::vector<Json> events;
    std::vector<std::string> logs;
    // Declared after logs, so it is destroyed before the vector its lambda writes to.
    ScopedLogSink sink{[this](LogLevel, std::string_view text) { logs.emplace_back(text); }};
};

// [SECTION] quest progress ----------------------------------------------------------------------

TEST_F(QuestTest, TheLastCandidateInPlayBecomesThePlayerAndItsCameraChildStaysOff) {
    struct Case {
        const char* what;
        std::vector<bool> inPlay; ///< per candidate
        int player;               ///< index of the one chosen, -1 for none
    };
    // The highest active index among the first three wins: {true, false, true} gives 2, while in
    // {true, false, false, true} index 3 is ignored and 0 is chosen.
    const Case cases[] = {
        {"only the first", {true, false, false}, 0},
        {"the first and the third: the third", {true, false, true}, 2},
        {"all three: the last", {true, true, true}, 2},
        {"a short list", {false, true}, 1},
        {"a fourth is not a candidate", {true, false, false, true}, 0},
        {"none in play", {false, false, false}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A World of its own for each case keeps the players of one case out of the next.
        World w;
        auto* quests = w.createObject("Quests").addComponent<QuestProgress>();
        std::vector<GameObject*> cams;
        quests->playerList.clear();
        for (std::size_t i = 0; i < c.inPlay.size(); ++i) {
            GameObject& p = w.createObject("Player" + std::to_string(i));
            // The name matters: the quest component looks for a child called RotCam under the
            // player it picks.
            cams.push_back(&w.createObject("RotCam", &p.transform()));
            p.setActive(c.inPlay[i]);
            quests->playerList.emplace_back(p);
        }
        w.frame(1.0f / 60); // the first frame finds them
        EXPECT_FALSE(quests->startFollow);
        if (c.player < 0) {
            EXPECT_EQ(quests->player.get(), nullptr);
            EXPECT_EQ(quests->RotCam.get(), nullptr);
            EXPECT_TRUE(logged("no player in play"));
            w.frame(1.0f / 60);
            continue;
        }
        EXPECT_EQ(quests->RotCam.get(), cams[std::size_t(c.player)]);
        EXPECT_TRUE(cams[std::size_t(c.player)]->activeSelf()); // left alone on the first frame
        w.frame(1.0f / 60);
        EXPECT_FALSE(cams[std::size_t(c.player)]->activeSelf());
        cams[std::size_t(c.player)]->setActive(true); // switched back on by something else
        w.frame(1.0f / 60);
        // Off again after being switched on, so the camera is put out on later frames too, not
        // just once after the choice.
        EXPECT_FALSE(cams[std::size_t(c.player)]->activeSelf());
    }
}

// The scene camera is not a child of the player, so the child lookup fails and is logged. The
// camera given beforehand stays in use, which shows in its being switched off.
TEST_F(QuestTest, APlayerWithoutACameraChildKeepsTheSceneCameraAndSaysSo) {
    GameObject& player = world.createObject("Husband");
    GameObject& sceneCam = world.createObject("RotCam");
    auto* quests = world.createObject("Quests").addComponent<QuestProgress>();
    quests->player = &player;
    quests->RotCam = &sceneCam;
    seconds(0.1);
    EXPECT_TRUE(logged("has no child named \"RotCam\""));
    EXPECT_EQ(quests->player.get(), &player);
    EXPECT_FALSE(sceneCam.activeSelf());
}

TEST_F(QuestTest, AScenePausedByTheOneBeforeRunsAtNormalSpeed) {
    // Set before the component exists, as a paused earlier scene would leave it.
    world.setTimeScale(0);
    world.createObject("Quests").addComponent<QuestProgress>();
    world.frame(1.0f / 60);
    EXPECT_EQ(world.timeScale(), 1.0f);
}

TEST_F(QuestTest, ThePanelOpensThreeSecondsInAndClosesThreeLater) {
    GameObject& panel = world.createObject("QuestDirection");
    auto* clips = panel.addComponent<ClipAnimation>();
    // With automatic play on, a running clip would not prove that the quest started it.
    clips->playAutomatically = false;
    for (const char* name : {"GameOver_Open", "GameOver_Close"}) {
        ClipDef clip;
        clip.name = name;
        // Longer than the 0.1 s or so between a clip's start and its check, so it is still playing
        // then.
        clip.length = 0.5f;
        clips->addClip(clip);
    }
    auto* quests = world.createObject("Quests").addComponent<QuestProgress>();
    quests->QuestDirection = clips;
    world.frame(1.0f / 60);
    ASSERT_FALSE(callOperation(*quests, "PanelWait").has_value());
    seconds(2.9);
    EXPECT_TRUE(eventsOf("quest_panel").empty());
    seconds(0.2);
    ASSERT_EQ(eventsOf("quest_panel").size(), 1u);
    EXPECT_TRUE(clips->isPlayingClip("GameOver_Open"));
    seconds(2.8);
    EXPECT_EQ(eventsOf("quest_panel").size(), 1u);
    seconds(0.2);
    ASSERT_EQ(eventsOf("quest_panel").size(), 2u);
    EXPECT_EQ(eventsOf("quest_panel")[1]["clip"], "GameOver_Close");
    EXPECT_TRUE(clips->isPlayingClip("GameOver_Close"));
    EXPECT_DOUBLE_EQ(quests->getTime(), 100);
}

// [SECTION] collection quest --------------------------------------------------------------------

class CollectionTest : public QuestTest {
protected:
    CollectionTest() {
        quest = world.createObject("MeatHunt").addComponent<CollectionQuest>();
        // Has to be the name the fixture's template factory knows, or no item would be made.
        quest->Meat = TemplateRef{"QuestMeat"};
        for (Vec3 at : {Vec3(2, 0, 0), Vec3(0, 0, 5), Vec3(-4, 1, 3)}) {
            GameObject& spot = world.createObject("Spot");
            spot.transform().setPosition(at);
            quest->positions.emplace_back(spot);
        }
        world.frame(1.0f / 60);
    }
    // Later matches overwrite earlier ones. With no collection yet the result is a null Json,
    // whose done equals neither true nor false, so a comparison fails instead of passing by
    // chance.
    [[nodiscard]] Json lastCollected() const {
        Json last;
        for (const Json& e : eventsOf("quest_item"))
            if (e["step"] == "collected") last = e;
        return last;
    }
    // Built from the events, so items already collected are still in the list, unlike in items().
    [[nodiscard]] std::vector<Vec3> outAt() const {
        std::vector<Vec3> at;
        for (const Json& e : eventsOf("quest_item"))
            if (e["step"] == "out") at.emplace_back(e["position"][0].get<float>(), e["position"][1].get<float>(), e["position"][2].get<float>());
        return at;
    }
    CollectionQuest* quest = nullptr;
};

TEST_F(CollectionTest, ThreeSpotsThreeItemsOneAtATimeInOrder) {
    quest->StartQuest();
    seconds(0.9);
    EXPECT_TRUE(items().empty()); // the first waits a second
    seconds(0.2);
    struct Step {
        Vec3 itemAt; ///< where the item out now lies
        int counter;
        bool done; ///< the collection of this item ends the chain
    };
    // The counter goes up when an item is put out, not when it is collected: it is 1 while the
    // first item lies at its spot and stays 3 after the last is taken.
    const Step chain[] = {{{2, 0, 0}, 1, false}, {{0, 0, 5}, 2, false}, {{-4, 1, 3}, 3, true}};
    for (const Step& s : chain) {
        std::vector<GameObject*> out = items();
        ASSERT_EQ(out.size(), 1u);
        EXPECT_LT(glm::length(out[0]->transform().position() - s.itemAt), 1e-5f);
        EXPECT_EQ(out[0]->transform().rotation(), Quat(1, 0, 0, 0));
        EXPECT_EQ(quest->counter, s.counter);
        quest->gotOne(*out[0]);
        // One frame is enough for the next item to appear; the one-second wait applies to the
        // first alone.
        world.frame(1.0f / 60);
        EXPECT_EQ(lastCollected()["done"], s.done);
    }
    EXPECT_TRUE(items().empty()); // the third collection puts out nothing
    EXPECT_EQ(outAt().size(), 3u);

    // Further collections only take the item away.
    GameObject& stray = world.createObject("QuestMeat(Clone)");
    stray.addComponent<CollectionItem>();
    quest->gotOne(stray);
    world.frame(1.0f / 60);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(outAt().size(), 3u);
    EXPECT_EQ(quest->counter, 3);
}

// The extra starts fall at 0.5 s, during the first wait, and at 1.7 s, with the item already out.
// Had either begun a new wait, its item would have appeared by 2.7 s, inside the 2.9 s the test
// runs.
TEST_F(CollectionTest, ASecondStartWhileTheChainRunsPutsOutNoSecondItem) {
    quest->StartQuest();
    seconds(0.5);
    quest->StartQuest();
    seconds(1.2);
    quest->StartQuest();
    seconds(1.2);
    EXPECT_EQ(items().size(), 1u);
    EXPECT_EQ(outAt().size(), 1u);
    EXPECT_EQ(quest->counter, 1);
}

TEST_F(CollectionTest, ThePlayersTouchCollectsOnceAndOtherTouchesDoNot) {
    quest->StartQuest();
    seconds(1.1);
    GameObject* first = items().at(0);
    world.sendTriggerEnter(*first, toucher("Untagged"));
    EXPECT_EQ(quest->counter, 1);
    Component& player = toucher("Player");
    world.sendTriggerEnter(*first, player);
    // The item still exists here, so its being gone cannot be what stops the second touch. Without
    // a guard the counter would reach 3 instead of 2.
    world.sendTriggerEnter(*first, player); // the same frame, the item not gone yet
    world.frame(1.0f / 60);
    EXPECT_EQ(quest->counter, 2);
    ASSERT_EQ(items().size(), 1u);
    EXPECT_LT(glm::length(items()[0]->transform().position() - Vec3(0, 0, 5)), 1e-5f);
}

// With positions[1] gone the order is spot 0, then spot 2, so the second collection already ends
// the chain.
TEST_F(CollectionTest, AGoneSpotIsSkippedAndAnEmptyListPutsOutNothing) {
    world.destroy(*quest->positions[1].get());
    world.frame(1.0f / 60);
    quest->StartQuest();
    seconds(1.1);
    quest->gotOne(*items().at(0));
    world.frame(1.0f / 60);
    EXPECT_LT(glm::length(items().at(0)->transform().position() - Vec3(-4, 1, 3)), 1e-5f);
    EXPECT_TRUE(logged("positions[1] is not set or gone"));
    quest->gotOne(*items().at(0));
    world.frame(1.0f / 60);
    EXPECT_EQ(lastCollected()["done"], true);

    auto* empty = world.createObject("NoSpots").addComponent<CollectionQuest>();
    empty->Meat = TemplateRef{"QuestMeat"};
    world.frame(1.0f / 60);
    empty->StartQuest();
    // Twice the wait before a first item, so a late one would show.
    seconds(2);
    EXPECT_TRUE(items().empty());
    EXPECT_EQ(empty->counter, 0);
    EXPECT_TRUE(logged("NoSpots: CollectionQuest: positions has no spots"));
}

// [SECTION] free quests -------------------------------------------------------------------------

TEST_F(QuestTest, OnlyTheSleepQuestPutsAHintOnTheSideNotifier) {
    GameObject& notifier = world.createObject("SideNotifier");
    auto* image = notifier.addComponent<Image>();
    auto* label = world.createObject("Label", &notifier.transform()).addComponent<Text>();
    label->text = "Explore the town";
    auto* free = world.createObject("FreeQuests").addComponent<FreeQuests>();
    free->sideNotifier = image;
    world.frame(1.0f / 60);
    struct Case {
        int quest;
        const char* text;
    };
    // The label is not reset between cases, so their order counts: 3, 0 and 5 must leave the
    // starting text, 4 writes the hint, and -1 must leave that hint standing.
    for (const Case c : {Case{3, "Explore the town"}, Case{0, "Explore the town"}, Case{5, "Explore the town"},
                         Case{4, "Go Sleep to get Baby Wolf"}, Case{-1, "Go Sleep to get Baby Wolf"}}) {
        SCOPED_TRACE(c.quest);
        ASSERT_FALSE(callOperation(*free, "StartFreeQuest", std::vector<Json>{c.quest}).has_value());
        EXPECT_EQ(label->text, c.text);
    }
    EXPECT_EQ(eventsOf("free_quest").size(), 1u);

    free->sideNotifier = nullptr;
    free->StartFreeQuest(4);
    EXPECT_TRUE(logged("sideNotifier is not set"));
}

} // namespace
} // namespace pw
