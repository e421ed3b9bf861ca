#pragma once
// Animation data: controllers (parameters, layers of states and transitions) and clip sets, read
// from JSON files under assets/anim/ and cached by name.
//
//   assets/anim/Husband.json
//   { "parameters": {"walk": "bool", "run": "bool", "Vertical": "float", "attack": "trigger"},
//     "defaults": {"Vertical": 0},
//     "layers": [
//       { "name": "Base", "states": [{"name": "idle", "length": 2}, {"name": "walk", "rootMotion": [0, 0, 1.4]}],
//         "transitions": [{"from": "idle", "to": "walk", "duration": 0.2,
//                          "conditions": [{"param": "walk", "mode": "if"}]}] },
//       { "name": "Carry", "weight": 0, "mask": ["ArmL", "ArmR"], "states": [{"name": "carry"}] } ] }
//
//   assets/anim/Doors.json (clip set for ClipAnimation)
//   { "clips": [{"name": "DoorOpen", "length": 1, "wrap": "clampForever",
//                "tracks": [{"property": "rotation", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [0, 100, 0]}]}]}] }

#include "platform/core/Math.h"
#include "platform/core/Registry.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

enum class AnimatorParameterType { Bool, Float, Int, Trigger };
enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameterDef {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0; ///< bools and triggers: 0 or 1; ints: whole numbers
};

struct AnimatorCondition {
    std::string param;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
    static void describe(Fields<AnimatorCondition>& f);
};

struct AnimatorTransition {
    std::string from;           ///< a state name, or "Any" for a transition from every state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;         ///< normalised time of `from` (1 = its end)
    float duration = 0.25f;     ///< blend seconds
    bool canTransitionToSelf = false; ///< "Any" transitions only
    static void describe(Fields<AnimatorTransition>& f);
};

struct AnimatorStateDef {
    std::string name;
    std::string clip;          ///< clip name; the state's name when empty
    float length = 1;          ///< clip seconds
    bool loop = true;
    float speed = 1;
    Vec3 rootMotion{0};        ///< units per second in the object's own axes
    float rootTurn = 0;        ///< degrees per second about the object's up axis
    std::string pose;          ///< character rig pose; guessed from the name when empty
    static void describe(Fields<AnimatorStateDef>& f);
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;          ///< starting weight; layer 0 always counts as 1
    std::string defaultState;  ///< the first state when empty
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;
    std::vector<std::string> mask; ///< rig parts this layer poses; all when empty
    bool ikPass = true;        ///< whether the IK hook runs for this layer
    static void describe(Fields<AnimatorLayerDef>& f);

    /// Index into `states`, or -1.
    [[nodiscard]] int findState(std::string_view stateName) const;
};

/// A validated controller: every transition names states of its layer, every condition a
/// parameter of a fitting type.
struct AnimatorControllerData {
    std::string name;
    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;
    /// Per layer and transition: the condition's parameter index (resolved at load).
    std::vector<std::vector<std::vector<int>>> conditionParams;
    /// Per layer and transition: the source state index, -1 for "Any".
    std::vector<std::vector<int>> transitionFrom;
    std::vector<std::vector<int>> transitionTo;

    [[nodiscard]] int findParameter(std::string_view paramName) const;
};

/// Reads a controller from JSON; on failure returns null and logs one line per problem, each
/// naming `source` and the field ("Husband.json: layers[0].transitions[1].to: unknown state 'wlak'").
[[nodiscard]] std::shared_ptr<const AnimatorControllerData> parseAnimatorController(const Json& json, std::string name,
                                                                                    std::string_view source);

// [SECTION] clip data --------------------------------------------------------------------------

enum class WrapMode { Once, Loop, ClampForever, PingPong };

struct ClipKey {
    float t = 0;               ///< seconds from the clip's start
    std::vector<float> v;      ///< the property's value (1 to 4 numbers)
    static void describe(Fields<ClipKey>& f);
};

/// One animated property of the clip's object or of a child below it.
struct ClipTrack {
    std::string target;        ///< child path ("Hinge/Leaf"); the object itself when empty
    /// "position", "rotation" (Euler degrees), "scale" (all local), "active", or a registered
    /// component field "Type.field" ("Image.fillAmount", "Image.color").
    std::string property;
    std::vector<ClipKey> keys; ///< in rising time
    static void describe(Fields<ClipTrack>& f);

    /// Linear interpolation of the keys at `seconds`, clamped to the first and last key.
    [[nodiscard]] std::vector<float> sample(float seconds) const;
};

struct ClipDef {
    std::string name;
    float length = 1;          ///< seconds
    WrapMode wrap = WrapMode::Once;
    std::string pose;          ///< character rig pose while the clip plays; guessed from the name when empty
    std::vector<ClipTrack> tracks;
    static void describe(Fields<ClipDef>& f);
};

/// Checks clip data (positive length, rising keys, same value size per track); logs each problem
/// with `source` and returns false on any.
bool validateClips(const std::vector<ClipDef>& clips, std::string_view source);

// [SECTION] the library ------------------------------------------------------------------------

/// Loads controller and clip-set files from a directory and keeps them by name. A name that
/// failed to load logs once and stays failed (null) until clear().
class AnimationLibrary {
public:
    explicit AnimationLibrary(std::string directory = "assets/anim") : directory_(std::move(directory)) {}

    /// `<directory>/<name>.json` as a controller; null (logged once) when missing or bad.
    [[nodiscard]] std::shared_ptr<const AnimatorControllerData> controller(const std::string& name);
    /// `<directory>/<name>.json` as a clip set {"clips": [...]}; null (logged once) when missing or bad.
    [[nodiscard]] std::shared_ptr<const std::vector<ClipDef>> clipSet(const std::string& name);
    [[nodiscard]] const std::string& directory() const { return directory_; }
    void clear();

private:
    std::optional<Json> readFile(const std::string& name, std::string& source);

    std::string directory_;
    std::map<std::string, std::shared_ptr<const AnimatorControllerData>, std::less<>> controllers_;
    std::map<std::string, std::shared_ptr<const std::vector<ClipDef>>, std::less<>> clipSets_;
};

} // namespace pw
