#pragma once
// The pets: SpawnPetC, the one-frame summoning object that replaces its caster's pet with a new one
// (the caster is the shooter of its projectile status; a spawner placed in a scene summons for the
// scene's player), and PetController, a pet's eat trigger.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <vector>

namespace pw {

class Animator;

class SpawnPetC : public Component {
public:
    TemplateRef petPrefab;              ///< the pet to create
    /// One pet per carousel position; when set, the chosen one is created instead of `petPrefab`.
    std::vector<TemplateRef> petPrefabs;
    float additionY = 0.3f;             ///< height above the spawner at which the pet appears, units

    void start() override;

    /// The template for carousel position `position` (null: none set).
    [[nodiscard]] const TemplateRef* templateFor(int position) const;

private:
    [[nodiscard]] GameObject* caster() const;
};

class PetController : public Component {
public:
    void start() override;
    /// Plays the eat animation.
    void Eating();

private:
    Ref<Animator> m_Animator;
};

} // namespace pw
