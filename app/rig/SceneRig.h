/*
 * Builds a complete set of services around a World, for code that loads real scenes without the
 * app. The constructor opens an empty store, lets the caller fill it, and then creates the
 * services, ending with the scene manager; the destructor takes everything down in an order that
 * matters. Between the two, callers load scenes through the scene manager and advance the world
 * with frames().
 */
#pragma once
// The app's services around one World, as `pellworth --headless` creates them, with a store in a
// scratch directory: what the benchmarks and the in-process tests of real scenes load them into.

#include "platform/ads/HouseAdProvider.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace pw {

struct SceneRig {
    /// `name` tells the scratch directories of different benchmarks apart; `seed` fills the store
    /// before any service sees it.
    explicit SceneRig(const std::string& name, const std::function<void(Store&)>& seed = {}) {
        // This setting and the reset below act on static state, which outlives a rig: the echo
        // stays off after the rig is destroyed.
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        // The process id keeps runs in parallel apart. Two rigs alive in one process need
        // different names, or the second deletes the first one's directory.
        dir = std::filesystem::temp_directory_path() / fmt::format("pw-{}-rig-{}", name, getpid());
        std::filesystem::remove_all(dir);
        store = Store::open(dir);
        if (seed) seed(*store);
        // Provided before the other services are built, so that the store is already there when
        // they are created.
        world.services().provide(store.get());
        input = std::make_unique<Input>(world);
        ui = std::make_unique<Ui>(world);
        ads = std::make_unique<HouseAdProvider>(world);
        AudioSettings a;
        a.directory = PELLWORTH_SOURCE_DIR "/assets/audio";
        audio = std::make_unique<AudioSystem>(world, a);
        AnimationSettings n;
        n.directory = PELLWORTH_SOURCE_DIR "/assets/anim";
        animation = std::make_unique<AnimationSystem>(world, n);
        physics = std::make_unique<PhysicsWorld>(world);
        nav = std::make_unique<NavMesh>(world, NavSettings{});
        scenes = std::make_unique<SceneManager>(world, PELLWORTH_SOURCE_DIR "/scenes");
    }
    ~SceneRig() {
        // The world is cleared while the other services still exist, so objects are not left to be
        // destroyed after the systems they use. The services then go in the reverse order of their
        // creation, and the store closes before its directory is removed.
        scenes.reset();
        world.clear();
        nav.reset();
        physics.reset();
        animation.reset();
        audio.reset();
        ads.reset();
        ui.reset();
        input.reset();
        store.reset();
        std::filesystem::remove_all(dir);
    }
    SceneRig(const SceneRig&) = delete;
    SceneRig& operator=(const SceneRig&) = delete;

    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }

    std::filesystem::path dir;
    // Declared ahead of the services built on it, so that it is also destroyed after them.
    World world;
    std::unique_ptr<Store> store;
    std::unique_ptr<Input> input;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<NavMesh> nav;
    std::unique_ptr<Ui> ui;
    std::unique_ptr<HouseAdProvider> ads;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<AnimationSystem> animation;
    std::unique_ptr<SceneManager> scenes;
};

} // namespace pw
