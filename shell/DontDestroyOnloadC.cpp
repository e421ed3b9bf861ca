/*
 * Registers its object with the world once, in awake; it exposes no fields or operations.
 */
#include "shell/DontDestroyOnloadC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

void DontDestroyOnloadC::awake() { world().dontDestroyOnLoad(gameObject()); }

PW_REGISTER_COMPONENT(DontDestroyOnloadC) {}

} // namespace pw
