#pragma once
// A World with the physics service and helpers to build bodies in code.

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw::test {

/// Writes down every physics event its object receives, as "enter:Other", "exit:Other", ...
class Recorder : public Component {
public:
    std::vector<std::string> log;
    std::vector<ControllerHit> hits;
    std::vector<Collision> collisions;
    void onTriggerEnter(Component& other) override { log.push_back("enter:" + other.gameObject().name()); }
    void onTriggerExit(Component& other) override { log.push_back("exit:" + other.gameObject().name()); }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(c);
        log.push_back("collide:" + c.other->name());
    }
    void onControllerColliderHit(const ControllerHit& h) override { hits.push_back(h); }
    [[nodiscard]] int count(const std::string& entry) const { return int(std::count(log.begin(), log.end(), entry)); }
};

/// A World with physics and builders; tests that need several worlds make several labs.
class Lab {
public:
    Lab() { Log::setEchoToStderr(false); }

    World world;
    PhysicsWorld physics{world};

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }
    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(pos);
        auto* c = o.addComponent<BoxCollider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    GameObject& sphere(const std::string& name, Vec3 pos, float radius, bool body) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(pos);
        o.addComponent<SphereCollider>()->radius = radius;
        if (body) o.addComponent<Rigidbody>();
        return o;
    }
    GameObject& floor() { return box("Floor", {0, -0.5f, 0}, {100, 1, 100}); }
    /// A 1.8 unit tall capsule of radius 0.4 whose feet are at the object's origin.
    GameObject& mover(const std::string& name, Vec3 feet) {
        GameObject& o = world.createObject(name);
        o.transform().setPosition(feet);
        auto* m = o.addComponent<CharacterMover>();
        m->radius = 0.4f;
        m->height = 1.8f;
        m->center = {0, 0.9f, 0};
        return o;
    }
};

class PhysicsFixture : public ::testing::Test, public Lab {};

} // namespace pw::test
