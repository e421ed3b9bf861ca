/*
 * Records a "playClick" call, sounds the clip when an audio system is set, and registers the
 * operations bindings name.
 */
#include "UiTestSupport.h"

#include "platform/audio/AudioSystem.h"

namespace pw::test {

void Calls::playClick() {
    calls.push_back("playClick");
    if (audio) audio->playClip("click", 0.7f);
}

PW_REGISTER_COMPONENT(Calls) {
    type.op("ok", &Calls::ok).op("playClick", &Calls::playClick).op("down", &Calls::down).op("up", &Calls::up).op("other", &Calls::other);
}

} // namespace pw::test
