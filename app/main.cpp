// pellworth: the game's executable. See App.h and ARCHITECTURE.md ("The command line").
//
// In the browser the page owns the frame loop: the app starts, then the page calls one frame per
// animation frame, or, in a headless run (fixed steps), as many as fit in a display frame. When
// the run ends the page's Module.onGameExit gets the exit code.

#include "app/App.h"
#include "app/AppOptions.h"

#include <iostream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <chrono>
#include <memory>

namespace {

std::unique_ptr<pw::App> g_app;

void browserFrame() {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::milliseconds(12);
    std::optional<int> code;
    do {
        code = g_app->step();
    } while (!code && g_app->fixedStep() && Clock::now() < until);
    if (!code) return;
    emscripten_cancel_main_loop();
    const int exit = g_app->finish(*code);
    g_app.reset();
    EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, exit);
}

} // namespace
#endif

int main(int argc, char** argv) {
    pw::AppOptions options;
    if (auto code = pw::parseOptions(argc, argv, options, std::cout, std::cerr)) return *code;
#ifdef __EMSCRIPTEN__
    g_app = std::make_unique<pw::App>(std::move(options));
    if (auto code = g_app->start()) {
        g_app.reset();
        EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, *code);
        return *code;
    }
    emscripten_set_main_loop(browserFrame, 0, false);
    return 0;
#else
    pw::App app(std::move(options));
    return app.run();
#endif
}
