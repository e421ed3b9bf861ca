#pragma once
// Names of the scenes the game loads by name (the build list in scenes/build.json gives the rest by index).

namespace pw::scenes {

/// The mission scene: the five family missions and the search task with granny play in it.
inline constexpr const char* kMission = "CrazyLevelScene";

} // namespace pw::scenes
