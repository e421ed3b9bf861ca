/*
 * Moves the player between two areas when it enters the trigger. The screen is made opaque first,
 * then the areas are swapped and the player is placed, and last a sequence reveals the result.
 * Objects with a tag other than "Player", and volumes with an unexpected name, change nothing.
 */
#include "player/EnterLawn.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/ui/Image.h"

namespace pw {

void EnterLawn::onTriggerEnter(Component& other) {
    GameObject& player = other.gameObject();
    if (!player.compareTag("Player")) return;
    bool toLawn;
    if (gameObject().name() == "EnterLawn") toLawn = true;
    else if (gameObject().name() == "EnterHouse") toLawn = false;
    else return;
    if (Image* screen = blackScreen.get()) {
        // Opaque again for a door used a second time.
        screen->setAlpha(1);
        screen->gameObject().setActive(true);
    }
    if (GameObject* k = kitchen.get()) k->setActive(!toLawn);
    if (GameObject* l = lawn.get()) l->setActive(toLawn);
    // A door without a child still swaps the areas and fades; the player just stays in place.
    if (transform().childCount() > 0)
        player.transform().setPosition(transform().child(0).position());
    else
        logError("EnterLawn on {}: no first child marks where the player goes", gameObject().path());
    startSequence(fadeOut());
}

// Holds black for 1 s, then waits out the 2 s fade before switching the image off. The reference
// is fetched again after each wait because the image may have gone meanwhile.
Sequence EnterLawn::fadeOut() {
    co_await wait(1.0f);
    if (Image* screen = blackScreen.get()) screen->crossFadeAlpha(0, 2, true);
    co_await wait(2.0f);
    if (Image* screen = blackScreen.get()) screen->gameObject().setActive(false);
}

PW_REGISTER_COMPONENT(EnterLawn) {
    type.field("blackScreen", &EnterLawn::blackScreen).field("kitchen", &EnterLawn::kitchen).field("lawn", &EnterLawn::lawn);
}

} // namespace pw
