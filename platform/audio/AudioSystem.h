#pragma once
// AudioSystem: the audio service. Clips come from assets/audio (recipes synthesised at load, or
// WAV files); AudioSource components play them through it. With a device (the windowed app) the
// mixer runs in SDL's audio callback and the game only feeds it commands through a lock-free
// ring; headless it is silent but keeps the same account of what is playing. Every play emits a
// `sound` event {clip, object, volume} on world.events().
//
//   pw::AudioSystem audio(world, {.directory = "assets/audio", .openDevice = !headless});
//   audio.setPaused(true);          // focus lost, an ad showing
//   audio.setMasterVolume(0.5f);    // the settings menu
//
// Playback runs on unscaled time: sounds go on while the time scale is 0, and stop advancing
// while paused.

#include "platform/audio/AudioClip.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class AudioListener;
class AudioSource;
class World;

struct AudioSettings {
    std::string directory = "assets/audio"; ///< recipes and WAV files
    bool openDevice = false;                ///< open an SDL audio device; false: the silent mixer
    int sampleRate = 44100;                 ///< Hz
};

class AudioSystem {
public:
    explicit AudioSystem(World& world, AudioSettings settings = {});
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Whether sound reaches a device (false headless, or when the device failed to open).
    [[nodiscard]] bool deviceOpen() const;
    [[nodiscard]] AudioClipLibrary& clips() { return clips_; }

    /// Pauses every sound (focus lost, an ad on screen); playing sounds resume where they were.
    void setPaused(bool paused);
    [[nodiscard]] bool paused() const { return paused_; }
    /// 0..1, applied over every source.
    void setMasterVolume(float volume);
    [[nodiscard]] float masterVolume() const { return master_; }

    /// Plays a clip tied to no source (interface sounds); 0 when the clip is unknown.
    std::uint32_t playClip(const std::string& clip, float volume = 1);

    struct PlayingSound {
        std::uint32_t voice = 0;
        std::string clip;
        std::string object;  ///< path of the source's object; empty for playClip
        float volume = 1;    ///< the play's own volume (one-shot volume; 1 for a source's clip)
        bool loop = false;
        float remaining = 0; ///< seconds left (loops: of the current pass)
        float gain = 0;      ///< what the mixer applies before the master volume: volume x source volume x distance
        float pan = 0;       ///< -1 left .. 1 right
    };
    /// What is sounding now, in the order it started.
    [[nodiscard]] std::vector<PlayingSound> playing() const;
    [[nodiscard]] bool isPlaying(std::string_view clip) const;
    /// Whether a play of `clip` began since the last step (in this frame): a second start of the
    /// same clip in one frame would only make it louder.
    [[nodiscard]] bool startedThisFrame(std::string_view clip) const;

    // Used by AudioSource and AudioListener. ------------------------------------------------------
    /// Starts a voice; emits the `sound` event. 0 (logged once per clip) when the clip is unknown.
    std::uint32_t play(AudioSource* source, const std::string& clip, float volume, bool loop);
    void stopVoice(std::uint32_t voice);
    /// Stops the source's own clip and its one-shots.
    void stopSource(const AudioSource& source);
    [[nodiscard]] bool isVoicePlaying(std::uint32_t voice) const;
    void addListener(AudioListener& listener);
    void removeListener(const AudioListener& listener);

    /// The mixer (tests render it directly when no device is open).
    [[nodiscard]] Mixer& mixer() { return *mixer_; }
    /// Per-frame bookkeeping over `unscaledSeconds` (the EndFrame system calls it).
    void step(float unscaledSeconds);

private:
    struct Voice {
        std::uint32_t id;
        Ref<AudioSource> source;
        bool fromSource; ///< played by a source (a source gone means the sound stops)
        std::string clip;
        const AudioClip* data;
        float volume;
        bool loop;
        double remaining;
        float gain, pan; ///< last sent to the mixer
        bool fresh = true; ///< started since the last step
    };
    void send(const MixCommand& c);
    void gainOf(const Voice& v, float& gain, float& pan) const;

    World& world_;
    AudioClipLibrary clips_;
    std::unique_ptr<Mixer> mixer_;
    struct Device;
    std::unique_ptr<Device> device_;
    std::vector<Voice> voices_;
    std::vector<Ref<AudioListener>> listeners_;
    std::uint32_t nextVoice_ = 1;
    bool paused_ = false;
    float master_ = 1;
    int systemId_ = 0;
    bool warnedFull_ = false;
};

} // namespace pw
