#pragma once
// dropobject: an empty marker that drop places may carry; it has no behaviour.

#include "platform/core/Component.h"

namespace pw {

class dropobject : public Component {};

} // namespace pw
