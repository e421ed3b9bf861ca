#pragma once
// Names of the persistent store keys the game keeps (a missing integer reads 0, a missing string "").

#include <string_view>

namespace pw::keys {

inline constexpr std::string_view Level = "Level";           ///< 0-based index of the next mission to play
inline constexpr std::string_view TotalScore = "TotalScore"; ///< total score
inline constexpr std::string_view Skip = "skip";             ///< 0: the next failure opens the plain popup, 1: the skip offer
inline constexpr std::string_view Tutorial = "Tutorial";     ///< 1: the tutorial is finished
inline constexpr std::string_view Quest = "Quest";           ///< story quest progress
inline constexpr std::string_view SavedQuest = "SavedQuest"; ///< highest unlocked level index
inline constexpr std::string_view FreeMode = "FreeMode";     ///< 0 career, 1 free mode
inline constexpr std::string_view FreeModeLock = "FreeModeLock"; ///< "unlocked" when free mode is open
inline constexpr std::string_view Scene = "Scene";           ///< scene the loading screen opens next
inline constexpr std::string_view Car1 = "car1";             ///< vehicles at carousel positions 1..3 owned
inline constexpr std::string_view Car2 = "car2";
inline constexpr std::string_view Car3 = "car3";

/// Points a completed mission adds to "TotalScore".
inline constexpr int kMissionScore = 500;
/// Completions advance "Level" only while the stored index is at most this.
inline constexpr int kLastAdvancingIndex = 8;

} // namespace pw::keys
