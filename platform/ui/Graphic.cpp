/*
 * Runs the alpha fade as a linear blend between two values, stepped by update(); a `fadeDuration_`
 * above zero is what marks a fade as running.
 */
#include "platform/ui/Graphic.h"

#include "platform/core/World.h"

#include <algorithm>

namespace pw {

void Graphic::crossFadeAlpha(float alpha, float seconds, bool ignoreTimeScale) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (seconds <= 0) {
        setAlpha(alpha);
        return;
    }
    // Starting from the current alpha lets a new fade take over from a running one without a jump.
    fadeFrom_ = fadeAlpha_;
    fadeTo_ = alpha;
    fadeElapsed_ = 0;
    fadeDuration_ = seconds;
    fadeUnscaled_ = ignoreTimeScale;
}

void Graphic::setAlpha(float alpha) {
    fadeAlpha_ = fadeFrom_ = fadeTo_ = std::clamp(alpha, 0.0f, 1.0f);
    fadeDuration_ = 0;
}

void Graphic::update() { advance(); }

void Graphic::advance() {
    if (fadeDuration_ <= 0) return;
    const Time& t = world().time();
    fadeElapsed_ += fadeUnscaled_ ? t.unscaledDeltaTime : t.deltaTime;
    // Capped so a long frame cannot overshoot. Fading 1 to 0 over 2 s, 0.5 s in gives k = 0.25 and
    // alpha 0.75.
    float k = std::min(1.0f, fadeElapsed_ / fadeDuration_);
    fadeAlpha_ = fadeFrom_ + (fadeTo_ - fadeFrom_) * k;
    if (k >= 1) {
        fadeAlpha_ = fadeTo_;
        fadeDuration_ = 0;
    }
}

} // namespace pw
