// What the crowd settings that save frame time cost the agents: the scene of workload w3 (a
// 100 x 100 floor, 50 blocks, 200 agents wandering at 5 units/s) run with several seeds, once with
// every agent avoiding and looking for shortcuts every frame and once with the defaults. Prints,
// per setting, the frame time, how often two agents touch, the closest they came, how many
// destinations they reached, their mean speed and a fingerprint of where they ended (the same
// settings on one thread or several must end in the same places). Touching pairs come in bursts
// (a pair pressed together for a while), so their standard error over the seeds is printed too:
// compare two builds with many seeds (48 or more). Usage: nav_crowd_quality [seeds]

#include "BlockField.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

using namespace pw;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 660;

struct Outcome {
    double frameUs = 0, touchesPerFrame = 0, closest = 1e9, speed = 0;
    long arrivals = 0;
    std::uint64_t fingerprint = 0;
};

/// FNV-1a over the bits of the final positions: any difference in any agent changes it.
std::uint64_t fingerprintOf(const std::vector<NavAgent*>& agents) {
    std::uint64_t h = 1469598103934665603ull;
    for (NavAgent* a : agents) {
        const Vec3 p = a->transform().position();
        for (float c : {p.x, p.y, p.z}) {
            std::uint32_t bits = 0;
            std::memcpy(&bits, &c, sizeof bits);
            h = (h ^ bits) * 1099511628211ull;
        }
    }
    return h;
}

Outcome runOnce(unsigned seed, NavSettings settings) {
    World world;
    PhysicsWorld physics(world);
    NavMesh nav(world, settings);
    std::mt19937 rng(seed);
    buildBlockField(world, rng);
    nav.bake();
    std::vector<Wanderer*> wanderers = addWanderers(world, rng, 200);
    std::vector<NavAgent*> agents;
    for (Wanderer* w : wanderers) agents.push_back(w->agent);
    Outcome out;
    long touches = 0, samples = 0;
    for (int f = 0; f < kFrames; ++f) {
        auto t0 = Clock::now();
        world.frame(kDt);
        if (f < 60) continue; // warm-up, as in the workload
        out.frameUs += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        std::vector<Vec3> at;
        for (NavAgent* a : agents) at.push_back(a->transform().position());
        for (std::size_t i = 0; i < at.size(); ++i) {
            out.speed += glm::length(agents[i]->velocity());
            ++samples;
            for (std::size_t j = i + 1; j < at.size(); ++j) {
                float d = glm::length(Vec3(at[i].x - at[j].x, 0, at[i].z - at[j].z));
                out.closest = std::min(out.closest, double(d));
                if (d < agents[i]->radius + agents[j]->radius) ++touches;
            }
        }
    }
    for (Wanderer* w : wanderers) out.arrivals += w->arrivals;
    out.fingerprint = fingerprintOf(agents);
    out.frameUs /= kFrames - 60;
    out.touchesPerFrame = double(touches) / (kFrames - 60);
    out.speed /= double(samples);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    Log::setEchoToStderr(false);
    int seeds = argc > 1 ? std::max(std::atoi(argv[1]), 1) : 8;
    NavSettings base{0.5f, 2.0f, 0.4f, 45, 0.25f, 0.1f, 256};
    struct Variant {
        const char* name;
        int shortcutInterval;
        bool avoidOnlyOnCourse;
        int threads;
    };
    const Variant variants[] = {{"every agent, every frame", 1, false, 0},
                                {"shortcuts in turns", 8, false, 0},
                                {"avoid on course", 1, true, 0},
                                {"defaults (both)", base.shortcutInterval, base.avoidOnlyOnCourse, base.threads},
                                {"defaults on one thread", base.shortcutInterval, base.avoidOnlyOnCourse, 1}};
    for (const Variant& v : variants) {
        NavSettings s = base;
        s.shortcutInterval = v.shortcutInterval;
        s.avoidOnlyOnCourse = v.avoidOnlyOnCourse;
        s.threads = v.threads;
        Outcome sum;
        sum.closest = 1e9;
        std::vector<double> touching; // per seed: touching pairs are bursty, so their spread is printed

        for (int seed = 1; seed <= seeds; ++seed) {
            Outcome o = runOnce(unsigned(seed), s);
            sum.frameUs += o.frameUs / seeds;
            sum.touchesPerFrame += o.touchesPerFrame / seeds;
            touching.push_back(o.touchesPerFrame);
            sum.speed += o.speed / seeds;
            sum.arrivals += o.arrivals;
            sum.closest = std::min(sum.closest, o.closest);
            sum.fingerprint = sum.fingerprint * 31 + o.fingerprint;
        }
        double var = 0;
        for (double t : touching) var += (t - sum.touchesPerFrame) * (t - sum.touchesPerFrame);
        const double stdErr = seeds > 1 ? std::sqrt(var / (seeds - 1) / seeds) : 0.0;
        fmt::print("{{\"variant\": \"{}\", \"seeds\": {}, \"frame_mean_us\": {:.1f}, \"touching_pairs_per_frame\": {:.3f}, "
                   "\"touching_pairs_stderr\": {:.3f}, \"closest\": {:.3f}, \"arrivals\": {}, \"mean_speed\": {:.3f}, "
                   "\"fingerprint\": \"{:016x}\"}}\n",
                   v.name, seeds, sum.frameUs, sum.touchesPerFrame, stdErr, sum.closest, sum.arrivals, sum.speed, sum.fingerprint);
    }
    return 0;
}
