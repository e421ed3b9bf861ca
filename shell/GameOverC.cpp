/*
 * Stops the game when the player dies and offers a way back, then finishes the recovery in the
 * scene that loads next. Since a reload destroys this component, Continue leaves a class-level
 * flag that the new instance's start takes over and its first update acts on. The panel is built
 * once, hidden, and shown_ guards both buttons as well as repeated deaths. The time scale is 0
 * while the panel is open, so every way out has to set it back to 1.
 */
#include "shell/GameOverC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Services.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Text.h"
#include "shell/SaveSlots.h"
#include "shell/SaveUi.h"
#include "util/MissionServices.h"
#include "util/Sound.h"

namespace pw {

void GameOverC::start() {
    World& w = world();
    GameObject& root = saveui::canvas(w, "GameOverCanvas", 60);
    GameObject& back = saveui::backdrop(w, "GameOverPanel", root.transform());
    panel_ = back;
    GameObject& box = saveui::panel(w, "GameOverBox", back.transform(), {.size = {720, 400}}, {0.22f, 0.08f, 0.1f, 0.97f});
    saveui::label(w, "GameOverTitle", box.transform(), {.offset = {0, -130}, .size = {660, 80}}, "Game Over", 60);
    text_ = &saveui::label(w, "GameOverText", box.transform(), {.offset = {0, -20}, .size = {640, 120}}, "", 30);
    saveui::button(w, "GameOverContinue", box.transform(), {.offset = {-150, 120}, .size = {260, 84}}, "Continue", *this,
                   "Continue");
    saveui::button(w, "GameOverMainMenu", box.transform(), {.offset = {150, 120}, .size = {260, 84}}, "Main Menu", *this,
                   "MainMenu", Json::array(), {0.16f, 0.36f, 0.62f, 1});
    back.setActive(false);
    // A Continue: the character comes back once every start (its spawn point's among them) has run.
    restoreNow_ = restorePending;
    // Taken over once: if the class-level flag stayed set, a later ordinary start of the scene
    // would restore the character too.
    restorePending = false;
}

void GameOverC::update() {
    // Runs the restore a single time, on the first update. Done in start, it could be overwritten
    // by another component's start that places or fills the character later.
    if (!restoreNow_) return;
    restoreNow_ = false;
    RestoreFromSnapshot();
}

void GameOverC::onDestroy() {
    // Covers a scene change that did not come through the buttons; the next scene would otherwise
    // begin with the clock at 0.
    if (shown_) world().setTimeScale(1);
}

void GameOverC::ShowGameOver() {
    // Also ignores a call made before start has built the panel.
    if (shown_ || !panel_) return;
    shown_ = true;
    Store* store = world().services().get<Store>();
    // Only chooses the message, so the player knows beforehand whether Continue leads to a save or
    // to the scene's start.
    const bool snapshot = store && saves::readSnapshot(*store).has_value();
    if (Text* t = text_.get())
        t->setText(snapshot ? "You were knocked out.\nContinue from your last save or checkpoint."
                                : "You were knocked out.\nContinue from the start of this place.");
    panel_->setActive(true);
    world().setTimeScale(0);
    sound::playInterface(world(), "fail", 0.8f);
    world().events().emit("game_over", {{"step", "shown"}, {"snapshot", snapshot}, {"scene", world().activeScene().name}});
}

void GameOverC::Continue() {
    if (!shown_) return;
    world().setTimeScale(1);
    // Set before the reload is requested, so the new instance finds it however soon its start
    // runs. If the reload is refused, the flag is taken back, or some later scene start would
    // restore by mistake.
    restorePending = true;
    world().events().emit("game_over", {{"step", "continue"}, {"scene", world().activeScene().name}});
    auto* scenes = world().services().get<SceneManager>();
    if (!scenes || !scenes->reloadScene()) {
        restorePending = false;
        logError("GameOverC on '{}': the scene cannot be started again", gameObject().name());
    }
}

void GameOverC::MainMenu() {
    if (!shown_) return;
    world().setTimeScale(1);
    world().events().emit("game_over", {{"step", "main_menu"}});
    services::loadSceneAsync(world(), 0);
}

// Returns false and leaves the player as the scene placed it when the store, the player or a
// readable snapshot is missing. The "restored" event is sent with or without a snapshot, but not
// when the store or player is absent.
bool GameOverC::RestoreFromSnapshot() {
    Store* store = world().services().get<Store>();
    GameObject* player = saves::findPlayer(world());
    if (!store || !player) {
        logWarning("GameOverC on '{}': nothing to restore ({})", gameObject().name(), !store ? "no store" : "no player");
        return false;
    }
    std::string problem;
    auto record = saves::readSnapshot(*store, &problem);
    if (!record) {
        // Having no snapshot is normal for a new game and stays silent; other problems are logged.
        // The comparison depends on the exact text that readSnapshot reports.
        if (problem != "no snapshot") logWarning("GameOverC: the character snapshot is damaged ({}); the scene's start stands", problem);
        world().events().emit("game_over", {{"step", "restored"}, {"snapshot", false}});
        return false;
    }
    saves::apply(world(), *player, *record, saves::Restore::Refreshed);
    // The position is looked up by the active scene's name; when none comes back, the character is
    // still restored but stays where the scene put it.
    if (auto at = saves::lastPosition(*store, world().activeScene().name)) player->transform().setPosition(*at);
    const Vec3 p = player->transform().position();
    world().events().emit("game_over", {{"step", "restored"}, {"snapshot", true}, {"level", record->level}, {"position", {p.x, p.y, p.z}}});
    return true;
}

PW_REGISTER_COMPONENT(GameOverC) {
    type.op("ShowGameOver", &GameOverC::ShowGameOver)
        .op("Continue", &GameOverC::Continue)
        .op("MainMenu", &GameOverC::MainMenu)
        .op("RestoreFromSnapshot", &GameOverC::RestoreFromSnapshot);
}

} // namespace pw
