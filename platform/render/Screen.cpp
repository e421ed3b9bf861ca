#include "platform/render/Screen.h"

#include "platform/core/World.h"

#include <algorithm>

namespace pw {

Screen::Screen(World& world, int width, int height) : world_(world), width_(std::max(width, 1)), height_(std::max(height, 1)) {
    world_.services().provide(this);
}

Screen::~Screen() {
    if (world_.services().get<Screen>() == this) world_.services().provide<Screen>(nullptr);
}

void Screen::setSize(int width, int height) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
}

std::pair<int, int> Screen::sizeOf(const World& world) {
    // services() is non-const on World; reading a pointer does not change it.
    if (auto* s = const_cast<World&>(world).services().get<Screen>()) return {s->width(), s->height()};
    return {1280, 720};
}

} // namespace pw
