/*
 * Turns objects towards a target through one shared helper, faceTowards. The components differ in
 * where the target comes from: a repeated search by tag, a reference set from outside, or a single
 * search on start. While there is no target, the object keeps the rotation it has.
 */
#include "characters/FacingHelpers.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/render/MeshRenderer.h"

#include <limits>

namespace pw {

void faceTowards(Transform& self, Vec3 target) {
    const Vec3 d = target - self.position();
    // Compares the squared distance, so the limit is a millionth of a unit; closer than that there
    // is no usable direction to look along.
    if (glm::dot(d, d) < 1e-12f) return;
    self.lookAt(target, kUp);
}

namespace Oskel {

void lookAt::update() {
    if (world().time().time >= double(nextFire)) {
        // Adds to the old due time, not to the present one, so searches keep to whole seconds.
        // When it lags, it catches up one search per frame: 0 at time 5.2 means six frames in a
        // row.
        nextFire += 1;
        FindEnemy();
    }
}

void lookAt::FindEnemy() {
    GameObject* enemy = nullptr;
    if (!world().isTagDefined("Enemy")) logDebug("<color=red>No Enemy Found</color>");
    else enemy = FindClosestByTag("Enemy");
    if (enemy) faceTowards(transform(), enemy->transform().position());
    GameObject* pointer = arrow.get();
    if (auto* mesh = pointer ? pointer->getComponent<MeshRenderer>() : nullptr) mesh->setEnabled(enemy != nullptr);
}

GameObject* lookAt::FindClosestByTag(const std::string& tag) {
    GameObject* closest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    const Vec3 self = transform().position();
    for (GameObject* o : world().findGameObjectsWithTag(tag).objects) {
        const Vec3 d = o->transform().position() - self;
        // Squared distances sort the same way as real ones and need no root.
        const float distance = glm::dot(d, d);
        if (distance < best) {
            best = distance;
            closest = o;
        }
    }
    return closest;
}

} // namespace Oskel

void lookAt::update() {
    if (GameObject* target = enemy.get()) faceTowards(transform(), target->transform().position());
}

void Target::start() {
    const auto found = world().findGameObjectsWithTag("Player");
    player = found.objects.empty() ? nullptr : found.objects.back();
}

void Target::update() {
    if (GameObject* target = player.get()) faceTowards(transform(), target->transform().position());
}

using OskelLookAt = Oskel::lookAt;
// Registered under a qualified name, since the other lookAt below takes the plain one.
PW_REGISTER_COMPONENT_NAMED(OskelLookAt, "Oskel.lookAt") {
    type.field("arrow", &OskelLookAt::arrow)
        .field("nextFire", &OskelLookAt::nextFire)
        .op("FindEnemy", &OskelLookAt::FindEnemy);
}

PW_REGISTER_COMPONENT(lookAt) { type.field("enemy", &lookAt::enemy); }

PW_REGISTER_COMPONENT(Target) { type.field("player", &Target::player); }

} // namespace pw
