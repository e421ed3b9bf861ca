#pragma once
// AnimationSystem: the animation service. Owns the controller and clip library and, in
// Phase::Animation of every frame, in this order:
//   1. advances every enabled Animator and ClipAnimation by the scaled frame time;
//   2. applies root motion of animators with applyRootMotion (through the root-motion mover when
//      one is installed and takes the object, else straight onto the transform);
//   3. runs the IK pass: clears the hand goals and calls World::sendAnimatorIK per IK layer;
//   4. poses every CharacterRig from its animator (or clip animation) and the hand goals.
//
//   pw::AnimationSystem animation(world, {.directory = "assets/anim"});
//
// Create it before loading scenes; components enabled earlier are picked up at construction.

#include "platform/anim/AnimatorController.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace pw {

class Animator;
class CharacterRig;
class ClipAnimation;
class GameObject;
class World;

struct AnimationSettings {
    std::string directory = "assets/anim"; ///< where controller and clip-set files live
};

class AnimationSystem {
public:
    explicit AnimationSystem(World& world, AnimationSettings settings = {});
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    [[nodiscard]] AnimationLibrary& library() { return library_; }

    /// Moves `object` by a world-space root-motion step through its character mover; returns false
    /// when the object has none (the step then goes onto the transform). The physics installs it.
    using RootMotionMover = std::function<bool(GameObject& object, Vec3 worldDelta)>;
    void setRootMotionMover(RootMotionMover mover) { mover_ = std::move(mover); }

    // Called by the components as they are switched on and off.
    void add(Animator& a);
    void remove(const Animator& a);
    void add(ClipAnimation& c);
    void remove(const ClipAnimation& c);
    void add(CharacterRig& r);
    void remove(const CharacterRig& r);

    /// One Phase::Animation step over `seconds` of scaled time (the frame calls it).
    void step(float seconds);

private:
    World& world_;
    AnimationLibrary library_;
    RootMotionMover mover_;
    int systemId_ = 0;
    std::vector<Ref<Animator>> animators_;
    std::vector<Ref<ClipAnimation>> clips_;
    std::vector<Ref<CharacterRig>> rigs_;
};

} // namespace pw
