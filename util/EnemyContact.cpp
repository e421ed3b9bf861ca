/*
 * Passes each reported enemy to a single handler; routing again replaces it.
 */
#include "util/EnemyContact.h"

namespace pw {

void EnemyContact::route(Handler handler) { handler_ = handler; }

bool EnemyContact::report(GameObject* enemy) {
    if (!handler_) return false;
    handler_(enemy);
    return true;
}

} // namespace pw
