#pragma once
// Window: the game's desktop window (SDL2) and its GL renderer. It feeds SDL's events to the
// input queue (keys, the mouse as finger 0, touches, a game controller's left stick and A / B),
// keeps the screen size of the UI and the cameras current, draws each frame, and takes
// screenshots. F11 toggles full screen; losing focus pauses the loop until the window gets it back.
//
//   pw::Window window;
//   if (!window.open({.width = 1280, .height = 720})) ...;   // logs why
//   while (window.pumpEvents(world)) { world.frame(window.frameSeconds()); window.present(world); }
//
// No SDL or GL type appears here.

#include "platform/render/Renderer.h"

#include <functional>
#include <memory>
#include <string>

namespace pw {

class Input;
class World;

struct WindowSettings {
    int width = 1280;   ///< window size, screen points
    int height = 720;
    std::string title = "Pellworth";
    bool fullscreen = false;
    bool hidden = false; ///< no visible window (render tests, screenshots)
    bool vsync = true;
    /// While the window is out of focus pumpEvents waits for it to come back (the game stops).
    bool pauseWhenUnfocused = true;
    /// Skip GL ES and take desktop GL 3.3 core straight away (the fallback, for its tests).
    bool desktopGl = false;
    RendererSettings renderer;
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Opens the window with a GL ES 3.0 context (or GL 3.3 core when ES is missing) and the
    /// renderer; false and a log line when SDL, the context or the renderer cannot start.
    [[nodiscard]] bool open(const WindowSettings& settings = {});
    void close();
    [[nodiscard]] bool isOpen() const;

    /// Hands the pending events to `input` (may be null); false once the player closed the window.
    /// Blocks, while the window is unfocused, until focus returns (see pauseWhenUnfocused).
    [[nodiscard]] bool pumpEvents(Input* input);
    /// The same with the World's Input service; also passes the screen size to its Ui and Screen.
    [[nodiscard]] bool pumpEvents(World& world);
    /// Draws the World's cameras and `ui` on top, and shows the frame.
    void present(const World& world, const UiDrawList* ui);
    /// The same with the World's Ui service's draw list (none: the scene only).
    void present(World& world);
    /// Real seconds since the previous call (the first: 1/60), at most 0.1 so a stall is not a leap.
    [[nodiscard]] float frameSeconds();

    /// Writes the last presented frame as a PNG; false (and a log line) when it cannot.
    [[nodiscard]] bool screenshot(const std::string& path) const;

    void setFullscreen(bool on);
    [[nodiscard]] bool fullscreen() const;
    [[nodiscard]] bool focused() const;
    /// Drawable size in pixels.
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;

    /// Called with false when the window loses focus (pause audio, commit the store) and true when it regains it.
    void setFocusHandler(std::function<void(bool focused)> handler);
    /// Called after F11 or setFullscreen changed the mode (save it in the store).
    void setFullscreenHandler(std::function<void(bool fullscreen)> handler);

    [[nodiscard]] const RenderStats& stats() const;
    [[nodiscard]] Renderer* renderer();
    /// "OpenGL ES 3.2 Mesa ... | llvmpipe ..."
    [[nodiscard]] std::string glDescription() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace pw
