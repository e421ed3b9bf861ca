/*
 * Makes sounds from movement. Footsteps adds up the ground its object covers between frames and
 * plays a clip per stride, while EngineSound keeps a looping clip going as long as the car is
 * driven and sets its volume by the speed.
 */
#include "player/SoundEffects.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"
#include "util/Sound.h"

#include <algorithm>
#include <cmath>

namespace pw {

void Footsteps::start() { last_ = transform().position(); }

void Footsteps::lateUpdate() {
    const Vec3 now = transform().position();
    const Vec3 moved = now - last_;
    last_ = now;
    const float dt = world().time().deltaTime;
    // last_ is already updated, so movement during a frame without time is dropped and does not
    // count as a burst in the next.
    if (dt <= 0) return;
    const float speed = std::sqrt(moved.x * moved.x + moved.z * moved.z) / dt;
    if (speed < minSpeed || speed > maxSpeed) {
        // Standing still: the next walk starts with a step half a stride in.
        walked_ = stride * 0.5f;
        return;
    }
    walked_ += speed * dt;
    if (walked_ < stride) return;
    // The remainder is kept for an even rhythm: with a stride of 2, a distance of 2.3 leaves 0.3
    // towards the next step.
    walked_ -= stride;
    ++steps_;
    sound::playOn(gameObject(), clip, volume);
}

void EngineSound::update() {
    const auto* car = getComponent<CarController>();
    GameObject* panel = car ? car->panel.get() : nullptr;
    const bool driven = car && car->isActiveAndEnabled() && car->inputEnabled && (!panel || panel->activeInHierarchy()) &&
                        world().time().timeScale > 0;
    setRunning(driven);
    if (!running_) return;
    // Reversing counts like driving forwards, and the 0.01 prevents a division by 0. At half of
    // fullSpeed, volumes of 0.2 and 0.6 give 0.4.
    const float pace = std::clamp(std::abs(car->speed()) / std::max(fullSpeed, 0.01f), 0.0f, 1.0f);
    sound::sourceOf(gameObject())->volume = idleVolume + (fullVolume - idleVolume) * pace;
}

void EngineSound::onDisable() { setRunning(false); }

void EngineSound::setRunning(bool on) {
    // Acts only on a change; update calls this every frame and would otherwise restart the clip
    // each time.
    if (on == running_) return;
    running_ = on;
    if (on) {
        AudioSource* source = sound::sourceOf(gameObject());
        source->loop = true;
        source->volume = idleVolume;
        source->playClip(clip);
    } else if (auto* source = getComponent<AudioSource>()) {
        source->stop();
    }
}

PW_REGISTER_COMPONENT(Footsteps) {
    type.field("clip", &Footsteps::clip)
        .field("volume", &Footsteps::volume)
        .field("stride", &Footsteps::stride)
        .field("minSpeed", &Footsteps::minSpeed)
        .field("maxSpeed", &Footsteps::maxSpeed);
}

PW_REGISTER_COMPONENT(EngineSound) {
    type.field("clip", &EngineSound::clip)
        .field("idleVolume", &EngineSound::idleVolume)
        .field("fullVolume", &EngineSound::fullVolume)
        .field("fullSpeed", &EngineSound::fullSpeed);
}

} // namespace pw
