#pragma once
// QuestProgress: the quest system's panel and timing state. When the scene starts it puts the game
// back to normal speed (a scene left paused must not stay paused); on its first frame it finds the
// player (the last of the three candidates in play) and the player's "RotCam" child, and from then
// on keeps that camera child switched off. The win, celebration and panel sequences are there for
// the scene's controls; nothing in the game starts them yet.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

class ClipAnimation;
class GameObject;

class QuestProgress : public Component {
public:
    void start() override;
    void update() override;

    /// Seconds of quest time.
    [[nodiscard]] double getTime() const { return time; }

    /// Waits 3 s (a won quest's pause).
    Sequence AnimationWin();
    /// Waits 5 s (the end of a celebration).
    Sequence OnStopCelebrateAnim();
    /// Waits 3 s, opens the quest direction panel ("GameOver_Open"), waits 3 s and closes it ("GameOver_Close").
    Sequence PanelWait();

    std::string wolfroar;                    ///< a roar clip (kept for the scenes; not played)
    Ref<GameObject> questPanel;              ///< the quest panel (kept for the scenes)
    Ref<ClipAnimation> QuestDirection;       ///< the quest direction panel's clip animation
    std::vector<Vec3> questPosition{Vec3(0), Vec3(0), Vec3(0)}; ///< quest target positions (kept)
    TemplateRef questPrefab;                 ///< the quest marker template (kept for the scenes)
    Ref<GameObject> RotCam;                  ///< the player's camera child; found on the first frame
    std::vector<Ref<GameObject>> playerList{Ref<GameObject>(), Ref<GameObject>(), Ref<GameObject>()}; ///< the candidate players
    Ref<GameObject> player;                  ///< the player; found on the first frame
    Ref<GameObject> model;                   ///< the player model (kept)
    bool startCelebrateAnim = false;         ///< a celebration was asked for (kept)
    int questId = 0;                         ///< the current quest (kept)
    bool goToArea = true;                    ///< the quest sends the player to an area (kept)
    int questRecord = -1;                    ///< the last quest recorded, -1 for none (kept)
    double time = 100;                       ///< seconds of quest time
    bool startAnim = true;                   ///< the start animation is pending (kept)
    bool timeDeath = false;                  ///< the quest time has run out (kept)
    bool startFollow = true;                 ///< the first frame's set-up is still to come

private:
    void findPlayer();
    void playPanel(const char* clip);
    bool warnedNoCamera_ = false;
};

} // namespace pw
