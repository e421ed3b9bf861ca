#pragma once
// StopOnDetect: kept for the scenes that carry it; its hooks do nothing.

#include "platform/core/Component.h"

namespace pw {

class StopOnDetect : public Component {};

} // namespace pw
