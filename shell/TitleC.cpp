/*
 * Runs the adventure's title menu and hands the player's choice to the next scene. start() builds
 * the widgets, then refresh() reads the slots to set their captions and decide which can be
 * pressed. The choice travels in store keys and the static gameplay::count, written before the
 * scene load is requested. NewGame(), Back() and a successful LoadSlot() set leaving_, which turns
 * later presses away.
 */
#include "shell/TitleC.h"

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
#include "shell/gameplay.h"
#include "util/MissionServices.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"

#include <fmt/format.h>

namespace pw {

void TitleC::start() {
    World& w = world();
    w.setTimeScale(1);
    GameObject& root = saveui::canvas(w, "TitleCanvas", 10);
    saveui::label(w, "TitleHeading", root.transform(), {.anchor = {0.5f, 0}, .offset = {0, 110}, .size = {900, 90}},
                  "Pellworth Adventure", 64);
    saveui::label(w, "TitleHint", root.transform(), {.anchor = {0.5f, 0}, .offset = {0, 180}, .size = {900, 44}},
                  "Start a new game or continue a saved one.", 30);
    saveui::button(w, "TitleNewGame", root.transform(), {.offset = {0, -70}, .size = {420, 90}}, "New Game", *this, "NewGame");
    for (int s = 0; s < saves::kSlots; ++s) {
        // The offsets come out as -360, 0 and 360. LoadSlot() receives the index 0 to 2, while the
        // number label shows 1 to 3.
        GameObject& b = saveui::button(w, fmt::format("TitleSlot{}", s), root.transform(),
                                       {.offset = {-360.0f + 360.0f * float(s), 120}, .size = {320, 130}}, "", *this, "LoadSlot",
                                       Json::array({s}), {0.16f, 0.36f, 0.62f, 1});
        slotButtons_[std::size_t(s)] = &b;
        // The number label added next becomes the second child, so caption() keeps finding the
        // slot's own text.
        slotLabels_[std::size_t(s)] = saveui::caption(b);
        saveui::label(w, fmt::format("TitleSlot{}Number", s), b.transform(),
                      {.anchor = {0.5f, 0}, .pivot = {0.5f, 1}, .offset = {0, -4}, .size = {320, 36}}, fmt::format("Slot {}", s + 1), 26);
    }
    message_ = &saveui::label(w, "TitleMessage", root.transform(), {.offset = {0, 240}, .size = {900, 44}}, "", 28);
    saveui::button(w, "TitleBack", root.transform(), {.anchor = {0, 0}, .pivot = {0, 0}, .offset = {24, 24}, .size = {160, 64}},
                   "Back", *this, "Back", Json::array(), {0.55f, 0.2f, 0.2f, 1});
    // Has to come after the loop, since it writes through slotLabels_ and slotButtons_.
    refresh();
}

void TitleC::update() {
    // back_ stands first so that it is called every frame, even once leaving_ is set.
    if (back_(world()) && !leaving_) Back();
}

// A label that is gone leaves its entry empty.
std::array<std::string, 3> TitleC::slotTexts() const {
    std::array<std::string, 3> out;
    for (std::size_t s = 0; s < out.size(); ++s)
        if (const Text* t = slotLabels_[s].get()) out[s] = t->text;
    return out;
}

void TitleC::refresh() {
    Store* store = world().services().get<Store>();
    Json slots = Json::array();
    for (int s = 0; s < saves::kSlots; ++s) {
        // Without a store the default SlotRead stands in: not used and without a record, so the
        // slot counts as empty.
        saves::SlotRead read = store ? saves::readSlotLogged(*store, s) : saves::SlotRead{};
        if (Text* t = slotLabels_[std::size_t(s)].get()) t->setText(saves::slotLabel(read));
        if (GameObject* b = slotButtons_[std::size_t(s)].get())
            if (auto* button = b->getComponent<Button>()) button->setInteractable(read.record.has_value());
        // An empty and a damaged slot are both disabled on screen; the event still tells them
        // apart.
        slots.push_back(read.record ? "used" : read.damaged() ? "damaged" : "empty");
    }
    world().events().emit("title", {{"step", "shown"}, {"slots", slots}});
}

void TitleC::NewGame() {
    if (leaving_) return;
    leaving_ = true;
    if (Store* store = world().services().get<Store>()) {
        store->setInt(saves::kSaveSlotKey, 0);
        // Clears a load request that an earlier LoadSlot() may have left, so it does not carry
        // over into the new game.
        store->setInt(saves::kLoadGameKey, 0);
        // The free mode's own way in: the opening story, then the town.
        store->setString(keys::Scene, "CutScene");
        store->setInt(keys::FreeMode, 1);
    }
    world().events().emit("title", {{"step", "new_game"}, {"scene", scenes::kLoading}});
    services::loadSceneAsync(world(), scenes::kLoading);
}

// The slot is read afresh instead of relying on what refresh() saw, because the op can be called
// without its button. Each refusal returns before leaving_ is set or a key is written, so the menu
// stays usable and the store keeps its values.
bool TitleC::LoadSlot(int slot) {
    if (leaving_) return false;
    Store* store = world().services().get<Store>();
    if (!store) return false;
    saves::SlotRead read = saves::readSlotLogged(*store, slot);
    if (!read.record) {
        if (message_) message_->setText(read.damaged() ? "That save is damaged and cannot be loaded." : "That slot is empty.");
        return false;
    }
    // A record can be whole and still name a scene the build list lacks, so this is checked before
    // anything is committed.
    if (!saves::sceneInBuild(world(), read.record->scene)) {
        logWarning("Save slot {} is damaged: key 'SavedScene{}' names the scene '{}', which the game does not have", slot, slot,
                   read.record->scene);
        if (message_) message_->setText("That save is damaged and cannot be loaded.");
        return false;
    }
    leaving_ = true;
    store->setInt(saves::kSaveSlotKey, slot);
    store->setInt(saves::kLoadGameKey, saves::kSaved);
    store->setInt(keys::FreeMode, 1);
    // The saved character kind is the one the scene's spawner makes.
    gameplay::count = read.record->id;
    world().events().emit("title", {{"step", "load"}, {"slot", slot}, {"scene", read.record->scene}, {"id", read.record->id}});
    services::loadSceneAsync(world(), read.record->scene);
    return true;
}

void TitleC::Back() {
    if (leaving_) return;
    leaving_ = true;
    services::loadSceneAsync(world(), scenes::kModeSelect);
}

// These names have to match the strings start() passes to saveui::button().
PW_REGISTER_COMPONENT(TitleC) {
    type.op("NewGame", &TitleC::NewGame).op("LoadSlot", &TitleC::LoadSlot).op("Back", &TitleC::Back);
}

} // namespace pw
