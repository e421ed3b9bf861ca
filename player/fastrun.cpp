/*
 * Registers four object references and two press handlers by name; both handlers have empty
 * bodies, so calling them changes nothing.
 */
#include "player/fastrun.h"

#include "platform/core/Registry.h"

namespace pw {

PW_REGISTER_COMPONENT(fastrun) {
    type.field("stick", &fastrun::stick)
        .field("camra", &fastrun::camra)
        .field("trail", &fastrun::trail)
        .field("fastrn_btn", &fastrun::fastrn_btn)
        .op("onpress", &fastrun::onpress)
        .op("onrelease", &fastrun::onrelease);
}

} // namespace pw
