/*
 * Summons one pet in start and then destroys the spawner itself. The caster and the pet template
 * are settled first, since nothing else is touched unless both exist; then the caster's current
 * pet is removed and the new one is created and tied to its master through AIfriendC and
 * AttackLinks. The link kept in AttackLinks is how the next spawner finds the pet to replace.
 * PetController stands apart and only passes a trigger to the pet's Animator.
 */
#include "player/SpawnPetC.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "util/AttackLinks.h"
#include "util/ChosenCharacter.h"

namespace pw {

const TemplateRef* SpawnPetC::templateFor(int position) const {
    // A chosen entry that is left empty falls through to petPrefab, so the list may cover only
    // some positions.
    if (auto entry = chosenEntry(petPrefabs.size(), position); entry && petPrefabs[*entry])
        return &petPrefabs[*entry];
    return petPrefab ? &petPrefab : nullptr;
}

GameObject* SpawnPetC::caster() const {
    // A bullet status whose shooter is unset counts as none, and the tagged player is used.
    if (auto* bullet = getComponent<BulletStatusC>(); bullet && bullet->shooter) return bullet->shooter.get();
    // A spawner laid out in the scene has no shooter: it summons for the player.
    return world().findGameObjectWithTag("Player");
}

void SpawnPetC::start() {
    GameObject* master = caster();
    const int position = chosenCharacter();
    const TemplateRef* kind = templateFor(position);
    if (!master || !kind) {
        logWarning("SpawnPetC {}: {}, no pet is summoned", gameObject().path(),
                   !master ? "no caster (shooter) and no player" : "no pet template (petPrefab, petPrefabs)");
        world().destroy(gameObject());
        return;
    }
    AttackLinks* links = master->getComponent<AttackLinks>();
    // The old pet is read before setPet overwrites the link below; afterwards it could not be
    // reached from here.
    if (GameObject* old = links ? links->currentPet() : nullptr) {
        // One pet per caster: the old one dies (its body, if any, stays).
        if (auto* status = old->getComponent<StatusC>()) status->Death();
        else world().destroy(*old);
    }
    // With additionY at 0.3, a spawner at height 2 puts the pet at 2.3. The pet faces as its
    // master does, not as the spawner does.
    const Vec3 at = transform().position() + Vec3(0, additionY, 0);
    GameObject* pet = world().instantiate(kind->name, at, master->transform().rotation());
    if (pet) {
        if (auto* friendAI = pet->getComponent<AIfriendC>()) friendAI->master = master;
        else logWarning("SpawnPetC {}: pet {} has no AIfriendC to follow {}", gameObject().path(), pet->name(), master->name());
        if (links) links->setPet(pet);
        world().events().emit("pet_spawn",
                              {{"pet", pet->name()}, {"template", kind->name}, {"master", master->name()}, {"position", position}});
    }
    world().destroy(gameObject());
}

void PetController::start() {
    m_Animator = gameObject().getComponentInChildren<Animator>();
    if (!m_Animator) logWarning("PetController {}: no animation controller, the pet cannot eat", gameObject().path());
}

void PetController::Eating() {
    if (Animator* a = m_Animator.get()) a->setTrigger("eating");
}

PW_REGISTER_COMPONENT(SpawnPetC) {
    type.field("petPrefab", &SpawnPetC::petPrefab)
        .field("petPrefabs", &SpawnPetC::petPrefabs)
        .field("additionY", &SpawnPetC::additionY);
}

PW_REGISTER_COMPONENT(PetController) { type.op("Eating", &PetController::Eating); }

} // namespace pw
