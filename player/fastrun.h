#pragma once
// fastrun: the holder of a run button whose handlers do nothing.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class fastrun : public Component {
public:
    Ref<GameObject> stick, camra, trail, fastrn_btn; ///< not used

    void onpress() {}
    void onrelease() {}
};

} // namespace pw
