/*
 * Builds the save panel in code and moves a character between the player and the store through the
 * functions in saves. Saving is done in one call, but the panel's Load takes two scenes: LoadSlot
 * stores the slot and a load request and opens the saved scene, then start there takes the request
 * and the first update applies the record. The world's time scale is shared with the rest of the
 * game, so paused_ remembers whether this menu stopped it and has to start it again.
 */
#include "shell/SaveLoadC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Services.h"
#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "shell/SaveSlots.h"
#include "shell/SaveUi.h"
#include "util/MissionServices.h"
#include "util/Sound.h"

#include <fmt/format.h>

namespace pw {

using saveui::Place;

void SaveLoadC::start() {
    build();
    Store* store = world().services().get<Store>();
    if (!store) return;
    // The stored slot replaces whatever the saveSlot field was set to, so the field counts only
    // when there is no store.
    saveSlot = store->getInt(saves::kSaveSlotKey);
    if (store->getInt(saves::kLoadGameKey) == saves::kSaved || autoLoad) {
        // Loaded on the first frame, once every start (the player's spawn point among them) has run.
        pendingLoad_ = true;
        // The request is used up here. Left in place, the next scene start would load the slot
        // again.
        store->setInt(saves::kLoadGameKey, 0);
    }
}

void SaveLoadC::update() {
    // The back key puts the panel away, as Close does.
    if (panel_ && panel_->activeSelf() && services::backKeyHeld(world())) CloseMenu();
    if (!pendingLoad_) return;
    // Cleared before the load, so a load that fails is not tried again on each frame.
    pendingLoad_ = false;
    LoadData(saveSlot);
}

void SaveLoadC::onDestroy() {
    // The time scale belongs to the world, not to this component. Destroyed with the panel open,
    // it would otherwise leave the game standing still.
    if (paused_) world().setTimeScale(1);
}

// A player that is about to be destroyed counts as unset, and the world is searched instead. The
// result can be null, so callers check it.
GameObject* SaveLoadC::thePlayer() const {
    if (GameObject* p = player.get(); p && !p->destroyRequested()) return p;
    return saves::findPlayer(world());
}

// Creates the HUD button and the hidden panel once, from start. The buttons name their methods as
// text, and each slot's buttons carry the slot number as the argument. slotTexts_ and loadButtons_
// have three places each, so kSlots must not grow past 3 without them.
void SaveLoadC::build() {
    World& w = world();
    GameObject& root = saveui::canvas(w, "SaveCanvas", 40);
    canvas_ = root;
    // On the left, clear of the HUD's buttons on the right and at the bottom.
    saveui::button(w, "SaveButton", root.transform(), {.anchor = {0, 0}, .pivot = {0, 0}, .offset = buttonOffset, .size = {140, 60}},
                   "SAVE", *this, "OpenMenu", Json::array(), {0.16f, 0.36f, 0.62f, 0.92f});

    GameObject& back = saveui::backdrop(w, "SavePanel", root.transform());
    panel_ = back;
    GameObject& box = saveui::panel(w, "SaveBox", back.transform(), {.size = {820, 520}}, {0.12f, 0.16f, 0.24f, 0.97f});
    saveui::label(w, "SaveTitle", box.transform(), {.offset = {0, -215}, .size = {760, 60}}, "Save or load your game", 40);
    for (int s = 0; s < saves::kSlots; ++s) {
        // The rows sit at -110, 5 and 120, between the title at -215 and the message line at 215.
        const float y = -110.0f + 115.0f * float(s);
        GameObject& row = saveui::panel(w, fmt::format("SaveSlot{}", s), box.transform(), {.offset = {0, y}, .size = {760, 100}},
                                        {0.2f, 0.25f, 0.35f, 1});
        slotTexts_[std::size_t(s)] = &saveui::label(w, fmt::format("SaveSlot{}Text", s), row.transform(),
                                                    {.anchor = {0, 0.5f}, .pivot = {0, 0.5f}, .offset = {20, 0}, .size = {400, 90}},
                                                    "", 28, UiTextAlign::MiddleLeft);
        saveui::button(w, fmt::format("SaveSlot{}Save", s), row.transform(), {.offset = {160, 0}, .size = {140, 70}}, "Save",
                       *this, "SaveSlot", Json::array({s}));
        loadButtons_[std::size_t(s)] = &saveui::button(w, fmt::format("SaveSlot{}Load", s), row.transform(),
                                                       {.offset = {300, 0}, .size = {120, 70}}, "Load", *this, "LoadSlot",
                                                       Json::array({s}), {0.16f, 0.36f, 0.62f, 1});
    }
    message_ = &saveui::label(w, "SaveMessage", box.transform(), {.offset = {-110, 215}, .size = {520, 50}}, "", 28,
                              UiTextAlign::MiddleLeft);
    saveui::button(w, "SaveClose", box.transform(), {.offset = {290, 215}, .size = {160, 64}}, "Close", *this, "CloseMenu",
                   Json::array(), {0.55f, 0.2f, 0.2f, 1});
    // The panel must start inactive, because OpenMenu returns at once when it finds it active.
    back.setActive(false);
}

// Reads the slots afresh and rewrites the row texts. Players see slots counted from 1 while the
// keys count from 0: slot 0 at level 7 shows as "Slot 1: ..., level 7".
void SaveLoadC::refresh() {
    Store* store = world().services().get<Store>();
    for (int s = 0; s < saves::kSlots; ++s) {
        // Without a store the slot is a default SlotRead, which has no record, so its Load button
        // is disabled below.
        saves::SlotRead slot = store ? saves::readSlot(*store, s) : saves::SlotRead{};
        const std::string line = slot.record ? fmt::format("Slot {}: {}, level {}", s + 1, slot.record->name, slot.record->level)
                                 : slot.damaged() ? fmt::format("Slot {}: damaged, save over it", s + 1)
                                                  : fmt::format("Slot {}: - Empty Slot -", s + 1);
        if (Text* t = slotTexts_[std::size_t(s)].get()) t->setText(line);
        if (GameObject* load = loadButtons_[std::size_t(s)].get())
            if (auto* b = load->getComponent<Button>()) b->setInteractable(slot.record.has_value());
    }
}

void SaveLoadC::say(const std::string& line) {
    if (Text* t = message_.get()) t->setText(line);
}

// The rows are filled before the panel is shown. Opening an open panel does nothing; a second pass
// would find the time already stopped, set paused_ to false and leave CloseMenu unable to start it
// again.
void SaveLoadC::OpenMenu() {
    if (!panel_ || panel_->activeSelf()) return;
    refresh();
    say("Choose a slot.");
    panel_->setActive(true);
    // The game waits while the player chooses.
    paused_ = world().timeScale() > 0;
    // If something else had already stopped the time, paused_ is false and CloseMenu leaves the
    // time as it is.
    if (paused_) world().setTimeScale(0);
    world().events().emit("save_menu", {{"open", true}});
}

void SaveLoadC::CloseMenu() {
    // A closed panel returns here, so the "open: false" event goes out only for a panel that was
    // open.
    if (!panel_ || !panel_->activeSelf()) return;
    panel_->setActive(false);
    if (paused_) world().setTimeScale(1);
    paused_ = false;
    world().events().emit("save_menu", {{"open", false}});
}

bool SaveLoadC::SaveSlot(int slot) {
    Store* store = world().services().get<Store>();
    GameObject* p = thePlayer();
    // The first check that fails gives the reason for the log; the player sees one general
    // message. Nothing has been written at this point, and the lines below rely on the store, the
    // slot and the player being valid.
    std::string why = !store                                   ? "no store"
                      : slot < 0 || slot >= saves::kSlots      ? fmt::format("there is no slot {}", slot)
                      : !p                                     ? "no player to save"
                                                               : "";
    if (!why.empty()) {
        logWarning("SaveLoadC on '{}': nothing saved: {}", gameObject().name(), why);
        say("Cannot save now.");
        return false;
    }
    // One call, one frame: the whole slot goes to the disk in this frame's transaction.
    saves::CharacterRecord record = saves::capture(world(), *p);
    // The slot, the last position and the snapshot are all written from one captured record, so
    // they describe the same moment.
    saves::writeSlot(*store, slot, record);
    saves::writeLastPosition(*store, record.position, world().activeScene().name);
    saves::saveSnapshot(*store, *p, record);
    store->setInt(saves::kSaveSlotKey, slot);
    saveSlot = slot;
    world().events().emit("save", {{"slot", slot},
                                   {"scene", record.scene},
                                   {"level", record.level},
                                   {"position", {record.position.x, record.position.y, record.position.z}}});
    sound::playInterface(world(), "success", 0.7f);
    refresh();
    say(fmt::format("Saved to slot {}.", slot + 1));
    return true;
}

// Does not touch the present player. True means the request is stored and the scene load asked
// for, not that the character has been restored.
bool SaveLoadC::LoadSlot(int slot) {
    Store* store = world().services().get<Store>();
    if (!store) return false;
    saves::SlotRead read = saves::readSlotLogged(*store, slot);
    if (!read.record) {
        say(read.damaged() ? "That slot is damaged." : "That slot is empty.");
        return false;
    }
    // Checked before anything is stored, so a refused load leaves no request behind for the next
    // scene start.
    if (!saves::sceneInBuild(world(), read.record->scene)) {
        logWarning("Save slot {} is damaged: key 'SavedScene{}' names the scene '{}', which the game does not have", slot, slot,
                   read.record->scene);
        say("That slot is damaged.");
        return false;
    }
    store->setInt(saves::kSaveSlotKey, slot);
    store->setInt(saves::kLoadGameKey, saves::kSaved);
    world().events().emit("load", {{"slot", slot}, {"mode", "open"}, {"scene", read.record->scene}});
    // Closing first starts the time again if this menu had stopped it, so the new scene is not
    // opened with the game paused.
    CloseMenu();
    services::loadSceneAsync(world(), read.record->scene);
    return true;
}

bool SaveLoadC::LoadData(int slot) { return load(slot, "data"); }

bool SaveLoadC::LoadGame(int slot) { return load(slot, "game"); }

// Shared by LoadData and LoadGame. The mode picks how the record is applied and also goes out in
// the "load" event. A missing store or player ends the call before any event.
bool SaveLoadC::load(int slot, const char* mode) {
    Store* store = world().services().get<Store>();
    GameObject* p = thePlayer();
    if (!store || !p) {
        logWarning("SaveLoadC on '{}': slot {} not loaded: {}", gameObject().name(), slot, !store ? "no store" : "no player");
        return false;
    }
    saves::SlotRead read = saves::readSlotLogged(*store, slot);
    if (!read.record) {
        // readSlotLogged has already logged a damaged slot, so only a slot without damage is
        // reported here.
        if (!read.damaged()) logWarning("SaveLoadC on '{}': slot {} holds no save", gameObject().name(), slot);
        world().events().emit("load", {{"slot", slot}, {"mode", mode}, {"ok", false}, {"key", read.badKey}});
        return false;
    }
    // Compared as a string_view, since == on two char pointers would compare addresses and not the
    // text.
    const bool data = std::string_view(mode) == "data";
    saves::apply(world(), *p, *read.record, data ? saves::Restore::AsSaved : saves::Restore::Refreshed);
    saveSlot = slot;
    // Read after apply, so the event gives the saved position if the player was moved there, and
    // otherwise the place where it stands.
    const Vec3 at = p->transform().position();
    world().events().emit("load", {{"slot", slot},
                                   {"mode", mode},
                                   {"ok", true},
                                   {"level", read.record->level},
                                   {"position", {at.x, at.y, at.z}}});
    return true;
}

// build hands "OpenMenu", "CloseMenu", "SaveSlot" and "LoadSlot" to its buttons as text, so a name
// changed here must be changed there too.
PW_REGISTER_COMPONENT(SaveLoadC) {
    type.field("player", &SaveLoadC::player)
        .field("autoLoad", &SaveLoadC::autoLoad)
        .field("saveSlot", &SaveLoadC::saveSlot)
        .field("buttonOffset", &SaveLoadC::buttonOffset)
        .op("OpenMenu", &SaveLoadC::OpenMenu)
        .op("CloseMenu", &SaveLoadC::CloseMenu)
        .op("SaveSlot", &SaveLoadC::SaveSlot)
        .op("LoadSlot", &SaveLoadC::LoadSlot)
        .op("LoadData", &SaveLoadC::LoadData)
        .op("LoadGame", &SaveLoadC::LoadGame);
}

} // namespace pw
