/*
 * Connects scene objects to the AudioSystem service, which is looked up on each call because it
 * may be absent. A source remembers one voice id, that of its own clip, while one-shots are
 * started and forgotten. Volume, mute and distance are not passed along here: the system reads
 * them from the source itself. Listeners only sign in and out as they are switched on and off.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace pw {

PW_REGISTER_COMPONENT(AudioSource) {
    type.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .field("mute", &AudioSource::mute)
        .field("spatialBlend", &AudioSource::spatialBlend)
        .field("minDistance", &AudioSource::minDistance)
        .field("maxDistance", &AudioSource::maxDistance)
        .op("play", &AudioSource::play)
        .op("stop", &AudioSource::stop)
        .op("playOneShot", &AudioSource::playOneShot)
        .op("playClip", &AudioSource::playClip);
}

PW_REGISTER_COMPONENT(AudioListener) {}

namespace {

/// Without the service (tests of other parts) a play still reports its sound.
void reportWithoutService(Component& c, const std::string& clip, float volume) {
    c.world().events().emit("sound", Json{{"clip", clip}, {"object", c.gameObject().path()}, {"volume", volume}});
}

} // namespace

void AudioSource::onEnable() {
    if (playOnAwake && !clip.empty()) play();
}

// stopSource finds voices by their source, so it also ends one-shots, whose ids were not kept.
void AudioSource::onDisable() {
    if (auto* audio = world().services().get<AudioSystem>()) audio->stopSource(*this);
    voice_ = 0;
}

void AudioSource::play() {
    if (clip.empty()) {
        logWarning("AudioSource {}: play with no clip", gameObject().path());
        return;
    }
    auto* audio = world().services().get<AudioSystem>();
    if (!audio) {
        reportWithoutService(*this, clip, 1);
        return;
    }
    // The old voice goes first: once voice_ is overwritten, stop could no longer reach it.
    if (voice_) audio->stopVoice(voice_);
    // Passes 1 because the system multiplies in the source's volume itself. An unknown clip
    // returns 0, which reads as not playing.
    voice_ = audio->play(this, clip, 1, loop);
}

void AudioSource::stop() {
    if (auto* audio = world().services().get<AudioSystem>(); audio && voice_) audio->stopVoice(voice_);
    voice_ = 0;
}

void AudioSource::playOneShot(const std::string& clipName, float volumeScale) {
    if (clipName.empty()) {
        logWarning("AudioSource {}: one-shot with no clip", gameObject().path());
        return;
    }
    // The id is dropped on purpose, so stop and a later play leave the one-shot sounding.
    if (auto* audio = world().services().get<AudioSystem>()) (void)audio->play(this, clipName, volumeScale, false);
    else reportWithoutService(*this, clipName, volumeScale);
}

void AudioSource::playClip(const std::string& clipName) {
    clip = clipName;
    play();
}

// voice_ keeps its value after a clip runs out, so a non-zero id alone proves nothing and the
// system is asked.
bool AudioSource::isPlaying() const {
    auto* audio = world().services().get<AudioSystem>();
    return audio && voice_ && audio->isVoicePlaying(voice_);
}

// Without a service this does nothing; AudioSystem's constructor collects listeners that were
// enabled before it existed.
void AudioListener::onEnable() {
    if (auto* audio = world().services().get<AudioSystem>()) audio->addListener(*this);
}

void AudioListener::onDisable() {
    if (auto* audio = world().services().get<AudioSystem>()) audio->removeListener(*this);
}

} // namespace pw
