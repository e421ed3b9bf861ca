/*
 * Plays a list of timed steps on a car by pressing and releasing its controls. start() finds the
 * car and enters step 0, update() adds up scaled time and picks the next index, and begin()
 * carries out each change of step, the end included, which is index -1. currentStep and stepTime_
 * hold the state between frames, and each change is logged and emitted as a demo_drive event.
 */
#include "app/demo/DriveProgram.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"

namespace pw {

void DriveStep::describe(Fields<DriveStep>& f) {
    f.field("label", &DriveStep::label)
        .field("seconds", &DriveStep::seconds)
        .field("accelerate", &DriveStep::accelerate)
        .field("brake", &DriveStep::brake)
        .field("left", &DriveStep::left)
        .field("right", &DriveStep::right)
        .field("freeze", &DriveStep::freeze);
}

void DriveProgram::start() {
    if (!car) car = Ref<CarController>(gameObject().getComponent<CarController>());
    if (!car) {
        logError("{}: DriveProgram: no car (set 'car' or add a CarController to the object)", gameObject().path());
        return;
    }
    if (!steps.empty()) begin(0);
}

void DriveProgram::begin(int index) {
    CarController* c = car.get();
    if (!c) return;
    // Read before currentStep is overwritten, because the step being left decides whether the car
    // has to be released.
    bool wasFrozen = currentStep >= 0 && steps[std::size_t(currentStep)].freeze;
    currentStep = index;
    stepTime_ = 0;
    c->releaseAll();
    Vec3 at = c->transform().position();
    if (index < 0) {
        if (wasFrozen) c->release();
        logDebug("{}: drive done (speed {:.1f} units/s at {:.1f}, {:.1f}, {:.1f})", c->gameObject().name(), c->speed(), at.x, at.y,
                at.z);
        world().events().emit("demo_drive", {{"car", c->gameObject().name()}, {"step", "done"}, {"speed", c->speed()}});
        return;
    }
    const DriveStep& s = steps[std::size_t(index)];
    // Two frozen steps in a row keep the car held: release() runs only when a frozen step gives
    // way to one that is not, or to the end.
    if (s.freeze) c->freeze();
    else if (wasFrozen) c->release();
    if (s.accelerate) c->accelerateDown();
    if (s.brake) c->brakeDown();
    if (s.left) c->leftDown();
    if (s.right) c->rightDown();
    const std::string label = s.label.empty() ? fmt::format("step {}", index) : s.label;
    logDebug("{}: {} for {:.2f} s (speed {:.1f} units/s at {:.1f}, {:.1f}, {:.1f})", c->gameObject().name(), label, s.seconds,
             c->speed(), at.x, at.y, at.z);
    world().events().emit("demo_drive", {{"car", c->gameObject().name()}, {"step", label}, {"speed", c->speed()}});
}

void DriveProgram::update() {
    if (currentStep < 0 || !car) return;
    stepTime_ += world().time().deltaTime;
    // begin() restarts the timer at zero, so the overshoot is dropped: with frames of 0.25 s, a
    // step of 0.6 s lasts 0.75 s.
    if (stepTime_ < steps[std::size_t(currentStep)].seconds) return;
    int next = currentStep + 1;
    if (next >= int(steps.size())) next = loop ? 0 : -1;
    begin(next);
}

PW_REGISTER_COMPONENT(DriveProgram) {
    type.field("car", &DriveProgram::car)
        .field("steps", &DriveProgram::steps)
        .field("loop", &DriveProgram::loop)
        .field("currentStep", &DriveProgram::currentStep);
}

} // namespace pw
