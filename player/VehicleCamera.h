#pragma once
// VehicleCamera: the main camera's follow mode. It trails its target (the active character or
// the car) from behind and above: the yaw eases toward the target's yaw, the pitch is `Angle`, and
// the camera stands `distance` back from a point `height` above the target, pulled in when a wall
// of `lineOfSightMask` is in the way. The C key cycles the fixed views of `cameraSwitchView`.
// While the pointer is held on the camera (`camswipe`) it keeps its own rotation.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <string>
#include <vector>

namespace pw::Utiltiy {

class VehicleCamera : public Component {
public:
    Ref<GameObject> target;   ///< what the camera follows
    float smooth = 0.3f;      ///< seconds of the yaw smoothing
    float distance = 5;       ///< units behind the target; also the reach of the line-of-sight test
    float height = 1;         ///< units above the target's origin of the point looked from
    float Angle = 20;         ///< pitch, degrees downward
    std::vector<Ref<GameObject>> cameraSwitchView; ///< fixed views cycled with the C key
    int lineOfSightMask = 0;  ///< layer bits that block the view (0: nothing)
    std::string GUISkin;      ///< not used

    /// Distance from `target` (a point) along `direction` to the first blocking hit, at most `distance`.
    [[nodiscard]] float AdjustLineOfSight(Vec3 targetPoint, Vec3 direction) const;
    /// Where the camera stands to look at `lookFrom` from `distance` back along `direction`: a
    /// sphere of kRadius swept from `lookFrom` through the layers of `lineOfSightMask` stops it in
    /// front of the first wall (camera::lineOfSight).
    [[nodiscard]] Vec3 clearPosition(Vec3 lookFrom, Vec3 direction) const;

    /// The camera's own size for the line of sight: wide enough that the corners of its near plane
    /// stay out of a wall beside it.
    static constexpr float kRadius = 0.3f;
    /// Kept between the camera and the surface in front of it.
    static constexpr float kSkin = 0.05f;
    /// Never nearer the look-from point than this (inside a character's head).
    static constexpr float kNearest = 0.5f;
    /// Switches the component off, waits 0.4 s of scaled time and switches it on.
    Sequence onff();

    /// On to the next fixed view, back to follow mode after the last (the C key, the camera button).
    void nextView();
    /// 0 in follow mode, k for fixed view k (1-based).
    [[nodiscard]] int switchIndex() const { return Switch; }

    void awake() override;
    void start() override;
    void lateUpdate() override;

private:
    void follow(float deltaTime);

    float yVelocity = 0;
    float xVelocity = 0;
    int Switch = 0;
};

} // namespace pw::Utiltiy
