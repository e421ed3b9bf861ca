// pellworth: the game's executable. See App.h and ARCHITECTURE.md ("The command line").
//
// In the browser the page owns the frame loop: the app starts, then the page calls one frame per
// animation frame. A headless run (fixed steps) goes as fast as it can instead: the page calls
// back at once, each call plays frames for 40 ms, and a frame is drawn once a second.
// When the run ends the page's Module.onGameExit gets the exit code.

#include "app/App.h"
#include "app/AppOptions.h"

#include <iostream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <chrono>
#include <memory>

namespace {

std::unique_ptr<pw::App> g_app;

using Clock = std::chrono::steady_clock;
Clock::time_point g_lastDraw;

void browserFrame() {
    std::optional<int> code;
    if (!g_app->fixedStep()) {
        code = g_app->step();
    } else {
        const auto now = Clock::now();
        const auto until = now + std::chrono::milliseconds(40);
        const bool draw = now - g_lastDraw >= std::chrono::milliseconds(1000);
        if (draw) g_lastDraw = now;
        code = g_app->step(draw);
        while (!code && Clock::now() < until) code = g_app->step(false);
    }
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
    if (g_app->fixedStep()) emscripten_set_main_loop_timing(EM_TIMING_SETIMMEDIATE, 0);
    return 0;
#else
    pw::App app(std::move(options));
    return app.run();
#endif
}
