#pragma once
// Storyboard (scene "Storyboard", the adventure's trailer): the player and the mate walk down the
// street side by side while a camera travels through each scene's row of points, always facing
// the player, with a 2-second pause between scenes; scene 1 starts with both at their marks.
// After the last scene's pause the trailer ends and the mode selection opens again.
//
// The camera's step is per frame (not per second), as each scene's speed was set for 60 frames a
// second; the walk is per second.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"

#include <string>
#include <vector>

namespace pw {

class CharacterMover;
class GameObject;

class Storyboard : public Component {
public:
    /// One scene of the trailer: the camera's points in order and its step toward them.
    struct Scene {
        std::string name;                  ///< for people reading the scene file
        std::vector<Ref<GameObject>> positions; ///< the camera points, in order
        float camSpeed = 0;                ///< units per frame
        static void describe(Fields<Scene>& f) {
            f.field("name", &Scene::name).field("positions", &Scene::positions).field("camSpeed", &Scene::camSpeed);
        }
    };

    Ref<CharacterMover> player;       ///< the player character
    Ref<CharacterMover> mate;         ///< the spouse
    Ref<GameObject> Camera1;          ///< the travelling camera
    Ref<GameObject> Camera2;          ///< (no operation uses it)
    float cameraSpeed = 0.5f;         ///< (each scene has its own speed)
    std::vector<Scene> allScenes{1};  ///< the scenes, by index
    int scene = 0;                    ///< the scene playing
    int point = 0;                    ///< the camera point being approached
    bool allow = true;                ///< the walk runs (until the trailer has ended)
    bool scenePlay = true;            ///< the camera travels (false during the pause between scenes)
    std::vector<Ref<GameObject>> playerPosition; ///< entry 0: the player's mark for scene 1
    std::vector<Ref<GameObject>> matePosition;   ///< entry 0: the mate's mark for scene 1

    /// The characters' walk along the world's forward axis, units per second.
    static constexpr float kWalkSpeed = 2.0f;
    /// Seconds of scaled time between two scenes.
    static constexpr float kPause = 2.0f;

    void update() override;

    /// After the last scene, or the skip button: back to the mode selection, once.
    void endTrailer();

    /// Whether the trailer has ended.
    [[nodiscard]] bool ended() const { return ended_; }

private:
    void cameraStep();
    Sequence wait();
    void sceneChange();
    void readyScenes();

    bool walking_ = false; ///< the characters' walk animation is on
    bool ended_ = false;
};

} // namespace pw
