/*
 * Mixes the playing voices into one stereo buffer, taking all waiting commands from the ring first
 * so that changes land on buffer boundaries. Voice state, master gain and the pause flag are
 * changed only by apply() and render(), on the audio thread, so they need no lock. A voice slot is
 * free exactly when its clip is null.
 */
#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cstring>

namespace pw {

void Mixer::apply(const MixCommand& c) {
    switch (c.kind) {
    case MixCommand::Kind::Play: {
        if (!c.clip || c.clip->samples.empty()) return;
        // A free voice, else the one-shot nearest its end.
        Voice* slot = nullptr;
        for (auto& v : voices_)
            if (!v.clip) {
                slot = &v;
                break;
            }
        // Loops are never displaced: if every slot holds one, the Play is dropped. The subtraction
        // cannot wrap, because render() frees a one-shot as it reaches its end.
        if (!slot)
            for (auto& v : voices_)
                if (!v.loop && (!slot || v.clip->samples.size() - v.position < slot->clip->samples.size() - slot->position)) slot = &v;
        if (!slot) return;
        *slot = Voice{c.voice, c.clip, 0, c.gain, c.pan, c.loop};
        return;
    }
    case MixCommand::Kind::Stop:
        for (auto& v : voices_)
            if (v.clip && v.id == c.voice) v.clip = nullptr;
        return;
    case MixCommand::Kind::SetGain:
        for (auto& v : voices_)
            if (v.clip && v.id == c.voice) {
                v.gain = c.gain;
                v.pan = c.pan;
            }
        return;
    case MixCommand::Kind::StopAll:
        for (auto& v : voices_) v.clip = nullptr;
        return;
    case MixCommand::Kind::SetPaused: paused_ = c.gain != 0; return;
    case MixCommand::Kind::SetMaster: master_ = std::clamp(c.gain, 0.f, 1.f); return;
    }
}

void Mixer::render(float* out, int frames) {
    while (auto c = queue_.pop()) apply(*c);
    std::memset(out, 0, sizeof(float) * std::size_t(frames) * 2);
    // Positions stand still while paused, so voices resume where they stopped.
    if (paused_) return;
    for (auto& v : voices_) {
        if (!v.clip) continue;
        const auto& samples = v.clip->samples;
        // Pan only lowers the far side: at 0.5, left is scaled by 0.5 and right stays at 1.
        const float left = v.gain * master_ * std::min(1.f, 1 - v.pan);
        const float right = v.gain * master_ * std::min(1.f, 1 + v.pan);
        for (int i = 0; i < frames; ++i) {
            if (v.position >= samples.size()) {
                if (!v.loop) {
                    v.clip = nullptr;
                    break;
                }
                v.position = 0;
            }
            const float s = samples[v.position++];
            out[2 * i] += s * left;
            out[2 * i + 1] += s * right;
        }
        // Frees a clip that ended exactly on the last frame, which the check inside the loop would
        // miss.
        if (v.clip && !v.loop && v.position >= samples.size()) v.clip = nullptr;
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.f, 1.f);
}

int Mixer::activeVoices() const {
    return int(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.clip != nullptr; }));
}

} // namespace pw
