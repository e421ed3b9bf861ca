#pragma once
// Names of the scenes the game loads by name (the build list in scenes/build.json gives the rest by index).

namespace pw::scenes {

/// The mission scene: the five family missions and the search task with granny play in it.
inline constexpr const char* kMission = "CrazyLevelScene";
/// The loading screen: opens the scene named by the stored "Scene".
inline constexpr const char* kLoading = "Loading";
/// The mode selection: career or free mode.
inline constexpr const char* kModeSelect = "ModeSelect";
/// The career level map.
inline constexpr const char* kLevelMap = "LevelMap";
/// The adventure's town, opened by the loading screen for a career level.
inline constexpr const char* kMainScene = "MainScene";
/// The adventure's opening story, played before the town in free mode.
inline constexpr const char* kStory = "story";
/// The adventure's trailer, opened from the mode selection.
inline constexpr const char* kStoryboard = "Storyboard";

/// The career's vehicle yard: the chosen vehicle driven before the level map.
inline constexpr const char* kInAppPurchase = "InAppPurchase";

} // namespace pw::scenes
