#pragma once
// What the frame loop runs on: a window (events into the input queue, a presented frame, the
// close button) or nothing at all. The windowed frontend comes with platform/render; the
// headless one is a full frontend of the same loop, not a special case.

namespace pw {

class World;

class Frontend {
public:
    virtual ~Frontend() = default;
    /// Feeds the window's events into the input queue; false once the player closed the window.
    [[nodiscard]] virtual bool pumpEvents(World& world) = 0;
    /// Shows the frame that the World just ran.
    virtual void present(World& world) = 0;
    /// Unscaled seconds that the next frame covers.
    [[nodiscard]] virtual float frameSeconds() = 0;
};

/// No window: a fixed frame time, as fast as the machine runs.
class HeadlessFrontend final : public Frontend {
public:
    explicit HeadlessFrontend(float frameSeconds = 1.0f / 60.0f) : step_(frameSeconds) {}
    bool pumpEvents(World&) override { return true; }
    void present(World&) override {}
    float frameSeconds() override { return step_; }

private:
    float step_;
};

} // namespace pw
