#pragma once
// GameOverC: the adventure's game-over screen. The player's death (the kit's StatusC sends
// "ShowGameOver" when the scene has no mission director) opens a panel that says what happened,
// with Continue and Main Menu. Continue starts the scene again and brings the character back from
// its snapshot (the "Temp..." keys, health and mana at their maxima) at the last saved position
// ("PlayerX/Y/Z"); with no snapshot the scene's own start stands.
//
// Objects, for scripts and the autopilot: GameOverPanel, GameOverText, GameOverContinue,
// GameOverMainMenu.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class GameObject;
class Text;

class GameOverC : public Component {
public:
    void start() override;
    void update() override;
    void onDestroy() override;

    /// Opens the screen (once per death).
    void ShowGameOver();
    /// Starts the scene again; the character comes back from its snapshot.
    void Continue();
    /// The main menu (build index 0).
    void MainMenu();

    /// Restores the player from the snapshot now: true when there was a whole one.
    bool RestoreFromSnapshot();

    /// A Continue was chosen: the next scene start restores the character (class-level, it
    /// outlives the reload).
    static inline bool restorePending = false;

private:
    Ref<GameObject> panel_;
    Ref<Text> text_;
    bool shown_ = false;
    bool restoreNow_ = false;
};

} // namespace pw
