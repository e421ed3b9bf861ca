// The mini-games as a player plays them: the tutorial and the search for the ball with granny
// about, arm therapy on the hold buttons, and the lessons quiz.

#include "app/autopilot/Bot.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

#include <fmt/format.h>

#include <cmath>

namespace pw {

using namespace autopilot;

// [SECTION] The tutorial and the search task ------------------------------------------------------

/// The tutorial pages, then the search for the ball with granny about; true while it runs.
bool Autopilot::State::searchTask() {
    using Phase = Search::Phase;
    if (search.phase == Phase::Done) return false;
    if (search.phase == Phase::NotYet) {
        GameObject* button = shown("Canvas/TutorialButton");
        if (!button) return false; // this mission scene has no tutorial: nothing to do
        if (search.tries >= kSearch.tries) return fail("the search task: granny caught the player three times"), true;
        if (tapObject(*button)) {
            ++search.tries;
            search.phase = Phase::Tutorial;
            search.start = now();
            releaseAll();
            report({{"stage", "tutorial"}, {"mission", run.mission}, {"result", "started"}}, "tutorial");
            progress("the tutorial pages");
        }
        return true;
    }
    if (search.phase == Phase::Tutorial) {
        if (GameObject* panel = shown("Canvas/TutorialPanel")) {
            for (std::size_t i = 0; i < panel->transform().childCount(); ++i) {
                GameObject& page = panel->transform().child(i).gameObject();
                if (!page.activeInHierarchy()) continue;
                for (std::size_t k = 0; k < page.transform().childCount(); ++k) {
                    GameObject& ok = page.transform().child(k).gameObject();
                    if (ok.name() == "TutorialOK" && tapObject(ok)) progress("the next tutorial page");
                }
            }
            return true;
        }
        // The pages are done once the joystick is back and time runs again.
        if (world.timeScale() > 0 && walker()) {
            search.phase = Phase::Searching;
            report({{"stage", "search"}, {"mission", run.mission}, {"result", "started"}}, "search task: find the ball, beware of granny");
            progress("the ball to be found");
        } else {
            waitingFor = "the search task to begin after the tutorial";
        }
        return true;
    }
    // Searching: out of hiding when granny is away, to the ball, and back under cover when she
    // comes too close while a hiding spot is at hand.
    GameObject* ball = shown("LevelManager/Ball");
    GameObject* granny = shown("SearchTask/PatrolGranny");
    GameObject* player = walker();
    GameObject* comeOut = shown("Canvas/ShowButton");
    GameObject* hideHere = shown("Canvas/HideButton");
    float grannyDistance = 1e9f;
    if (granny && player) grannyDistance = flatDistance(granny->transform().position(), player->transform().position());
    if (comeOut) {
        setStick({0, 0});
        waitingFor = "granny to walk away from the hiding spot";
        if (grannyDistance > kSearch.comeOutBeyond && tapObject(*comeOut)) progress("the ball to be found");
        return true;
    }
    if (hideHere && grannyDistance < kSearch.hideWithin) {
        setStick({0, 0});
        if (tapObject(*hideHere)) progress("granny to walk away from the hiding spot");
        return true;
    }
    if (!ball || !player) {
        waitingFor = "the ball and the player of the search task";
        return true;
    }
    walkTo(*player, *ball, "LevelManager/Ball");
    return true;
}

// [SECTION] Arm therapy ------------------------------------------------------------------------------

void Autopilot::State::therapy() {
    Therapy& t = run.therapy;
    const char* side = t.side == 0 ? "Left" : "Right";
    GameObject* count = shown(fmt::format("Canvas/TherapyPanel/{}Count", side));
    GameObject* hand = shown(t.side == 0 ? "Mission4/TherapyGranny/LeftHand" : "Mission4/TherapyGranny/RightHand");
    auto exercises = [&](GameObject* label) {
        std::string text = textOf(label);
        int n = 0;
        for (char c : text)
            if (c >= '0' && c <= '9') n = n * 10 + (c - '0');
        return n;
    };
    if (!count || !hand) {
        releaseAll();
        waitingFor = "granny's hands and the exercise counts of the therapy screen";
        return;
    }
    if (exercises(count) >= kTherapy.exercises) {
        release(kFingerA);
        if (t.side == 0) {
            t.side = 1;
            t.up = true;
            progress("the right arm's exercises");
        } else {
            waitingFor = "the therapy's success";
        }
        return;
    }
    GameObject* button = shown(fmt::format("Canvas/TherapyPanel/{}{}", side, t.up ? "Up" : "Down"));
    if (!button) {
        waitingFor = "the therapy buttons";
        return;
    }
    float y = hand->transform().localPosition().y;
    if (!holds.count(kFingerA)) {
        if (now() < busyUntil) return;
        hold(kFingerA, *button);
        t.heldSince = now();
        t.lastY = y;
        t.still = 0;
        return;
    }
    // Held: the hand stops at its limit; then the other direction.
    t.still = std::abs(y - t.lastY) < 1e-5f ? t.still + 1 : 0;
    t.lastY = y;
    const double held = now() - t.heldSince;
    if ((t.still >= kTherapy.stillFrames && held > kTherapy.minHold) || held > kTherapy.maxHold) {
        release(kFingerA);
        busyUntil = now() + kTherapy.releasePause;
        if (!t.up) progress(fmt::format("the {} arm's next exercise", side));
        t.up = !t.up;
    }
}

// [SECTION] Lessons quiz -----------------------------------------------------------------------------

void Autopilot::State::quiz(GameObject& panel) {
    // The question on screen and its option buttons.
    GameObject* question = nullptr;
    for (std::size_t i = 0; i < panel.transform().childCount(); ++i) {
        GameObject& c = panel.transform().child(i).gameObject();
        if (c.activeInHierarchy() && c.name().rfind("Question", 0) == 0) question = &c;
    }
    if (!question) {
        waitingFor = "the next question of the quiz";
        return;
    }
    if (question->path() != run.quiz.question) {
        run.quiz = Quiz{};
        run.quiz.question = question->path();
        progress("an answer to " + run.quiz.question);
    }
    Quiz& q = run.quiz;
    if (now() < busyUntil) return;
    std::string feedback = textOf(shown("Canvas/QuizPanel/Feedback"));
    if (q.answered) {
        // A wrong answer says so; a right one moves on to the next question by itself. No word
        // at all is a tap that did not land (a slow frame after the scene loads): the same
        // option again, a few times, before it counts as wrong.
        const bool silent = feedback.empty() || feedback == " ";
        if (feedback.find("incorrect") != std::string::npos || silent) {
            if (!silent || ++q.unheard > kQuizUnheardTaps) {
                ++q.option;
                q.unheard = 0;
            }
            q.answered = false;
        } else {
            return;
        }
    }
    std::vector<GameObject*> options;
    for (std::size_t i = 0; i < question->transform().childCount(); ++i) {
        GameObject& c = question->transform().child(i).gameObject();
        if (c.activeInHierarchy() && c.name().rfind("Option", 0) == 0) options.push_back(&c);
    }
    if (q.option >= int(options.size())) {
        fail(fmt::format("every option of {} was tried and none was taken as right", q.question));
        return;
    }
    if (tapObject(*options[std::size_t(q.option)])) {
        q.answered = true;
        busyUntil = now() + kQuizAnswerPause;
    }
}

} // namespace pw
