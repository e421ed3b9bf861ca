#pragma once
// One-shot sounds of the game's components, on the audio source of a given object, and the
// interface sounds that belong to no object (the quiz's answers, the therapy buttons).

#include "platform/core/GameObject.h"

#include <string_view>

namespace pw {
class AudioSource;
class World;
}

namespace pw::sound {

/// Plays `clip` once at `volume` (0..1) on the object's audio source; an empty clip name plays
/// nothing. Logs and skips when the object has no audio source.
void playOneShot(GameObject* object, std::string_view clip, float volume);
/// Sets the volume (0..1) of the object's audio source.
void setVolume(GameObject* object, float volume);
/// Plays `clip` once at `volume` through the world's audio service, tied to no object (it goes on
/// when the object that asked for it goes). Nothing without an audio service.
void playInterface(World& world, std::string_view clip, float volume);
/// Plays `clip` once at `volume` on the object's audio source, adding one when it has none.
void playOn(GameObject& object, std::string_view clip, float volume);
/// The object's audio source; one is added (heard the same everywhere, silent until something
/// plays on it) when the object has none, so a sound of the game never needs a scene field.
[[nodiscard]] AudioSource* sourceOf(GameObject& object);

} // namespace pw::sound
