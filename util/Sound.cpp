/*
 * Plays clips by name through an object's audio source or, for interface sounds, through the
 * world's audio service. The helpers differ when the source is missing: playOneShot and setVolume
 * log and give up, while playOn has sourceOf add one.
 */
#include "util/Sound.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

#include <string>

namespace pw::sound {

void playOneShot(GameObject* object, std::string_view clip, float volume) {
    if (!object || clip.empty()) return;
    auto* source = object->getComponent<AudioSource>();
    if (!source) {
        logWarning("{}: no audio source, sound '{}' not played", object->path(), clip);
        return;
    }
    source->playOneShot(std::string(clip), volume);
}

void setVolume(GameObject* object, float volume) {
    if (!object) return;
    auto* source = object->getComponent<AudioSource>();
    if (!source) {
        logWarning("{}: no audio source, volume not set", object->path());
        return;
    }
    source->volume = volume;
}

void playInterface(World& world, std::string_view clip, float volume) {
    if (clip.empty()) return;
    // A missing audio service passes without a log line, unlike a missing source in playOneShot.
    if (AudioSystem* audio = world.services().get<AudioSystem>()) audio->playClip(std::string(clip), volume);
}

void playOn(GameObject& object, std::string_view clip, float volume) {
    // The name is tested first, so an empty clip does not add an audio source to the object.
    if (!clip.empty()) sourceOf(object)->playOneShot(std::string(clip), volume);
}

AudioSource* sourceOf(GameObject& object) {
    if (auto* source = object.getComponent<AudioSource>()) return source;
    auto* source = object.addComponent<AudioSource>();
    // Set only on a source created here; one the object already had keeps its own settings.
    source->playOnAwake = false;
    return source;
}

} // namespace pw::sound
