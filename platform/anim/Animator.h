#pragma once
// Animator: the animation controller component. It runs a controller from assets/anim/ (set by
// the `controller` field): parameters, then per layer a state machine whose transitions follow
// conditions, exit times and blends. The AnimationSystem advances it in Phase::Animation, runs the
// IK hook per layer (World::sendAnimatorIK) and applies root motion.
//
// Unknown parameter, state or layer names (and a parameter used with the wrong type) log a
// warning once per animator and are otherwise ignored.

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pw {

enum class AvatarIKGoal { LeftHand, RightHand, LeftFoot, RightFoot };

/// What a layer is playing, readable straight after play() or crossFade().
struct AnimatorStateInfo {
    std::string name;          ///< empty when the animator has no controller
    std::string clip;
    float normalizedTime = 0;  ///< 0 at the start, 1 at the end of one pass; loops count on above 1
    float length = 0;          ///< seconds of one pass at speed 1
    float speed = 1;
    bool loop = false;
    std::string pose;          ///< rig pose name (never empty when `name` is set)
    [[nodiscard]] bool isName(std::string_view n) const { return name == n; }
};

/// One clip contributing to a layer now (the current state's, and the next state's during a blend).
struct AnimatorClipInfo {
    std::string clip;
    float length = 0; ///< seconds
    float weight = 0; ///< 0..1 within the layer
};

struct AnimatorIKGoalState {
    Vec3 position{0};          ///< world space
    Quat rotation{1, 0, 0, 0}; ///< world space
    float positionWeight = 0;  ///< 0..1
    float rotationWeight = 0;  ///< 0..1
};

class Animator : public Component {
public:
    // Scene fields --------------------------------------------------------------------------------
    std::string controller;        ///< controller name: assets/anim/<controller>.json
    bool applyRootMotion = false;  ///< move the object by its states' root motion
    float speed = 1;               ///< playback multiplier for every layer
    bool keepStateOnDisable = false; ///< false: switching the component on again restarts the default states

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    /// Loads a controller by name through the AnimationSystem; false (logged) when it cannot.
    bool setController(const std::string& name);
    /// Uses controller data directly (tests, tools); null removes it.
    void setControllerData(std::shared_ptr<const AnimatorControllerData> data);
    [[nodiscard]] const AnimatorControllerData* controllerData() const { return data_.get(); }

    // Parameters ----------------------------------------------------------------------------------
    void setBool(const std::string& name, bool value);
    [[nodiscard]] bool getBool(const std::string& name);
    void setFloat(const std::string& name, float value);
    [[nodiscard]] float getFloat(const std::string& name);
    void setInteger(const std::string& name, int value);
    [[nodiscard]] int getInteger(const std::string& name);
    /// Sets a trigger; it stays set until a transition that tests it fires (setting it again is harmless).
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);

    // States --------------------------------------------------------------------------------------
    /// Plays the state at once from its start, on the first layer that has it.
    void play(const std::string& state);
    /// Plays the state at once on a layer, from a normalised time.
    void playOnLayer(const std::string& state, int layer, float normalizedTime);
    /// Blends from the current state to `state` over `seconds` on the first layer that has it.
    /// Fading to the state already playing (or already being blended to) does nothing.
    void crossFade(const std::string& state, float seconds);
    void crossFadeOnLayer(const std::string& state, float seconds, int layer);

    [[nodiscard]] AnimatorStateInfo currentState(int layer = 0);
    /// The state being blended to; empty name outside a blend.
    [[nodiscard]] AnimatorStateInfo nextState(int layer = 0);
    [[nodiscard]] bool isInTransition(int layer = 0);
    /// 0..1 progress of the layer's blend (0 outside one).
    [[nodiscard]] float transitionProgress(int layer = 0);
    [[nodiscard]] std::string currentStateName(int layer) { return currentState(layer).name; }
    [[nodiscard]] float normalizedTime(int layer) { return currentState(layer).normalizedTime; }
    /// Seconds of the current state's clip on the layer.
    [[nodiscard]] float clipLength(int layer) { return currentState(layer).length; }
    [[nodiscard]] std::vector<AnimatorClipInfo> currentClips(int layer = 0);

    // Layers --------------------------------------------------------------------------------------
    [[nodiscard]] int layerCount() const { return int(layers_.size()); }
    /// -1 (and a warning) when no layer has that name.
    [[nodiscard]] int layerIndex(const std::string& name);
    [[nodiscard]] float layerWeight(int layer);
    /// 0..1; layer 0 always weighs 1.
    void setLayerWeight(int layer, float weight);

    // Hand and foot goals, set in the IK hook (onAnimatorIK); cleared before each IK pass. --------
    void setIKPosition(AvatarIKGoal goal, Vec3 worldPosition) { goals_[int(goal)].position = worldPosition; }
    void setIKRotation(AvatarIKGoal goal, Quat worldRotation) { goals_[int(goal)].rotation = worldRotation; }
    void setIKPositionWeight(AvatarIKGoal goal, float weight);
    void setIKRotationWeight(AvatarIKGoal goal, float weight);
    [[nodiscard]] const AnimatorIKGoalState& ikGoal(AvatarIKGoal goal) const { return goals_[int(goal)]; }

    // Root motion ---------------------------------------------------------------------------------
    /// World-space movement the states produced in the last advance (applied or not).
    [[nodiscard]] Vec3 deltaPosition() const { return deltaPosition_; }
    /// Turn about the up axis the states produced in the last advance.
    [[nodiscard]] Quat deltaRotation() const { return deltaRotation_; }
    /// deltaPosition over the last advance's seconds.
    [[nodiscard]] Vec3 velocity() const { return velocity_; }

    // Driven by the AnimationSystem ---------------------------------------------------------------
    /// Moves every layer on by `seconds` (scaled game time), fires transitions and computes root motion.
    void advance(float seconds);
    /// Clears the goal weights ahead of an IK pass.
    void clearIKGoals();

    /// Per-layer playback, read by the character rig.
    struct LayerPlayback {
        int current = -1;
        float currentTime = 0; ///< normalised
        int next = -1;
        float nextTime = 0;    ///< normalised
        float blendDuration = 0; ///< seconds
        float blendElapsed = 0;  ///< seconds
        float weight = 1;
    };
    [[nodiscard]] const std::vector<LayerPlayback>& playback() const { return layers_; }

private:
    void resetStates();
    [[nodiscard]] int paramIndex(const std::string& name, AnimatorParameterType type, const char* verb);
    [[nodiscard]] bool checkLayer(int layer);
    [[nodiscard]] int layerWithState(const std::string& state);
    [[nodiscard]] AnimatorStateInfo info(int layer, int state, float time) const;
    [[nodiscard]] bool conditionsHold(int layer, int transition, float prevTime, float time) const;
    void startTransition(int layer, int transition);
    void warnOnce(const std::string& key, const std::string& text);

    std::shared_ptr<const AnimatorControllerData> data_;
    std::vector<float> params_;
    std::vector<LayerPlayback> layers_;
    AnimatorIKGoalState goals_[4];
    Vec3 deltaPosition_{0};
    Quat deltaRotation_{1, 0, 0, 0};
    Vec3 velocity_{0};
    bool wasDisabled_ = false;
    std::unordered_set<std::string> warned_;
};

/// The rig pose a state or clip name suggests: "walk", "run", "carry", "push", "sit", "lie",
/// "wave", "fall", "attack", or "idle" when nothing fits. Matches words anywhere, ignoring case.
[[nodiscard]] std::string guessPose(std::string_view stateName);

} // namespace pw
