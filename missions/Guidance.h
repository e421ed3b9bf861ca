#pragma once
// Guidance: what the mission screen tells the player to do next. The objective line names the
// current step of the running mission; the guide arrow lies ahead of the player and points at the
// step's goal (LevelState's `arrowtarget`) while `needarrow` is set. These are the rules, kept
// apart from the components that draw them.

#include "platform/core/Math.h"

#include <optional>
#include <string_view>

namespace pw::guidance {

/// The objective line of a mission step (the steps the level director counts, from 0); empty
/// when the step has none. `searching`: the search for the ball has taken over mission 1.
[[nodiscard]] std::string_view objective(int mission, int step, bool searching);

/// The arrow shows while an arrow is wanted, its goal is in play and the mission is still on.
[[nodiscard]] bool arrowShown(bool needArrow, bool goalActive, bool missionOver);

/// The instruction bar shows while it has words to say and the mission is still on (an empty
/// bar is no help).
[[nodiscard]] bool instructionShown(std::string_view text, bool missionOver);

/// Heading in degrees about the up axis (0 looks along +Z, 90 along +X) from `from` to `to` on the
/// ground; none when the goal is straight above or below (the arrow has nowhere to point).
[[nodiscard]] std::optional<float> headingTowards(Vec3 from, Vec3 to);

} // namespace pw::guidance
