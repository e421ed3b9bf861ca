#pragma once
// TitleC: the adventure's title menu (scene "Title", reached from the mode selection's free
// mode). New Game starts the adventure's opening story; a used slot opens the scene it was saved
// in, where the save menu loads it. An empty or damaged slot shows "- Empty Slot -" and cannot be
// chosen.
//
// Objects, for scripts and the autopilot: TitleNewGame, TitleSlot<s> (s = 0, 1, 2, its text in
// TitleSlot<s>Label), TitleBack, TitleMessage.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "util/MissionServices.h"

#include <array>
#include <string>

namespace pw {

class GameObject;
class Text;

class TitleC : public Component {
public:
    void start() override;
    void update() override;

    /// A new game in slot 0: the opening story, then the town.
    void NewGame();
    /// Loads slot `slot`: "SaveSlot" = slot, "Loadgame" = 10, the saved character kind chosen,
    /// and the slot's scene opened. False for an empty or damaged slot.
    bool LoadSlot(int slot);
    /// Back to the mode selection (the button and the back key).
    void Back();

    /// The texts of the three slot buttons now.
    [[nodiscard]] std::array<std::string, 3> slotTexts() const;

private:
    void refresh();

    std::array<Ref<Text>, 3> slotLabels_{};
    std::array<Ref<GameObject>, 3> slotButtons_{};
    Ref<Text> message_;
    bool leaving_ = false;
    services::BackKeyPress back_;
};

} // namespace pw
