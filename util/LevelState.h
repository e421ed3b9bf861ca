#pragma once
// LevelState: the class-level record of the running mission. It lives for the whole run of the
// app and outlives every scene load; the flow controller, the level director and the mission
// components read and write it. No instance is ever made.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <cstdint>

namespace pw::Utiltiy {

class LevelState {
public:
    LevelState() = delete;

    /// The character that the player controls; stored as a 32-bit int.
    enum class playertype : std::int32_t { car = 0, boy = 1, wife = 2, granny = 3, husband = 4 };
    /// The item in the player's hands (no component uses it).
    enum class pickedobj : std::int32_t { tray = 0, waterbottle = 1 };

    static inline bool level = false;           ///< the running mission is cleared
    static inline std::int32_t failCounter = 0; ///< failures (no component counts them)
    static inline bool needarrow = true;        ///< a guide arrow to the next goal is wanted
    static inline bool bike = false;
    static inline bool vehicle = false;
    static inline std::int32_t CurrentLevel = 0;     ///< mission number of the running mission, 1 to 5
    static inline std::int32_t totallevelstep = 0;   ///< carrying steps left in the running mission
    static inline std::int32_t currentlevelstep = 0;
    static inline bool onlywalke = false;            ///< the joystick never makes the character run
    static inline Ref<GameObject> arrowtarget;       ///< target of the guide arrow
    static inline pickedobj currentpickeditem = pickedobj::tray;
    static inline playertype current_player_type = playertype::car;

    static void MakelevelCleared() { level = true; }
    static void levelUncleared() { level = false; }
    [[nodiscard]] static bool levelCleared() { return level; }
    [[nodiscard]] static bool isArrowNeeded() { return needarrow; }
    static void makeArrowNeeded() { needarrow = true; }
    static void ArrowNotNeeded() { needarrow = false; }
    static void increasefailCounter() { ++failCounter; }
    [[nodiscard]] static int getfailCounter() { return failCounter; }
    static void resetfailCounter() { failCounter = 0; }

    /// Back to the values of a fresh run of the app (test fixtures; the game never resets it).
    static void reset();
};

} // namespace pw::Utiltiy
