/*
 * Keeps the game-side list of sounding voices and mirrors each change to the mixer as a command.
 * play adds a voice, the stop calls remove it, and step, run at the end of each frame, counts down
 * the time left, refreshes gain and pan, and drops what has finished. The list is kept by the
 * clock rather than by asking the mixer, so it works the same with no device open. Voices hold raw
 * clip pointers owned by the clip library.
 */
#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace pw {

struct AudioSystem::Device {
    SDL_AudioDeviceID id = 0;

    // Runs on SDL's audio thread, not the game's. SDL counts bytes while the mixer counts stereo
    // frames of two floats: 4096 bytes are 512 frames.
    static void callback(void* user, Uint8* stream, int bytes) {
        static_cast<Mixer*>(user)->render(reinterpret_cast<float*>(stream), bytes / int(2 * sizeof(float)));
    }
};

namespace {
/// SDL's audio subsystem, started once for the process and never quit: quitting it waits for
/// its device-watch thread, which sleeps in 0.1 s steps (a tenth of a second lost at start-up
/// when no device opens, or at every exit); the process's end stops that thread anyway.
bool audioSubsystemUp() {
    static const bool up = [] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
        logWarning("audio: no audio available ({}); playing silently", SDL_GetError());
        return false;
    }();
    return up;
}
} // namespace

AudioSystem::AudioSystem(World& world, AudioSettings settings)
    : world_(world), clips_(std::move(settings.directory), settings.sampleRate), mixer_(std::make_unique<Mixer>()) {
    if (settings.openDevice && audioSubsystemUp()) {
        SDL_AudioSpec want{};
        want.freq = settings.sampleRate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 512;
        want.callback = &Device::callback;
        want.userdata = mixer_.get();
        SDL_AudioSpec have{};
        // The final 0 allows no changes to the format, so SDL converts for the hardware if need be
        // and the callback can rely on stereo floats at the requested rate.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            logWarning("audio: cannot open an audio device ({}); playing silently", SDL_GetError());
        } else {
            device_ = std::make_unique<Device>();
            device_->id = id;
            // SDL opens devices paused; from here on the callback may run at any moment.
            SDL_PauseAudioDevice(id, 0);
        }
    }
    world_.services().provide(this);
    systemId_ = world_.addSystem(Phase::EndFrame, [this](World& w) { step(w.time().unscaledDeltaTime); });
    // Listeners enabled before the service was provided could not register themselves, so they are
    // picked up now.
    for (AudioListener* l : world_.findObjectsOfType<AudioListener>())
        if (l->enabled()) addListener(*l);
}

AudioSystem::~AudioSystem() {
    world_.removeSystem(systemId_);
    // Withdraws the service only if it is still this one, leaving a replacement in place.
    if (world_.services().get<AudioSystem>() == this) world_.services().provide<AudioSystem>(nullptr);
    // Must happen before the members are destroyed, because the callback renders from mixer_.
    if (device_) SDL_CloseAudioDevice(device_->id); // the callback has returned once this does
}

bool AudioSystem::deviceOpen() const { return device_ != nullptr; }

void AudioSystem::send(const MixCommand& c) {
    if (!device_) return; // the silent mixer: nothing renders, the account below is all there is
    // A full ring is reported once only, so a long overload cannot flood the log.
    if (!mixer_->send(c) && !warnedFull_) {
        warnedFull_ = true;
        logWarning("audio: the mixer's command ring is full; a sound command was dropped");
    }
}

void AudioSystem::setPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // The gain slot carries the flag here, 1 for paused and 0 for running.
    send({MixCommand::Kind::SetPaused, 0, nullptr, paused ? 1.f : 0.f, 0, false});
}

void AudioSystem::setMasterVolume(float volume) {
    master_ = std::clamp(volume, 0.f, 1.f);
    send({MixCommand::Kind::SetMaster, 0, nullptr, master_, 0, false});
}

// [SECTION] voices -------------------------------------------------------------------------------

void AudioSystem::gainOf(const Voice& v, float& gain, float& pan) const {
    gain = v.volume;
    pan = 0;
    AudioSource* s = v.source.get();
    // Interface sounds have no source and keep their own volume, centred.
    if (!s) return;
    gain *= s->mute ? 0.f : std::max(0.f, s->volume);
    float blend = std::clamp(s->spatialBlend, 0.f, 1.f);
    AudioListener* listener = nullptr;
    // The first active listener in order of registration is the one that hears; later ones matter
    // only when it is switched off.
    for (auto& l : listeners_)
        if (l && l->isActiveAndEnabled()) {
            listener = l.get();
            break;
        }
    if (blend <= 0 || !listener) return;
    Vec3 offset = s->transform().position() - listener->transform().position();
    float d = glm::length(offset);
    // The floor keeps the division valid when maxDistance is not above minDistance; the sound then
    // cuts off almost at once beyond minDistance.
    float range = std::max(s->maxDistance - s->minDistance, 1e-3f);
    float fall = std::clamp(1 - (d - s->minDistance) / range, 0.f, 1.f);
    // With distances 1 and 50, a source 25.5 units away has fall 1 - 24.5 / 49 = 0.5. Blend 1
    // halves the gain, and blend 0.5 leaves 0.75 of it.
    gain *= 1 - blend + blend * fall;
    // The dot product with the unit direction is 1 straight to the right, -1 to the left and 0
    // ahead or behind. At nearly zero distance there is no direction, so pan stays centred.
    if (d > 1e-4f) pan = blend * glm::dot(listener->transform().right(), offset / d);
}

std::uint32_t AudioSystem::play(AudioSource* source, const std::string& clip, float volume, bool loop) {
    const AudioClip* data = clips_.get(clip);
    if (!data) return 0;
    // Ids start at 1, leaving 0 free to mean no voice.
    Voice v{nextVoice_++, Ref<AudioSource>(source), source != nullptr, clip, data, std::max(0.f, volume), loop, double(data->length()), 0, 0, true};
    // Worked out before the Play command so the first samples already have the right level and
    // side.
    gainOf(v, v.gain, v.pan);
    send({MixCommand::Kind::Play, v.id, data, v.gain, v.pan, loop});
    voices_.push_back(v);
    // Sent once the voice is listed, and with the volume the caller asked for, not the gain after
    // distance and mute.
    world_.events().emit("sound", Json{{"clip", clip}, {"object", source ? source->gameObject().path() : ""}, {"volume", volume}});
    return v.id;
}

std::uint32_t AudioSystem::playClip(const std::string& clip, float volume) { return play(nullptr, clip, volume, false); }

void AudioSystem::stopVoice(std::uint32_t voice) {
    auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
    // An id that has already finished is simply ignored, so callers may hold on to old ids.
    if (it == voices_.end()) return;
    send({MixCommand::Kind::Stop, voice, nullptr, 0, 0, false});
    voices_.erase(it);
}

void AudioSystem::stopSource(const AudioSource& source) {
    // The commands need the ids, so they are sent before the voices are erased.
    for (auto& v : voices_)
        if (v.source.get() == &source) send({MixCommand::Kind::Stop, v.id, nullptr, 0, 0, false});
    std::erase_if(voices_, [&](const Voice& v) { return v.source.get() == &source; });
}

bool AudioSystem::isVoicePlaying(std::uint32_t voice) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == voice; });
}

bool AudioSystem::startedThisFrame(std::string_view clip) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.fresh && v.clip == clip; });
}

bool AudioSystem::isPlaying(std::string_view clip) const {
    return std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.clip == clip; });
}

std::vector<AudioSystem::PlayingSound> AudioSystem::playing() const {
    std::vector<PlayingSound> out;
    for (auto& v : voices_) {
        AudioSource* s = v.source.get();
        out.push_back({v.id, v.clip, s ? s->gameObject().path() : "", v.volume, v.loop, float(v.remaining), v.gain, v.pan});
    }
    return out;
}

void AudioSystem::addListener(AudioListener& listener) {
    for (auto& l : listeners_)
        if (l.get() == &listener) return;
    listeners_.emplace_back(listener);
}

void AudioSystem::removeListener(const AudioListener& listener) {
    // Also clears out references whose listener no longer exists.
    std::erase_if(listeners_, [&](const Ref<AudioListener>& l) { return !l || l.get() == &listener; });
}

void AudioSystem::step(float unscaledSeconds) {
    for (auto& v : voices_) {
        v.fresh = false;
        // A source destroyed without being switched off first still silences its sounds.
        if (v.fromSource && !v.source) {
            send({MixCommand::Kind::Stop, v.id, nullptr, 0, 0, false});
            // These two values make the erase at the end of step remove the voice, which cannot be
            // done while looping over the list.
            v.remaining = -1;
            v.loop = false;
            continue;
        }
        // Only the countdown halts while paused; gain and pan below still follow the source.
        if (!paused_) {
            v.remaining -= unscaledSeconds;
            // Wraps to the current pass: a 2 s loop at -0.5 becomes 1.5, and a long frame that
            // reaches -4.5 also gives 1.5, since fmod removes the whole passes.
            if (v.loop && v.remaining <= 0 && v.data->length() > 0)
                v.remaining = std::fmod(v.remaining, double(v.data->length())) + v.data->length();
        }
        float gain, pan;
        gainOf(v, gain, pan);
        // Tiny changes are held back so that steady sounds do not fill the command ring every
        // frame.
        if (std::fabs(gain - v.gain) > 1e-4f || std::fabs(pan - v.pan) > 1e-4f) {
            v.gain = gain;
            v.pan = pan;
            send({MixCommand::Kind::SetGain, v.id, nullptr, gain, pan, v.loop});
        }
    }
    std::erase_if(voices_, [](const Voice& v) { return !v.loop && v.remaining <= 0; });
}

} // namespace pw
