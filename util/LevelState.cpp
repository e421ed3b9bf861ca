/*
 * Gives the static mission state its reset and makes it reachable by name: both enums get their
 * spellings, then each static field is registered together with the reset function. Because the
 * fields are statics, one set of values is shared by every reader, and a value stays until
 * something writes it or reset() runs.
 */
#include "util/LevelState.h"

#include "platform/core/Registry.h"

namespace pw::Utiltiy {

// These values repeat the header's initialisers by hand, so a changed default must be edited in
// both places. A field left out here would keep its old value through a reset.
void LevelState::reset() {
    level = false;
    failCounter = 0;
    needarrow = true;
    bike = false;
    vehicle = false;
    CurrentLevel = 0;
    totallevelstep = 0;
    currentlevelstep = 0;
    onlywalke = false;
    arrowtarget.reset();
    currentpickeditem = pickedobj::tray;
    current_player_type = playertype::car;
}

namespace {
// Enumeration names as scene files, scripts and `inspect` spell them.
const bool enumsRegistered = [] {
    registerEnum<LevelState::playertype>("playertype", {{"car", LevelState::playertype::car},
                                                        {"boy", LevelState::playertype::boy},
                                                        {"wife", LevelState::playertype::wife},
                                                        {"granny", LevelState::playertype::granny},
                                                        {"husband", LevelState::playertype::husband}});
    registerEnum<LevelState::pickedobj>("pickedobj", {{"tray", LevelState::pickedobj::tray},
                                                      {"waterbottle", LevelState::pickedobj::waterbottle}});
    // The value carries no information; it gives the constant an initialiser, which runs both
    // registrations once during static initialisation.
    return true;
}();
} // namespace

PW_REGISTER_STATIC_RECORD(LevelState, "LevelState") {
    (void)enumsRegistered;
    // Each string is written separately from the member it names, so renaming the C++ member does
    // not rename the registered field.
    record.field("level", &LevelState::level)
        .field("failCounter", &LevelState::failCounter)
        .field("needarrow", &LevelState::needarrow)
        .field("bike", &LevelState::bike)
        .field("vehicle", &LevelState::vehicle)
        .field("CurrentLevel", &LevelState::CurrentLevel)
        .field("totallevelstep", &LevelState::totallevelstep)
        .field("currentlevelstep", &LevelState::currentlevelstep)
        .field("onlywalke", &LevelState::onlywalke)
        .field("arrowtarget", &LevelState::arrowtarget)
        .field("currentpickeditem", &LevelState::currentpickeditem)
        .field("current_player_type", &LevelState::current_player_type)
        .reset(&LevelState::reset);
}

} // namespace pw::Utiltiy
