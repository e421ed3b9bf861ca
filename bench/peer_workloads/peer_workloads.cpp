// The workloads compared against another engine: each runs in its own process (so that its
// start-up and memory are its own), headless with fixed 1/60 s frames, 60 warm-up frames then
// 600 measured, and prints one JSON line.

#include "BlockField.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/SceneLibrary.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace pw;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmup = 60, kMeasured = 600;

double micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

long maxRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

struct Stats {
    double mean = 0, p50 = 0, p99 = 0;
};
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    for (double x : v) s.mean += x;
    s.mean /= double(v.size());
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.99))];
    return s;
}

/// Runs the frames and returns the measured frame times (us).
std::vector<double> run(World& world, const std::function<void()>& afterFrame = {}) {
    for (int i = 0; i < kWarmup; ++i) {
        world.frame(kDt);
        if (afterFrame) afterFrame();
    }
    std::vector<double> frames;
    frames.reserve(kMeasured);
    for (int i = 0; i < kMeasured; ++i) {
        auto t0 = Clock::now();
        world.frame(kDt);
        frames.push_back(micros(t0, Clock::now()));
        if (afterFrame) afterFrame();
    }
    return frames;
}

std::string frameFields(const std::vector<double>& f) {
    Stats s = stats(f);
    return fmt::format("\"frame_mean_us\": {:.1f}, \"frame_p50_us\": {:.1f}, \"frame_p99_us\": {:.1f}", s.mean, s.p50, s.p99);
}

// w1 -----------------------------------------------------------------------------------------------

/// Rotates its own position about the up axis by 1 rad/s.
class Spinner : public Component {
public:
    void update() override {
        float a = world().time().deltaTime;
        Vec3 p = transform().localPosition();
        float c = std::cos(a), s = std::sin(a);
        transform().setLocalPosition({p.x * c + p.z * s, p.y, -p.x * s + p.z * c});
        benchmark::DoNotOptimize(p);
    }
};

// w2 -----------------------------------------------------------------------------------------------

/// Walks its character mover round a circle, with gravity.
class CircleWalker : public Component {
public:
    Vec3 centre{0};
    float radius = 5, speed = 4, angle = 0;
    CharacterMover* mover = nullptr;
    void update() override {
        float dt = world().time().deltaTime;
        angle += speed / radius * dt;
        Vec3 target = centre + Vec3(std::cos(angle), 0, std::sin(angle)) * radius;
        Vec3 to = target - transform().position();
        to.y = 0;
        Vec3 v = glm::length(to) > 1e-4f ? glm::normalize(to) * speed : Vec3(0);
        mover->simpleMove(v);
    }
};

/// Counts what enters and leaves its trigger volume.
class AreaCounter : public Component {
public:
    static inline long enters = 0, exits = 0;
    void onTriggerEnter(Component&) override { ++enters; }
    void onTriggerExit(Component&) override { ++exits; }
};

// w4 -----------------------------------------------------------------------------------------------

/// A kinematic capsule walking its circle by its transform, once per physics step.
class KinematicWalker : public Component {
public:
    Vec3 centre{0};
    float radius = 4, speed = 4, angle = 0;
    void fixedUpdate() override {
        angle += speed / radius * world().time().fixedDeltaTime;
        transform().setPosition(centre + Vec3(std::cos(angle), 0, std::sin(angle)) * radius);
    }
};

struct ShotCounts {
    static inline long spawned = 0, hits = 0, expired = 0;
};

/// A projectile: flies straight, counts a hit on the first character it touches and ends there,
/// or runs out of life.
class Projectile : public Component {
public:
    Vec3 velocity{0};
    float life = 2;
    void fixedUpdate() override {
        const float dt = world().time().fixedDeltaTime;
        life -= dt;
        if (life <= 0) {
            ++ShotCounts::expired;
            world().destroy(gameObject());
            return;
        }
        transform().setPosition(transform().position() + velocity * dt);
    }
    void onTriggerEnter(Component& other) override {
        if (life <= 0 || !other.gameObject().getComponent<KinematicWalker>()) return;
        life = 0; // spent: a second character in the same step is not hit too
        ++ShotCounts::hits;
        world().destroy(gameObject());
    }
};

PW_REGISTER_COMPONENT_NAMED(Projectile, "W4Projectile") { type.field("velocity", &Projectile::velocity).field("life", &Projectile::life); }

/// Fires one projectile a physics step, from the "Projectile" template, in a seeded direction.
class Shooter : public Component {
public:
    std::mt19937* rng = nullptr;
    void fixedUpdate() override {
        std::uniform_real_distribution<float> turn(0, 6.2831853f);
        const float a = turn(*rng);
        GameObject* shot = world().instantiate("Projectile", transform().position(), Quat(1, 0, 0, 0));
        if (!shot) return;
        shot->getComponent<Projectile>()->velocity = Vec3(std::cos(a), 0, std::sin(a)) * 20.0f;
        ++ShotCounts::spawned;
    }
};

// the workloads (w3's field and its wanderers are in BlockField.h) --------------------------------

/// w0: an empty World: the engine's own start-up time and memory.
void w0(Clock::time_point start) {
    World world;
    world.frame(kDt);
    double startup = micros(start, Clock::now()) / 1000.0;
    auto f = run(world);
    std::printf("{\"wl\": \"w0\", \"build_us\": 0, %s, \"startup_ms\": %.2f, \"max_rss_kb\": %ld}\n", frameFields(f).c_str(),
                startup, maxRssKb());
}

/// w1: 10,000 objects, each spinning round the up axis: update dispatch and transforms.
void w1() {
    auto t0 = Clock::now();
    World world;
    for (int i = 0; i < 10000; ++i) {
        GameObject& o = world.createObject("o");
        o.transform().setLocalPosition({float(i % 100) - 50, 0, float(i / 100) - 50});
        o.addComponent<Spinner>();
    }
    double build = micros(t0, Clock::now());
    auto f = run(world);
    std::printf("{\"wl\": \"w1\", \"build_us\": %.0f, %s, \"max_rss_kb\": %ld}\n", build, frameFields(f).c_str(), maxRssKb());
}

/// w2: 500 spheres dropped onto a floor, 50 character movers walking circles, 50 trigger areas
/// counting who passes; one physics step a frame.
void w2() {
    auto t0 = Clock::now();
    World world;
    world.setFixedDeltaTime(kDt); // one physics step per frame
    PhysicsWorld physics(world);
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> jitter(-0.2f, 0.2f), unit(0, 1);
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->size = {100, 1, 100};
    for (int y = 0; y < 5; ++y)
        for (int z = 0; z < 10; ++z)
            for (int x = 0; x < 10; ++x) {
                GameObject& s = world.createObject("Sphere");
                s.transform().setPosition(
                    {(float(x) - 4.5f) * 1.2f + jitter(rng), 1 + float(y) * 1.2f + jitter(rng), (float(z) - 4.5f) * 1.2f + jitter(rng)});
                s.addComponent<SphereCollider>()->radius = 0.5f;
                s.addComponent<Rigidbody>();
            }
    for (int i = 0; i < 50; ++i) {
        GameObject& c = world.createObject("Walker");
        auto* walker = c.addComponent<CircleWalker>();
        walker->radius = 3 + 5 * unit(rng);
        float a = unit(rng) * 6.2831853f, r = 20 + 20 * unit(rng);
        walker->centre = {std::cos(a) * r, 0, std::sin(a) * r};
        walker->angle = unit(rng) * 6.2831853f;
        c.transform().setPosition(walker->centre + Vec3(std::cos(walker->angle), 0, std::sin(walker->angle)) * walker->radius);
        auto* m = c.addComponent<CharacterMover>();
        m->radius = 0.4f;
        m->height = 1.8f;
        m->center = {0, 0.9f, 0};
        walker->mover = m;
    }
    for (int i = 0; i < 50; ++i) {
        GameObject& t = world.createObject("Area");
        float a = unit(rng) * 6.2831853f, r = 15 * std::sqrt(unit(rng));
        t.transform().setPosition({std::cos(a) * r, 1.5f, std::sin(a) * r});
        auto* b = t.addComponent<BoxCollider>();
        b->size = {3, 3, 3};
        b->isTrigger = true;
        t.addComponent<AreaCounter>();
    }
    double build = micros(t0, Clock::now());
    std::vector<double> steps, f;
    for (int i = 0; i < kWarmup + kMeasured; ++i) {
        std::int64_t before = physics.stepCount();
        auto f0 = Clock::now();
        world.frame(kDt);
        double us = micros(f0, Clock::now());
        if (i < kWarmup) continue;
        f.push_back(us);
        if (physics.stepCount() != before) steps.push_back(physics.lastStepMicros());
    }
    Stats ps = stats(steps);
    std::printf("{\"wl\": \"w2\", \"build_us\": %.0f, %s, \"phys_mean_us\": %.1f, \"phys_p99_us\": %.1f, \"area_enters\": %ld, "
                "\"area_exits\": %ld, \"max_rss_kb\": %ld}\n",
                build, frameFields(f).c_str(), ps.mean, ps.p99, AreaCounter::enters, AreaCounter::exits, maxRssKb());
}

/// w3: the block field's navmesh baked, 1,000 path queries across it, then 200 agents wandering it.
void w3() {
    auto t0 = Clock::now();
    World world;
    PhysicsWorld physics(world);
    NavMesh nav(world, NavSettings{0.5f, 2.0f, 0.4f, 45, 0.25f, 0.1f, 256});
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> span(-45, 45);
    buildBlockField(world, rng);
    double build = micros(t0, Clock::now());
    nav.bake();
    double bake = nav.lastBakeMicros();
    auto q0 = Clock::now();
    long points = 0;
    int found = 0;
    for (int i = 0; i < 1000; ++i) {
        auto p = nav.findPath({span(rng), 0, span(rng)}, {span(rng), 0, span(rng)});
        if (p) points += long(p->points.size()), ++found;
    }
    double q = micros(q0, Clock::now());
    (void)addWanderers(world, rng, 200);
    auto f = run(world);
    std::printf("{\"wl\": \"w3\", \"build_us\": %.0f, %s, \"bake_us\": %.0f, \"q1000_us\": %.0f, \"q_mean_points\": %.2f, "
                "\"max_rss_kb\": %ld}\n",
                build, frameFields(f).c_str(), bake, q, found ? double(points) / found : 0.0, maxRssKb());
}

/// w4: a fight's load: 100 kinematic capsules walking circles on a 60 x 60 floor, 10 shooters each
/// firing a projectile (a trigger sphere made from a template) every physics step; a projectile
/// that touches a character is a hit and goes, the others expire after 2 s.
void w4() {
    auto t0 = Clock::now();
    World world;
    world.setFixedDeltaTime(kDt); // one physics step per frame
    PhysicsWorld physics(world);
    std::mt19937 rng(4);
    std::uniform_real_distribution<float> unit(0, 1), across(-27, 27);
    // The projectile is a template file, built the way a scene's spawner builds it.
    char dir[] = "/tmp/pw-w4-XXXXXX";
    if (!mkdtemp(dir)) {
        std::fprintf(stderr, "w4: cannot make a scratch directory\n");
        _exit(1);
    }
    const std::filesystem::path scenes = dir;
    std::filesystem::create_directories(scenes / "templates");
    std::ofstream(scenes / "build.json") << R"({"scenes": []})";
    std::ofstream(scenes / "templates" / "Projectile.json")
        << R"({"name": "Projectile", "components": [{"type": "SphereCollider", "fields": {"radius": 0.2, "isTrigger": true}},
                                                    {"type": "W4Projectile", "fields": {"life": 2}}]})";
    SceneLibrary library(scenes);
    world.setTemplateFactory([&](World& w, std::string_view name, Transform* parent) { return library.instantiate(w, name, parent); });
    GameObject& floor = world.createObject("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>()->size = {60, 1, 60};
    for (int i = 0; i < 100; ++i) {
        GameObject& c = world.createObject("Character");
        auto* walker = c.addComponent<KinematicWalker>();
        walker->radius = 2 + 4 * unit(rng);
        walker->centre = {across(rng), 0, across(rng)};
        walker->angle = unit(rng) * 6.2831853f;
        c.transform().setPosition(walker->centre + Vec3(std::cos(walker->angle), 0, std::sin(walker->angle)) * walker->radius);
        auto* capsule = c.addComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        c.addComponent<Rigidbody>()->isKinematic = true;
    }
    for (int i = 0; i < 10; ++i) {
        GameObject& s = world.createObject("Shooter");
        s.transform().setPosition({across(rng), 1, across(rng)});
        s.addComponent<Shooter>()->rng = &rng;
    }
    double build = micros(t0, Clock::now());
    std::vector<double> steps;
    long spawned = 0, hits = 0, expired = 0; // at the end of the warm-up: the counts cover the measured frames
    auto f = run(world, [&] {
        steps.push_back(physics.lastStepMicros());
        if (steps.size() == std::size_t(kWarmup)) spawned = ShotCounts::spawned, hits = ShotCounts::hits, expired = ShotCounts::expired;
    });
    steps.erase(steps.begin(), steps.begin() + kWarmup);
    Stats ps = stats(steps);
    std::printf("{\"wl\": \"w4\", \"build_us\": %.0f, %s, \"phys_mean_us\": %.1f, \"spawned\": %ld, \"hits\": %ld, "
                "\"expired\": %ld, \"live\": %d, \"max_rss_kb\": %ld}\n",
                build, frameFields(f).c_str(), ps.mean, ShotCounts::spawned - spawned, ShotCounts::hits - hits,
                ShotCounts::expired - expired, physics.objectCount(), maxRssKb());
    std::filesystem::remove_all(scenes);
}

} // namespace

int main(int argc, char** argv) {
    Log::setEchoToStderr(false);
    std::vector<std::string> only(argv + 1, argv + argc);
    const char* names[] = {"w0", "w1", "w2", "w3", "w4"};
    for (const char* name : names) {
        if (!only.empty() && std::find(only.begin(), only.end(), name) == only.end()) continue;
        std::fflush(stdout);
        auto start = Clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            std::string n = name;
            if (n == "w0") w0(start);
            if (n == "w1") w1();
            if (n == "w2") w2();
            if (n == "w3") w3();
            if (n == "w4") w4();
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "peer_workloads: %s failed\n", name);
            return 1;
        }
    }
    return 0;
}
