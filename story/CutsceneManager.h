#pragma once
// CutsceneManager: on a fly-to camera. StartCutscene shows the camera at a row's start point and
// flies it toward that row's actor: it faces the actor and moves forward at `speed` for the
// shot's time less half a second, coasts still for one second, then hides itself.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

#include <vector>

namespace pw {

class CutsceneManager : public Component {
public:
    /// One fly-to shot: whom the camera looks at and where it starts.
    struct Scenes {
        Ref<GameObject> actor;        ///< what the camera faces and flies toward
        Ref<GameObject> initialPoint; ///< where the camera starts

        static void describe(Fields<Scenes>& f);
    };

    float speed = 0;           ///< units per second along the camera's own forward axis
    std::vector<Scenes> scene; ///< the shots, by quest number

    /// Seconds the camera coasts after flying, before it hides.
    static constexpr float kCoastSeconds = 1;
    /// Seconds of a shot's time that the camera does not fly.
    static constexpr float kStillSeconds = 0.5f;

    /// Seconds a shot of `time` seconds flies (never negative).
    [[nodiscard]] static float flightSeconds(float time);

    /// Shows the camera at row `quest`'s start point and starts the shot.
    void StartCutscene(int quest, float time);
    /// Flies for `time` - 0.5 s, coasts 1 s, hides the camera.
    Sequence startScene(float time);

    [[nodiscard]] bool flying() const { return started; }
    [[nodiscard]] int quest() const { return questNo; }

    void update() override;

private:
    bool started = false;
    int questNo = 0;
};

} // namespace pw
