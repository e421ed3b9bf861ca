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

#include "platform/core/World.h"
#include "platform/store/Store.h"
#include "platform/ui/Ui.h"

#include <fmt/format.h>

#include <chrono>
#include <memory>
#include <string>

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

// The page's look at the running game (app/web/page.js): the stored progress and where a button
// is, so that the browser test checks what the player would see and taps where a finger would.
extern "C" {

/// The stored integer under `key`, or -1 when the store has no such key (or no game runs).
EMSCRIPTEN_KEEPALIVE int pellworth_stored_int(const char* key) {
    pw::World* world = g_app ? g_app->world() : nullptr;
    pw::Store* store = world ? world->services().get<pw::Store>() : nullptr;
    return store && store->hasKey(key) ? store->getInt(key) : -1;
}

/// "x y" of the point a finger must press on the UI object of that name or path, in the canvas's
/// drawing pixels; otherwise the reason it cannot be pressed now.
EMSCRIPTEN_KEEPALIVE const char* pellworth_tap_point(const char* nameOrPath) {
    static std::string answer;
    pw::World* world = g_app ? g_app->world() : nullptr;
    pw::Ui* ui = world ? world->services().get<pw::Ui>() : nullptr;
    pw::GameObject* object = ui ? world->find(nameOrPath) : nullptr;
    if (!object) {
        answer = fmt::format("no active object {}", nameOrPath);
        return answer.c_str();
    }
    std::string why;
    if (auto p = ui->tapPoint(*object, &why)) answer = fmt::format("{} {}", p->x, p->y);
    else answer = why;
    return answer.c_str();
}

/// "x y z" of the object of that name or path in the world, or the reason there is none.
EMSCRIPTEN_KEEPALIVE const char* pellworth_position(const char* nameOrPath) {
    static std::string answer;
    pw::World* world = g_app ? g_app->world() : nullptr;
    pw::GameObject* object = world ? world->find(nameOrPath) : nullptr;
    if (!object) {
        answer = fmt::format("no active object {}", nameOrPath);
        return answer.c_str();
    }
    const pw::Vec3 p = object->transform().position();
    answer = fmt::format("{} {} {}", p.x, p.y, p.z);
    return answer.c_str();
}

} // extern "C"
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
