#pragma once
// TutorialScript: the adventure's tutorial dialog, a few pages of what to do, shown on the first
// visit to the town. Next turns the page; closing the last page stores "tutorialAccess" = "false",
// and from then on the dialog stays away. Close on an earlier page puts it away for this visit.
// The game goes on behind it.
//
// Objects, for scripts and the autopilot: TownTutorial (the panel), TutorialText, TutorialPage, TutorialNext
// (its caption says "Done" on the last page), TutorialClose.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace pw {

class GameObject;
class Text;

class TutorialScript : public Component {
public:
    std::vector<std::string> pages = {
        "Welcome to town! Walk with the joystick, or the arrow keys and WASD.",
        "ATTACK fights, ROLL dodges and SPRINT runs. Watch your health at the top left.",
        "Tap SAVE (top left) to keep your game in one of three slots. Checkpoints keep your place too.",
        "Knocked out? Continue takes you back to your last save or checkpoint. Have fun!",
    };
    int page = 0; ///< the page shown

    void start() override;

    void Next();
    void Close();

    /// The stored value that keeps the dialog away.
    static constexpr const char* kSeen = "false";

private:
    void showPage();
    Ref<GameObject> panel_;
    Ref<Text> text_;
    Ref<Text> pageText_;
    Ref<GameObject> next_;
};

} // namespace pw
