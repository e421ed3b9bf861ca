/*
 * Reads animation controllers and clip sets from JSON, checks them and keeps them by name as
 * shared read-only data. A request to the library looks in its cache first; on a miss the file is
 * read, parsed and handed to the field codecs, which find the JSON keys through the `describe`
 * functions. Controllers then get cross-checks that turn state and parameter names into indexes,
 * and clip sets get `validateClips`. The codecs fill plain structs, so the checks have to run
 * before anything uses the indexes or samples a track. Bad input is logged with its source and
 * ends as null, and that null is cached as well.
 */
#include "platform/anim/AnimatorController.h"

#include "platform/core/JsonInput.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

namespace pw {

namespace {

// The constant exists for the side effect of its initialiser, which registers the enum names
// during static initialisation. The strings are what the JSON files spell in `mode` and `wrap`, so
// changing one stops existing files from loading. Parameter types are not registered here;
// `parseAnimatorController` matches their names by hand.
[[maybe_unused]] const bool kEnumsRegistered = [] {
    registerEnum<ConditionMode>("ConditionMode", {{"if", ConditionMode::If},
                                                  {"ifNot", ConditionMode::IfNot},
                                                  {"greater", ConditionMode::Greater},
                                                  {"less", ConditionMode::Less},
                                                  {"equals", ConditionMode::Equals},
                                                  {"notEqual", ConditionMode::NotEqual}});
    registerEnum<WrapMode>("WrapMode", {{"once", WrapMode::Once},
                                        {"loop", WrapMode::Loop},
                                        {"clampForever", WrapMode::ClampForever},
                                        {"pingPong", WrapMode::PingPong}});
    return true;
}();

// Must give the same words that the "parameters" record accepts, since the error messages show
// them to whoever edits the file. With no default case in the switch, a compiler can warn when a
// new type is left out.
const char* typeName(AnimatorParameterType t) {
    switch (t) {
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

// Decides which tests suit which parameter type. A trigger can be tested for being set but not for
// being unset, a float takes no equality tests, and an int takes the four numeric modes. A type
// added to the enum fits no mode until it gets a case here.
bool modeFits(AnimatorParameterType type, ConditionMode mode) {
    switch (type) {
    case AnimatorParameterType::Bool: return mode == ConditionMode::If || mode == ConditionMode::IfNot;
    case AnimatorParameterType::Trigger: return mode == ConditionMode::If;
    case AnimatorParameterType::Float: return mode == ConditionMode::Greater || mode == ConditionMode::Less;
    case AnimatorParameterType::Int: return mode != ConditionMode::If && mode != ConditionMode::IfNot;
    }
    return false;
}

} // namespace

// The quoted names are the file format. A member can be renamed freely, but a changed string
// breaks existing controller files.
void AnimatorCondition::describe(Fields<AnimatorCondition>& f) {
    f.field("param", &AnimatorCondition::param).field("mode", &AnimatorCondition::mode).field("threshold", &AnimatorCondition::threshold);
}

void AnimatorTransition::describe(Fields<AnimatorTransition>& f) {
    f.field("from", &AnimatorTransition::from)
        .field("to", &AnimatorTransition::to)
        .field("conditions", &AnimatorTransition::conditions)
        .field("hasExitTime", &AnimatorTransition::hasExitTime)
        .field("exitTime", &AnimatorTransition::exitTime)
        .field("duration", &AnimatorTransition::duration)
        .field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}

void AnimatorStateDef::describe(Fields<AnimatorStateDef>& f) {
    f.field("name", &AnimatorStateDef::name)
        .field("clip", &AnimatorStateDef::clip)
        .field("length", &AnimatorStateDef::length)
        .field("loop", &AnimatorStateDef::loop)
        .field("speed", &AnimatorStateDef::speed)
        .field("rootMotion", &AnimatorStateDef::rootMotion)
        .field("rootTurn", &AnimatorStateDef::rootTurn)
        .field("pose", &AnimatorStateDef::pose);
}

void AnimatorLayerDef::describe(Fields<AnimatorLayerDef>& f) {
    f.field("name", &AnimatorLayerDef::name)
        .field("weight", &AnimatorLayerDef::weight)
        .field("defaultState", &AnimatorLayerDef::defaultState)
        .field("states", &AnimatorLayerDef::states)
        .field("transitions", &AnimatorLayerDef::transitions)
        .field("mask", &AnimatorLayerDef::mask)
        .field("ikPass", &AnimatorLayerDef::ikPass);
}

// Returns the first match. Loading rejects duplicate state names within a layer, so in a loaded
// controller that match is the only one.
int AnimatorLayerDef::findState(std::string_view stateName) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return int(i);
    return -1;
}

// The result is a position in `parameters`, and `conditionParams` stores it. Reordering or
// removing parameters after loading would make those stored indexes point at the wrong entries.
int AnimatorControllerData::findParameter(std::string_view paramName) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == paramName) return int(i);
    return -1;
}

// Works in two stages that share one error list: first the shape of the JSON, then the links
// between names. Problems are gathered and logged at the end, so one load reports everything wrong
// in the stage it reached.
std::shared_ptr<const AnimatorControllerData> parseAnimatorController(const Json& json, std::string name,
                                                                      std::string_view source) {
    std::vector<std::string> errors;
    auto fail = [&](std::string text) { errors.push_back(std::move(text)); };
    auto data = std::make_shared<AnimatorControllerData>();
    data->name = std::move(name);

    if (!json.is_object()) {
        logError("animation controller {}: expected a record {{...}}, got {}", source, jsonKindName(json));
        return nullptr;
    }
    // A misspelt top-level key is reported here instead of being silently ignored.
    for (auto& [key, value] : json.items())
        if (key != "parameters" && key != "defaults" && key != "layers") fail(fmt::format("{}: unknown field", key));

    // Parameters: {"walk": "bool", ...}; defaults: {"walk": true, "Vertical": 0.5}.
    if (json.contains("parameters")) {
        const Json& params = json["parameters"];
        if (!params.is_object()) fail(fmt::format("parameters: expected a record {{\"name\": \"bool|float|int|trigger\"}}, got {}", jsonKindName(params)));
        else
            for (auto& [pname, ptype] : params.items()) {
                AnimatorParameterDef p;
                p.name = pname;
                std::string t = ptype.is_string() ? ptype.get<std::string>() : "";
                if (t == "bool") p.type = AnimatorParameterType::Bool;
                else if (t == "float") p.type = AnimatorParameterType::Float;
                else if (t == "int") p.type = AnimatorParameterType::Int;
                else if (t == "trigger") p.type = AnimatorParameterType::Trigger;
                else {
                    fail(fmt::format("parameters.{}: expected \"bool\", \"float\", \"int\" or \"trigger\", got {}", pname, ptype.dump()));
                    // The bad parameter is left out of the list, so a default given for it is
                    // reported as unknown too.
                    continue;
                }
                data->parameters.push_back(std::move(p));
            }
    }
    if (json.contains("defaults")) {
        const Json& defaults = json["defaults"];
        if (!defaults.is_object()) fail(fmt::format("defaults: expected a record, got {}", jsonKindName(defaults)));
        else
            for (auto& [pname, value] : defaults.items()) {
                // Defaults are matched against the parameters already gathered, so this block must
                // stay after the one above. The order of the two records in the file does not
                // matter.
                int index = data->findParameter(pname);
                if (index < 0) {
                    fail(fmt::format("defaults.{}: unknown parameter", pname));
                    continue;
                }
                auto& p = data->parameters[std::size_t(index)];
                // Triggers take true or false like bools, so a trigger may start out set. Both are
                // stored as 1 or 0, because every parameter value is held as a float.
                bool isBool = p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
                if (isBool && value.is_boolean()) p.defaultValue = value.get<bool>() ? 1.f : 0.f;
                else if (!isBool && value.is_number()) {
                    // Ints come through here as floats too. The finite test is needed before the
                    // whole-number test, because infinity equals its own floor and would pass as
                    // whole. For an int parameter 3.0 is accepted, while 2.5 has the floor 2 and
                    // is rejected.
                    p.defaultValue = value.get<float>();
                    if (!std::isfinite(p.defaultValue))
                        fail(fmt::format("defaults.{}: {} is too large for a float", pname, value.dump()));
                    else if (p.type == AnimatorParameterType::Int && p.defaultValue != std::floor(p.defaultValue))
                        fail(fmt::format("defaults.{}: expected a whole number for an int parameter", pname));
                } else
                    fail(fmt::format("defaults.{}: expected {} for a {} parameter, got {}", pname, isBool ? "true or false" : "a number",
                                     typeName(p.type), jsonKindName(value)));
            }
    }

    // Layers through the field codecs, then the cross-checks the codecs cannot make.
    FieldContext ctx;
    if (!json.contains("layers")) fail("layers: missing (a controller needs at least one layer)");
    else {
        FieldContext::Scope scope(ctx, "layers");
        Codec<std::vector<AnimatorLayerDef>>::read(json["layers"], data->layers, ctx);
    }
    // Codec errors join the same list, so they get the same log prefix and also hold back the
    // second stage.
    for (auto& e : ctx.errors) fail(e);

    // Cross-checks run only on data that was read without errors. Otherwise one mistyped parameter
    // would bring a further error for each condition that names it.
    if (errors.empty()) {
        if (data->layers.empty()) fail("layers: a controller needs at least one layer");
        // The outer lists get one entry per layer here, and the loop below adds one inner entry
        // per transition. That keeps `[li][ti]` in step with `layers[li].transitions[ti]`.
        data->conditionParams.resize(data->layers.size());
        data->transitionFrom.resize(data->layers.size());
        data->transitionTo.resize(data->layers.size());
        for (std::size_t li = 0; li < data->layers.size(); ++li) {
            auto& layer = data->layers[li];
            std::string at = fmt::format("layers[{}]", li);
            // The number is the layer's index, so an unnamed second layer becomes "Layer 1".
            if (layer.name.empty()) layer.name = li == 0 ? "Base Layer" : fmt::format("Layer {}", li);
            if (layer.states.empty()) fail(at + ".states: a layer needs at least one state");
            std::set<std::string> seen;
            for (std::size_t si = 0; si < layer.states.size(); ++si) {
                auto& s = layer.states[si];
                std::string sat = fmt::format("{}.states[{}]", at, si);
                if (s.name.empty()) fail(sat + ".name: missing");
                else if (!seen.insert(s.name).second) fail(fmt::format("{}.name: state '{}' appears twice", sat, s.name));
                if (s.clip.empty()) s.clip = s.name;
                // Written as a negated test so that NaN is rejected along with zero and negative
                // lengths; `s.length <= 0` would let NaN through.
                if (!(s.length > 0)) fail(fmt::format("{}.length: must be above 0 seconds, got {}", sat, s.length));
                // Zero and negative speeds are accepted.
                if (!std::isfinite(s.speed)) fail(sat + ".speed: must be a finite number");
            }
            if (!layer.defaultState.empty() && layer.findState(layer.defaultState) < 0)
                fail(fmt::format("{}.defaultState: unknown state '{}'", at, layer.defaultState));
            // Checking for states matters because an empty layer has been reported but not
            // skipped, and `front()` on an empty list is undefined. In a loaded controller
            // `defaultState` names an existing state.
            if (layer.defaultState.empty() && !layer.states.empty()) layer.defaultState = layer.states.front().name;
            for (std::size_t ti = 0; ti < layer.transitions.size(); ++ti) {
                auto& t = layer.transitions[ti];
                std::string tat = fmt::format("{}.transitions[{}]", at, ti);
                // "Any" is tested first, so a state with that name could never be chosen as a
                // source. Here -1 stands for both "Any" and a failed lookup; the next line rejects
                // the failed lookup, which leaves -1 with the single meaning "Any" in loaded data.
                int from = t.from == "Any" ? -1 : layer.findState(t.from);
                if (t.from != "Any" && from < 0) fail(fmt::format("{}.from: unknown state '{}' (or \"Any\")", tat, t.from));
                int to = layer.findState(t.to);
                if (to < 0) fail(fmt::format("{}.to: unknown state '{}'", tat, t.to));
                if (t.conditions.empty() && !t.hasExitTime)
                    fail(tat + ": a transition needs conditions or an exit time, or it would fire every frame");
                if (t.duration < 0) fail(fmt::format("{}.duration: must be 0 or more seconds, got {}", tat, t.duration));
                // There is no upper limit, as the normalised time of a looping state counts on
                // above 1.
                if (t.exitTime < 0) fail(fmt::format("{}.exitTime: must be 0 or more, got {}", tat, t.exitTime));
                std::vector<int> params;
                for (std::size_t ci = 0; ci < t.conditions.size(); ++ci) {
                    auto& c = t.conditions[ci];
                    int p = data->findParameter(c.param);
                    if (p < 0) fail(fmt::format("{}.conditions[{}].param: unknown parameter '{}'", tat, ci, c.param));
                    else if (!modeFits(data->parameters[std::size_t(p)].type, c.mode))
                        fail(fmt::format("{}.conditions[{}].mode: '{}' does not apply to the {} parameter '{}'", tat, ci, enumName(c.mode),
                                         typeName(data->parameters[std::size_t(p)].type), c.param));
                    // Pushed even when the lookup gave -1, so that positions match `conditions`.
                    // An error has been recorded in that case, so the -1 never reaches a caller.
                    params.push_back(p);
                }
                data->conditionParams[li].push_back(std::move(params));
                data->transitionFrom[li].push_back(from);
                data->transitionTo[li].push_back(to);
            }
        }
    }

    // Returning null drops the partly filled data, so a caller gets either a fully checked
    // controller or none.
    if (!errors.empty()) {
        for (auto& e : errors) logError("animation controller {}: {}", source, e);
        return nullptr;
    }
    return data;
}

// [SECTION] clip data --------------------------------------------------------------------------

void ClipKey::describe(Fields<ClipKey>& f) { f.field("t", &ClipKey::t).field("v", &ClipKey::v); }

void ClipTrack::describe(Fields<ClipTrack>& f) {
    f.field("target", &ClipTrack::target).field("property", &ClipTrack::property).field("keys", &ClipTrack::keys);
}

void ClipDef::describe(Fields<ClipDef>& f) {
    f.field("name", &ClipDef::name)
        .field("length", &ClipDef::length)
        .field("wrap", &ClipDef::wrap)
        .field("pose", &ClipDef::pose)
        .field("tracks", &ClipDef::tracks);
}

// Relies on what `validateClips` checks: keys in time order and values of one size. The result has
// as many numbers as the keys hold, or none when there are no keys.
std::vector<float> ClipTrack::sample(float seconds) const {
    if (keys.empty()) return {};
    // These two end tests also protect the search below. An ordinary number that passes both lies
    // strictly between the first and last key times, so the search finds a key that has another
    // before it.
    if (seconds <= keys.front().t) return keys.front().v;
    if (seconds >= keys.back().t) return keys.back().v;
    // Finds the first key later than `seconds`. With keys at 0, 1, 1 and 2, sampling at exactly 1
    // starts from the second key at 1, so two keys at one time make a jump.
    auto next = std::upper_bound(keys.begin(), keys.end(), seconds, [](float s, const ClipKey& k) { return s < k.t; });
    const ClipKey& b = *next;
    const ClipKey& a = *(next - 1);
    // With keys [0, 0, 0] at 0 s and [0, 100, 0] at 1 s, sampling at 0.25 s gives u = 0.25 and the
    // result [0, 25, 0].
    float span = b.t - a.t;
    float u = span > 0 ? (seconds - a.t) / span : 1.f;
    std::vector<float> out(a.v.size());
    // Each number is blended on its own, with no wrapping of angles: halfway from 350 to 10
    // degrees gives 180, not 0. Reading `b.v[i]` needs both keys to have the same size.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = a.v[i] + (b.v[i] - a.v[i]) * u;
    return out;
}

// Logs each problem as it is found and carries on, so one call reports them all. An empty list
// passes.
bool validateClips(const std::vector<ClipDef>& clips, std::string_view source) {
    bool ok = true;
    auto fail = [&](const std::string& text) {
        logError("animation clips {}: {}", source, text);
        ok = false;
    };
    std::set<std::string> names;
    for (std::size_t ci = 0; ci < clips.size(); ++ci) {
        const auto& c = clips[ci];
        std::string at = fmt::format("clips[{}]", ci);
        if (c.name.empty()) fail(at + ".name: missing");
        else if (!names.insert(c.name).second) fail(fmt::format("{}.name: clip '{}' appears twice", at, c.name));
        if (!(c.length > 0)) fail(fmt::format("{}.length: must be above 0 seconds, got {}", at, c.length));
        for (std::size_t ti = 0; ti < c.tracks.size(); ++ti) {
            const auto& t = c.tracks[ti];
            std::string tat = fmt::format("{}.tracks[{}]", at, ti);
            if (t.property.empty()) fail(tat + ".property: missing");
            if (t.keys.empty()) fail(tat + ".keys: a track needs at least one key");
            for (std::size_t ki = 0; ki < t.keys.size(); ++ki) {
                const auto& k = t.keys[ki];
                // The size limit is tested first, so only keys of an allowed size are compared
                // with the first key.
                if (k.v.empty() || k.v.size() > 4)
                    fail(fmt::format("{}.keys[{}].v: expected 1 to 4 numbers, got {}", tat, ki, k.v.size()));
                else if (k.v.size() != t.keys.front().v.size())
                    fail(fmt::format("{}.keys[{}].v: {} numbers where the first key has {}", tat, ki, k.v.size(), t.keys.front().v.size()));
                // Equal times are allowed, which lets a track jump from one value to another.
                if (ki > 0 && k.t < t.keys[ki - 1].t)
                    fail(fmt::format("{}.keys[{}].t: {} s comes before the key ahead of it", tat, ki, k.t));
            }
        }
    }
    return ok;
}

// [SECTION] the library ------------------------------------------------------------------------

std::optional<Json> AnimationLibrary::readFile(const std::string& name, std::string& source) {
    // Set before anything can fail, because the caller uses the path in its own messages.
    source = directory_ + "/" + name + ".json";
    std::string error;
    auto text = readDataFile(source, error);
    if (!text) {
        // The error code overload reports failure without throwing. It is used only to pick the
        // message: a file that is absent, or one that is there but could not be read.
        std::error_code ec;
        if (!std::filesystem::exists(source, ec))
            logError("animation: cannot open '{}' (no such controller or clip set '{}')", source, name);
        else
            logError("animation: {}: {}", source, error);
        return std::nullopt;
    }
    JsonProblem problem;
    auto j = parseJson(*text, problem);
    if (!j) logError("animation: {}: {}", source, describe(problem, *text));
    return j;
}

std::shared_ptr<const AnimatorControllerData> AnimationLibrary::controller(const std::string& name) {
    // Tests the iterator, not the pointer, because a stored null means the name has already failed
    // and must not be read again.
    if (auto it = controllers_.find(name); it != controllers_.end()) return it->second;
    std::shared_ptr<const AnimatorControllerData> data;
    std::string source;
    if (auto j = readFile(name, source)) data = parseAnimatorController(*j, name, source);
    // Runs after a failure too, which is how a bad name comes to be remembered.
    controllers_.emplace(name, data);
    return data;
}

// Controllers and clip sets share a directory but have separate caches, so asking for a name as
// one kind does not affect asking for it as the other.
std::shared_ptr<const std::vector<ClipDef>> AnimationLibrary::clipSet(const std::string& name) {
    if (auto it = clipSets_.find(name); it != clipSets_.end()) return it->second;
    std::shared_ptr<const std::vector<ClipDef>> data;
    std::string source;
    if (auto j = readFile(name, source)) {
        FieldContext ctx;
        std::vector<ClipDef> clips;
        // "clips" must be the sole top-level field. The object test comes first because the other
        // two tests only make sense on a record.
        if (!j->is_object() || !j->contains("clips") || j->size() != 1) {
            logError("animation clips {}: expected a record {{\"clips\": [...]}}", source);
        } else {
            FieldContext::Scope scope(ctx, "clips");
            Codec<std::vector<ClipDef>>::read((*j)["clips"], clips, ctx);
            for (auto& e : ctx.errors) logError("animation clips {}: {}", source, e);
            // Validation is skipped when the codecs reported errors, as the clips may then be only
            // partly filled. `data` stays null unless both steps pass.
            if (!ctx.failed() && validateClips(clips, source)) data = std::make_shared<const std::vector<ClipDef>>(std::move(clips));
        }
    }
    clipSets_.emplace(name, data);
    return data;
}

// Data already handed out stays alive through its shared pointers, so current users keep the old
// version. The next request for a name reads its file again, including names that failed before.
void AnimationLibrary::clear() {
    controllers_.clear();
    clipSets_.clear();
}

} // namespace pw
