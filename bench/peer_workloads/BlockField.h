// The level of workload w3, shared by the workloads and the crowd quality program: a 100 x 100
// floor with 50 boxes (half extents 0.5-2 x 1 x 0.5-2) at seeded random places within 45 units of
// the centre.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

#include <cmath>
#include <random>

namespace pw {

inline void buildBlockField(World& world, std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(0, 1), half(0.5f, 2.0f);
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->size = {100, 1, 100};
    for (int i = 0; i < 50; ++i) {
        GameObject& b = world.createObject("Block");
        float a = unit(rng) * 6.2831853f, r = 45 * std::sqrt(unit(rng));
        b.transform().setPosition({std::cos(a) * r, 1, std::sin(a) * r});
        b.addComponent<BoxCollider>()->size = {2 * half(rng), 2, 2 * half(rng)};
    }
}

} // namespace pw
