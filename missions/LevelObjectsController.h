#pragma once
// LevelObjectsController: class-level mission counters. The status component's death counts
// people marked to be counted; nothing reads the fields.

#include <cstdint>
#include <string>
#include <vector>

namespace pw {

class LevelObjectsController {
public:
    static inline bool isPlayerDead = false;
    static inline std::int32_t mCars = 0;
    static inline std::int32_t mHits = 0;
    static inline std::int32_t mPeople = 0;
    static inline std::int32_t mAnimals = 0;
    static inline std::string mName;
    static inline std::vector<std::string> Names;

    /// Back to a fresh run (tests).
    static void reset();
};

} // namespace pw
