// Renders the mission scene into a PNG, to look at it without a display:
//   SDL_VIDEODRIVER=offscreen mission_shot OUT.png [storedLevel [seconds]]
// The scene starts the stored mission (default 0) and runs `seconds` (default 1) of play.

#include "platform/ads/HouseAdProvider.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

// Builds a world with its services by hand, loads the scene, steps it at a fixed 1/60 s while
// drawing into a hidden window, and saves the last picture. The stored level must be set before
// the scene loads. Exit code 2 means no output path, 1 a failed window, load or screenshot.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: mission_shot OUT.png [storedLevel [seconds]]\n");
        return 2;
    }
    const int level = argc >= 3 ? std::atoi(argv[2]) : 0;
    const float seconds = argc >= 4 ? float(std::atof(argv[3])) : 1.0f;
    namespace fs = std::filesystem;
    // The process id keeps runs going on at the same time out of each other's store.
    fs::path dir = fs::temp_directory_path() / fmt::format("pw-mission-shot-{}", getpid());
    {
        pw::World world;
        auto store = pw::Store::open(dir);
        store->setInt("Level", level);
        world.services().provide(store.get());
        pw::Input input(world);
        pw::Ui ui(world);
        pw::HouseAdProvider ads(world);
        pw::Screen screen(world, 1280, 720);
        pw::Window window;
        pw::WindowSettings settings;
        settings.hidden = true;
        settings.vsync = false;
        settings.title = "CrazyLevelScene";
        if (!window.open(settings)) return 1;
        screen.setSize(window.width(), window.height());
        ui.setScreenSize(window.width(), window.height());
        pw::SceneManager scenes(world, PELLWORTH_SOURCE_DIR "/scenes");
        if (!scenes.loadScene("CrazyLevelScene")) return 1;
        // 0.5 seconds gives 30 frames; zero or less still gives one, so there is a drawn frame to
        // save.
        for (int i = 0, n = std::max(1, int(seconds * 60)); i < n; ++i) {
            world.frame(1.0f / 60);
            window.present(world);
        }
        if (!window.screenshot(argv[1])) return 1;
        std::printf("%s: %d objects\n", argv[1], int(world.objectCount()));
        // Empties the world while the services declared after it still exist; at the closing brace
        // they are destroyed before it.
        world.clear();
    }
    fs::remove_all(dir);
    return 0;
}
