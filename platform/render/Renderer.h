#pragma once
// The GL renderer: draws a World's cameras (sky, instanced primitives with one directional light,
// ambient, a shadow map and fog; line renderers) and then the UI draw list, into an offscreen
// frame that the window shows and screenshots read. Needs a current GL ES 3.0 or GL 3.3 core
// context; no GL type appears here. UI sprites come from the UI's sprite folder (Sprites.h). Only app/ (through Window) and tests use it.

#include "platform/ui/UiDrawList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pw {

class World;

/// What the last frame cost.
struct RenderStats {
    int drawCalls = 0;
    int cameras = 0;
    int instances = 0;     ///< primitives drawn (all cameras, shadow pass excluded)
    int shadowCasters = 0; ///< primitives in the shadow map
    bool shadowReused = false; ///< the shadow map was kept from the frame before (nothing it shows changed)
    int triangles = 0;     ///< all passes
    int uiCommands = 0;
    double cpuMilliseconds = 0; ///< time spent in render() on the calling thread
};

struct RendererSettings {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    int shadowMapSize = 2048;                                             ///< texels per side; 0 turns shadows off
    /// Multisampling of the 3D passes (1: off), clamped to what the driver offers. A software
    /// driver (llvmpipe, softpipe) shades every sample on the CPU: there it stays off unless
    /// multisampleInSoftware is set (the renderer benchmark measures what it would cost).
    int samples = 4;
    bool multisampleInSoftware = false;
};

class Renderer {
public:
    using ProcLoader = void* (*)(const char* name);

    /// A renderer on the current context (`gles`: an ES 3 context, else GL 3.3 core); null and a
    /// log line when the context lacks what it needs or a shader fails.
    [[nodiscard]] static std::unique_ptr<Renderer> create(ProcLoader loader, bool gles, const RendererSettings& settings = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Draws one frame of `width` x `height` pixels into the offscreen frame.
    void render(const World& world, const UiDrawList* ui, int width, int height);
    /// Copies the last frame to the bound default framebuffer (the window's back buffer).
    void blitToDefault(int windowWidth, int windowHeight);
    /// The last frame, RGBA, top row first; false before the first frame.
    [[nodiscard]] bool readPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    /// Writes the last frame as a PNG; false (and a log line) when it cannot.
    [[nodiscard]] bool writePng(const std::string& path) const;

    [[nodiscard]] const RenderStats& stats() const;
    /// "OpenGL ES 3.2 Mesa ... | llvmpipe ..."
    [[nodiscard]] std::string glDescription() const;

private:
    struct Impl;
    explicit Renderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace pw
