// Renders the in-code demo yard (a primitive figure, furniture, a car, the HUD) into a PNG:
//   SDL_VIDEODRIVER=offscreen render_demo render-demo.png [width height]
// PW_DEMO_CROWD=3000 renders the benchmark's crowd field instead.
// Runs under Xvfb as well.

#include "DemoScene.h"

#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: render_demo OUT.png [width height]\n");
        return 2;
    }
    int width = argc >= 4 ? std::atoi(argv[2]) : 1280, height = argc >= 4 ? std::atoi(argv[3]) : 720;
    pw::World world;
    pw::Screen screen(world, width, height);
    pw::Window window;
    pw::WindowSettings settings;
    settings.width = width;
    settings.height = height;
    settings.title = "Pellworth demo";
    settings.hidden = true;
    settings.vsync = false;
    if (!window.open(settings)) return 1;
    screen.setSize(window.width(), window.height());
    const char* crowd = std::getenv("PW_DEMO_CROWD");
    pw::DemoScene scene = crowd ? pw::buildCrowdScene(world, std::max(1, std::atoi(crowd)), window.width(), window.height())
                                : pw::buildDemoScene(world, window.width(), window.height());
    if (std::getenv("PW_DEMO_NO_SHADOWS")) scene.sun->shadows = false;
    for (int i = 0; i < 3; ++i) {
        world.frame(1.0f / 60.0f);
        window.present(world, &scene.ui);
    }
    if (!window.screenshot(argv[1])) return 1;
    std::printf("%s: %d x %d, %d draw calls, %s\n", argv[1], window.width(), window.height(), window.stats().drawCalls,
                window.glDescription().c_str());
    return 0;
}
