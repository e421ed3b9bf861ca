#pragma once
// StoryScene (scene "story"): the comic strip that opens the adventure. The stored "Level" picks a
// range of shots; each shot shows its actors, puts the story camera at its spot facing the shot's
// look point, types the shot's statement letter by letter into the panel and, while it lasts,
// lets the camera drift toward the look point. After the last shot (or the skip button) the
// loading screen opens the town.
//
// Typing is not cut off when a shot ends: a long statement in a short shot keeps being typed
// during the next one. The drift is a fixed step per frame, so it covers more ground per second
// on a faster machine; the shots are timed for 60 frames a second.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Sequence.h"

#include <string>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;
class Image;
class Light;
class Text;

class StoryScene : public Component {
public:
    /// One shot of the story.
    struct Scenes {
        std::string scene;          ///< label of the shot (for people reading the scene file)
        Ref<GameObject> Actors;     ///< shown only during the shot
        Ref<GameObject> camPosition; ///< where the camera stands when the shot starts
        Ref<GameObject> lookPoint;  ///< what the camera faces and drifts toward; may be unset
        float time = 0;             ///< seconds the shot lasts
        static void describe(Fields<Scenes>& f) {
            f.field("scene", &Scenes::scene)
                .field("Actors", &Scenes::Actors)
                .field("camPosition", &Scenes::camPosition)
                .field("lookPoint", &Scenes::lookPoint)
                .field("time", &Scenes::time);
        }
    };

    /// First and last shot of the story played for one stored level.
    struct ShotRange {
        int first = 0;
        int last = 0;
        bool operator==(const ShotRange&) const = default;
    };

    Ref<GameObject> Camera;        ///< the story camera
    Ref<Image> panel;              ///< the statement panel; its child label receives the statement
    Ref<GameObject> multiCam;      ///< (no operation uses it)
    std::vector<std::string> sounds; ///< (no operation uses them)
    Ref<Light> daylight;           ///< dimmed and restored by dayNightCycle
    int lastingScene = 0;          ///< last shot of the range
    std::vector<Scenes> SceneNum;  ///< the shots, by index
    bool allow = false;            ///< the camera drift runs
    int scene = 0;                 ///< the shot on screen

    /// Seconds between two typed letters.
    static constexpr float kLetterDelay = 0.02f;
    /// Units the camera drifts per frame (not per second).
    static constexpr float kDriftStep = 0.1f;
    /// Seconds between the last shot's end and the loading screen.
    static constexpr float kEndDelay = 0.2f;

    /// The shots played for a stored "Level": 0..10 by the story's table, anything else shot 0 only.
    [[nodiscard]] static ShotRange shotRange(int level);
    /// The statement typed in a shot, exactly as the story tells it; empty from shot 8 on.
    [[nodiscard]] static std::string_view statement(int shot);
    /// Whether a shot types a statement of its own (clearing the panel first).
    [[nodiscard]] static bool hasStatement(int shot) { return shot >= 0 && shot <= 7; }
    /// Whether the camera drifts during a shot: every shot but 6, up to 11.
    [[nodiscard]] static bool drifts(int shot) { return (shot >= 0 && shot <= 5) || (shot >= 7 && shot <= 11); }

    void start() override;
    void update() override;

    /// The skip button, and the end of the story: the loading screen opens the town next.
    void skipStory();
    /// Dims `daylight` by 1.2 in twelve steps, holds 2 s, and brings it back (no one starts it).
    Sequence dayNightCycle();

    /// Whether the story has asked for the loading screen.
    [[nodiscard]] bool leaving() const { return leaving_; }

private:
    void startShot();
    /// The statement of the shot on screen; clears the label for a shot with a statement of its own.
    std::string missionStatement();
    Sequence nextText();
    Sequence waitForNext(float delay);
    Sequence endStory();
    /// Stores the town as the loading screen's next scene and opens the loading screen, once.
    void leave(bool skipped);
    [[nodiscard]] Scenes* shot(int index);

    Ref<Text> label_; ///< the panel's label, found on start
    bool leaving_ = false;
};

} // namespace pw
