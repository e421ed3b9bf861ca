#pragma once
// Drives a car through a fixed list of timed steps with the driving panel's own operations, as a
// player pressing its buttons would: the CarRoad demo runs headless with it. Each step is logged
// with the car's speed and place: "PlayerCar: accelerate for 3.00 s (speed 0.0 units/s at 0.0, 1.0, 0.0)".

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

class CarController;

struct DriveStep {
    std::string label;
    float seconds = 1; ///< scaled time the step lasts
    bool accelerate = false, brake = false, left = false, right = false;
    bool freeze = false; ///< hold the car frozen during the step (released after it)
    static void describe(Fields<DriveStep>& f);
};

class DriveProgram : public Component {
public:
    Ref<CarController> car; ///< empty: the CarController on this object
    std::vector<DriveStep> steps;
    bool loop = false;
    int currentStep = -1; ///< -1 before the first step and after the last

    void start() override;
    void update() override;

private:
    void begin(int index);
    float stepTime_ = 0;
};

} // namespace pw
