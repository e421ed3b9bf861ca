#include "UiTestSupport.h"

namespace pw::test {

PW_REGISTER_COMPONENT(Calls) {
    type.op("ok", &Calls::ok).op("down", &Calls::down).op("up", &Calls::up).op("other", &Calls::other);
}

} // namespace pw::test
