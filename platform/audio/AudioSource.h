#pragma once
// AudioSource plays clips from its object: its own clip (play, stop, loop, isPlaying) and
// one-shots on top of it (playOneShot). Volume is read every frame, so another object can turn a
// source down while it plays. Switching the source off stops what it plays. AudioListener marks
// where spatial sources are heard from.

#include "platform/core/Component.h"

#include <cstdint>
#include <string>

namespace pw {

class AudioSource : public Component {
public:
    // Scene fields --------------------------------------------------------------------------------
    std::string clip;          ///< clip name (assets/audio/<clip>.json or .wav)
    float volume = 1;          ///< 0..1
    bool loop = false;
    bool playOnAwake = true;   ///< play `clip` whenever the source is switched on
    bool mute = false;
    float spatialBlend = 0;    ///< 0: heard the same everywhere; 1: fades and pans with distance to the listener
    float minDistance = 1;     ///< units: full volume up to here
    float maxDistance = 50;    ///< units: silent from here

    void onEnable() override;
    void onDisable() override;

    /// Plays `clip` from its start (restarting it if it plays).
    void play();
    void stop();
    /// Plays a clip once over whatever the source plays, at `volumeScale` of the source's volume.
    void playOneShot(const std::string& clipName, float volumeScale);
    /// Sets the clip and plays it.
    void playClip(const std::string& clipName);
    /// Whether the source's own clip is sounding (one-shots do not count).
    [[nodiscard]] bool isPlaying() const;

private:
    std::uint32_t voice_ = 0;
};

class AudioListener : public Component {
public:
    void onEnable() override;
    void onDisable() override;
};

} // namespace pw
