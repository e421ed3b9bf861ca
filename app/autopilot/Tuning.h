#pragma once
// The autopilot's tuning: every number that says how the bot plays, in one place. Times are
// unscaled game seconds, distances units on the ground plane, angles degrees.

#include <cstddef>

namespace pw::autopilot {

// [SECTION] The game it plays

inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kSelection = "VehicleSelection";
inline constexpr int kMissions = 5;
/// The mission during which the bot opens the tutorial and plays the search task, as a new
/// player meets its button first; the mission itself is then played from its start.
inline constexpr int kSearchMission = 1;

// [SECTION] Hands and eyes

/// Fingers of the bot's held touches (taps use the UI's own tap finger).
inline constexpr int kFingerA = 11;
inline constexpr int kFingerB = 12;
/// Pause after a tap before the bot acts again: the tap lands next frame and the screen it leads
/// to needs a moment, as a player's eyes do.
inline constexpr double kTapPause = 0.25;

// [SECTION] Following a path (walking and driving)

/// How often the path to the goal is planned again.
inline constexpr double kReplanSeconds = 0.5;
/// A path that ends further than this from the goal gets the goal as its last corner.
inline constexpr float kPathEndSlack = 0.3f;

struct WalkTuning {
    float cornerReach = 0.5f;   ///< a corner this close counts as passed
    float turnFullStick = 25;   ///< heading error that gives a full turn of the stick
    float minTurn = 0.15f;      ///< the smallest stick turn, so that small errors still close
    float turnDeadband = 2;     ///< heading error left alone
    float walkWithin = 30;      ///< walks only while facing the next corner this closely
    double stuckSeconds = 1.5;  ///< walking this long ...
    float stuckDistance = 0.3f; ///< ... and getting less far than this is being stuck
    double backSeconds = 0.6;   ///< how long it steps back, turned aside
};
inline constexpr WalkTuning kWalk{};

struct DriveTuning {
    float cornerReach = 4.0f;   ///< a corner this close counts as passed
    float steerDeadband = 4;    ///< heading error driven straight on
    float stuckSpeed = 0.2f;    ///< slower than this while accelerating counts as stuck
    double stuckSeconds = 1.0;  ///< stuck this long: back out
    double reverseSeconds = 1.5; ///< how long it backs out
    float nearGoal = 12;        ///< the goal is this close: slow down to stop in it
    float tightTurn = 35;       ///< a heading error above this is a tight turn
    float nearGoalSpeed = 4;    ///< units per second near the goal
    float turnSpeed = 5;        ///< in tight turns
    float cruiseSpeed = 10;     ///< everywhere else
    float brakeMargin = 2;      ///< brakes when this much faster than wanted
};
inline constexpr DriveTuning kDrive{};

// [SECTION] Mini-games

struct SearchTuning {
    int tries = 3;              ///< times granny may catch the player before the run fails
    float comeOutBeyond = 5.0f; ///< leaves the hiding spot once granny is this far
    float hideWithin = 2.2f;    ///< hides when granny comes this close and a spot is at hand
};
inline constexpr SearchTuning kSearch{};

struct TherapyTuning {
    int exercises = 3;          ///< exercises per arm
    int stillFrames = 3;        ///< frames the hand has not moved: it is at its limit
    double minHold = 0.1;       ///< a button is held at least this long
    double maxHold = 4;         ///< and at most this long
    double releasePause = 0.05; ///< pause between letting go and the next button
};
inline constexpr TherapyTuning kTherapy{};

/// Pause after tapping a quiz option, for its feedback to show.
inline constexpr double kQuizAnswerPause = 0.3;
/// Taps on one option that get no feedback before it is taken as a wrong answer.
inline constexpr int kQuizUnheardTaps = 3;

// [SECTION] The adventure

/// A tap or a load whose stage has not ended is tried again after this long.
inline constexpr double kAdventureRetry = 2.0;
/// Events kept for the stages to look at (the oldest go first).
inline constexpr std::size_t kAdventureEventsKept = 4096;

struct FightTuning {
    float reach = 1.9f;       ///< the target is this close: stop and hit
    float faceWithin = 15;    ///< hits only while facing the target this closely
    double press = 0.05;      ///< how long a tap of the attack button is held
    double between = 0.25;    ///< pause between taps
};
inline constexpr FightTuning kFight{};

} // namespace pw::autopilot
