/*
 * Returns the class-level mission record to its starting values and registers its fields, with
 * that reset, under one record name.
 */
#include "missions/LevelObjectsController.h"

#include "platform/core/Registry.h"

namespace pw {

// The fields are static, so their values last until this runs; a field added to the class must be
// cleared here too.
void LevelObjectsController::reset() {
    isPlayerDead = false;
    mCars = mHits = mPeople = mAnimals = 0;
    mName.clear();
    Names.clear();
}

PW_REGISTER_STATIC_RECORD(LevelObjectsController, "LevelObjectsController") {
    record.field("isPlayerDead", &LevelObjectsController::isPlayerDead)
        .field("mCars", &LevelObjectsController::mCars)
        .field("mHits", &LevelObjectsController::mHits)
        .field("mPeople", &LevelObjectsController::mPeople)
        .field("mAnimals", &LevelObjectsController::mAnimals)
        .field("mName", &LevelObjectsController::mName)
        .field("Names", &LevelObjectsController::Names)
        .reset(&LevelObjectsController::reset);
}

} // namespace pw
