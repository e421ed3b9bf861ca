#pragma once
// The size of the screen the cameras draw to, in pixels. The window keeps it up to date; without a
// window (headless runs, tests) cameras assume the 1280 x 720 reference screen.

#include <utility>

namespace pw {

class World;

class Screen {
public:
    /// Makes itself findable through world.services(); the app owns it.
    explicit Screen(World& world, int width = 1280, int height = 720);
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    /// Pixels; values below 1 are taken as 1.
    void setSize(int width, int height);
    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }

    /// The screen of `world`, or the reference 1280 x 720 when it has none: {width, height}.
    [[nodiscard]] static std::pair<int, int> sizeOf(const World& world);

private:
    World& world_;
    int width_;
    int height_;
};

} // namespace pw
