#pragma once
// The platform services the mission flow uses (ads, scene loads, the back key, the cursor), in
// one place: each call finds its service in the World and logs when the app provides none
// (a unit test's bare World, for instance).

#include <string_view>

namespace pw {
class World;
}

namespace pw::services {

void showBanner(World& world, int position);
void hideBanner(World& world);
void showInterstitial(World& world, int placement);
void showRewarded(World& world, int placement);

/// Whether the back key is held down this frame.
[[nodiscard]] bool backKeyHeld(const World& world);

/// The back key as a screen reads it: true on the frame it goes down, never for a key still held
/// from the scene before, so that one tap of it never leaves two screens.
class BackKeyPress {
public:
    [[nodiscard]] bool operator()(const World& world) {
        const bool down = backKeyHeld(world);
        const bool pressed = down && !held_;
        held_ = down;
        return pressed;
    }

private:
    bool held_ = true;
};
void setCursorVisible(World& world, bool visible);

/// Replaces the scene in the background (the scene manager applies it at a safe point of the frame).
void loadSceneAsync(World& world, std::string_view name);
void loadSceneAsync(World& world, int buildIndex);
/// Replaces the scene at once (at the scene manager's next safe point).
void loadScene(World& world, int buildIndex);

} // namespace pw::services
