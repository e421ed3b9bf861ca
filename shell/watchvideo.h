#pragma once
// watchvideo: the mission scene's rewarded-video hook beside the flow controller, on its object.
// watchVideo() asks for the skip video (placement 3); only the close of that request reaches
// ifVideoWatched / ifVideoNotWatched. The rate-us video and the level map's video share the
// placement and never touch the mission, and the handler goes with this component's scene.
//
// A skip video watched to its end counts the mission as done and goes on to the next one, as the
// skip offer's Yes does; it never wipes the total score the player earned. Closed early, the
// mission is played again.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

namespace Utiltiy {
class GameManagerMaster;
}

class watchvideo : public Component {
public:
    Ref<Utiltiy::GameManagerMaster> gameManager; ///< the flow controller on this object, found on start
    std::string levelname;                       ///< (no operation uses it)
    bool completed = false;                      ///< (no operation uses it)

    /// Placement of the skip video.
    static constexpr int kVideoPlacement = 3;

    void start() override;

    /// Shows the skip video and waits for its result.
    void watchVideo();
    void ifVideoWatched();
    void ifVideoNotWatched();

    /// Whether this component asked for a video that has not closed yet.
    [[nodiscard]] bool awaitingVideo() const { return awaitingVideo_; }

private:
    /// The flow controller, or null with a log line naming what was not done.
    [[nodiscard]] Utiltiy::GameManagerMaster* flow(const char* notDone) const;

    bool awaitingVideo_ = false;
};

} // namespace pw
