#pragma once
// ClipAnimation: plays named clips on an object without a controller (a door swing, a camera
// path, a panel that opens, a UI image's fill or fade). Each clip has a state with a layer, speed,
// weight and time; higher layers win over lower ones where they animate the same property, and
// states of one layer share by weight. Clips come from the `clips` field and from a clip-set file
// (`clipSet`, assets/anim/<name>.json).
//
// A track keys its property by name: "position", "rotation" (Euler degrees), "scale" (all local),
// "active", or "Type.field" of any registered component on the target ("Image.fillAmount"), so
// the UI and other components are animated without this library knowing them.

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace pw {

enum class QueueMode { CompleteOthers, PlayNow };

/// Playback of one clip. Valid until the clips change; do not keep the pointer past the frame.
struct ClipState {
    std::string name;          ///< the clip's name, or "<clip> - Queued Clone" for a queued copy
    const ClipDef* clip = nullptr;
    int layer = 0;
    float speed = 1;
    float weight = 1;          ///< 0..1 within the layer
    float time = 0;            ///< seconds into the clip
    WrapMode wrap = WrapMode::Once;
    bool playing = false;
    // Fading (cross-fade): weight moves toward fadeTarget at fadeRate per second; a state that
    // fades to 0 stops.
    float fadeTarget = 1;
    float fadeRate = 0;
    bool queuedClone = false;

    [[nodiscard]] float length() const { return clip ? clip->length : 0.f; } ///< seconds
    [[nodiscard]] float normalizedTime() const { return length() > 0 ? time / length() : 0.f; }
};

class ClipAnimation : public Component {
public:
    // Scene fields --------------------------------------------------------------------------------
    std::vector<ClipDef> clips;    ///< clips written in the scene
    std::string clipSet;           ///< more clips from assets/anim/<clipSet>.json
    std::string clip;              ///< the default clip (play() and playAutomatically)
    bool playAutomatically = true; ///< play `clip` whenever the component is switched on

    void awake() override;
    void onEnable() override;
    void onDisable() override;

    /// Plays the default clip.
    void playDefault();
    /// Plays the clip, stopping the others of its layer; a clip already playing goes on from where it is.
    /// False (warned once) for an unknown clip.
    bool play(const std::string& clipName);
    /// Fades the clip in over `seconds` and the others of its layer out.
    void crossFade(const std::string& clipName, float seconds);
    /// Fades with the usual 0.3 s.
    void crossFadeDefault(const std::string& clipName) { crossFade(clipName, 0.3f); }
    /// PlayNow starts a copy of the clip at once, ahead of the queue; CompleteOthers starts it when
    /// everything else has stopped. Returns the copy's state (the clip's own state while it waits
    /// in the queue; null for an unknown clip).
    ClipState* playQueued(const std::string& clipName, QueueMode mode = QueueMode::CompleteOthers);
    void playQueuedNow(const std::string& clipName) { playQueued(clipName, QueueMode::PlayNow); }
    void stop();
    void stopClip(const std::string& clipName);
    [[nodiscard]] bool isPlaying() const;
    /// The clip, or a queued copy of it, is playing.
    [[nodiscard]] bool isPlayingClip(const std::string& clipName) const;
    /// The clip's state (layer, speed, length, time); null (warned once) for an unknown clip.
    [[nodiscard]] ClipState* state(const std::string& clipName);
    [[nodiscard]] const std::vector<std::unique_ptr<ClipState>>& states() const { return states_; }
    /// Adds or replaces a clip at run time.
    void addClip(const ClipDef& def);

    /// A playing clip with the weight it gets after layering, for the character rig.
    struct ActiveClip {
        const ClipState* state;
        float weight;
    };
    [[nodiscard]] std::vector<ActiveClip> activeClips() const;

    /// Moves time, fades and the queue on by `seconds` and writes the animated properties
    /// (the AnimationSystem calls it).
    void advance(float seconds);

private:
    void buildStates();
    [[nodiscard]] ClipState* find(const std::string& clipName, bool warn);
    void stopState(ClipState& s);
    void apply();
    void warnOnce(const std::string& key, const std::string& text);

    std::deque<ClipDef> defs_; ///< every clip (scene, clip set, addClip); states point into it
    std::vector<std::unique_ptr<ClipState>> states_;
    std::deque<std::string> queue_; ///< CompleteOthers plays waiting their turn
    bool built_ = false;
    std::string loadedSet_; ///< the clip set whose clips are in defs_
    std::unordered_set<std::string> warned_;
};

} // namespace pw
