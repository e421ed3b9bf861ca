#pragma once
// BackKeyC: the back key (Escape, a phone's back button) does what the scene's Back button does:
// its bindings are called once when the key goes down.

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "util/MissionServices.h"

#include <vector>

namespace pw {

class BackKeyC : public Component {
public:
    std::vector<Binding> onBack; ///< called in order when the back key goes down

    void update() override;

private:
    services::BackKeyPress back_;
};

} // namespace pw
