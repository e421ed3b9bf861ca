/*
 * Plays named clips and writes their blended tracks into transforms, active flags and component
 * fields. Clips from the scene, a clip set or code pass through addClip(), which gives each name
 * one state pointing at its definition in defs_. The play calls only change those states or the
 * queue; advance() then moves time and fades, lets apply() write the values, retires finished
 * states and starts the next queued clip. Queued copies are extra states flagged as clones, erased
 * when they end. activeClips() shares weight between layers as apply() does, but for whole clips,
 * so CharacterRig can blend poses from them.
 */
#include "platform/anim/ClipAnimation.h"

#include "platform/anim/AnimationSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace pw {

PW_REGISTER_COMPONENT(ClipAnimation) {
    type.field("clips", &ClipAnimation::clips)
        .field("clipSet", &ClipAnimation::clipSet)
        .field("clip", &ClipAnimation::clip)
        .field("playAutomatically", &ClipAnimation::playAutomatically)
        .op("play", &ClipAnimation::play)
        .op("playDefault", &ClipAnimation::playDefault)
        .op("crossFade", &ClipAnimation::crossFade)
        .op("playQueuedNow", &ClipAnimation::playQueuedNow)
        .op("stop", &ClipAnimation::stop)
        .op("stopClip", &ClipAnimation::stopClip);
}

namespace {

// Only labels the copy. Lookups tell copies apart by the queuedClone flag and match them by
// clip->name.
const char* kCloneSuffix = " - Queued Clone";

/// Seconds into the clip to sample, after wrapping.
float wrappedTime(const ClipState& s) {
    float len = s.length();
    // Also keeps fmod below from dividing by zero.
    if (len <= 0) return 0;
    switch (s.wrap) {
    // In a 2 s clip, time 5 samples at 1. Time 2 wraps to 0, so the exact end shows the first key.
    case WrapMode::Loop: return std::fmod(std::max(s.time, 0.f), len);
    case WrapMode::PingPong: {
        // One round trip is twice the length: in a 2 s clip, time 3 is on the way back and samples
        // at 1.
        float t = std::fmod(std::max(s.time, 0.f), 2 * len);
        return t <= len ? t : 2 * len - t;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever: return std::clamp(s.time, 0.f, len);
    }
    return 0;
}

// Flattens a field's JSON value into the number list that tracks use. Booleans become 1 or 0,
// non-numeric array items are dropped, and other kinds give an empty list.
std::vector<float> jsonFloats(const Json& j) {
    if (j.is_boolean()) return {j.get<bool>() ? 1.f : 0.f};
    if (j.is_number()) return {j.get<float>()};
    std::vector<float> out;
    if (j.is_array())
        for (auto& v : j)
            if (v.is_number()) out.push_back(v.get<float>());
    return out;
}

} // namespace

// [SECTION] clips and states ---------------------------------------------------------------------

void ClipAnimation::awake() { buildStates(); }

// Disabling leaves the states as they are, so a clip that was playing carries on from its old time
// when the component is enabled again.
void ClipAnimation::onEnable() {
    if (auto* system = world().services().get<AnimationSystem>()) system->add(*this);
    buildStates();
    if (playAutomatically && !clip.empty()) play(clip);
}

void ClipAnimation::onDisable() {
    if (auto* system = world().services().get<AnimationSystem>()) system->remove(*this);
}

// Cheap to repeat: find() and advance() both call it, so clips are available even before awake()
// has run.
void ClipAnimation::buildStates() {
    if (!built_) {
        built_ = true;
        if (validateClips(clips, gameObject().path() + "/ClipAnimation"))
            for (auto& c : clips) addClip(c);
    }
    // The clip set may be named after the component came to life (code, not the scene).
    if (clipSet != loadedSet_ && !clipSet.empty()) {
        // Recorded before loading, so a set that fails to load is not tried again on each call.
        // Naming another set adds its clips and keeps the earlier ones.
        loadedSet_ = clipSet;
        auto* system = world().services().get<AnimationSystem>();
        if (!system) warnOnce("service", fmt::format("ClipAnimation {}: no animation service to load clip set '{}'", gameObject().path(), clipSet));
        else if (auto set = system->library().clipSet(clipSet))
            for (auto& c : *set) addClip(c);
    }
}

void ClipAnimation::addClip(const ClipDef& def) {
    for (auto& d : defs_)
        if (d.name == def.name) {
            // Overwriting in place keeps the existing state, whose clip pointer now sees the new
            // definition.
            d = def;
            return;
        }
    // defs_ is a deque because push_back leaves references to its elements valid; a vector could
    // move them and break the pointers held by states.
    defs_.push_back(def);
    auto s = std::make_unique<ClipState>();
    s->name = def.name;
    s->clip = &defs_.back();
    s->wrap = def.wrap;
    states_.push_back(std::move(s));
}

void ClipAnimation::warnOnce(const std::string& key, const std::string& text) {
    if (warned_.insert(key).second) logWarning("{}", text);
}

// Finds a clip's own state and skips queued copies, so callers cannot restart or change a copy by
// name.
ClipState* ClipAnimation::find(const std::string& clipName, bool warn) {
    buildStates();
    for (auto& s : states_)
        if (!s->queuedClone && s->name == clipName) return s.get();
    if (warn) warnOnce("clip:" + clipName, fmt::format("ClipAnimation {}: no clip '{}'", gameObject().path(), clipName));
    return nullptr;
}

ClipState* ClipAnimation::state(const std::string& clipName) { return find(clipName, true); }

// Rewinds and restores full weight, so a clip that had faded to 0 is not left silent. It does not
// remove clones; callers do that.
void ClipAnimation::stopState(ClipState& s) {
    s.playing = false;
    s.time = 0;
    s.weight = 1;
    s.fadeRate = 0;
    s.fadeTarget = 1;
}

// [SECTION] playing ------------------------------------------------------------------------------

void ClipAnimation::playDefault() {
    if (clip.empty()) warnOnce("noclip", fmt::format("ClipAnimation {}: no default clip to play", gameObject().path()));
    else play(clip);
}

bool ClipAnimation::play(const std::string& clipName) {
    ClipState* s = find(clipName, true);
    if (!s) return false;
    // Other layers keep playing. A stopped clone is marked by a null clip and erased after the
    // loop, because erasing here would invalidate the iteration.
    for (auto& other : states_)
        if (other.get() != s && other->layer == s->layer && other->playing) {
            stopState(*other);
            if (other->queuedClone) other->clip = nullptr; // removed below
        }
    std::erase_if(states_, [](auto& st) { return st->queuedClone && !st->clip; });
    if (!s->playing) s->time = 0;
    s->playing = true;
    // Cancels a fade in progress: a clip that was fading out returns to full weight at once.
    s->weight = 1;
    s->fadeRate = 0;
    s->fadeTarget = 1;
    return true;
}

void ClipAnimation::crossFade(const std::string& clipName, float seconds) {
    // An instant fade is a plain play, which also avoids dividing by zero below.
    if (seconds <= 0) {
        play(clipName);
        return;
    }
    ClipState* s = find(clipName, true);
    if (!s) return;
    // A clip already playing keeps its time and fades up from its present weight.
    if (!s->playing) {
        s->time = 0;
        s->weight = 0;
        s->playing = true;
    }
    s->fadeTarget = 1;
    // The rate covers a full 0 to 1 change in `seconds`. With 0.3 s, a state at weight 0.5 gets
    // there in 0.15 s.
    s->fadeRate = 1 / seconds;
    for (auto& other : states_)
        if (other.get() != s && other->layer == s->layer && other->playing) {
            other->fadeTarget = 0;
            // These states stay active until advance() brings them to 0 and stops them.
            other->fadeRate = 1 / seconds;
        }
}

ClipState* ClipAnimation::playQueued(const std::string& clipName, QueueMode mode) {
    ClipState* original = find(clipName, true);
    if (!original) return nullptr;
    // Only the name is queued; the copy is made when its turn comes, from the settings the
    // original state has then.
    if (mode == QueueMode::CompleteOthers && isPlaying()) {
        queue_.push_back(clipName);
        return original;
    }
    // The copy inherits layer, speed and wrap mode but has its own time and weight, so it can
    // overlap the original. Other clips are not stopped.
    auto clone = std::make_unique<ClipState>(*original);
    clone->name = clipName + kCloneSuffix;
    clone->queuedClone = true;
    clone->time = 0;
    clone->weight = 1;
    clone->fadeRate = 0;
    clone->fadeTarget = 1;
    clone->playing = true;
    states_.push_back(std::move(clone));
    return states_.back().get();
}

void ClipAnimation::stop() {
    for (auto& s : states_) stopState(*s);
    std::erase_if(states_, [](auto& s) { return s->queuedClone; });
    queue_.clear();
}

void ClipAnimation::stopClip(const std::string& clipName) {
    if (ClipState* s = find(clipName, true)) stopState(*s);
    // Copies are matched by their clip's name, since their own name carries the suffix.
    std::erase_if(states_, [&](auto& s) { return s->queuedClone && s->clip && s->clip->name == clipName; });
}

bool ClipAnimation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->playing; });
}

bool ClipAnimation::isPlayingClip(const std::string& clipName) const {
    return std::any_of(states_.begin(), states_.end(), [&](auto& s) { return s->playing && s->clip && s->clip->name == clipName; });
}

// Shares a total weight of 1 among the playing states, from the highest layer down.
std::vector<ClipAnimation::ActiveClip> ClipAnimation::activeClips() const {
    std::vector<const ClipState*> playing;
    for (auto& s : states_)
        if (s->playing && s->weight > 0) playing.push_back(s.get());
    std::stable_sort(playing.begin(), playing.end(), [](auto* a, auto* b) { return a->layer > b->layer; });
    std::vector<ActiveClip> out;
    float remaining = 1;
    for (std::size_t i = 0; i < playing.size();) {
        std::size_t j = i;
        float sum = 0;
        for (; j < playing.size() && playing[j]->layer == playing[i]->layer; ++j) sum += playing[j]->weight;
        // A layer takes at most 1 and at most what is left. With 0.25 on layer 1 and two states of
        // weight 1 on layer 0, the lower layer takes 0.75, or 0.375 each. Once nothing is left,
        // lower states are still listed, with weight 0.
        float take = std::min(remaining, std::min(sum, 1.f));
        for (std::size_t k = i; k < j; ++k) out.push_back({playing[k], playing[k]->weight / sum * take});
        remaining -= take;
        i = j;
    }
    return out;
}

// [SECTION] advancing and writing properties -----------------------------------------------------

void ClipAnimation::advance(float seconds) {
    buildStates();
    std::vector<ClipState*> finished;
    for (auto& sp : states_) {
        ClipState& s = *sp;
        if (!s.playing) continue;
        s.time += seconds * s.speed;
        if (s.fadeRate > 0) {
            float step = s.fadeRate * seconds;
            // Steps toward the target from either side without overshooting, which lets the
            // equality test below detect the end of the fade.
            s.weight = s.weight < s.fadeTarget ? std::min(s.fadeTarget, s.weight + step) : std::max(s.fadeTarget, s.weight - step);
            if (s.weight == s.fadeTarget) s.fadeRate = 0;
            if (s.fadeTarget <= 0 && s.weight <= 0) finished.push_back(&s);
        }
        // Only Once ends by itself. The other modes keep playing until stopped or faded out, and
        // so hold back the queue.
        if (s.wrap == WrapMode::Once && (s.speed >= 0 ? s.time >= s.length() : s.time <= 0)) finished.push_back(&s);
    }
    apply(); // a clip that ends this frame still shows its last key
    // A state can be listed twice when its fade and its clip end together; stopping it again
    // changes nothing. Erasing waits until after the loop so that these pointers stay valid.
    for (ClipState* s : finished) {
        stopState(*s);
        if (s->queuedClone) s->clip = nullptr;
    }
    std::erase_if(states_, [](auto& s) { return s->queuedClone && !s->clip; });
    // Starts at most one queued clip per call, in the order they were queued.
    if (!queue_.empty() && !isPlaying()) {
        std::string next = queue_.front();
        queue_.pop_front();
        playQueued(next, QueueMode::PlayNow);
    }
}

void ClipAnimation::apply() {
    // Per animated property: the contributing states' samples, highest layer first.
    struct Entry {
        const ClipState* state;
        std::vector<float> value;
    };
    // Grouping by target and property makes layers compete only where they animate the same thing:
    // an upper layer moving one child leaves the others to lower layers.
    std::map<std::pair<std::string, std::string>, std::vector<Entry>> byProperty;
    for (auto& s : states_) {
        if (!s->playing || !s->clip || s->weight <= 0) continue;
        float t = wrappedTime(*s);
        for (auto& track : s->clip->tracks) byProperty[{track.target, track.property}].push_back({s.get(), track.sample(t)});
    }
    for (auto& [key, entries] : byProperty) {
        auto& [target, property] = key;
        // The stable sort puts equal layers side by side, as the grouping loop below needs, and
        // keeps their state order.
        std::stable_sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.state->layer > b.state->layer; });
        // Layer weighting: a layer takes what weight it has (normalised above 1); lower layers share the rest.
        std::vector<float> weights(entries.size());
        float remaining = 1;
        for (std::size_t i = 0; i < entries.size();) {
            std::size_t j = i;
            float sum = 0;
            for (; j < entries.size() && entries[j].state->layer == entries[i].state->layer; ++j) sum += entries[j].state->weight;
            // Same sharing as in activeClips(), except that what remains after the lowest layer
            // goes to the property's current value.
            float take = std::min(remaining, std::min(sum, 1.f));
            for (std::size_t k = i; k < j; ++k) weights[k] = sum > 0 ? entries[k].state->weight / sum * take : 0;
            remaining -= take;
            i = j;
        }

        // An empty target means the component's own object.
        Transform* tf = target.empty() ? &transform() : transform().find(target);
        if (!tf) {
            warnOnce("target:" + target, fmt::format("ClipAnimation {}: no child '{}' to animate", gameObject().path(), target));
            continue;
        }
        GameObject& obj = tf->gameObject();
        std::size_t n = entries.front().value.size();
        // The structured binding goes in by an init-capture: clang before 16 cannot capture it.
        auto blend = [&, &entries = entries](const std::vector<float>& current) {
            std::vector<float> out(n, 0.f);
            for (std::size_t i = 0; i < entries.size(); ++i)
                for (std::size_t c = 0; c < n && c < entries[i].value.size(); ++c) out[c] += entries[i].value[c] * weights[i];
            // A single state at weight 0.25 thus gives a quarter of its sample plus three quarters
            // of the present value.
            for (std::size_t c = 0; c < n; ++c) out[c] += (c < current.size() ? current[c] : 0.f) * remaining;
            return out;
        };
        auto vec3 = [](const std::vector<float>& v, Vec3 fallback) {
            for (std::size_t i = 0; i < 3 && i < v.size(); ++i) fallback[int(i)] = v[i];
            return fallback;
        };

        if (property == "position" || property == "scale") {
            Vec3 cur = property == "position" ? tf->localPosition() : tf->localScale();
            // Components the track does not supply keep their current value.
            Vec3 v = vec3(blend({cur.x, cur.y, cur.z}), cur);
            property == "position" ? tf->setLocalPosition(v) : tf->setLocalScale(v);
        } else if (property == "rotation") {
            // Rotations blend as quaternions (Euler keys would blend badly across 360).
            Quat sum(0, 0, 0, 0);
            Quat first = eulerToQuat(vec3(entries.front().value, Vec3(0)));
            for (std::size_t i = 0; i < entries.size(); ++i) {
                Quat q = eulerToQuat(vec3(entries[i].value, Vec3(0)));
                // q and -q are the same rotation, but adding them would cancel out. Flipping each
                // into the first one's half keeps the sum meaningful.
                if (glm::dot(q, first) < 0) q = -q;
                sum = sum + q * weights[i];
            }
            Quat cur = tf->localRotation();
            if (glm::dot(cur, first) < 0) cur = -cur;
            sum = sum + cur * remaining;
            // If the terms nearly cancel there is no direction to normalise, so the old rotation
            // stays.
            if (glm::length(sum) > 1e-6f) tf->setLocalRotation(glm::normalize(sum));
        } else if (property == "active") {
            float v = blend({obj.activeSelf() ? 1.f : 0.f})[0];
            // setActive() is called only on a real change, with 0.5 as the switching point.
            if ((v >= 0.5f) != obj.activeSelf()) obj.setActive(v >= 0.5f);
        } else {
            // Splits "Type.field" at the first dot. A missing dot, type, field or component ends
            // in one warning and a skip, while other properties are still written.
            auto dot = property.find('.');
            const TypeInfo* type = dot == std::string::npos ? nullptr : TypeRegistry::find(std::string_view(property).substr(0, dot));
            const FieldInfo* field = type ? type->findField(std::string_view(property).substr(dot + 1)) : nullptr;
            Component* comp = type ? obj.getComponent(*type) : nullptr;
            if (!field || !comp) {
                warnOnce("prop:" + target + "/" + property,
                         fmt::format("ClipAnimation {}: cannot animate '{}' on {} ({})", gameObject().path(), property, obj.path(),
                                     !type ? "unknown property or component type" : !field ? "the type has no such field" : "no such component"));
                continue;
            }
            // Reads the field through its JSON form, so the blend can mix in the current value
            // without knowing the field's C++ type.
            std::vector<float> v = blend(jsonFloats(field->write(comp)));
            Json value;
            // Goes back to the JSON kind the field expects: a number, a boolean cut at 0.5, or an
            // array for the rest.
            if (field->kind == FieldKind::Number) value = v[0];
            else if (field->kind == FieldKind::Bool) value = v[0] >= 0.5f;
            else {
                value = Json::array();
                for (float f : v) value.push_back(f);
            }
            FieldContext ctx;
            if (!field->read(comp, value, ctx))
                warnOnce("prop:" + target + "/" + property, fmt::format("ClipAnimation {}: cannot write '{}' on {}: {}", gameObject().path(),
                                                                         property, obj.path(), ctx.errors.empty() ? "" : ctx.errors.front()));
        }
    }
}

} // namespace pw
