#pragma once
// The career level map (scene "LevelMap"): ten level buttons with lock icons by "SavedQuest".
// An open level starts through the loading screen; a locked one offers a rewarded video
// (placement 3) whose completion starts it the same way.
//
// The video's completion is heard only while this map lives (the subscription belongs to the
// component) and only after this map's own "yes" asked for the video: the rate-us and skip-offer
// videos share the placement and never start a map level.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Sprites.h"

#include <string>
#include <vector>

namespace pw {

class GameObject;

class CLManager : public Component {
public:
    int level = 0;                       ///< "Level" read on scene start
    std::string levelKey = "Level";      ///< name of the level key
    std::vector<SpriteRef> levelIcons;   ///< icon of each level
    Ref<GameObject> container;           ///< one child per level button; child i shows levelIcons[i]
    Ref<GameObject> lockcontainer;       ///< one child per level with the lock state image
    SpriteRef lockImage;                 ///< locked state image
    SpriteRef unlockImage;               ///< unlocked state image
    int totalLevels = 10;                ///< highest level number that can be started
    Ref<GameObject> lockpref;            ///< (no operation uses it)
    Ref<GameObject> watchvideopanel;     ///< offers a rewarded video to open a locked level
    int index = 0;                       ///< the locked level chosen last, started after a video

    /// Placement of the map's rewarded video.
    static constexpr int kVideoPlacement = 3;

    /// Level i (0-based) is open on the map when i <= "SavedQuest".
    [[nodiscard]] static bool levelOpen(int savedQuest, int i) { return savedQuest >= i; }
    /// Choosing this level opens the video dialog instead of starting it.
    [[nodiscard]] static bool needsVideo(int savedQuest, int totalLevels, int selected) {
        return savedQuest < selected || totalLevels < selected;
    }

    void start() override;
    void update() override;

    void setLevel(int selectedLevel);
    void yes();
    void no();
    void onRewardedVideoCompleted();
    void MainMenu();
    void ifVideoWatched();
    void ifVideoNotWatched();
    void watchVideo();

    /// Whether this map asked for a video that has not completed yet.
    [[nodiscard]] bool awaitingVideo() const { return awaitingVideo_; }

private:
    void showLocks(int savedQuest);
    void startLevel(int chosen);

    bool awaitingVideo_ = false;
    bool leaving_ = false; ///< a main menu load is under way (the back key is held over frames)
};

} // namespace pw
