/*
 * Brings the objective line, the instruction bar and the guide arrow into line with the mission
 * state late in each frame. start() looks up the level director once, and without it lateUpdate
 * leaves all three as they are. Each reference is optional, and text or active state is written
 * only when it differs from what is wanted.
 */
#include "missions/MissionGuide.h"

#include "missions/Guidance.h"
#include "missions/LevelManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "util/LevelState.h"

#include <cmath>
#include <string>

namespace pw {

using Utiltiy::LevelState;

void MissionGuide::start() {
    director_ = world().findObjectOfType<LevelManager>();
    if (!director_) logError("MissionGuide on {}: no LevelManager in the scene, no objective or arrow is shown", gameObject().path());
}

void MissionGuide::lateUpdate() {
    const LevelManager* director = director_.get();
    if (!director) return;
    const bool over = director->missionOver();

    // A finished mission gives an empty line, which clears the text and, through the same
    // emptiness test, hides the panel.
    const std::string_view line =
        over ? std::string_view{} : guidance::objective(LevelState::CurrentLevel, director->guideStep(), director->searching());
    if (Text* text = objectiveText.get(); text && text->text != line) text->setText(std::string(line));
    // Active equal to empty means the panel is in the wrong state: on with nothing to say, or off
    // with a line to show.
    if (GameObject* panel = objectivePanel.get(); panel && panel->activeSelf() == line.empty()) panel->setActive(!line.empty());

    if (GameObject* bar = instructionPanel.get()) {
        const Text* words = instructionText.get();
        // A missing text object counts as empty text.
        const bool shown = guidance::instructionShown(words ? std::string_view(words->text) : std::string_view{}, over);
        if (bar->activeSelf() != shown) bar->setActive(shown);
    }

    GameObject* pointer = arrow.get();
    if (!pointer) return;
    GameObject* goal = LevelState::arrowtarget.get();
    GameObject* player = director->activePlayer();
    // The player is tested first because the position is read from it below.
    bool shown = player && guidance::arrowShown(LevelState::isArrowNeeded(), goal && goal->activeInHierarchy(), over);
    if (shown) {
        const Vec3 from = player->transform().position();
        if (auto heading = guidance::headingTowards(from, goal->transform().position())) {
            // The heading is in degrees, and sine goes to x and cosine to z. At 90 the direction
            // is (1, 0, 0), so with the defaults the arrow stands 1.8 along +X and 0.25 up, and
            // the same 90 about Y turns its +Z to +X.
            const float turn = glm::radians(*heading);
            const Vec3 way{std::sin(turn), 0, std::cos(turn)};
            pointer->transform().setPosition(from + way * arrowAhead + Vec3{0, arrowHeight, 0});
            pointer->transform().setEulerAngles({0, *heading, 0});
        } else {
            shown = false; // standing on the goal: nowhere to point
        }
    }
    if (pointer->activeSelf() != shown) pointer->setActive(shown);
}

PW_REGISTER_COMPONENT(MissionGuide) {
    type.field("objectivePanel", &MissionGuide::objectivePanel)
        .field("objectiveText", &MissionGuide::objectiveText)
        .field("instructionPanel", &MissionGuide::instructionPanel)
        .field("instructionText", &MissionGuide::instructionText)
        .field("arrow", &MissionGuide::arrow)
        .field("arrowHeight", &MissionGuide::arrowHeight)
        .field("arrowAhead", &MissionGuide::arrowAhead);
}

} // namespace pw
