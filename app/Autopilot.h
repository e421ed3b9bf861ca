#pragma once
// Autopilot: `pellworth --autoplay`. A bot that plays the whole game from the first screen as a
// player would: it looks at the scene each frame (the active scene's name, which panels are
// active, LevelState.CurrentLevel and the stored "Level", where the player, the goals and granny
// are) and answers only with a player's input: taps through the UI's hit test, held touches on
// the on-screen buttons and the driving panel, and the stick. It never calls a game operation.
//
// It runs in the app's frame loop (Phase::Input, before the input service, like the script
// runner) and reports its progress as `autopilot` events ({"stage": "mission", "mission": 3,
// "result": "success"}) and, when asked, one plain line per screen and mission on stdout.
// A stage that makes no progress for `stallSeconds` of game time fails the run with a message
// that names the stage and what it was waiting for.

#include <memory>
#include <string>
#include <vector>

namespace pw {

class World;

struct AutopilotSettings {
    double stallSeconds = 120; ///< unscaled game seconds a stage may go without progress
    bool printLines = true;    ///< one plain line per screen and mission on stdout
    /// The adventure stage in which the bot gives no input at all, as a player who put the phone
    /// down (empty: none): that stage stalls and the run ends naming it.
    std::string handsOffStage;
};

class Autopilot {
public:
    /// Plugs into the frame (Phase::Input, priority -190) of a World that has the app's services.
    explicit Autopilot(World& world, AutopilotSettings settings = {});
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    /// The game has been played to its end: five successes, "Level" = 5, and every stage of the
    /// adventure after them.
    [[nodiscard]] bool finished() const;
    /// A stage could not be done; failure() says which and why.
    [[nodiscard]] bool failed() const;
    [[nodiscard]] const std::string& failure() const;

    /// The names of the adventure's stages, in the order they are played.
    [[nodiscard]] static std::vector<std::string> adventureStages();

    struct State;

private:
    std::unique_ptr<State> state_;
};

} // namespace pw
