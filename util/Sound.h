#pragma once
// One-shot sounds of the game's components, on the audio source of a given object.

#include "platform/core/GameObject.h"

#include <string_view>

namespace pw::sound {

/// Plays `clip` once at `volume` (0..1) on the object's audio source; an empty clip name plays
/// nothing. Logs and skips when the object has no audio source.
void playOneShot(GameObject* object, std::string_view clip, float volume);
/// Sets the volume (0..1) of the object's audio source.
void setVolume(GameObject* object, float volume);

} // namespace pw::sound
