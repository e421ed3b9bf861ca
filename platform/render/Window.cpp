/*
 * Owns the SDL window, its GL context and the renderer, and drives one frame of the game's loop at
 * a time. Events go from SDL's queue through one handler, which updates the shared state in Impl
 * and forwards keys, touches and stick values to the input queue. After pumping, the drawable size
 * is passed to the UI and the cameras' screen, so the next present draws at the size they were
 * told. Opening tries one GL flavour after another, and closing tears down in reverse order of
 * dependence. Focus state ties the parts together: it can block the pump and it restarts the frame
 * clock.
 */
#include "platform/render/Window.h"

#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/render/SdlInput.h"
#include "platform/ui/Ui.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <map>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines a macro for the address sanitizer while Clang answers through __has_feature. The
// Clang test is nested because a preprocessor without __has_feature could not parse the call in
// the same condition.
#define PW_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PW_LEAK_CHECKED 1
#endif
#endif
#ifdef PW_LEAK_CHECKED
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#endif

namespace pw {

#ifdef PW_LEAK_CHECKED
namespace {

// The GL driver keeps a few allocations until the process ends, and SDL unloads it when video
// stops, so the leak check at exit would see them from code that is gone, with no module name to
// suppress them by. In the sanitizer builds the driver's libraries stay loaded to the end: their
// leaks keep their names and cmake/lsan.supp suppresses them.
void keepGlDriverLoaded() {
    // Visits each loaded library; the callback returns 0 to keep the walk going, since a driver is
    // spread over several of them.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            // The main program is listed with an empty name, which is no library to hold on to.
            if (!name || !*name) return 0;
            for (const char* part : {"/dri/", "mesa", "gallium", "libglapi", "libEGL", "libGLX", "libGL.so", "libLLVM"}) {
                if (std::strstr(name, part)) {
                    // A second reference that is never dropped; RTLD_NOLOAD loads nothing new.
                    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                    break;
                }
            }
            return 0;
        },
        nullptr);
}

} // namespace
#endif

// Keeps the SDL types out of the header. Handlers and settings live here too, and close() leaves
// the handlers in place, so they carry over to the next open().
struct Window::Impl {
    WindowSettings settings;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<Renderer> renderer;
    bool sdlStarted = false;
    bool focused = true;
    bool fullscreen = false;
    // True between a left press and its release; motion and release are ignored without it, so
    // finger 0 never moves before it began.
    bool mouseDown = false;
    bool grabbed = false;
    bool cursorShown = true;
    // One value shared by all controllers. SDL reports each axis in its own event, so the other
    // axis has to be remembered here to queue a full vector.
    Vec2 stick{0};
    std::map<SDL_FingerID, int> fingers; ///< SDL finger -> the input's finger number (1, 2, ...)
    // Keyed by instance id, which the removal event carries, and owned: each entry is closed on
    // removal or in close().
    std::map<SDL_JoystickID, SDL_GameController*> controllers;
    std::function<void(bool)> onFocus;
    std::function<void(bool)> onFullscreen;
    std::chrono::steady_clock::time_point lastFrame{};
    bool hasLastFrame = false;
    RenderStats emptyStats;

    // SDL gives mouse positions in window points, while the UI works in drawable pixels. On a
    // display with 1280 points across 2560 pixels, x = 100 becomes 200.
    [[nodiscard]] Vec2 toPixels(int x, int y) const {
        int ww = 1, wh = 1, dw = 1, dh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return {float(x) * float(dw) / float(std::max(ww, 1)), float(y) * float(dh) / float(std::max(wh, 1))};
    }
    // Never below 1 in either direction, and 1 x 1 without a window, so callers can divide by the
    // result.
    [[nodiscard]] std::pair<int, int> drawable() const {
        int w = 1, h = 1;
        if (window) SDL_GL_GetDrawableSize(window, &w, &h);
        return {std::max(w, 1), std::max(h, 1)};
    }
    // Gives a finger the lowest free number, starting at 1 because the mouse is 0, and skipping
    // the one the UI reserves for taps. With 1 and 2 in use and 1 lifted, the next touch gets 1
    // again. Without `create` an unknown finger gives -1, so a motion or release whose start was
    // not seen is dropped.
    int fingerNumber(SDL_FingerID id, bool create) {
        auto it = fingers.find(id);
        if (it != fingers.end()) return it->second;
        if (!create) return -1;
        int n = 1;
        for (;; ++n) {
            bool used = false;
            for (auto& [sdl, number] : fingers) used = used || number == n;
            if (!used && n != Ui::kTapFinger) break;
        }
        fingers[id] = n;
        return n;
    }
    // Shared by F11 and setFullscreen. The flag changes and the handler runs only after SDL
    // accepted the switch, so a failure leaves the old mode on record. The handler already sees
    // the new value through fullscreen().
    void applyFullscreen(bool on) {
        if (!window || on == fullscreen) return;
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            logWarning("render: cannot switch full screen {}: {}", on ? "on" : "off", SDL_GetError());
            return;
        }
        fullscreen = on;
        if (onFullscreen) onFullscreen(on);
    }
    bool handle(const SDL_Event& e, Input* input);
};

// Returns false when the player wants to leave, true otherwise. `input` may be null: the window's
// own state is still updated.
bool Window::Impl::handle(const SDL_Event& e, Input* input) {
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // The check on the old state makes the handler run once per change, even if SDL
            // repeats the event. It runs before the flag is updated.
            if (focused && onFocus) onFocus(false);
            focused = false;
            // The release may happen over another window and never arrive, so the press is
            // forgotten here.
            mouseDown = false;
            // Asks for the lock to be dropped; the window grab itself follows in pumpEvents once
            // pointerLocked() reports the change.
            if (input) input->queuePointerLock(false);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            if (!focused && onFocus) onFocus(true);
            focused = true;
            hasLastFrame = false; // the pause is not game time
        } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
            return false;
        }
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key counts as one press, so the system's auto-repeat is dropped. Otherwise
        // holding F11 would keep toggling the mode.
        if (e.key.repeat) break;
        auto key = keyFromSdl(e.key.keysym.sym);
        if (!key) break;
        if (*key == Key::F11 && e.type == SDL_KEYDOWN) applyFullscreen(!fullscreen);
        if (input) input->queueKey(*key, e.type == SDL_KEYDOWN);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
        // SDL also makes mouse events out of touches. They are skipped here because the finger
        // events below already deliver them.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        mouseDown = true;
        if (input) input->queueTouch(0, TouchPhase::Began, toPixels(e.button.x, e.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown) break;
        if (input) input->queueTouch(0, TouchPhase::Moved, toPixels(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown) break;
        mouseDown = false;
        if (input) input->queueTouch(0, TouchPhase::Ended, toPixels(e.button.x, e.button.y));
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Only a touch going down may claim a number.
        int finger = fingerNumber(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (finger < 0) break;
        auto [w, h] = drawable();
        // Finger positions come as fractions of the window, 0 to 1, so the drawable size turns
        // them straight into pixels.
        Vec2 p{e.tfinger.x * float(w), e.tfinger.y * float(h)};
        TouchPhase phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
        // The number was read above, so it can be freed before the Ended event is queued with it.
        if (e.type == SDL_FINGERUP) fingers.erase(e.tfinger.fingerId);
        if (input) input->queueTouch(finger, phase, p);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // `which` is a device index in this event but an instance id in the removal event, hence
        // the lookup of the id for the map key.
        if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which))
            controllers[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c))] = c;
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = controllers.find(e.cdevice.which); it != controllers.end()) {
            SDL_GameControllerClose(it->second);
            controllers.erase(it);
            // An unplugged controller sends no centring event; without this the last direction
            // would stay held.
            stick = Vec2(0);
            if (input) input->queueStick(stick);
        }
        break;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick.x = stickAxis(e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) stick.y = -stickAxis(e.caxis.value); // SDL's y points down
        else break;
        if (input) input->queueStick(stick);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        // The buttons travel as ordinary keys, so the game needs no separate controller path for
        // them.
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_A && input) input->queueKey(Key::Enter, down);   // confirm
        if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B && input) input->queueKey(Key::Escape, down);  // back
        break;
    }
    default: break;
    }
    return true;
}

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

bool Window::open(const WindowSettings& settings) {
    // Lets open() be called again on an open window: the old renderer, context and window go
    // first.
    close();
    auto& d = *impl_;
    d.settings = settings;
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
        logError("render: cannot start SDL video: {}", SDL_GetError());
        return false;
    }
    // Set only after the start succeeded, so close() matches it with exactly one quit.
    d.sdlStarted = true;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN) | (settings.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    // GL ES 3.0 first (what phones have); desktop GL 3.3 core where ES is missing.
    struct Attempt {
        bool es;
        int major, minor;
    };
    for (Attempt a : {Attempt{true, 3, 0}, Attempt{false, 3, 3}}) {
        if (a.es && settings.desktopGl) continue;
        // The attributes apply to windows created afterwards, so each attempt resets them and
        // makes a new window instead of reusing the last one.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // the scene draws into the renderer's own frame
        d.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(settings.width, 1),
                                    std::max(settings.height, 1), flags);
        if (!d.window) continue;
        d.context = SDL_GL_CreateContext(d.window);
        if (d.context) {
            // The swap interval applies to the current context, and the renderer loads its GL
            // functions next, so this comes first.
            SDL_GL_MakeCurrent(d.window, d.context);
            SDL_GL_SetSwapInterval(settings.vsync ? 1 : 0);
            d.renderer = Renderer::create(reinterpret_cast<Renderer::ProcLoader>(&SDL_GL_GetProcAddress), a.es, settings.renderer);
            // A context alone is not enough. If the renderer cannot start on it, context and
            // window are dropped and the next flavour is tried.
            if (d.renderer) break;
            SDL_GL_DeleteContext(d.context);
            d.context = nullptr;
        }
        SDL_DestroyWindow(d.window);
        d.window = nullptr;
    }
    if (!d.renderer) {
        logError("render: no GL ES 3.0 or GL 3.3 context with a working renderer ({})", SDL_GetError());
        close();
        return false;
    }
    // Recorded directly, without the handler, since the mode came from the caller's own settings.
    d.fullscreen = settings.fullscreen;
    // Assumed until SDL says otherwise, so a window that gets no focus events does not block in
    // pumpEvents.
    d.focused = true;
    d.hasLastFrame = false;
    logInfo("render: {}", d.renderer->glDescription());
    return true;
}

// Also runs from the destructor, at the start of open() and after a failed open(), so each step
// copes with parts that were not created. The order matters: the renderer goes while its context
// exists, the context before its window, and SDL's subsystems last.
void Window::close() {
    auto& d = *impl_;
    d.renderer.reset();
    for (auto& [id, c] : d.controllers) SDL_GameControllerClose(c);
    d.controllers.clear();
#ifdef PW_LEAK_CHECKED
    // Must come before the context is deleted, while the driver's libraries are still loaded and
    // can be found.
    if (d.context) keepGlDriverLoaded();
#endif
    if (d.context) SDL_GL_DeleteContext(d.context);
    d.context = nullptr;
    if (d.window) SDL_DestroyWindow(d.window);
    d.window = nullptr;
    // Only our subsystems: SDL audio belongs to the audio service.
    if (d.sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
    d.sdlStarted = false;
}

bool Window::isOpen() const { return impl_->window != nullptr; }

// Empties the queue without blocking, then waits if focus is away. A closing event ends the call
// at once, leaving later events unread.
bool Window::pumpEvents(Input* input) {
    auto& d = *impl_;
    if (!d.window) return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (!d.handle(e, input)) return false;
    // The game stops while the player is elsewhere; events still come (the close button).
    while (!d.focused && d.settings.pauseWhenUnfocused) {
        // Sleeps up to 250 ms for an event instead of spinning. Focus returns through handle(),
        // which ends the loop.
        if (SDL_WaitEventTimeout(&e, 250) && !d.handle(e, input)) return false;
    }
    if (input) {
        // SDL is called only when the wanted state differs from the last one applied.
        if (input->pointerLocked() != d.grabbed) {
            d.grabbed = input->pointerLocked();
            SDL_SetWindowGrab(d.window, d.grabbed ? SDL_TRUE : SDL_FALSE);
        }
        if (input->cursorVisible() != d.cursorShown) {
            d.cursorShown = input->cursorVisible();
            SDL_ShowCursor(d.cursorShown ? SDL_ENABLE : SDL_DISABLE);
        }
    }
    return true;
}

// Sizes are read after the events, so a resize handled in this call already counts for the coming
// frame. This happens even when the result is false.
bool Window::pumpEvents(World& world) {
    bool open = pumpEvents(world.services().get<Input>());
    auto [w, h] = impl_->drawable();
    if (auto* ui = world.services().get<Ui>(); ui && (ui->screenWidth() != w || ui->screenHeight() != h)) ui->setScreenSize(w, h);
    if (auto* screen = world.services().get<Screen>()) screen->setSize(w, h);
    return open;
}

// Does nothing without a window. The renderer draws its own frame at the drawable size, which is
// then copied to the window's back buffer and shown by the swap.
void Window::present(const World& world, const UiDrawList* ui) {
    auto& d = *impl_;
    if (!d.window) return;
    auto [w, h] = d.drawable();
    d.renderer->render(world, ui, w, h);
    d.renderer->blitToDefault(w, h);
    SDL_GL_SwapWindow(d.window);
}

void Window::present(World& world) {
    auto* ui = world.services().get<Ui>();
    present(world, ui ? &ui->drawList() : nullptr);
}

// The first call, and the first after focus returns, has no usable start time and reports 1/60. A
// stall of 2 s reports 0.1, and two calls in immediate succession report at least 0.0001, so the
// step is never zero.
float Window::frameSeconds() {
    auto& d = *impl_;
    auto now = std::chrono::steady_clock::now();
    float seconds = d.hasLastFrame ? std::chrono::duration<float>(now - d.lastFrame).count() : 1.0f / 60.0f;
    d.lastFrame = now;
    d.hasLastFrame = true;
    return std::clamp(seconds, 1e-4f, 0.1f);
}

bool Window::screenshot(const std::string& path) const {
    if (!impl_->renderer) {
        logError("render: screenshot {}: the window is not open", path);
        return false;
    }
    return impl_->renderer->writePng(path);
}

// Has no effect while the window is closed or already in that mode.
void Window::setFullscreen(bool on) { impl_->applyFullscreen(on); }
bool Window::fullscreen() const { return impl_->fullscreen; }
bool Window::focused() const { return impl_->focused; }
int Window::width() const { return impl_->drawable().first; }
int Window::height() const { return impl_->drawable().second; }
void Window::setFocusHandler(std::function<void(bool)> handler) { impl_->onFocus = std::move(handler); }
void Window::setFullscreenHandler(std::function<void(bool)> handler) { impl_->onFullscreen = std::move(handler); }
// Returns a reference, so Impl holds default figures to refer to while there is no renderer.
const RenderStats& Window::stats() const { return impl_->renderer ? impl_->renderer->stats() : impl_->emptyStats; }
// Null while the window is closed. Window keeps ownership, and close() or a new open() destroys
// the object.
Renderer* Window::renderer() { return impl_->renderer.get(); }
std::string Window::glDescription() const { return impl_->renderer ? impl_->renderer->glDescription() : std::string(); }

} // namespace pw
