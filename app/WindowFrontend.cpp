#include "app/WindowFrontend.h"

#include "platform/audio/AudioSystem.h"
#include "platform/core/World.h"
#include "platform/render/Screen.h"
#include "platform/render/Window.h"
#include "platform/store/Store.h"

namespace pw {

namespace {
constexpr std::string_view kFullScreenKey = "FullScreen"; // the main menu's setting, 0 or 1
}

WindowFrontend::WindowFrontend(World& world, Store* store, WindowFrontendSettings settings)
    : screen_(std::make_unique<Screen>(world)), window_(std::make_unique<Window>()), settings_(settings) {
    WindowSettings s;
    s.hidden = settings.hidden;
    s.vsync = !settings.hidden;
    // A page must not block: the browser stops its frames itself while the tab is hidden.
#ifdef __EMSCRIPTEN__
    s.pauseWhenUnfocused = false;
#else
    s.pauseWhenUnfocused = !settings.hidden;
#endif
    s.fullscreen = store && !settings.hidden && store->getInt(kFullScreenKey) != 0;
    opened_ = window_->open(s);
    if (!opened_) return;
    // F11 and the menu's setting keep the store and the window in step.
    window_->setFullscreenHandler([store](bool on) {
        if (store) store->setInt(kFullScreenKey, on ? 1 : 0);
    });
    world.app().setFullScreenHandler([this](bool on) {
        if (window_->fullscreen() != on) window_->setFullscreen(on);
    });
    // Losing focus stops the loop (the window waits for focus) and the sound, and saves progress.
    window_->setFocusHandler([&world, store](bool focused) {
        if (auto* audio = world.services().get<AudioSystem>()) audio->setPaused(!focused);
        if (!focused && store) store->commit();
    });
}

WindowFrontend::~WindowFrontend() = default;

bool WindowFrontend::pumpEvents(World& world) { return window_->pumpEvents(world); }

void WindowFrontend::present(World& world) { window_->present(world); }

float WindowFrontend::frameSeconds() {
    float wall = window_->frameSeconds();
    return settings_.fixedFrameSeconds > 0 ? settings_.fixedFrameSeconds : wall;
}

bool WindowFrontend::screenshot(const std::string& path) const { return window_->screenshot(path); }

} // namespace pw
