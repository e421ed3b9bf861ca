/*
 * Turns sound descriptions into mono float clips and keeps them by name. AudioClipLibrary::get is
 * the way in: it answers from its map, or else picks a file by extension and hands it to
 * synthesizeClip for a JSON recipe or to loadWavClip for a WAV. synthesizeClip fills a SoundRecipe
 * through the describe tables, checks its ranges and only then calls renderRecipe, which relies on
 * those checks. Rendering adds the parts into one zeroed buffer, scales the mix and clamps it.
 * Failures are logged and end as a null clip, which the map remembers too.
 */
#include "platform/audio/AudioClip.h"

#include "platform/core/JsonInput.h"
#include "platform/core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace pw {

namespace {

constexpr float kTau = 6.28318530718f;
// Bounds the buffer a recipe can ask for: 30 s at 44100 Hz is 1,323,000 floats. synthesizeClip
// enforces it; renderRecipe and WAV loading do not look at it.
constexpr float kMaxClipSeconds = 30;

// The lambda runs for its side effect while statics are initialised, giving recipes their
// spellings for the two enums. The bool itself is never read.
[[maybe_unused]] const bool kEnumsRegistered = [] {
    registerEnum<SoundPartType>("SoundPartType", {{"tone", SoundPartType::Tone}, {"sweep", SoundPartType::Sweep}, {"noise", SoundPartType::Noise}});
    registerEnum<Waveform>("Waveform", {{"sine", Waveform::Sine}, {"square", Waveform::Square}, {"triangle", Waveform::Triangle}, {"saw", Waveform::Saw}});
    return true;
}();

float waveAt(Waveform w, float phase) { // phase in turns, 0..1
    switch (w) {
    case Waveform::Sine: return std::sin(kTau * phase);
    case Waveform::Square: return phase < 0.5f ? 1.f : -1.f;
    case Waveform::Triangle: return phase < 0.5f ? 4 * phase - 1 : 3 - 4 * phase;
    case Waveform::Saw: return 2 * phase - 1;
    }
    return 0;
}

// Here t counts seconds from the start of one pass, not of the clip. With attack 0.01, decay 0.04,
// sustain 0.5, release 0.02 and duration 0.1, t = 0.03 gives 1 - 0.5 * 0.02 / 0.04 = 0.75, and t =
// 0.09 gives 0.5 * 0.5 = 0.25.
float envelopeAt(const SoundEnvelope& e, float t, float duration) {
    float level;
    // With a decay of 0 the next branch covers no time at all, so its division by e.decay is not
    // reached.
    if (t < e.attack) level = e.attack > 0 ? t / e.attack : 1;
    else if (t < e.attack + e.decay) level = 1 - (1 - e.sustain) * (t - e.attack) / e.decay;
    else level = e.sustain;
    // The release multiplies the level reached so far instead of replacing it, so the fade starts
    // without a jump.
    if (e.release > 0 && t > duration - e.release) level *= std::clamp((duration - t) / e.release, 0.f, 1.f);
    return level;
}

// The interval runs from start to start, not from end to start: start 0, duration 0.1, repeat 4
// and interval 0.5 end at 3 * 0.5 + 0.1 = 1.6 s. An interval of 0 stacks the repeats on top of
// each other.
float partEnd(const SoundPart& p) { return p.start + float(std::max(p.repeat, 1) - 1) * p.interval + p.duration; }

} // namespace

// An empty clip gives 0, the same as a silent one; renderRecipe tests for that before dividing by
// the result.
float AudioClip::peak() const {
    float m = 0;
    for (float s : samples) m = std::max(m, std::fabs(s));
    return m;
}

// The strings in the describe functions are the keys of the recipe format, so changing one changes
// which recipe files can be read.
void SoundEnvelope::describe(Fields<SoundEnvelope>& f) {
    f.field("attack", &SoundEnvelope::attack).field("decay", &SoundEnvelope::decay).field("sustain", &SoundEnvelope::sustain).field("release", &SoundEnvelope::release);
}

void SoundPart::describe(Fields<SoundPart>& f) {
    f.field("type", &SoundPart::type)
        .field("wave", &SoundPart::wave)
        .field("freq", &SoundPart::freq)
        .field("freqEnd", &SoundPart::freqEnd)
        .field("start", &SoundPart::start)
        .field("duration", &SoundPart::duration)
        .field("volume", &SoundPart::volume)
        .field("lowpass", &SoundPart::lowpass)
        .field("vibrato", &SoundPart::vibrato)
        .field("repeat", &SoundPart::repeat)
        .field("interval", &SoundPart::interval)
        .field("seed", &SoundPart::seed)
        .field("envelope", &SoundPart::envelope);
}

void SoundRecipe::describe(Fields<SoundRecipe>& f) {
    f.field("peak", &SoundRecipe::peak).field("tail", &SoundRecipe::tail).field("parts", &SoundRecipe::parts);
}

// [SECTION] synthesis ----------------------------------------------------------------------------

std::shared_ptr<AudioClip> synthesizeClip(const Json& json, std::string name, int sampleRate, std::string_view source) {
    SoundRecipe recipe;
    FieldContext ctx;
    if (!json.is_object()) ctx.error(fmt::format("expected a record {{\"parts\": [...]}}, got {}", jsonKindName(json)));
    else readFields(recordFields<SoundRecipe>(), &recipe, json, ctx);

    // Records a problem and carries on, so one load reports all range errors of a recipe together.
    auto check = [&](bool ok, std::string text) {
        if (!ok) ctx.error(text);
    };
    // Ranges are checked only once the fields were read without error; otherwise they would be
    // judged on a half-filled recipe.
    if (!ctx.failed()) {
        check(!recipe.parts.empty(), "parts: a clip needs at least one part");
        check(recipe.peak >= 0 && recipe.peak <= 1, fmt::format("peak: must lie in 0..1, got {}", recipe.peak));
        check(recipe.tail >= 0, fmt::format("tail: must be 0 or more seconds, got {}", recipe.tail));
        float length = recipe.tail;
        for (std::size_t i = 0; i < recipe.parts.size(); ++i) {
            const SoundPart& p = recipe.parts[i];
            const SoundEnvelope& e = p.envelope;
            std::string at = fmt::format("parts[{}]", i);
            if (p.type != SoundPartType::Noise) check(p.freq > 0, fmt::format("{}.freq: must be above 0 Hz, got {}", at, p.freq));
            // The sweep formula raises freqEnd / freq to a power, so both must be positive.
            // freqEnd defaults to 0, which means a sweep has to name it.
            if (p.type == SoundPartType::Sweep) check(p.freqEnd > 0, fmt::format("{}.freqEnd: a sweep needs an end frequency above 0 Hz", at));
            check(p.duration > 0, fmt::format("{}.duration: must be above 0 seconds, got {}", at, p.duration));
            check(p.start >= 0, fmt::format("{}.start: must be 0 or more seconds, got {}", at, p.start));
            check(p.volume >= 0, fmt::format("{}.volume: must be 0 or more, got {}", at, p.volume));
            check(p.lowpass >= 0, fmt::format("{}.lowpass: must be 0 (off) or above, got {}", at, p.lowpass));
            check(p.vibrato >= 0, fmt::format("{}.vibrato: must be 0 (off) or above, got {}", at, p.vibrato));
            check(p.repeat >= 1, fmt::format("{}.repeat: must be 1 or more, got {}", at, p.repeat));
            check(p.interval >= 0, fmt::format("{}.interval: must be 0 or more seconds, got {}", at, p.interval));
            check(e.attack >= 0 && e.decay >= 0 && e.release >= 0, fmt::format("{}.envelope: times must be 0 or more seconds", at));
            check(e.sustain >= 0 && e.sustain <= 1, fmt::format("{}.envelope.sustain: must lie in 0..1, got {}", at, e.sustain));
            // The small slack absorbs float rounding when the times add up to exactly the
            // duration. The default envelope needs 0.005 + 0.01 = 0.015 s, so a shorter part must
            // bring its own.
            check(e.attack + e.decay + e.release <= p.duration + 1e-6f,
                  fmt::format("{}.envelope: attack + decay + release ({} s) is longer than the part ({} s)", at, e.attack + e.decay + e.release, p.duration));
            // The longest-ending part decides, not the last one in the list. This is the length
            // renderRecipe will allocate.
            length = std::max(length, partEnd(p) + recipe.tail);
        }
        check(length <= kMaxClipSeconds, fmt::format("the clip would last {} s; clips are at most {} s", length, kMaxClipSeconds));
    }
    if (ctx.failed()) {
        for (auto& e : ctx.errors) logError("audio clip {} ({}): {}", name, source, e);
        return nullptr;
    }
    return renderRecipe(recipe, std::move(name), sampleRate);
}

// Performs no range checks of its own: a recipe built in code must already satisfy the rules
// synthesizeClip applies.
std::shared_ptr<AudioClip> renderRecipe(const SoundRecipe& recipe, std::string name, int sampleRate) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    float length = 0;
    for (auto& p : recipe.parts) length = std::max(length, partEnd(p));
    length += recipe.tail;
    // Starts at zero because parts are added in. Rounding up keeps a final fraction of a sample.
    clip->samples.assign(std::size_t(std::ceil(length * float(sampleRate))), 0.f);
    const float rate = float(sampleRate);

    for (const SoundPart& p : recipe.parts) {
        const std::size_t count = std::size_t(p.duration * rate);
        // Coefficient of a one-pole low-pass, used by noise only. 800 Hz at 44100 Hz gives about
        // 0.108, so each sample moves the output about 11 % of the way to the input; 1 passes the
        // input through unchanged.
        const float cutoff = p.lowpass > 0 ? 1 - std::exp(-kTau * p.lowpass / rate) : 1.f;
        for (int rep = 0; rep < std::max(p.repeat, 1); ++rep) {
            const std::size_t first = std::size_t((p.start + float(rep) * p.interval) * rate);
            // Unsigned arithmetic wraps, which is well defined. The repeat number gives the passes
            // different noise, and the final 1 keeps seed 0 from starting its first pass at 0, a
            // state xorshift never leaves.
            std::uint32_t noise = std::uint32_t(p.seed) * 2654435761u + std::uint32_t(rep) * 40503u + 1u;
            float phase = 0, filtered = 0;
            // The second test stops at the buffer's end, since first and count are rounded
            // separately from the buffer size.
            for (std::size_t i = 0; i < count && first + i < clip->samples.size(); ++i) {
                const float t = float(i) / rate;
                float value;
                if (p.type == SoundPartType::Noise) {
                    noise ^= noise << 13; // xorshift32
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    // Maps the 32-bit state to -1..1, with 2147483648 landing on 0.
                    float white = float(noise) / 2147483648.f - 1.f;
                    filtered += cutoff * (white - filtered);
                    value = filtered;
                } else {
                    // The sweep moves by equal ratios, which the ear hears as even: from 400 to
                    // 900 Hz the midpoint is 400 * sqrt(2.25) = 600 Hz, not 650.
                    float f = p.type == SoundPartType::Sweep ? p.freq * std::pow(p.freqEnd / p.freq, t / p.duration) : p.freq;
                    if (p.vibrato > 0) f *= 1 + 0.03f * std::sin(kTau * p.vibrato * t);
                    value = waveAt(p.wave, phase);
                    // Phase is accumulated step by step rather than computed from f * t, so a
                    // changing pitch bends the wave without jumps. Taking off the floor keeps it
                    // in the range waveAt expects.
                    phase += f / rate;
                    phase -= std::floor(phase);
                }
                clip->samples[first + i] += value * p.volume * envelopeAt(p.envelope, t, p.duration);
            }
        }
    }
    // Measured once, before scaling alters the samples. A mix peaking at 1.6 with a recipe peak of
    // 0.8 is halved; a silent mix is left alone, as the division would be by zero.
    float peak = clip->peak();
    if (recipe.peak > 0 && peak > 0)
        for (float& s : clip->samples) s *= recipe.peak / peak;
    // Comes after the scaling, so a loud mix with a set peak is turned down rather than clipped.
    // With peak 0, overlapping parts that sum beyond 1 are cut off here.
    for (float& s : clip->samples) s = std::clamp(s, -1.f, 1.f);
    return clip;
}

// [SECTION] WAV files ----------------------------------------------------------------------------

std::shared_ptr<AudioClip> loadWavClip(const std::string& path, std::string name, int sampleRate) {
    // Read through the data-file reader first: a FIFO or device named .wav is refused, not waited on.
    std::string error;
    auto file = readDataFile(path, error, kMaxWavFileBytes);
    if (!file) {
        logError("audio clip {} ({}): {}", name, path, error);
        return nullptr;
    }
    SDL_AudioSpec wavFormat;
    Uint8* data = nullptr;
    Uint32 bytes = 0;
    // SDL reads straight from the file's bytes, so they must stay alive through this call. The 1
    // makes SDL close the stream even on failure; the decoded data is a separate SDL allocation,
    // released with SDL_FreeWAV.
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(file->data(), int(file->size())), 1, &wavFormat, &data, &bytes)) {
        logError("audio clip {} ({}): cannot read the WAV file: {}", name, path, SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_F32SYS, 1, sampleRate) < 0) {
        logError("audio clip {} ({}): cannot convert the WAV format: {}", name, path, SDL_GetError());
        SDL_FreeWAV(data);
        return nullptr;
    }
    // SDL converts in place and may need len_mult times the input size along the way, so the
    // buffer is sized for the largest stage, not the result.
    std::vector<Uint8> buffer(std::size_t(bytes) * std::size_t(std::max(cvt.len_mult, 1)) + 16);
    std::memcpy(buffer.data(), data, bytes);
    SDL_FreeWAV(data);
    cvt.buf = buffer.data();
    cvt.len = int(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        logError("audio clip {} ({}): conversion failed: {}", name, path, SDL_GetError());
        return nullptr;
    }
    // After a conversion len_cvt holds the real output size; a file already in the target format
    // keeps its byte count.
    std::size_t outBytes = cvt.needed ? std::size_t(cvt.len_cvt) : bytes;
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = sampleRate;
    clip->samples.resize(outBytes / sizeof(float));
    std::memcpy(clip->samples.data(), buffer.data(), clip->samples.size() * sizeof(float));
    return clip;
}

// [SECTION] the library --------------------------------------------------------------------------

const AudioClip* AudioClipLibrary::get(const std::string& name) {
    // A remembered failure is found here as well and returns null without touching the disk again.
    if (auto it = clips_.find(name); it != clips_.end()) return it->second.get();
    std::shared_ptr<AudioClip> clip;
    const std::string base = directory_ + "/" + name;
    // The recipe wins by existing, not by being valid: a broken .json does not fall back to a .wav
    // of the same name.
    if (std::filesystem::exists(base + ".json")) {
        std::string error;
        JsonProblem problem;
        if (auto text = readDataFile(base + ".json", error); !text)
            logError("audio clip {} ({}.json): {}", name, base, error);
        else if (auto j = parseJson(*text, problem); !j)
            logError("audio clip {} ({}.json): {}", name, base, describe(problem, *text));
        else
            clip = synthesizeClip(*j, name, sampleRate_, base + ".json");
    } else if (std::filesystem::exists(base + ".wav")) {
        clip = loadWavClip(base + ".wav", name, sampleRate_);
    } else {
        logError("audio: no clip '{}' (looked for {}.json and {}.wav)", name, base, base);
    }
    // Stored even when null. Entries are not removed or replaced, so the raw pointers handed out
    // stay valid while the library lives.
    clips_.emplace(name, clip);
    return clip.get();
}

int AudioClipLibrary::loadAll() {
    std::error_code ec;
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(directory_, ec)) {
        auto ext = entry.path().extension();
        if (ext == ".json" || ext == ".wav") names.push_back(entry.path().stem().string());
    }
    if (ec) logError("audio: cannot list clips in '{}': {}", directory_, ec.message());
    // Sorting puts equal names side by side for unique, so a clip with both a .json and a .wav
    // counts once. It also fixes the loading order, whatever order the directory lists.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    int loaded = 0;
    for (auto& n : names) loaded += get(n) ? 1 : 0;
    return loaded;
}

} // namespace pw
