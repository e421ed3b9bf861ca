#pragma once
// Sound clips: mono float samples at the mixer's rate, synthesised at load from a small JSON
// recipe (assets/audio/<name>.json) or read from a WAV file (assets/audio/<name>.wav).
//
//   { "peak": 0.8,
//     "parts": [{"type": "tone", "wave": "sine", "freq": 1200, "duration": 0.05,
//                "envelope": {"attack": 0.002, "decay": 0.04, "sustain": 0}},
//               {"type": "sweep", "wave": "square", "freq": 400, "freqEnd": 900, "start": 0.05, "duration": 0.2},
//               {"type": "noise", "lowpass": 800, "duration": 0.1, "repeat": 4, "interval": 0.5}] }

#include "platform/core/Registry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;        ///< samples per second
    std::vector<float> samples;    ///< mono, -1..1

    [[nodiscard]] float length() const { return sampleRate > 0 ? float(samples.size()) / float(sampleRate) : 0.f; } ///< seconds
    [[nodiscard]] float peak() const;  ///< largest absolute sample
};

enum class SoundPartType { Tone, Sweep, Noise };
enum class Waveform { Sine, Square, Triangle, Saw };

struct SoundEnvelope {
    float attack = 0.005f;  ///< seconds from silence to full
    float decay = 0;        ///< seconds from full to the sustain level
    float sustain = 1;      ///< level 0..1 held until the release
    float release = 0.01f;  ///< seconds from the sustain level to silence, at the part's end
    static void describe(Fields<SoundEnvelope>& f);
};

struct SoundPart {
    SoundPartType type = SoundPartType::Tone;
    Waveform wave = Waveform::Sine;
    float freq = 440;       ///< Hz (tone, sweep start)
    float freqEnd = 0;      ///< Hz at the end of a sweep
    float start = 0;        ///< seconds into the clip
    float duration = 0.1f;  ///< seconds
    float volume = 1;       ///< 0..1
    float lowpass = 0;      ///< Hz; 0 leaves noise unfiltered
    float vibrato = 0;      ///< Hz of a +-3 % pitch wobble (engine hum); 0 for none
    int repeat = 1;         ///< times the part sounds
    float interval = 0;     ///< seconds between repeats
    int seed = 1;           ///< noise seed (clips are the same on every run)
    SoundEnvelope envelope;
    static void describe(Fields<SoundPart>& f);
};

struct SoundRecipe {
    float peak = 0;         ///< scale the clip so its loudest sample is this (0: leave as mixed)
    float tail = 0;         ///< seconds of silence after the last part
    std::vector<SoundPart> parts;
    static void describe(Fields<SoundRecipe>& f);
};

/// Reads and checks a recipe; errors are logged with `source` and the field, and give null.
[[nodiscard]] std::shared_ptr<AudioClip> synthesizeClip(const Json& recipe, std::string name, int sampleRate, std::string_view source);
/// Renders a checked recipe.
[[nodiscard]] std::shared_ptr<AudioClip> renderRecipe(const SoundRecipe& recipe, std::string name, int sampleRate);
/// The largest WAV file a clip may come from: 128 MiB (about twelve minutes of CD-quality stereo).
inline constexpr std::uintmax_t kMaxWavFileBytes = std::uintmax_t(128) << 20;
/// Reads a WAV file (any format SDL reads), converted to mono float at `sampleRate`; null (logged) on failure.
[[nodiscard]] std::shared_ptr<AudioClip> loadWavClip(const std::string& path, std::string name, int sampleRate);

/// Clips by name from a directory: `<name>.json` (a recipe) first, then `<name>.wav`. A name
/// that fails logs once and stays missing. Clips live as long as the library.
class AudioClipLibrary {
public:
    AudioClipLibrary(std::string directory, int sampleRate) : directory_(std::move(directory)), sampleRate_(sampleRate) {}

    /// Null when there is no such clip (logged once).
    [[nodiscard]] const AudioClip* get(const std::string& name);
    /// Loads every recipe and WAV in the directory; returns how many loaded.
    int loadAll();
    [[nodiscard]] int sampleRate() const { return sampleRate_; }
    [[nodiscard]] const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    int sampleRate_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

} // namespace pw
