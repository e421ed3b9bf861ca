#pragma once
// The facing helpers of granny's family: Oskel::lookAt (turns towards the nearest "Enemy" once a
// second and shows an arrow while one exists), lookAt (faces a set target every frame) and Target
// (faces the active player every frame). Facing points the forward axis at the target with the
// world up as the up reference.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

/// Turns `self` so that its forward axis points at `target` (world up as up); nothing when they coincide.
void faceTowards(Transform& self, Vec3 target);

namespace Oskel {

class lookAt : public Component {
public:
    Ref<GameObject> arrow; ///< carries a mesh renderer, shown while an enemy exists
    float nextFire = 0;    ///< scaled seconds since start of the next search

    void update() override;
    void FindEnemy();
    /// The active object with `tag` nearest to this one (the first found keeps a tie); null when none
    /// or the tag is undefined.
    [[nodiscard]] GameObject* FindClosestByTag(const std::string& tag);
};

} // namespace Oskel

class lookAt : public Component {
public:
    Ref<GameObject> enemy;
    void update() override;
};

class Target : public Component {
public:
    Ref<GameObject> player; ///< the last active "Player" found on scene start
    void start() override;
    void update() override;
};

} // namespace pw
