#pragma once
// Calls its bindings once, when the scene starts: how a scene starts components whose start is
// left to the scene (the town's traffic, for instance).
//   {"type": "StartCalls", "fields": {"onStart": [{"target": "#car/VehicleAIMotor", "call": "StartDelay"}]}}

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

#include <vector>

namespace pw {

class StartCalls : public Component {
public:
    std::vector<Binding> onStart;

    void start() override { invokeAll(onStart); }
};

} // namespace pw
