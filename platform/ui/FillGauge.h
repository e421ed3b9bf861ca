#pragma once
// FillGauge: a hold gauge. While filling (a hold button's pointer-down starts it, pointer-up
// stops it) the image's fill amount rises by `fillPerSecond`; otherwise it falls by
// `drainPerSecond`. Scaled time, so a paused game holds the gauge still.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class Image;

class FillGauge : public Component {
public:
    Ref<Image> image;
    float fillPerSecond = 0.5f;  ///< fill amount per second while held
    float drainPerSecond = 0;    ///< fill amount per second while not held

    void startFilling() { filling_ = true; }
    void stopFilling() { filling_ = false; }
    [[nodiscard]] bool filling() const { return filling_; }
    void update() override;

private:
    bool filling_ = false;
};

} // namespace pw
