// The adventure after the family missions, played as a table of stages: each stage names the
// scene it is played in, what the player does there (a tap, the stick, a walk, a fight), the
// typed event that shows it done, and how long it may go without that event. A new stage is one
// row of the table; the rows run in order, and several may end in the same frame.
//
// The road: the ending card's Home button, the main menu's Adventure, the locked free mode, career
// through the vehicle yard to the level map, a locked level opened by a rewarded video, the town
// (its meat quest, a night at home through the home popup, the walk to quest 12's destination),
// the story it leads to and back, the fighting ground through the town's gate (the combo on a
// training dummy, the take-down from behind, a monster), the pet park through its gate; free mode,
// now open, with its story skipped; the trailer; and the scenes that no menu leads to, opened
// directly.

#include "app/Script.h"
#include "app/autopilot/Bot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace pw {

using namespace autopilot;

namespace {

/// What a stage's hands do each frame while it waits for its event.
enum class Act {
    Click,      ///< tap the UI object `target` (a name or a path) once it is on screen
    Stick,      ///< hold the stick forward (walk or drive straight on)
    Walk,       ///< walk the player to the object `target`; tap `button` as soon as it shows
    WalkToItem, ///< walk the player to the `position` of the event that ended the stage before
    Fight,      ///< walk up to `target` and tap the attack button `button` over and over
    Hold,       ///< hold the on-screen object `target` with one finger and `button`, if any, with a second
    Watch,      ///< hands off: the scene plays by itself
    Open,       ///< open the scene `target` directly: no menu leads there
    Relaunch,   ///< close the app and open it again: its first scene
};

struct Stage {
    const char* name;   ///< the `stage` of its autopilot events
    const char* scene;  ///< the scene it is played in; nullptr: wherever the game is
    Act act;
    const char* target; ///< what the act works on
    const char* button; ///< Walk: tapped when shown; Fight: the attack button
    Json until;         ///< the typed event that shows it done; null: a Watch that lasts `seconds`
    double seconds;     ///< game seconds it may go without its event
    const char* what;   ///< what it waits for, in words
};

Json scene(const char* name) { return {{"type", "scene"}, {"name", name}}; }
Json panel(const char* name, bool active) { return {{"type", "panel"}, {"name", name}, {"active", active}}; }

constexpr const char* kMenu = "MainMenu";
constexpr const char* kModes = "ModeSelect";
constexpr const char* kTown = "MainScene";
constexpr const char* kGround = "Level1";
constexpr const char* kPark = "PetPark";

const std::vector<Stage>& stages() {
    static const std::vector<Stage> table{
        // Out of the family missions and into the adventure.
        {"ending", "CrazyLevelScene", Act::Click, "Canvas/EndingPopup/Card/Home", nullptr, scene(kMenu), 20, "the ending card's Home button to open the main menu"},
        {"adventure", kMenu, Act::Click, "adventure", nullptr, scene(kModes), 20, "the Adventure button to open the mode selection"},
        // A fresh player's free mode is locked: its lock says so.
        {"free_locked", kModes, Act::Click, "lockImage", nullptr, panel("cnvFreeMode", true), 10, "the free mode lock's message"},
        {"free_locked_ok", kModes, Act::Click, "freeOk", nullptr, panel("cnvFreeMode", false), 10, "the lock's message to close"},
        // Career: the vehicle yard, the level map, a locked level opened by a rewarded video.
        {"career", kModes, Act::Click, "career", nullptr, scene("InAppPurchase"), 10, "the career's vehicle yard"},
        {"yard", "InAppPurchase", Act::Stick, nullptr, nullptr, {{"type", "yard_drive"}}, 20, "the car to be driven across the yard"},
        {"yard_map", "InAppPurchase", Act::Click, "levelMap", nullptr, scene("LevelMap"), 10, "the level map"},
        {"map_locked", "LevelMap", Act::Click, "level9", nullptr, panel("watchvideopanel", true), 10, "the locked level's video offer"},
        {"map_video", "LevelMap", Act::Click, "videoYes", nullptr, {{"type", "ad"}, {"call", "rewarded_completed"}}, 60, "the rewarded video to be watched to its end"},
        {"map_level", nullptr, Act::Watch, nullptr, nullptr, scene(kTown), 30, "the loading screen to open the town"},
        // The town: the meat quest's three pieces, a night at home, a fight in the monster park, the
        // walk to quest 12's end.
        {"town_meat_1_out", kTown, Act::Watch, nullptr, nullptr, {{"type", "quest_item"}, {"step", "out"}}, 10, "the quest's first piece of meat"},
        {"town_meat_1", kTown, Act::WalkToItem, nullptr, nullptr, {{"type", "quest_item"}, {"step", "collected"}}, 60, "the husband to collect the meat"},
        {"town_meat_2_out", kTown, Act::Watch, nullptr, nullptr, {{"type", "quest_item"}, {"step", "out"}}, 5, "the next piece of meat"},
        {"town_meat_2", kTown, Act::WalkToItem, nullptr, nullptr, {{"type", "quest_item"}, {"step", "collected"}}, 60, "the husband to collect the meat"},
        {"town_meat_3_out", kTown, Act::Watch, nullptr, nullptr, {{"type", "quest_item"}, {"step", "out"}}, 5, "the last piece of meat"},
        {"town_meat_3", kTown, Act::WalkToItem, nullptr, nullptr, {{"type", "quest_item"}, {"step", "collected"}, {"done", true}}, 60, "the husband to collect the last meat"},
        {"town_tutorial", kTown, Act::Click, "TutorialNext", nullptr, {{"type", "tutorial"}, {"step", "done"}}, 20, "the town's tutorial read to its last page, once the meat is in"},
        {"town_home", kTown, Act::Walk, "HomeCollider", "HomeCanvas/HomePopup/SleepButton", {{"type", "sleep"}, {"step", "night"}}, 60, "the husband to go to bed through the home popup"},
        {"town_night", kTown, Act::Watch, nullptr, nullptr, {{"type", "sleep"}, {"step", "day"}}, 10, "the day to come back"},
        // A save to the second slot, and a look into the bag.
        {"town_save_menu", kTown, Act::Click, "SaveButton", nullptr, {{"type", "save_menu"}, {"open", true}}, 10, "the SAVE button to open the save panel"},
        {"town_save", kTown, Act::Click, "SaveSlot1Save", nullptr, {{"type", "save"}, {"slot", 1}}, 10, "the second slot's Save button"},
        {"town_save_close", kTown, Act::Click, "SaveClose", nullptr, {{"type", "save_menu"}, {"open", false}}, 10, "the save panel's Close button"},
        {"town_bag", kTown, Act::Click, "BagButton", nullptr, panel("BagWindow", true), 10, "the BAG button to open the bag"},
        {"town_bag_close", kTown, Act::Click, "BagClose", nullptr, panel("BagWindow", false), 10, "the bag's Close button"},
        {"town_fight", kTown, Act::Fight, "Monster", "ActionCanvas/AttackButton", {{"type", "hit"}, {"target", "Monster"}}, 120, "a hit on a monster of the park in the town's far corner"},
        {"town_quest", kTown, Act::Walk, "RouteDestination", nullptr, {{"type", "destination"}, {"quest", 12}}, 90, "the husband to reach quest 12's destination"},
        {"town_story", nullptr, Act::Watch, nullptr, nullptr, scene("story"), 20, "the loading screen to open the story"},
        {"story", "story", Act::Watch, nullptr, nullptr, {{"type", "story_end"}}, 60, "the story to play to its end"},
        {"story_town", nullptr, Act::Watch, nullptr, nullptr, scene(kTown), 20, "the loading screen to open the town again"},
        // The fighting ground through the town's gate.
        {"town_gate", kTown, Act::Walk, "FightingGroundGate", nullptr, scene(kGround), 60, "the husband to walk through the gate to the fighting ground"},
        {"combo", kGround, Act::Fight, "TrainingDummy(Clone)", "Canvas/AttackButton", {{"type", "attack"}, {"step", 2}}, 20, "the third step of the combo on a training dummy"},
        {"dummy_down", kGround, Act::Fight, "TrainingDummy(Clone)", "Canvas/AttackButton", {{"type", "death"}, {"tag", "Enemy"}}, 30, "the training dummy to fall"},
        {"monster", kGround, Act::Fight, "Monster", "Canvas/AttackButton", {{"type", "hit"}, {"target", "Monster"}}, 60, "a hit on a monster of the meadow"},
        {"take_down", kGround, Act::Walk, "BullyDummy", "Canvas/KillButton", {{"type", "kill_behind"}}, 30, "the take-down from behind"},
        // Standing among the meadow's monsters without hitting back ends on the game-over screen;
        // Continue brings the husband back from his last save.
        {"knock_out", kGround, Act::Walk, "Monster", nullptr, {{"type", "game_over"}, {"step", "shown"}}, 150, "the husband to be knocked out among the meadow's monsters"},
        {"game_over", kGround, Act::Click, "GameOverContinue", nullptr, {{"type", "game_over"}, {"step", "restored"}}, 20, "the game-over screen's Continue to bring the husband back"},
        {"ground_gate", kGround, Act::Walk, "TownGate", nullptr, scene(kTown), 60, "the husband to walk back through the gate to the town"},
        // The pet park through its gate, and back.
        {"park_gate", kTown, Act::Walk, "PetParkGate", nullptr, scene(kPark), 60, "the husband to walk through the gate to the pet park"},
        {"park", kPark, Act::Watch, nullptr, nullptr, {{"type", "animal_play"}}, 10, "the chosen animal and its joystick"},
        {"park_gate_back", kPark, Act::Walk, "TownGate", nullptr, scene(kTown), 60, "the animal to walk back through the gate to the town"},
        // The town has no way back to the menus: the app is closed and opened again.
        {"relaunch", kTown, Act::Relaunch, nullptr, nullptr, scene(kMenu), 10, "the main menu after opening the app again"},
        // Free mode, open now that the story has moved on: its story skipped.
        {"free_mode", kMenu, Act::Click, "adventure", nullptr, scene(kModes), 20, "the mode selection"},
        {"free_play", kModes, Act::Click, "freeMode", nullptr, scene("Title"), 20, "free mode to open the title menu"},
        {"title_new", "Title", Act::Click, "TitleNewGame", nullptr, scene("story"), 20, "the title menu's New Game to open the story"},
        {"story_skip", "story", Act::Click, "skipStory", nullptr, {{"type", "story_end"}, {"skipped", true}}, 20, "the story's skip button"},
        {"skip_town", nullptr, Act::Watch, nullptr, nullptr, scene(kTown), 20, "the loading screen to open the town"},
        // The save made in the town, loaded from the title menu after the app is opened again.
        {"relaunch_load", kTown, Act::Relaunch, nullptr, nullptr, scene(kMenu), 10, "the main menu after opening the app again"},
        {"load_modes", kMenu, Act::Click, "adventure", nullptr, scene(kModes), 20, "the mode selection"},
        {"load_title", kModes, Act::Click, "freeMode", nullptr, scene("Title"), 20, "free mode to open the title menu"},
        {"load_slot", "Title", Act::Click, "TitleSlot1", nullptr, {{"type", "load"}, {"slot", 1}, {"ok", true}}, 20, "the second slot on the title menu to load the town's save"},
        // The trailer from the mode selection, then back to the main menu.
        {"relaunch_trailer", kTown, Act::Relaunch, nullptr, nullptr, scene(kMenu), 10, "the main menu after opening the app again"},
        {"trailer_modes", kMenu, Act::Click, "adventure", nullptr, scene(kModes), 20, "the mode selection"},
        {"trailer", kModes, Act::Click, "trailer", nullptr, {{"type", "storyboard_scene"}, {"scene", 1}}, 30, "the trailer's second scene"},
        {"trailer_skip", "Storyboard", Act::Click, "skipTrailer", nullptr, scene(kModes), 20, "the trailer's skip button to lead back to the mode selection"},
        // The props yard and the touch demo, each with its own door on the mode selection.
        {"props", kModes, Act::Click, "propsYard", nullptr, scene("PropsYard"), 20, "the props yard's door"},
        {"props_laser", "PropsYard", Act::Click, "FireLaser", nullptr, {{"type", "laser"}}, 10, "the FIRE LASER button's shot"},
        {"props_back", "PropsYard", Act::Click, "Back", nullptr, scene(kModes), 20, "the props yard's Back button"},
        {"touch_demo", kModes, Act::Click, "touchDemo", nullptr, scene("TouchDemo"), 20, "the touch demo's door"},
        {"touch_walk", "TouchDemo", Act::Hold, "Right", nullptr, {{"type", "demon"}, {"step", "walk"}}, 10, "the demon to walk while RIGHT is held"},
        {"touch_jump", "TouchDemo", Act::Hold, "Right", "Up", {{"type", "demon"}, {"step", "jump"}}, 10, "the demon to jump on UP with a second finger, RIGHT still held"},
        {"touch_land", "TouchDemo", Act::Watch, nullptr, nullptr, {{"type", "demon"}, {"step", "land"}}, 10, "the demon to land"},
        {"touch_back", "TouchDemo", Act::Click, "Back", nullptr, scene(kModes), 20, "the touch demo's Back button"},
        {"modes_menu", kModes, Act::Click, "mainMenu", nullptr, scene(kMenu), 20, "the main menu"},
        // The scenes no menu leads to, opened directly and played a little.
        {"demo_menu", nullptr, Act::Open, "DemoMenu", nullptr, scene("DemoMenu"), 10, "the demo menu"},
        {"demo_level", "DemoMenu", Act::Click, "Play", nullptr, scene("DemoLevel"), 20, "the demo menu's play button to open the demo level"},
        {"demo_watch", "DemoLevel", Act::Watch, nullptr, nullptr, nullptr, 1, "the demo level"},
        {"traffic", nullptr, Act::Open, "TrafficLoop", nullptr, {{"type", "motor_start"}}, 20, "the loop's cars to set off"},
        {"physics", nullptr, Act::Open, "PhysicsStack", nullptr, {{"type", "demo_rest"}}, 20, "the stack's crates and balls to come to rest"},
        {"triggers", nullptr, Act::Open, "TriggerRoom", nullptr, {{"type", "demo_trigger"}, {"step", "enter"}}, 20, "a roller to roll into the trigger room's zone"},
        {"car_road", nullptr, Act::Open, "CarRoad", nullptr, {{"type", "demo_drive"}, {"step", "done"}}, 30, "the car road's drive to its end"},
        {"nav_room", nullptr, Act::Open, "NavRoom", nullptr, {{"type", "demo_waypoint"}}, 20, "an agent of the navigation room to reach a waypoint"},
        {"home", nullptr, Act::Relaunch, nullptr, nullptr, scene(kMenu), 10, "the main menu"},
    };
    return table;
}

/// A stage's event may carry a position: [x, y, z].
std::optional<Vec3> positionOf(const Json& e) {
    if (!e.is_object() || !e.contains("position")) return std::nullopt;
    const Json& p = e["position"];
    if (!p.is_array() || p.size() != 3 || !p[0].is_number()) return std::nullopt;
    return Vec3{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
}

/// The active object of that name (or path) nearest to `from`: of two training dummies, the one
/// in front of the player.
GameObject* nearestNamed(World& world, const char* name, Vec3 from) {
    if (std::string_view(name).find('/') != std::string_view::npos) return world.find(name);
    GameObject* best = nullptr;
    float bestDistance = 0;
    world.visit([&](GameObject& o) {
        if (o.name() == name) {
            float d = flatDistance(o.transform().position(), from);
            if (!best || d < bestDistance) best = &o, bestDistance = d;
        }
        return true;
    });
    return best;
}

/// The stage's act for this frame: a player's input only.
void act(Autopilot::State& st, const Stage& s) {
    Adventure& a = st.adventure;
    auto once = [&](auto&& action) {
        // A one-off action is tried again only if its event has not come after a while.
        if (st.now() < a.actAt) return;
        if (action()) a.actAt = st.now() + kAdventureRetry;
    };
    switch (s.act) {
    case Act::Click:
        once([&] { return st.tapNamed(s.target); });
        return;
    case Act::Stick:
        st.setStick({0, 1});
        return;
    case Act::Hold:
        // Touch pads that are no buttons: a finger stays on each until the event comes.
        if (GameObject* pad = st.shown(s.target)) st.hold(kFingerA, *pad);
        // The second finger lifts and touches again now and then: a touch that began at a wrong
        // moment (the demon a hair off the ground) is tried again, as a player taps again.
        if (GameObject* pad = s.button ? st.shown(s.button) : nullptr) {
            if (!st.holds.count(kFingerB)) {
                st.hold(kFingerB, *pad);
                a.actAt = st.now() + kAdventureRetry;
            } else if (st.now() >= a.actAt) {
                st.release(kFingerB);
            }
        }
        return;
    case Act::Watch:
        st.releaseAll();
        return;
    case Act::Open:
    case Act::Relaunch:
        // Opened once; again only if the scene did not come (a load the frame refused).
        if (a.opened && (s.act == Act::Relaunch || st.world.activeScene().name == s.target)) return;
        once([&] {
            SceneManager* scenes = st.world.services().get<SceneManager>();
            if (!scenes) return false;
            a.opened = true;
            return s.act == Act::Open ? scenes->loadScene(s.target) : scenes->loadScene(0);
        });
        return;
    case Act::Walk:
    case Act::WalkToItem:
    case Act::Fight: break;
    }
    GameObject* player = st.walker();
    if (!player) {
        st.releaseAll();
        st.waitingFor = fmt::format("{} (no joystick with a player on screen)", s.what);
        return;
    }
    if (s.act == Act::Walk && s.button) {
        if (GameObject* button = st.shown(s.button)) {
            st.setStick({0, 0});
            once([&] { return st.tapObject(*button); });
            return;
        }
    }
    std::optional<Vec3> goal;
    std::string goalName = s.target ? s.target : "";
    if (s.act == Act::WalkToItem) {
        goal = positionOf(a.last);
        goalName = a.last.value("item", std::string("the item"));
    } else if (GameObject* o = nearestNamed(st.world, s.target, player->transform().position())) {
        goal = o->transform().position();
    }
    if (!goal) {
        st.releaseAll();
        st.waitingFor = fmt::format("{} ({} is not in the scene)", s.what, goalName.empty() ? "its goal" : goalName);
        return;
    }
    if (s.act == Act::Fight && flatDistance(player->transform().position(), *goal) < kFight.reach) {
        // In reach: face it, then tap the attack button again and again, as a player taps.
        float err = headingError(player->transform().forward(), *goal - player->transform().position());
        st.setStick({std::abs(err) > kFight.faceWithin ? std::clamp(err / kWalk.turnFullStick, -1.0f, 1.0f) : 0.0f, 0});
        GameObject* button = st.shown(s.button);
        if (!button) {
            st.waitingFor = fmt::format("{} (the attack button {} is not on screen)", s.what, s.button);
            return;
        }
        if (st.holds.count(kFingerA) && st.now() >= a.attackUntil) {
            st.release(kFingerA);
            a.nextAttack = st.now() + kFight.between;
        } else if (!st.holds.count(kFingerA) && st.now() >= a.nextAttack && std::abs(err) <= kFight.faceWithin) {
            st.hold(kFingerA, *button);
            a.attackUntil = st.now() + kFight.press;
        }
        st.waitingFor = s.what;
        return;
    }
    st.walkToPoint(a.route, *player, *goal, goalName);
    st.waitingFor = fmt::format("{}: {}", s.what, st.waitingFor);
}

} // namespace

// [SECTION] Events ---------------------------------------------------------------------------------

void Autopilot::State::adventureEvent(const Json& e) {
    const std::string type = e.value("type", "");
    // The log is for people; the stages wait on typed events.
    if (type == "log" || type == "autopilot") return;
    adventure.events.push_back(e);
    if (adventure.events.size() > kAdventureEventsKept) adventure.events.pop_front();
}

// [SECTION] The stages -------------------------------------------------------------------------------

void Autopilot::State::playAdventure() {
    const std::vector<Stage>& table = stages();
    Adventure& a = adventure;
    auto begin = [&](std::size_t index) {
        releaseAll();
        a.stage = index;
        a.stageStart = now();
        a.actAt = 0;
        a.opened = false;
        a.route = Route{};
        if (index < table.size()) {
            stage = table[index].name;
            progress(table[index].what);
        }
    };
    if (!a.started) {
        a.started = true;
        begin(0);
    }
    // The stages whose events have come, in order: several can end in one frame.
    while (a.stage < table.size()) {
        const Stage& s = table[a.stage];
        Json ended;
        if (s.until.is_null()) {
            if (now() - a.stageStart < s.seconds) break;
            ended = Json::object();
        } else {
            auto it = std::find_if(a.events.begin(), a.events.end(), [&](const Json& e) { return eventMatches(e, s.until); });
            if (it == a.events.end()) break;
            ended = *it;
            a.events.erase(a.events.begin(), it + 1);
        }
        const double took = now() - a.stageStart;
        report({{"result", "success"}, {"seconds", took}, {"event", ended.value("type", "")}},
               fmt::format("adventure: {} ({:.1f} s of game time)", s.what, took));
        a.last = std::move(ended);
        begin(a.stage + 1);
    }
    if (a.stage >= table.size()) {
        finished = true;
        stage = "done";
        report({{"result", "success"}, {"level", storedLevel()}, {"stages", table.size()}},
               fmt::format("the game is finished: five missions done and the {} stages of the adventure, \"Level\" = {}",
                           table.size(), storedLevel()));
        world.app().quit();
        return;
    }

    const Stage& s = table[a.stage];
    const std::string& active = world.activeScene().name;
    if (s.scene && active != s.scene) {
        releaseAll();
        waitingFor = fmt::format("{} (the scene {} to open; {} is showing)", s.what, s.scene, active.empty() ? "none" : active);
    } else if (settings.handsOffStage != s.name) {
        act(*this, s);
    }
    if (now() - a.stageStart > s.seconds)
        fail(fmt::format("no progress for {:.0f} s of game time while waiting for {}{}", s.seconds, waitingFor,
                         s.until.is_null() ? "" : fmt::format(" (the event {})", s.until.dump())));
}

std::vector<std::string> Autopilot::adventureStages() {
    std::vector<std::string> names;
    for (const Stage& s : stages()) names.emplace_back(s.name);
    return names;
}

} // namespace pw
