// The adventure's saves: the keys a slot keeps, the title menu's slot texts, loading a slot as
// saved or refreshed, damaged slots, the snapshot a game over restores, checkpoints and the
// tutorial dialog.

#include "MenuTestSupport.h"

#include "combat/InventoryC.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/kit/StatusC.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/CheckPointC.h"
#include "shell/GameOverC.h"
#include "shell/SaveLoadC.h"
#include "shell/SaveSlots.h"
#include "shell/SaveUi.h"
#include "shell/TitleC.h"
#include "shell/TutorialScript.h"
#include "shell/gameplay.h"
#include "story/FreeQuests.h"

#include <fmt/format.h>

#include <functional>
#include <set>

using namespace pw;

namespace {

// A record whose values show where they came from: hp 120 lies below maxHp 340, so a load as saved
// differs from a refreshed one, and the position is away from the spawn point of player(). Zeros
// and -1 stand side by side because both must survive the store. The list lengths (2, 2, 1, 4, 1,
// 3, 2) are counted again in the first test.
saves::CharacterRecord sampleRecord() {
    saves::CharacterRecord r;
    r.name = "Husband";
    r.id = 2;
    r.level = 4;
    r.atk = 12;
    r.def = 7;
    r.matk = 3;
    r.mdef = 2;
    r.exp = 55;
    r.maxExp = 180;
    r.maxHp = 340;
    r.hp = 120;
    r.maxMp = 130;
    r.statusPoint = 6;
    r.cash = 75;
    r.weapon = 0;
    r.armor = -1;
    r.items = {0, 3};
    r.itemQty = {2, 5};
    r.equipment = {0};
    r.questProgress = {1, 0, 2, 0};
    r.questSlots = {3};
    r.skills = {1, -1, 0};
    r.skillList = {0, 1};
    r.position = {4.5f, 0.25f, -12};
    r.hasPosition = true;
    r.scene = "MainScene";
    return r;
}

// Adds to the menu world what the adventure's components need: the Player tag and a record of
// warnings. The sink writes into a member through the captured this, so it must be removed before
// the fixture goes away.
class Saves : public test::MenuWorld {
protected:
    void SetUp() override {
        MenuWorld::SetUp();
        world.defineTag("Player");
        logSink_ = Log::addSink([this](LogLevel level, std::string_view text) {
            if (level >= LogLevel::Warning) warnings.emplace_back(text);
        });
    }
    void TearDown() override {
        // Removed first, so nothing logged while the base class takes the world down still reaches
        // the list.
        Log::removeSink(logSink_);
        MenuWorld::TearDown();
    }

    /// A husband as the town has him: full health 300 of 300, at the spawn point.
    GameObject& player() {
        GameObject& p = world.createObject("Husband");
        // Works only because SetUp has defined the tag. Level is left at its default, which the
        // damaged-slot checks expect to be 1.
        p.setTag("Player");
        p.transform().setPosition({6, 0, -20.6f});
        auto* s = p.addComponent<StatusC>();
        s->characterName = "Husband";
        s->maxHealth = s->health = 300;
        p.addComponent<InventoryC>();
        return p;
    }
    StatusC& status(GameObject& p) { return *p.getComponent<StatusC>(); }

    /// Keys of the `store` events since `from`.
    [[nodiscard]] std::set<std::string> keysWritten(std::size_t from = 0) const {
        // A set, so a key written twice counts once. The start index is the size of the event list
        // taken earlier, which holds only while nobody clears that list in between.
        std::set<std::string> out;
        for (std::size_t i = from; i < events.size(); ++i)
            if (events[i].value("type", "") == "store") out.insert(events[i]["key"].get<std::string>());
        return out;
    }

    std::vector<std::string> warnings;

private:
    int logSink_ = 0;
};

// Compares the keys written with the full expected set, so a missing key and an extra one both
// fail. Adding a field to the slot layout means extending this list, and sampleRecord should then
// give it a telling value.
TEST_F(Saves, ASlotKeepsEveryKeyOfItsLayoutUnderItsOwnNumber) {
    const saves::CharacterRecord r = sampleRecord();
    for (int s = 0; s < saves::kSlots; ++s) {
        SCOPED_TRACE(fmt::format("slot {}", s));
        const std::size_t from = events.size();
        saves::writeSlot(store(), s, r);
        std::set<std::string> expected;
        for (const char* k : {"Name", "PlayerLevel", "PlayerID", "PlayerATK", "PlayerDEF", "PlayerMATK", "PlayerMDEF",
                              "PlayerEXP", "PlayerMaxEXP", "PlayerMaxHP", "PlayerHP", "PlayerMaxMP", "PlayerSTP", "Cash",
                              "WeaEquip", "ArmoEquip", "QuestSize", "QuestSlotSize", "ItemSize", "EquipmSize", "SkillListSize",
                              "PlayerX", "PlayerY", "PlayerZ", "SavedScene", "PreviousSave"})
            expected.insert(saves::slotKey(k, s));
        // List elements get one key each, made of the name, the element and the slot. The counts
        // below must match the lists of sampleRecord.
        auto elements = [&](const char* name, int n) {
            for (int i = 0; i < n; ++i) expected.insert(saves::elementKey(name, i, s));
        };
        elements("Item", 2);
        elements("ItemQty", 2);
        elements("Equipm", 1);
        elements("Questp", 4);
        elements("Questslot", 1);
        elements("Skill", 3);
        elements("SkillList", 2);
        EXPECT_EQ(keysWritten(from), expected);
        // Element 1 of slot s lives under the name, the element and the slot.
        EXPECT_EQ(store().getInt(fmt::format("ItemQty1{}", s)), 5);
        // Element 2 of the quest progress {1, 0, 2, 0} is 2; for slot 1 its key is "Questp21".
        EXPECT_EQ(store().getInt(fmt::format("Questp2{}", s)), 2);
        EXPECT_EQ(store().getInt(fmt::format("PreviousSave{}", s)), saves::kSaved);
        EXPECT_EQ(store().getString(fmt::format("Name{}", s)), "Husband");
        // Reading back closes the circle: each field of the record must come out as it went in,
        // not only be present under some key.
        saves::SlotRead back = saves::readSlot(store(), s);
        ASSERT_TRUE(back.record) << back.badKey << ": " << back.why;
        EXPECT_EQ(*back.record, r);
    }
    // A shorter list later leaves no element of the longer one behind.
    saves::CharacterRecord fewer = r;
    fewer.items = {7};
    fewer.itemQty = {1};
    // Slot 1 still holds two items from the loop. Writing one item has to delete element 1, whose
    // key in slot 1 is "Item11", or old goods would stay in the store.
    saves::writeSlot(store(), 1, fewer);
    EXPECT_FALSE(store().hasKey("Item11"));
    EXPECT_FALSE(store().hasKey("ItemQty11"));
    EXPECT_EQ(saves::readSlot(store(), 1).record->items, std::vector<int>{7});
}

// One save gathers data from three places: StatusC and InventoryC on the player, and FreeQuests on
// an object of its own. Besides the numbered slot it updates the last position, the snapshot for a
// game over and the running slot.
TEST_F(Saves, TheSaveMenuWritesTheWholeCharacterInOneFrame) {
    GameObject& p = player();
    status(p).level = 3;
    status(p).health = 210;
    p.getComponent<InventoryC>()->itemSlot = {1, 2};
    p.getComponent<InventoryC>()->itemQuantity = {4, 1};
    p.getComponent<InventoryC>()->cash = 40;
    world.createObject("Quests").addComponent<FreeQuests>()->FreeQuestVar = {0, 3, 0, 1};
    auto* menu = world.createObject("SaveSystem").addComponent<SaveLoadC>();
    frames(1);
    // The panel pauses the game; the back key puts it away like Close.
    menu->OpenMenu();
    ASSERT_TRUE(world.find("SavePanel"));
    EXPECT_EQ(world.timeScale(), 0);
    // Key down and key up each get a frame of their own, so the press is seen as a press and the
    // key is not left held for the rest of the test.
    input().queueKey(Key::Escape, true);
    frames(1);
    input().queueKey(Key::Escape, false);
    frames(1);
    EXPECT_FALSE(world.find("SavePanel")) << "closed";
    EXPECT_EQ(world.timeScale(), 1);
    // Empties the pending changes first, so that the count after SaveSlot belongs to the save
    // alone.
    ASSERT_TRUE(store().commit());
    ASSERT_TRUE(menu->SaveSlot(2));
    // Everything of the save is waiting for this frame's one commit.
    EXPECT_GT(store().pendingChanges(), 40u);
    // Read before the commit: the store already answers with the new values while they still wait
    // to be written out.
    saves::SlotRead slot = saves::readSlot(store(), 2);
    ASSERT_TRUE(slot.record) << slot.badKey;
    EXPECT_EQ(slot.record->level, 3);
    EXPECT_EQ(slot.record->hp, 210);
    EXPECT_EQ(slot.record->items, (std::vector<int>{1, 2}));
    EXPECT_EQ(slot.record->itemQty, (std::vector<int>{4, 1}));
    EXPECT_EQ(slot.record->cash, 40);
    EXPECT_EQ(slot.record->questProgress, (std::vector<int>{0, 3, 0, 1}));
    EXPECT_EQ(store().getFloat("PlayerZ"), -20.6f) << "the last saved position";
    EXPECT_EQ(store().getInt("TempPlayerLevel"), 3) << "the snapshot too";
    EXPECT_EQ(store().getInt("SaveSlot"), 2);
    ASSERT_EQ(eventsOf("save").size(), 1u);
    EXPECT_EQ(eventsOf("save")[0]["slot"], 2);
    ASSERT_TRUE(store().commit());
    EXPECT_EQ(store().pendingChanges(), 0u) << "one commit takes the whole slot";
    // No player: nothing is written, and the menu says so.
    world.destroy(p);
    frames(1);
    // Remembers where the event list ends, so that the keys of the successful save above are not
    // counted against the refused one.
    const std::size_t before = events.size();
    EXPECT_FALSE(menu->SaveSlot(0));
    EXPECT_TRUE(keysWritten(before).empty());
    EXPECT_FALSE(menu->SaveSlot(3));
}

// Covers a good slot and a damaged one side by side: one bad slot must not stop the others from
// being listed, and its button is the one that can't be pressed.
TEST_F(Saves, TheTitleMenuShowsEachSlotsNameAndLevelOrEmpty) {
    saves::CharacterRecord husband = sampleRecord();
    saves::CharacterRecord wife = sampleRecord();
    wife.name = "Wife";
    wife.level = 12;
    saves::writeSlot(store(), 0, husband);
    saves::writeSlot(store(), 2, wife);
    // The key is "PlayerLevel" with slot number 2. The rest of that slot stays intact, so this
    // single value makes the title show it as empty.
    store().setInt("PlayerLevel2", -3); // damaged: shows empty, not a broken character
    saves::writeSlot(store(), 1, wife);
    auto* title = world.createObject("TitleMenu").addComponent<TitleC>();
    frames(1);
    const std::array<std::string, 3> expected{"Husband\nLevel 4", "Wife\nLevel 12", "- Empty Slot -"};
    EXPECT_EQ(title->slotTexts(), expected);
    for (int s = 0; s < 3; ++s)
        EXPECT_EQ(world.find(fmt::format("TitleSlot{}", s))->getComponent<Button>()->interactable, s != 2) << s;
    // Exactly one warning: the two good slots are silent, and the damaged one is reported with its
    // slot and key.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("slot 2"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("PlayerLevel2"), std::string::npos) << warnings[0];

    // Choosing a used slot: the running slot, the load request, the character kind and its scene.
    EXPECT_FALSE(title->LoadSlot(2));
    EXPECT_TRUE(loadedScenes().empty());
    // A global that outlives the fixture, so it is set to 0 here and again at the end; otherwise
    // the check could pass on an old value, or the value could leak into the next test.
    gameplay::count = 0;
    ASSERT_TRUE(title->LoadSlot(1));
    EXPECT_EQ(store().getInt("SaveSlot"), 1);
    EXPECT_EQ(store().getInt("Loadgame"), saves::kSaved);
    // The wife's record is a copy of sampleRecord with only name and level changed, so her id is
    // still 2, and that is the kind passed on.
    EXPECT_EQ(gameplay::count, 2);
    // LoadSlot only asks for the scene; the frames give the load time to happen. The name comes
    // from the record's own scene field.
    frames(2);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"MainScene"});
    gameplay::count = 0;
}

// Starts with a load request left over. If NewGame kept it, the next SaveLoadC to start would load
// an old slot over the new character.
TEST_F(Saves, ANewGameClearsTheLoadRequestAndOpensTheStory) {
    store().setInt("Loadgame", 10);
    auto* title = world.createObject("TitleMenu").addComponent<TitleC>();
    frames(1);
    title->NewGame();
    EXPECT_EQ(store().getInt("Loadgame"), 0);
    EXPECT_EQ(store().getInt("SaveSlot"), 0);
    // The story is not loaded directly: its name waits under "Scene", while the scene that really
    // loads is "Loading".
    EXPECT_EQ(store().getString("Scene"), "CutScene");
    frames(2);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"Loading"});
}

// The same slot loaded in two ways. LoadData gives the saved 120 health and the saved position;
// LoadGame fills health to the maximum of 340 and leaves the player at the spawn point. Everything
// else must come out equal.
TEST_F(Saves, LoadDataKeepsTheSavedHealthAndPlaceLoadGameRefreshesThem) {
    struct Case {
        const char* op;
        int health, mana;
        Vec3 position;
    } const cases[] = {
        {"LoadData", 120, 130, {4.5f, 0.25f, -12}},
        {"LoadGame", 340, 130, {6, 0, -20.6f}},
    };
    saves::writeSlot(store(), 1, sampleRecord());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Gives each way of loading a fresh player. The store is not part of the world, so the
        // slot written above the loop stays.
        world.clear();
        GameObject& p = player();
        // The record keeps only the maximum of mana, so both ways fill it up. Starting from 10
        // makes the rise to 130 visible.
        status(p).mana = 10;
        auto* menu = world.createObject("SaveSystem").addComponent<SaveLoadC>();
        frames(1);
        ASSERT_TRUE(std::string(c.op) == "LoadData" ? menu->LoadData(1) : menu->LoadGame(1));
        const StatusC& s = status(p);
        EXPECT_EQ(s.health, c.health);
        EXPECT_EQ(s.maxHealth, 340);
        EXPECT_EQ(s.mana, c.mana);
        EXPECT_EQ(s.level, 4);
        EXPECT_EQ(s.exp, 55);
        EXPECT_EQ(p.transform().position(), c.position);
        const auto* inv = p.getComponent<InventoryC>();
        EXPECT_EQ(inv->itemSlot, (std::vector<int>{0, 3}));
        EXPECT_EQ(inv->cash, 75);
        EXPECT_EQ(inv->skill, (std::vector<int>{1, -1, 0}));
    }
}

// The second half of choosing a slot in the title menu: "SaveSlot" says which slot, "Loadgame"
// asks for the load, and SaveLoadC carries it out by itself when it starts.
TEST_F(Saves, TheTitlesRequestLoadsTheRunningSlotWhenTheSceneStarts) {
    saves::writeSlot(store(), 2, sampleRecord());
    store().setInt("SaveSlot", 2);
    store().setInt("Loadgame", 10);
    GameObject& p = player();
    world.createObject("SaveSystem").addComponent<SaveLoadC>();
    frames(2);
    // The request is used up, so a later scene start does not load the slot again over newer play.
    EXPECT_EQ(store().getInt("Loadgame"), 0);
    EXPECT_EQ(status(p).level, 4);
    EXPECT_EQ(status(p).health, 120);
    EXPECT_EQ(p.transform().position(), Vec3(4.5f, 0.25f, -12));
    auto loads = eventsOf("load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]["slot"], 2);
    // Health of 120 and this mode agree: the request loads the slot as saved, not refreshed.
    EXPECT_EQ(loads[0]["mode"], "data");
}

// Each case spoils one key of a good slot, and the reader must reject the whole slot and name that
// key. A list size of 3 with only elements 0 and 1 stored is reported at the first gap, "Item21":
// element 2 of slot 1.
TEST_F(Saves, ADamagedSlotLoadsAsEmptyAndNamesTheKey) {
    // The key is the one to be reported, which need not be the one changed. The huge list is
    // reported at its size key, so the size is refused as such and not at a missing element.
    struct Case {
        const char* what;
        std::function<void(Store&)> damage;
        const char* key;
    } const cases[] = {
        {"wrong type", [](Store& s) { s.setString("PlayerATK1", "strong"); }, "PlayerATK1"},
        {"a list size without its elements", [](Store& s) { s.setInt("ItemSize1", 3); }, "Item21"},
        {"a negative level", [](Store& s) { s.setInt("PlayerLevel1", -3); }, "PlayerLevel1"},
        {"no name", [](Store& s) { s.deleteKey("Name1"); }, "Name1"},
        {"health above the maximum", [](Store& s) { s.setInt("PlayerHP1", 999); }, "PlayerHP1"},
        {"a missing skill button", [](Store& s) { s.deleteKey("Skill21"); }, "Skill21"},
        {"a huge list", [](Store& s) { s.setInt("QuestSize1", 1 << 30); }, "QuestSize1"},
        {"an unknown character kind", [](Store& s) { s.setInt("PlayerID1", 9); }, "PlayerID1"},
        {"a marker that is no number", [](Store& s) { s.setString("PreviousSave1", "10"); }, "PreviousSave1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world.clear();
        warnings.clear();
        // Writing the slot anew also repairs what the case before did to it, so each case carries
        // just its own damage.
        saves::writeSlot(store(), 1, sampleRecord());
        c.damage(store());
        saves::SlotRead read = saves::readSlot(store(), 1);
        EXPECT_FALSE(read.record);
        EXPECT_TRUE(read.damaged());
        EXPECT_EQ(read.badKey, c.key) << read.why;
        EXPECT_EQ(saves::slotLabel(read), "- Empty Slot -");
        // Loading it changes nothing of the character and says which slot and key.
        GameObject& p = player();
        auto* menu = world.createObject("SaveSystem").addComponent<SaveLoadC>();
        frames(1);
        // Both ways in must refuse. The checks after them expect the untouched player: health 300,
        // level 1, the spawn point. A load that copied fields before finding the bad one would
        // fail here.
        EXPECT_FALSE(menu->LoadData(1));
        EXPECT_FALSE(menu->LoadSlot(1));
        EXPECT_EQ(status(p).health, 300);
        EXPECT_EQ(status(p).level, 1);
        EXPECT_EQ(p.transform().position(), Vec3(6, 0, -20.6f));
        bool named = false;
        // Slot and key must stand in the same warning; two messages with one half each would not
        // count.
        for (const std::string& w : warnings) named = named || (w.find("slot 1") != std::string::npos && w.find(c.key) != std::string::npos);
        EXPECT_TRUE(named) << (warnings.empty() ? "no warning" : warnings.back());
    }
    // A slot never saved is empty, not damaged.
    saves::SlotRead never = saves::readSlot(store(), 0);
    // The two flags are separate: a slot never saved is unused but not damaged, although both
    // kinds show the same empty label.
    EXPECT_FALSE(never.used);
    EXPECT_FALSE(never.damaged());
}

// Follows the whole chain: a checkpoint writes the snapshot, death opens the panel and stops time,
// Continue loads the scene again, and the next GameOverC puts the snapshot onto the new player.
TEST_F(Saves, APlayersDeathOpensTheGameOverAndContinueRestoresTheSnapshot) {
    // A scene must be current first: Continue starts it again, and the saved place is tied to it.
    ASSERT_TRUE(scenes().loadScene("MainScene"));
    frames(1);
    GameObject& p = player();
    status(p).level = 5;
    status(p).maxHealth = 360;
    status(p).health = 90;
    status(p).maxMana = 140;
    p.getComponent<InventoryC>()->cash = 33;
    auto* gameOver = world.createObject("SaveSystem").addComponent<GameOverC>();
    GameObject& cp = world.createObject("Checkpoint");
    cp.transform().setPosition({-6, 0, -20});
    auto* checkpoint = cp.addComponent<CheckPointC>();
    // Gives the new components a frame to start before the checkpoint is reached.
    frames(1);
    ASSERT_TRUE(checkpoint->Reach(p));
    EXPECT_EQ(eventsOf("checkpoint").size(), 1u);
    EXPECT_EQ(store().getInt("PreviousSave"), saves::kSaved);
    EXPECT_TRUE(world.find("CheckpointLine")->activeSelf()) << "the player sees it";

    // Far more than the 90 health left, so this one hit kills.
    status(p).OnDamage(1000, 0);
    auto deaths = eventsOf("player_death");
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["outcome"], "game_over");
    frames(1);
    EXPECT_TRUE(world.find("GameOverPanel")->activeSelf());
    EXPECT_EQ(world.timeScale(), 0);
    EXPECT_NE(world.find("GameOverText")->getComponent<Text>()->text.find("checkpoint"), std::string::npos);

    // The scene starts again; its fresh husband gets the snapshot back.
    gameOver->Continue();
    EXPECT_EQ(world.timeScale(), 1);
    frames(2);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"MainScene", "MainScene"}));
    // The scene file holds only a marker object, so the player and the SaveSystem are added by
    // hand after the reload.
    GameObject& again = player();
    world.createObject("SaveSystem").addComponent<GameOverC>();
    frames(2);
    // The flag is static and so carries the wish to restore across the scene change. It must be
    // down afterwards, or the next scene start would restore again.
    EXPECT_FALSE(GameOverC::restorePending);
    EXPECT_EQ(status(again).level, 5);
    // The player had 90 of 360 at the checkpoint; a restored character comes back full and not
    // with the health of the snapshot.
    EXPECT_EQ(status(again).health, 360) << "health at its maximum";
    EXPECT_EQ(status(again).mana, 140) << "mana at its maximum";
    EXPECT_EQ(again.getComponent<InventoryC>()->cash, 33);
    EXPECT_EQ(again.transform().position(), Vec3(-6, 0, -20)) << "at the checkpoint";
    auto restored = eventsOf("game_over");
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ(restored.back()["step"], "restored");

    // A damaged snapshot restores nothing; the scene's own start stands.
    store().setString("TempPlayerEXP", "lots");
    world.clear();
    GameObject& fresh = player();
    // Called directly, without Continue or a frame. The level stays 1 and the place stays the
    // spawn point, so a snapshot with one bad key is not applied in part.
    EXPECT_FALSE(world.createObject("SaveSystem").addComponent<GameOverC>()->RestoreFromSnapshot());
    EXPECT_EQ(status(fresh).level, 1);
    EXPECT_EQ(fresh.transform().position(), Vec3(6, 0, -20.6f));
}

// The snapshot has two parts with different reach: the character is restored in any scene, the
// position only where it was saved. Used elsewhere, it would put the player at a spot that belongs
// to another map.
TEST_F(Saves, TheLastSavedPlaceCountsOnlyInTheSceneItWasSavedIn) {
    ASSERT_TRUE(scenes().loadScene("MainScene"));
    frames(1);
    GameObject& p = player();
    status(p).level = 3;
    GameObject& cp = world.createObject("Checkpoint");
    cp.transform().setPosition({-40, 0, -21});
    auto* checkpoint = cp.addComponent<CheckPointC>();
    frames(1);
    ASSERT_TRUE(checkpoint->Reach(p));

    // Knocked out on the fighting ground: the town's checkpoint is no place there.
    ASSERT_TRUE(scenes().loadScene("Level1"));
    frames(1);
    // Empties the objects but loads nothing, so Level1 is still the scene that the saved place is
    // compared with.
    world.clear();
    GameObject& there = player();
    ASSERT_TRUE(world.createObject("SaveSystem").addComponent<GameOverC>()->RestoreFromSnapshot());
    EXPECT_EQ(status(there).level, 3) << "the character comes back";
    EXPECT_EQ(there.transform().position(), Vec3(6, 0, -20.6f)) << "at the scene's own start";

    // A store from before the scene was kept with the place still uses it.
    store().deleteKey("PlayerScene");
    world.clear();
    GameObject& old = player();
    ASSERT_TRUE(world.createObject("SaveSystem").addComponent<GameOverC>()->RestoreFromSnapshot());
    // Still in Level1, yet the town's position is used now: with no scene name stored there is
    // nothing to compare, and the place counts as valid.
    EXPECT_EQ(old.transform().position(), Vec3(-40, 0, -21));
}

// Only going past the last page marks the tutorial as seen. Closing it early leaves the store
// untouched, so it comes up again on the next visit.
TEST_F(Saves, TheTutorialIsShownOnceItsLastPageIsClosed) {
    // Stands for one visit: the world is new, but the store keeps what earlier visits wrote. The
    // pointer returned is valid only until the next call, which clears the world.
    auto start = [&] {
        world.clear();
        auto* t = world.createObject("Tutorial").addComponent<TutorialScript>();
        frames(1);
        return t;
    };
    auto panelShown = [&] {
        // A panel never built and one that is hidden both count as not shown, so the last check
        // holds whichever way a seen tutorial stays away.
        GameObject* panel = world.find("TownTutorial");
        return panel && panel->activeSelf();
    };
    TutorialScript* t = start();
    ASSERT_TRUE(panelShown());
    t->Close(); // before the end: away for this visit only
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(store().hasKey("tutorialAccess"));

    t = start();
    ASSERT_TRUE(panelShown());
    const int pages = int(t->pages.size());
    // Pages count from 0, so the last one is reached with one step fewer than there are pages:
    // with three pages, two steps lead to page 2.
    for (int i = 1; i < pages; ++i) t->Next();
    EXPECT_EQ(t->page, pages - 1);
    EXPECT_EQ(saveui::caption(*world.find("TutorialNext"))->text, "Done");
    EXPECT_TRUE(panelShown());
    // On the last page Next no longer turns a page: it closes the panel and stores the mark.
    t->Next();
    EXPECT_FALSE(panelShown());
    // The mark is the text "false", not a number or a flag, so it has to be read as a string.
    EXPECT_EQ(store().getString("tutorialAccess"), "false");

    start();
    EXPECT_FALSE(panelShown()) << "seen already";
}

} // namespace
