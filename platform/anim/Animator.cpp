/*
 * Plays a controller's state machine on one object. The controller data is shared and read-only,
 * while params_ holds one float per parameter and layers_ one playback record per layer, both
 * indexed like the data and rebuilt by setControllerData. Callers write parameters or request
 * states by name; advance then moves the clocks, finishes blends, tests transitions and derives
 * root motion from layer 0. Bad names and layer indices give one warning per key and a neutral
 * result. Set the controller before writing parameters, since setting it restores their defaults.
 */
#include "platform/anim/Animator.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace pw {

// The variants that take a layer are not registered, so play and crossFade called through these
// names act on the first layer that has the state.
PW_REGISTER_COMPONENT(Animator) {
    type.field("controller", &Animator::controller)
        .field("applyRootMotion", &Animator::applyRootMotion)
        .field("speed", &Animator::speed)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .op("setBool", &Animator::setBool)
        .op("getBool", &Animator::getBool)
        .op("setFloat", &Animator::setFloat)
        .op("getFloat", &Animator::getFloat)
        .op("setInteger", &Animator::setInteger)
        .op("getInteger", &Animator::getInteger)
        .op("setTrigger", &Animator::setTrigger)
        .op("resetTrigger", &Animator::resetTrigger)
        .op("play", &Animator::play)
        .op("crossFade", &Animator::crossFade)
        .op("currentStateName", &Animator::currentStateName)
        .op("setLayerWeight", &Animator::setLayerWeight);
}

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Both kinds are stored as 0 or 1, which is what lets paramIndex accept one for the other when
// reading.
bool isBoolLike(AnimatorParameterType t) { return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger; }

const char* typeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

} // namespace

// Finds a pose by searching the lowercased state name for each table word; the first matching row
// wins, so row order is part of the behavior. "Attack_Run" gives "attack" because that row
// precedes "run". A name that matches nothing gives "idle".
std::string guessPose(std::string_view stateName) {
    // Checked in order: "walk with carbine aimed" is a walk, "run_carry" a carry.
    static const char* const kPoses[][2] = {
        {"carry", "carry"}, {"push", "push"}, {"sit", "sit"},     {"lie", "lie"},       {"sleep", "lie"},
        {"death", "lie"},   {"dead", "lie"},  {"fall", "fall"},   {"wave", "wave"},     {"hello", "wave"},
        {"attack", "attack"}, {"hit", "attack"}, {"punch", "attack"}, {"run", "run"}, {"sprint", "run"},
        {"walk", "walk"},   {"move", "walk"}, {"idle", "idle"},
    };
    std::string name = lower(stateName);
    for (auto& [word, pose] : kPoses)
        if (name.find(word) != std::string::npos) return pose;
    return "idle";
}

// [SECTION] lifecycle ----------------------------------------------------------------------------

void Animator::awake() {
    // Data already supplied by code is kept; loading again would throw away its parameters and
    // states.
    if (!controller.empty() && !data_) setController(controller);
}

void Animator::onEnable() {
    // Only an enable that follows a disable resets the states, so a play call made before the
    // first enable survives. Parameters keep their values either way, as resetStates does not
    // touch them.
    if (wasDisabled_ && !keepStateOnDisable) resetStates();
    wasDisabled_ = false;
    if (auto* system = world().services().get<AnimationSystem>()) system->add(*this);
}

void Animator::onDisable() {
    wasDisabled_ = true;
    if (auto* system = world().services().get<AnimationSystem>()) system->remove(*this);
}

bool Animator::setController(const std::string& name) {
    // The name is stored before loading, so after a failure the field shows the requested name
    // while the previous data, if there was any, keeps playing.
    controller = name;
    auto* system = world().services().get<AnimationSystem>();
    if (!system) {
        warnOnce("service", fmt::format("Animator {}: no animation service to load controller '{}'", gameObject().path(), name));
        return false;
    }
    auto data = system->library().controller(name);
    if (!data) {
        logError("Animator {}: controller '{}' did not load", gameObject().path(), name);
        return false;
    }
    setControllerData(std::move(data));
    return true;
}

void Animator::setControllerData(std::shared_ptr<const AnimatorControllerData> data) {
    data_ = std::move(data);
    // Rebuilt in the order of the data's parameter list, because findParameter's index is used
    // directly on params_. Null data leaves both params_ and layers_ empty.
    params_.clear();
    if (data_)
        for (auto& p : data_->parameters) params_.push_back(p.defaultValue);
    resetStates();
}

void Animator::resetStates() {
    layers_.clear();
    if (!data_) return;
    for (auto& layer : data_->layers) {
        LayerPlayback lp;
        // A default state that is not found leaves a negative index; advance skips such a layer
        // until a state is played on it.
        lp.current = layer.findState(layer.defaultState);
        // The first layer gets full weight whatever the file says, and later ones are clamped:
        // weights 0.3, 0.5 and 1.7 become 1, 0.5 and 1.
        lp.weight = layers_.empty() ? 1.f : std::clamp(layer.weight, 0.f, 1.f);
        layers_.push_back(lp);
    }
    deltaPosition_ = Vec3(0);
    velocity_ = Vec3(0);
    deltaRotation_ = Quat(1, 0, 0, 0);
}

void Animator::warnOnce(const std::string& key, const std::string& text) {
    // Inserting a key that is already present reports false, so a bad call repeated every frame
    // logs once per animator.
    if (warned_.insert(key).second) logWarning("{}", text);
}

// [SECTION] parameters ---------------------------------------------------------------------------

int Animator::paramIndex(const std::string& name, AnimatorParameterType type, const char* verb) {
    // Each refusal below warns and returns -1, which setters treat as nothing to do and getters as
    // false or zero.
    if (!data_) {
        warnOnce("nocontroller", fmt::format("Animator {}: no controller; {} '{}' ignored", gameObject().path(), verb, name));
        return -1;
    }
    int i = data_->findParameter(name);
    if (i < 0) {
        warnOnce("param:" + name, fmt::format("Animator {}: controller '{}' has no parameter '{}'", gameObject().path(), data_->name, name));
        return -1;
    }
    AnimatorParameterType actual = data_->parameters[std::size_t(i)].type;
    // Writers, recognized by a verb starting with 's', need the exact type; readers may mix bools
    // and triggers. So getBool works on a trigger, while setBool on it is refused.
    bool fits = actual == type || (isBoolLike(actual) && isBoolLike(type) && verb[0] != 's');
    if (!fits) {
        warnOnce("type:" + name, fmt::format("Animator {}: parameter '{}' is a {}, not a {} ({} ignored)", gameObject().path(), name,
                                             typeName(actual), typeName(type), verb));
        return -1;
    }
    return i;
}

void Animator::setBool(const std::string& name, bool value) {
    if (int i = paramIndex(name, AnimatorParameterType::Bool, "setBool"); i >= 0) params_[std::size_t(i)] = value ? 1.f : 0.f;
}
bool Animator::getBool(const std::string& name) {
    int i = paramIndex(name, AnimatorParameterType::Bool, "getBool");
    return i >= 0 && params_[std::size_t(i)] != 0;
}
void Animator::setFloat(const std::string& name, float value) {
    if (int i = paramIndex(name, AnimatorParameterType::Float, "setFloat"); i >= 0) params_[std::size_t(i)] = value;
}
float Animator::getFloat(const std::string& name) {
    int i = paramIndex(name, AnimatorParameterType::Float, "getFloat");
    return i >= 0 ? params_[std::size_t(i)] : 0.f;
}
void Animator::setInteger(const std::string& name, int value) {
    // Integers share the float storage, so they are exact only up to 16777216 in magnitude;
    // 16777217 reads back as 16777216.
    if (int i = paramIndex(name, AnimatorParameterType::Int, "setInteger"); i >= 0) params_[std::size_t(i)] = float(value);
}
int Animator::getInteger(const std::string& name) {
    int i = paramIndex(name, AnimatorParameterType::Int, "getInteger");
    return i >= 0 ? int(params_[std::size_t(i)]) : 0;
}
void Animator::setTrigger(const std::string& name) {
    // The value stays 1 until a transition that tests it starts, resetTrigger clears it or a
    // controller is set. Entering a state through play does not use it up.
    if (int i = paramIndex(name, AnimatorParameterType::Trigger, "setTrigger"); i >= 0) params_[std::size_t(i)] = 1.f;
}
void Animator::resetTrigger(const std::string& name) {
    // The verb passed here starts with 's', so this counts as a write and the parameter must
    // really be a trigger.
    if (int i = paramIndex(name, AnimatorParameterType::Trigger, "setTrigger"); i >= 0) params_[std::size_t(i)] = 0.f;
}

// [SECTION] states -------------------------------------------------------------------------------

bool Animator::checkLayer(int layer) {
    // layers_ is empty whenever there is no controller, so passing this check also means data_ is
    // not null. Callers rely on that and use data_ without a test of their own.
    if (layer >= 0 && layer < int(layers_.size())) return true;
    warnOnce(fmt::format("layer:{}", layer),
             fmt::format("Animator {}: no layer {} ({} has {})", gameObject().path(), layer, data_ ? data_->name : "no controller",
                         layers_.size()));
    return false;
}

int Animator::layerWithState(const std::string& state) {
    // Layers are searched from 0 upward, so a state name present in several layers resolves to the
    // lowest one.
    if (data_)
        for (std::size_t i = 0; i < data_->layers.size(); ++i)
            if (data_->layers[i].findState(state) >= 0) return int(i);
    warnOnce("state:" + state, fmt::format("Animator {}: controller '{}' has no state '{}'", gameObject().path(),
                                           data_ ? data_->name : "(none)", state));
    return -1;
}

void Animator::play(const std::string& state) {
    if (int layer = layerWithState(state); layer >= 0) playOnLayer(state, layer, 0);
}

void Animator::playOnLayer(const std::string& state, int layer, float normalizedTime) {
    if (!checkLayer(layer)) return;
    int s = data_->layers[std::size_t(layer)].findState(state);
    if (s < 0) {
        warnOnce("state:" + state, fmt::format("Animator {}: layer {} of '{}' has no state '{}'", gameObject().path(), layer, data_->name, state));
        return;
    }
    LayerPlayback& lp = layers_[std::size_t(layer)];
    // Takes effect at once and drops a running blend. The time is in passes of the clip, so 0.5
    // starts halfway through; it is stored without clamping.
    lp.current = s;
    lp.currentTime = normalizedTime;
    lp.next = -1;
    lp.blendElapsed = lp.blendDuration = 0;
}

void Animator::crossFade(const std::string& state, float seconds) {
    if (int layer = layerWithState(state); layer >= 0) crossFadeOnLayer(state, seconds, layer);
}

void Animator::crossFadeOnLayer(const std::string& state, float seconds, int layer) {
    if (!checkLayer(layer)) return;
    int s = data_->layers[std::size_t(layer)].findState(state);
    if (s < 0) {
        warnOnce("state:" + state, fmt::format("Animator {}: layer {} of '{}' has no state '{}'", gameObject().path(), layer, data_->name, state));
        return;
    }
    LayerPlayback& lp = layers_[std::size_t(layer)];
    // Lets callers request the same state every frame: without this return the blend would restart
    // from zero each time and never finish. Fading back to the source of a running blend is not a
    // repeat and goes on below.
    if (lp.next == s || (lp.next < 0 && lp.current == s)) return;
    if (lp.next >= 0) { // interrupting a blend: the state blended to so far becomes the source
        lp.current = lp.next;
        lp.currentTime = lp.nextTime;
    }
    // A zero or negative length cuts straight to the state, so a blend started below has a
    // positive duration to divide by.
    if (seconds <= 0) {
        playOnLayer(state, layer, 0);
        return;
    }
    lp.next = s;
    lp.nextTime = 0;
    // The blend clock in advance runs on time multiplied by speed, so a 0.3 second fade at speed 2
    // takes 0.15 seconds of frame time.
    lp.blendDuration = seconds;
    lp.blendElapsed = 0;
}

AnimatorStateInfo Animator::info(int layer, int state, float time) const {
    AnimatorStateInfo out;
    // A negative state means none, as for the next state outside a blend, and yields a
    // default-constructed info.
    if (!data_ || state < 0) return out;
    const AnimatorStateDef& s = data_->layers[std::size_t(layer)].states[std::size_t(state)];
    out.name = s.name;
    out.clip = s.clip;
    out.normalizedTime = time;
    out.length = s.length;
    out.speed = s.speed;
    out.loop = s.loop;
    // A pose named in the data wins; the guess from the state name is only a fallback.
    out.pose = s.pose.empty() ? guessPose(s.name) : s.pose;
    return out;
}

AnimatorStateInfo Animator::currentState(int layer) {
    if (!checkLayer(layer)) return {};
    const LayerPlayback& lp = layers_[std::size_t(layer)];
    return info(layer, lp.current, lp.currentTime);
}

AnimatorStateInfo Animator::nextState(int layer) {
    if (!checkLayer(layer)) return {};
    const LayerPlayback& lp = layers_[std::size_t(layer)];
    return info(layer, lp.next, lp.nextTime);
}

bool Animator::isInTransition(int layer) { return checkLayer(layer) && layers_[std::size_t(layer)].next >= 0; }

float Animator::transitionProgress(int layer) {
    if (!checkLayer(layer)) return 0;
    const LayerPlayback& lp = layers_[std::size_t(layer)];
    // Zero means either no blend or one that has just begun; isInTransition tells them apart.
    if (lp.next < 0 || lp.blendDuration <= 0) return 0;
    return std::clamp(lp.blendElapsed / lp.blendDuration, 0.f, 1.f);
}

std::vector<AnimatorClipInfo> Animator::currentClips(int layer) {
    std::vector<AnimatorClipInfo> out;
    if (!checkLayer(layer)) return out;
    const LayerPlayback& lp = layers_[std::size_t(layer)];
    float t = transitionProgress(layer);
    const auto& states = data_->layers[std::size_t(layer)].states;
    // The weights add up to 1: a quarter of the way through a blend the current clip has 0.75 and
    // the next 0.25. Outside a blend the current clip has the full 1.
    if (lp.current >= 0) out.push_back({states[std::size_t(lp.current)].clip, states[std::size_t(lp.current)].length, 1 - t});
    if (lp.next >= 0) out.push_back({states[std::size_t(lp.next)].clip, states[std::size_t(lp.next)].length, t});
    return out;
}

// [SECTION] layers and goals ---------------------------------------------------------------------

int Animator::layerIndex(const std::string& name) {
    if (data_)
        for (std::size_t i = 0; i < data_->layers.size(); ++i)
            if (data_->layers[i].name == name) return int(i);
    warnOnce("layername:" + name, fmt::format("Animator {}: no layer named '{}'", gameObject().path(), name));
    return -1;
}

float Animator::layerWeight(int layer) { return checkLayer(layer) ? layers_[std::size_t(layer)].weight : 0.f; }

void Animator::setLayerWeight(int layer, float weight) {
    // Layer 0 silently keeps the full weight that resetStates gave it.
    if (!checkLayer(layer) || layer == 0) return;
    layers_[std::size_t(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

void Animator::setIKPositionWeight(AvatarIKGoal goal, float weight) { goals_[int(goal)].positionWeight = std::clamp(weight, 0.f, 1.f); }
void Animator::setIKRotationWeight(AvatarIKGoal goal, float weight) { goals_[int(goal)].rotationWeight = std::clamp(weight, 0.f, 1.f); }

void Animator::clearIKGoals() {
    // Zeroes the weights alone; a goal has to be given its weight again in each IK pass to count.
    for (auto& g : goals_) g.positionWeight = g.rotationWeight = 0;
}

// [SECTION] advancing ----------------------------------------------------------------------------

bool Animator::conditionsHold(int layer, int ti, float prevTime, float time) const {
    const AnimatorTransition& t = data_->layers[std::size_t(layer)].transitions[std::size_t(ti)];
    const auto& params = data_->conditionParams[std::size_t(layer)][std::size_t(ti)];
    for (std::size_t ci = 0; ci < t.conditions.size(); ++ci) {
        const AnimatorCondition& c = t.conditions[ci];
        // conditionParams runs parallel to the transitions and their conditions and holds
        // parameter indices, which spares a name lookup every frame.
        float v = params_[std::size_t(params[ci])];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If: ok = v != 0; break;
        case ConditionMode::IfNot: ok = v == 0; break;
        case ConditionMode::Greater: ok = v > c.threshold; break;
        case ConditionMode::Less: ok = v < c.threshold; break;
        // Exact comparison suits values set as integers; a computed float may miss the threshold
        // by rounding.
        case ConditionMode::Equals: ok = v == c.threshold; break;
        case ConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    if (t.hasExitTime) {
        const LayerPlayback& lp = layers_[std::size_t(layer)];
        const AnimatorStateDef& s = data_->layers[std::size_t(layer)].states[std::size_t(lp.current)];
        // A looping state reaches an exit time below 1 once per pass; otherwise once, for good.
        if (s.loop && t.exitTime < 1) {
            // Fires only in the step that crosses the exit point. With exit time 0.75, going from
            // 1.70 to 1.80 gives floors 0 and 1, so it passes; going from 1.80 to 1.90 gives 1 and
            // 1, so it waits for the next pass. The other conditions must hold in that same step.
            if (!(std::floor(time - t.exitTime) > std::floor(prevTime - t.exitTime))) return false;
        } else if (time < t.exitTime) {
            return false;
        }
    }
    return true;
}

void Animator::startTransition(int layer, int ti) {
    const AnimatorTransition& t = data_->layers[std::size_t(layer)].transitions[std::size_t(ti)];
    // Triggers the transition tested are used up.
    const auto& params = data_->conditionParams[std::size_t(layer)][std::size_t(ti)];
    // Clears only the triggers this transition tests; bools and numbers stay as they are and can
    // satisfy another transition later.
    for (int p : params)
        if (data_->parameters[std::size_t(p)].type == AnimatorParameterType::Trigger) params_[std::size_t(p)] = 0;
    LayerPlayback& lp = layers_[std::size_t(layer)];
    int to = data_->transitionTo[std::size_t(layer)][std::size_t(ti)];
    // Without a duration the layer switches within this frame, and next stays -1 so that no blend
    // is reported.
    if (t.duration <= 0) {
        lp.current = to;
        lp.currentTime = 0;
        lp.next = -1;
        return;
    }
    // The current state stays in place as the source and keeps playing until advance promotes next
    // at the end of the blend.
    lp.next = to;
    lp.nextTime = 0;
    lp.blendDuration = t.duration;
    lp.blendElapsed = 0;
}

void Animator::advance(float seconds) {
    // Cleared before the controller check, so an animator without data reports no motion rather
    // than the last frame's.
    deltaPosition_ = Vec3(0);
    deltaRotation_ = Quat(1, 0, 0, 0);
    velocity_ = Vec3(0);
    if (!data_) return;
    const float dt = seconds * speed;
    Vec3 rootVelocity(0);
    float rootTurn = 0;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        LayerPlayback& lp = layers_[li];
        const AnimatorLayerDef& layer = data_->layers[li];
        if (lp.current < 0) continue;
        auto rate = [&](int state) {
            const AnimatorStateDef& s = layer.states[std::size_t(state)];
            // Converts time to passes of the clip: 0.02 seconds on a 2 second state at speed 1
            // adds 0.01. The sum is not wrapped, so 2.25 means a quarter into the third pass, and
            // the exit time test depends on those whole numbers.
            return dt * s.speed / s.length;
        };
        // No transition is tested while a blend runs, including the frame that ends it. A trigger
        // set meanwhile stays pending for the following frame.
        if (lp.next >= 0) {
            lp.currentTime += rate(lp.current);
            lp.nextTime += rate(lp.next);
            lp.blendElapsed += dt;
            if (lp.blendElapsed >= lp.blendDuration) {
                lp.current = lp.next;
                // The new state has been playing during the blend, so its time carries over;
                // restarting at zero would make the clip jump.
                lp.currentTime = lp.nextTime;
                lp.next = -1;
                lp.blendElapsed = lp.blendDuration = 0;
            }
        } else {
            // The time before the step is kept because a looping exit time is detected by the
            // crossing between the two values.
            float prev = lp.currentTime;
            lp.currentTime += rate(lp.current);
            // "Any" transitions first, then the current state's, in file order; one per frame.
            int fire = -1;
            for (int pass = 0; pass < 2 && fire < 0; ++pass)
                for (std::size_t ti = 0; ti < layer.transitions.size(); ++ti) {
                    int from = data_->transitionFrom[li][ti];
                    if (pass == 0 ? from != -1 : from != lp.current) continue;
                    // Otherwise a bool that stays true would restart its own target state frame
                    // after frame.
                    if (pass == 0 && !layer.transitions[ti].canTransitionToSelf && data_->transitionTo[li][ti] == lp.current) continue;
                    if (conditionsHold(int(li), int(ti), prev, lp.currentTime)) {
                        fire = int(ti);
                        break;
                    }
                }
            if (fire >= 0) startTransition(int(li), fire);
        }
        // Root motion comes from the first layer alone. This runs after the transition step, so a
        // state entered by a cut already counts, while a blend begun this frame still has weight
        // 0.
        if (li == 0) {
            const AnimatorStateDef& cur = layer.states[std::size_t(lp.current)];
            float t = lp.next >= 0 && lp.blendDuration > 0 ? std::clamp(lp.blendElapsed / lp.blendDuration, 0.f, 1.f) : 0.f;
            // Velocities mix by blend weight: a forward rate of 1 fading to 3 gives 0.75 + 0.75 =
            // 1.5 a quarter of the way through, with both state speeds at 1.
            rootVelocity = cur.rootMotion * cur.speed * (1 - t);
            rootTurn = cur.rootTurn * cur.speed * (1 - t);
            if (lp.next >= 0) {
                const AnimatorStateDef& nx = layer.states[std::size_t(lp.next)];
                rootVelocity += nx.rootMotion * nx.speed * t;
                rootTurn += nx.rootTurn * nx.speed * t;
            }
        }
    }
    // The animator's speed enters here once; the lines below multiply by seconds and not by dt,
    // which already contains it.
    rootVelocity *= speed;
    rootTurn *= speed;
    // Rotates the step from the object's own axes into world space, using the rotation before this
    // frame's turn is applied.
    deltaPosition_ = transform().rotation() * (rootVelocity * seconds);
    // The turn rate is in degrees per second about the up axis: 90 over 0.1 seconds turns 9
    // degrees.
    deltaRotation_ = glm::angleAxis(glm::radians(rootTurn * seconds), kUp);
    // A paused frame has zero seconds, and the test avoids dividing by it.
    velocity_ = seconds > 0 ? deltaPosition_ / seconds : Vec3(0);
}

} // namespace pw
