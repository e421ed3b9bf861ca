#pragma once
// Adpack: the app's identity strings, used by the store links of the main menu and the mission scene.

#include <string_view>

namespace pw {

struct Adpack {
    /// The app's store identifier; "market://details?id=" + this opens its store page.
    static constexpr std::string_view PACKAGE_NAME = "com.Quarnley.pellworth";
    static constexpr std::string_view GAME_FULLNAME = "Pellworth";
    /// The store search for the maker's other apps.
    static constexpr std::string_view MORE_APPS_URL = "market://search?q=pub: Quarnley";
};

} // namespace pw
