/*
 * Lays prints by measuring how far the chosen character moves between frames. update() derives a
 * ground speed, picks a gait and calls drawFootprint, which places one print and starts trails()
 * to hold back the next. allowTrail is the shared gate: it also applies to prints requested
 * through the op, so a request during the pause is dropped.
 */
#include "player/FootprintSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "util/ChosenCharacter.h"

namespace pw {

Vec3 footprintPoint(Vec3 position, Quat facing, bool leftFoot) {
    Vec3 right = facing * kRight;
    // Flattening shortens the vector when the character rolls, hence the division by its length:
    // at 60 degrees of roll it is 0.5 long, and the offset would shrink from 0.33 to 0.165.
    right.y = 0;
    const float length = glm::length(right);
    // Facing straight up or down has no level right: the character's yaw is unknown, world x it is.
    right = length > 1e-4f ? right / length : kRight;
    return position + (leftFoot ? -right : right) * FootprintSystem::kFootOffset;
}

Quat footprintRotation(Quat facing) {
    const float yaw = quatToEuler(facing).y;
    return eulerToQuat({0, yaw + 180, 0});
}

// The match is exact, including case. An unknown text after a running print gives 0.3 again, and
// before the first print it gives 0.
float footprintPause(const std::string& state, float last) {
    if (state == "Walking") return 0.5f;
    if (state == "Running") return 0.3f;
    return last;
}

void FootprintSystem::start() { position_ = chosenCharacter(); }

// The first call uses the logging lookup and later calls the silent one. An empty result means no
// list entry fits the choice; an entry may also hold a null reference.
GameObject* FootprintSystem::character() {
    const int position = position_;
    if (checked_) {
        const auto entry = chosenEntry(players.size(), position);
        return entry ? players[*entry].get() : nullptr;
    }
    // Said once: the character is looked up every frame.
    checked_ = true;
    const auto entry =
        chosenEntryLogged(fmt::format("FootprintSystem {}", gameObject().path()), "players", players.size(), position);
    if (!entry) return nullptr;
    return players[*entry].get();
}

void FootprintSystem::update() {
    GameObject* who = character();
    if (!who || !who->activeInHierarchy()) {
        // Forgets the old position, so a character that reappears elsewhere is not measured as
        // having run there in one frame.
        hasLast_ = false;
        return;
    }
    const Vec3 at = who->transform().position();
    const float dt = world().time().deltaTime;
    // Needs an earlier position, and a dt above 0 because the speed divides by it.
    if (hasLast_ && dt > 0) {
        // Height is left out, so falling does not count as walking. Moving 0.05 units in 0.02 s
        // gives 2.5 units/s, which is "Walking" with the default runSpeed.
        const float speed = glm::length(Vec3(at.x - last_.x, 0, at.z - last_.z)) / dt;
        if (speed >= kMinWalkSpeed && allowTrail) drawFootprint(speed >= runSpeed ? "Running" : "Walking");
    }
    last_ = at;
    hasLast_ = true;
}

void FootprintSystem::drawFootprint(const std::string& state) {
    GameObject* who = character();
    if (!who) {
        logWarning("FootprintSystem {}: no character in players to leave prints", gameObject().path());
        return;
    }
    if (!allowTrail) return;
    if (!footprint) {
        logWarning("FootprintSystem {}: footprint is not set", gameObject().path());
        return;
    }
    // foot names the side due next: 0 lays a right print and becomes 1, then 1 lays a left one. It
    // flips before the print is created, so a failed instantiate still uses up a side.
    const bool left = foot != 0;
    foot = left ? 0 : 1;
    const Quat facing = who->transform().rotation();
    const Vec3 at = footprintPoint(who->transform().position(), facing, left);
    if (GameObject* print = world().instantiate(footprint.name, at, footprintRotation(facing))) {
        // A lifetime of 0 or less sets no timed removal.
        if (printLifetime > 0) world().destroy(*print, printLifetime);
        world().events().emit("footprint", {{"foot", left ? "left" : "right"}, {"by", who->name()}, {"at", {at.x, at.y, at.z}}});
    }
    time = footprintPause(state, time);
    startSequence(trails(time));
}

Sequence FootprintSystem::trails(float seconds) {
    allowTrail = false;
    co_await wait(seconds);
    allowTrail = true;
}

PW_REGISTER_COMPONENT(FootprintSystem) {
    type.field("footprint", &FootprintSystem::footprint)
        .field("players", &FootprintSystem::players)
        .field("runSpeed", &FootprintSystem::runSpeed)
        .field("printLifetime", &FootprintSystem::printLifetime)
        .op("drawFootprint", &FootprintSystem::drawFootprint);
}

} // namespace pw
