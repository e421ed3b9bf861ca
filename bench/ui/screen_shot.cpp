// Renders a scene at a window size into a PNG, with the banner up at the bottom as the game shows
// it, to look at the layout of its screens without a display:
//   SDL_VIDEODRIVER=offscreen screen_shot OUT.png SCENE WIDTH HEIGHT [seconds [storedLevel]]
// The store starts with the ad question answered; `seconds` (default 1) of play run first.

#include "platform/ads/HouseAdProvider.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/nav/NavMesh.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv) {
    // The program name and the four required arguments make argc 5. Wrong usage exits with 2,
    // which sets it apart from the 1 of a window, scene or capture that fails.
    if (argc < 5) {
        std::fprintf(stderr, "usage: screen_shot OUT.png SCENE WIDTH HEIGHT [seconds [storedLevel]]\n");
        return 2;
    }
    const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
    const float seconds = argc >= 6 ? float(std::atof(argv[5])) : 1.0f;
    const int level = argc >= 7 ? std::atoi(argv[6]) : 0;
    namespace fs = std::filesystem;
    // The process id in the name keeps runs going side by side out of each other's store.
    fs::path dir = fs::temp_directory_path() / fmt::format("pw-screen-shot-{}", getpid());
    int code = 0;
    {
        // Declared first in the block, so it is destroyed last, after the systems built on it.
        pw::World world;
        auto store = pw::Store::open(dir);
        store->setInt("AdConsent", 1);
        store->setInt("Level", level);
        // Provided ahead of the scene, whose components look the store up through the world's
        // services.
        world.services().provide(store.get());
        pw::Input input(world);
        pw::Ui ui(world);
        pw::HouseAdProvider ads(world, pw::HouseAdSettings{.headless = false, .minInterstitialInterval = 30});
        pw::AudioSettings audioSettings;
        audioSettings.directory = PELLWORTH_SOURCE_DIR "/assets/audio";
        audioSettings.openDevice = false;
        pw::AudioSystem audio(world, audioSettings);
        pw::AnimationSettings animationSettings;
        animationSettings.directory = PELLWORTH_SOURCE_DIR "/assets/anim";
        pw::AnimationSystem animation(world, animationSettings);
        pw::PhysicsWorld physics(world);
        pw::NavMesh nav(world, pw::NavSettings{});
        pw::Screen screen(world, width, height);
        pw::Window window;
        pw::WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.hidden = true;
        settings.vsync = false;
        settings.pauseWhenUnfocused = false;
        settings.title = argv[2];
        if (!window.open(settings)) return 1;
        // The sizes are read back from the opened window, not taken from the arguments, so the
        // screen and the UI agree with the surface being captured.
        screen.setSize(window.width(), window.height());
        ui.setScreenSize(window.width(), window.height());
        pw::SceneManager scenes(world, PELLWORTH_SOURCE_DIR "/scenes");
        if (!scenes.loadScene(argv[2])) return 1;
        ads.showBanner(6);
        // Sixty frames make a second: 0.5 gives 30. Zero, a negative or 0.01 (0.6, cut to 0) still
        // gives one frame, so something has been presented before the capture.
        for (int i = 0, n = std::max(1, int(seconds * 60)); i < n; ++i) {
            // A fixed step, not the wall clock, so the same arguments play the same stretch of
            // game time on a slow machine.
            world.frame(1.0f / 60);
            window.present(world, &ui.drawList());
        }
        // A failed capture sets the code instead of returning, so the clean-up below still runs.
        if (!window.screenshot(argv[1])) code = 1;
        else std::printf("%s: %s at %dx%d\n", argv[1], argv[2], window.width(), window.height());
        // Empties the world while the systems are still alive; they are destroyed before it when
        // the block ends.
        world.clear();
    }
    // Comes after the block, once the store that uses the directory is gone.
    fs::remove_all(dir);
    return code;
}
