#pragma once
// The windowed frontend: the SDL window and GL renderer of platform/render behind the app's
// Frontend seam. It also serves headless screenshots (a hidden offscreen window, fixed frames).

#include "app/Frontend.h"

#include <memory>
#include <string>

namespace pw {

class Screen;
class Store;
class Window;
class World;

struct WindowFrontendSettings {
    bool hidden = false;        ///< no visible window: screenshots of a headless run
    float fixedFrameSeconds = 0; ///< > 0: a fixed frame time instead of the wall clock
};

class WindowFrontend final : public Frontend {
public:
    /// Opens the window; check opened(). Full screen comes from the store's "FullScreen" key.
    WindowFrontend(World& world, Store* store, WindowFrontendSettings settings);
    ~WindowFrontend() override;

    [[nodiscard]] bool opened() const { return opened_; }
    bool pumpEvents(World& world) override;
    void present(World& world) override;
    float frameSeconds() override;
    /// Writes the last presented frame as a PNG.
    [[nodiscard]] bool screenshot(const std::string& path) const;

private:
    std::unique_ptr<Screen> screen_; // outlives the window
    std::unique_ptr<Window> window_;
    WindowFrontendSettings settings_;
    bool opened_ = false;
};

} // namespace pw
