#pragma once
// CharacterRig: poses a primitive character, an object with child objects "Torso", "Head",
// "ArmL", "ArmR", "LegL", "LegR" (each drawn by its own mesh renderer), from what its animator
// plays: the pose of each state (idle, walk, run, carry, push, sit, lie, wave, fall, attack),
// cross-fades between them, upper layers by weight (a carry layer masked to the arms), and then
// the arms reaching toward the hand IK goals. It only moves the children's local transforms.
//
// The rest pose is the children's local pose the first time the rig runs. Arms and legs swing
// about their top end (shoulder, hip), half of `armLength` / `legLength` above their centre.

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <array>
#include <string>
#include <string_view>

namespace pw {

class GameObject;

enum class RigPart { Torso, Head, ArmL, ArmR, LegL, LegR };
inline constexpr int kRigPartCount = 6;

/// A pose as offsets from the rest pose, in the rig object's local space.
struct RigPose {
    std::array<Quat, kRigPartCount> limb{Quat(1, 0, 0, 0), Quat(1, 0, 0, 0), Quat(1, 0, 0, 0),
                                         Quat(1, 0, 0, 0), Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
    Vec3 bodyOffset{0};          ///< units, moves every part
    Quat body{1, 0, 0, 0};       ///< turns every part about the hips
};

/// The named pose at a point of its cycle: `normalizedTime` counts passes (looping poses cycle
/// once per pass; the others run 0..1). `legLength` scales how far sitting and lying lower the body.
[[nodiscard]] RigPose samplePose(std::string_view pose, float normalizedTime, float legLength);
/// Blends b over a by t (0..1), part by part.
[[nodiscard]] RigPose blendPose(const RigPose& a, const RigPose& b, float t);

class CharacterRig : public Component {
public:
    // Scene fields --------------------------------------------------------------------------------
    Ref<Animator> animator;          ///< the animator on this object when unset
    Ref<ClipAnimation> clipAnimation; ///< used when there is no animator; the one on this object when unset
    std::string torso = "Torso", head = "Head", armL = "ArmL", armR = "ArmR", legL = "LegL", legR = "LegR";
    float armLength = 0.6f;          ///< units from shoulder to hand
    float legLength = 0.8f;          ///< units from hip to foot

    void onEnable() override;
    void onDisable() override;

    /// Poses the children now (the AnimationSystem calls it after the IK pass).
    void pose();
    /// Finds the parts again and takes their current local pose as the rest pose.
    void rebind();
    /// The part's object, or null when the rig has no such child (binds the rig on first use).
    [[nodiscard]] GameObject* part(RigPart p) {
        if (!bound_) rebind();
        return parts_[std::size_t(p)].object.get();
    }
    /// The pose last applied, before the IK reach.
    [[nodiscard]] const RigPose& lastPose() const { return last_; }

private:
    struct Part {
        Ref<GameObject> object;
        Vec3 restPosition{0};
        Quat restRotation{1, 0, 0, 0};
        Vec3 pivot{0}; ///< rest-space point the part turns about
    };
    [[nodiscard]] RigPose animatedPose();
    void reachFor(RigPose& pose, RigPart arm, const AnimatorIKGoalState& goal, Vec3 hips);

    std::array<Part, kRigPartCount> parts_;
    bool bound_ = false;
    RigPose last_;
};

} // namespace pw
