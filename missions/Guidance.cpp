/*
 * Works out what the mission screen should show: the objective line, whether the arrow and
 * instruction bar appear, and the arrow's heading. The functions keep no state, and the returned
 * text points at constants, so it stays valid for the whole run. A missing step gives an empty
 * view and a missing direction gives nullopt.
 */
#include "missions/Guidance.h"

#include <array>
#include <cmath>
#include <span>

namespace pw::guidance {

namespace {
constexpr std::array<std::string_view, 3> kMission1 = {"Walk to the car and get in", "Drive to granny's old home",
                                                        "Drive granny back home"};
constexpr std::array<std::string_view, 1> kMission2 = {"Push granny's wheelchair to her room"};
constexpr std::array<std::string_view, 4> kMission3 = {"Take the fruit tray in the kitchen", "Bring the fruit to granny",
                                                        "Take the pastry tray", "Bring the pastry to your child"};
constexpr std::array<std::string_view, 1> kMission4 = {"Hold up and down to move granny's arms"};
constexpr std::array<std::string_view, 1> kMission5 = {"Answer the children's questions"};
constexpr std::string_view kSearch = "Hide under the furniture when granny comes";

std::span<const std::string_view> stepsOf(int mission) {
    switch (mission) {
    case 1: return kMission1;
    case 2: return kMission2;
    case 3: return kMission3;
    case 4: return kMission4;
    case 5: return kMission5;
    default: return {};
    }
}
} // namespace

std::string_view objective(int mission, int step, bool searching) {
    if (searching && mission == 1) return kSearch;
    auto steps = stepsOf(mission);
    // Mission 1 has lines for steps 0 to 2, so step 3, which LevelManager can reach, gives an
    // empty line.
    if (step < 0 || std::size_t(step) >= steps.size()) return {};
    return steps[std::size_t(step)];
}

bool arrowShown(bool needArrow, bool goalActive, bool missionOver) { return needArrow && goalActive && !missionOver; }

bool instructionShown(std::string_view text, bool missionOver) {
    if (missionOver) return false;
    // LevelManager::LevelTwo writes a single space as its instruction, which counts as blank here.
    return text.find_first_not_of(" \t\n") != std::string_view::npos;
}

std::optional<float> headingTowards(Vec3 from, Vec3 to) {
    const float dx = to.x - from.x, dz = to.z - from.z;
    // The length is squared, so 1e-6 stands for a ground distance of 0.001.
    if (dx * dx + dz * dz < 1e-6f) return std::nullopt;
    // For dx = -1 and dz = 0 this gives -90, which the next line turns into 270.
    float degrees = std::atan2(dx, dz) * 57.29577951f;
    if (degrees < 0) degrees += 360;
    return degrees;
}

} // namespace pw::guidance
