/*
 * Moves an image's fill amount a little each update, up or down by the flag that startFilling and
 * stopFilling set.
 */
#include "platform/ui/FillGauge.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"

namespace pw {

void FillGauge::update() {
    Image* img = image.get();
    if (!img) return;
    const float dt = world().time().deltaTime;
    // At 0.5 per second a frame of 0.02 s adds 0.01; setFillAmount clamps the sum, so the gauge
    // rests at 0 or 1.
    img->setFillAmount(img->fillAmount + (filling_ ? fillPerSecond : -drainPerSecond) * dt);
}

PW_REGISTER_COMPONENT(FillGauge) {
    type.field("image", &FillGauge::image)
        .field("fillPerSecond", &FillGauge::fillPerSecond)
        .field("drainPerSecond", &FillGauge::drainPerSecond)
        .op("startFilling", &FillGauge::startFilling)
        .op("stopFilling", &FillGauge::stopFilling);
}

} // namespace pw
