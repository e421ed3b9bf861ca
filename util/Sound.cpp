#include "util/Sound.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"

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

} // namespace pw::sound
