// Workload w3, shared by the workloads and the crowd quality program: a 100 x 100 floor with 50
// boxes (half extents 0.5-2 x 1 x 0.5-2) at seeded random places within 45 units of the centre,
// and the agents that wander it at 5 units/s, picking a new random point on arrival.
#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/Collider.h"

#include <cmath>
#include <random>
#include <vector>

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

/// Walks its agent to random points of the field, one after another.
class Wanderer : public Component {
public:
    NavAgent* agent = nullptr;
    std::mt19937* rng = nullptr;
    long arrivals = 0;
    void update() override {
        if (!agent->hasPath() && !agent->pathPending()) pick();
        else if (agent->remainingDistance() < 0.5f) ++arrivals, pick();
    }
    void pick() {
        std::uniform_real_distribution<float> d(-45, 45);
        agent->setDestination({d(*rng), 0, d(*rng)});
    }
};

/// `count` wandering agents at seeded random places of the field.
inline std::vector<Wanderer*> addWanderers(World& world, std::mt19937& rng, int count) {
    std::uniform_real_distribution<float> span(-45, 45);
    std::vector<Wanderer*> out;
    for (int i = 0; i < count; ++i) {
        GameObject& o = world.createObject("Agent");
        o.transform().setPosition({span(rng), 0, span(rng)});
        auto* a = o.addComponent<NavAgent>();
        a->speed = 5;
        auto* w = o.addComponent<Wanderer>();
        w->agent = a;
        w->rng = &rng;
        out.push_back(w);
    }
    return out;
}

} // namespace pw
