#pragma once
// The mission test world with physics and navigation, a ground player carrying `hide` and a
// "Player" collider, and granny carrying `chasing`, her catch volume (tag "Enemy2") and, when
// asked, a route of waypoint volumes (tag "WayPoint").

#include "characters/chasing.h"
#include "characters/enemymanager.h"
#include "characters/hide.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "tests/missions/MissionWorld.h"

#include <memory>
#include <vector>

namespace pw::test {

class GrannyWorld : public MissionWorld {
public:
    GrannyWorld() {
        for (const char* tag : {"Player", "Enemy", "Enemy2", "WayPoint", "undercollider", "soundcollider"})
            world.defineTag(tag);
        chasing::lastpoint = 0;
    }
    /// The scene goes before the physics and navigation services it is registered with.
    ~GrannyWorld() { world.clear(); }

    /// A static box collider (walls and floor for the navmesh).
    GameObject& box(const char* name, Vec3 at, Vec3 size) {
        GameObject& o = object(name);
        o.transform().setPosition(at);
        o.addComponent<BoxCollider>()->size = size;
        return o;
    }
    /// The ground player of the director, with hide and a sphere collider tagged "Player".
    hide& addPlayer(Vec3 at) {
        GameObject& p = *director->m_groundPlayer;
        p.setTag("Player");
        p.transform().setPosition(at);
        p.addComponent<SphereCollider>()->radius = 0.4f;
        playerHide = p.addComponent<hide>();
        return *playerHide;
    }
    /// Granny: chasing and her catch volume on one object, a model child with a head child.
    chasing& addGranny(Vec3 at, bool withAgent = false) {
        GameObject& g = object("Granny");
        g.setTag("Enemy2");
        g.transform().setPosition(at);
        auto* volume = g.addComponent<SphereCollider>();
        volume->isTrigger = true;
        volume->radius = 0.6f;
        GameObject& model = object("Model", &g);
        object("CamPoint", &model).transform().setLocalPosition({0, 2, -2});
        if (withAgent) g.addComponent<NavAgent>()->speed = 4;
        granny = g.addComponent<chasing>();
        granny->mainmodal = &model;
        return *granny;
    }
    /// A route whose children are trigger volumes tagged "WayPoint".
    GameObject& addRoute(const char* name, const std::vector<Vec3>& points) {
        GameObject& route = object(name);
        int i = 0;
        for (Vec3 p : points) {
            GameObject& w = object(fmt::format("{}_{}", name, i++).c_str(), &route);
            w.setTag("WayPoint");
            w.transform().setPosition(p);
            auto* c = w.addComponent<BoxCollider>();
            c->isTrigger = true;
            c->size = {1, 2, 1};
        }
        return route;
    }
    /// The collider of route point `i` (to deliver a contact by hand).
    static Collider& pointVolume(GameObject& route, int i) {
        return *route.transform().child(std::size_t(i)).gameObject().getComponent<Collider>();
    }

    PhysicsWorld physics{world};
    NavMesh nav{world, NavSettings{0.4f, 1.8f, 0.4f, 45, 0.2f, 0.1f, 64}};
    hide* playerHide = nullptr;
    chasing* granny = nullptr;
};

} // namespace pw::test
