#pragma once
// The mixer: voices that play clips into a stereo float buffer. The game thread only sends
// commands (a lock-free ring); the audio thread (SDL's callback) renders and owns the voices.
// Nothing in render() locks or allocates.

#include "platform/audio/AudioClip.h"
#include "platform/audio/CommandQueue.h"

#include <array>
#include <cstdint>

namespace pw {

struct MixCommand {
    enum class Kind : std::uint8_t { Play, Stop, SetGain, StopAll, SetPaused, SetMaster };
    Kind kind = Kind::Play;
    std::uint32_t voice = 0;          ///< game-side voice id
    const AudioClip* clip = nullptr;  ///< Play: lives as long as the clip library
    float gain = 1;                   ///< Play, SetGain: 0..; SetMaster: 0..1; SetPaused: 1 paused, 0 playing
    float pan = 0;                    ///< -1 left .. 1 right
    bool loop = false;
};

class Mixer {
public:
    static constexpr int kMaxVoices = 48;

    /// Game thread. False when the ring is full (the command is dropped).
    [[nodiscard]] bool send(const MixCommand& command) { return queue_.push(command); }

    /// Audio thread: applies waiting commands, then mixes `frames` stereo frames (interleaved L R)
    /// into `out`, overwriting it.
    void render(float* out, int frames);

    /// Audio thread (or a test driving render itself): voices sounding now.
    [[nodiscard]] int activeVoices() const;

private:
    struct Voice {
        std::uint32_t id = 0;
        const AudioClip* clip = nullptr;
        std::size_t position = 0;
        float gain = 1, pan = 0;
        bool loop = false;
    };
    void apply(const MixCommand& c);

    CommandQueue<MixCommand, 1024> queue_;
    std::array<Voice, kMaxVoices> voices_{};
    float master_ = 1;
    bool paused_ = false;
};

} // namespace pw
