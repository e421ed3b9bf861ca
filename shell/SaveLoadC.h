#pragma once
// SaveLoadC: the adventure's save and load menu. A SAVE button on the HUD opens a panel with the
// three slots (Save and Load for each, Close); the game waits while it is open. Saving writes the
// whole slot at once (it reaches the disk in that frame's one transaction), the last saved
// position and the character snapshot. Loading a slot opens the scene it was saved in and puts
// the character back there. When the scene starts with "Loadgame" at 10 (the title menu's load),
// the running slot ("SaveSlot") is loaded and "Loadgame" goes back to 0.
//
// Objects, for scripts and the autopilot: SaveButton (the HUD button), SavePanel, SaveSlot<s>Text,
// SaveSlot<s>Save, SaveSlot<s>Load (s = 0, 1, 2), SaveClose, SaveMessage.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <string>

namespace pw {

class GameObject;
class Text;

class SaveLoadC : public Component {
public:
    Ref<GameObject> player; ///< whose character is saved; the active "Player" with a StatusC when unset
    bool autoLoad = false;  ///< load the running slot on start even without the title's request
    int saveSlot = 0;       ///< the running slot, from "SaveSlot" on start
    /// Where the HUD's SAVE button sits: reference pixels from the screen's top left to its top left
    /// corner (each scene puts it clear of its own HUD).
    Vec2 buttonOffset{24, 100};

    void start() override;
    void update() override;
    void onDestroy() override;

    void OpenMenu();
    void CloseMenu();
    /// Writes the player's character to slot `slot`; false (with the reason on the panel) when
    /// there is no store, no player or no such slot.
    bool SaveSlot(int slot);
    /// The panel's Load: opens the slot's scene, which loads it when it starts.
    bool LoadSlot(int slot);
    /// Loads slot `slot` onto the player now: health as saved, at the saved position.
    bool LoadData(int slot);
    /// Loads slot `slot` onto the player now with health and mana at their maxima, where it stands.
    bool LoadGame(int slot);

private:
    bool load(int slot, const char* mode);
    void build();
    void refresh();
    void say(const std::string& line);
    [[nodiscard]] GameObject* thePlayer() const;

    Ref<GameObject> canvas_, panel_;
    Ref<Text> message_;
    std::array<Ref<Text>, 3> slotTexts_{};
    std::array<Ref<GameObject>, 3> loadButtons_{};
    bool pendingLoad_ = false;
    bool paused_ = false;
};

} // namespace pw
