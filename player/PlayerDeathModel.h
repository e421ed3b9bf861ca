#pragma once
// PlayerDeathModel: on a fallen player's body, shows the death model of the character chosen on
// the selection screen.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

#include <vector>

namespace pw {

class PlayerDeathModel : public Component {
public:
    std::vector<Ref<GameObject>> models; ///< one death model per carousel position

    void start() override;
};

} // namespace pw
