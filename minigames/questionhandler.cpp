#include "minigames/questionhandler.h"

#include "util/MissionReports.h"
#include "util/Sound.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace pw {

void questionhandler::start() {
    lm = world().findObjectOfType<MissionReports>();
    start_question(0);
}

void questionhandler::start_question(int index) {
    const int count = int(total_questions.size());
    if (current_index < count || passed) {
        // Past the end only comes after the quiz is passed: nothing more to show or ask for.
        if (index < 0 || index >= count) {
            logDebug("questionhandler on {}: no question {} (quiz already passed)", gameObject().path(), index);
            return;
        }
        for (auto& q : total_questions)
            if (q.question_panel) q.question_panel->setActive(false);
        if (auto& panel = total_questions[std::size_t(index)].question_panel) panel->setActive(true);
        right_answer = total_questions[std::size_t(index)].answer;
        current_index = index + 1;
        return;
    }
    logDebug("limit reached{}", count);
    world().events().emit("quiz_passed", {{"questions", count}});
    if (correct_incorrect_text) correct_incorrect_text->setText(kPassed);
    passed = true;
    if (!lm) {
        logError("questionhandler on {}: no LevelManager in the scene, success not reported", gameObject().path());
        return;
    }
    lm->successhappens(1);
}

void questionhandler::option(std::string answer) {
    // A second tap while the move to the next question is pending would ask for the same question
    // again and, on the last but one, end the quiz with the last question never asked.
    if (movePending_) return;
    if (Text* feedback = correct_incorrect_text.get()) {
        // Off and on again restarts the label's show effect.
        feedback->gameObject().setActive(false);
        feedback->gameObject().setActive(true);
    }
    if (answer == right_answer) {
        sound::playInterface(world(), kRightSound, 0.8f);
        if (correct_incorrect_text) {
            correct_incorrect_text->setColor({0, 1, 0, 1});
            correct_incorrect_text->setText(kCorrect);
        }
        movePending_ = true;
        startSequence(startquestion(current_index));
    } else {
        sound::playInterface(world(), kWrongSound, 0.8f);
        if (correct_incorrect_text) {
            correct_incorrect_text->setColor({1, 0, 0, 1});
            correct_incorrect_text->setText(kIncorrect);
        }
    }
    startSequence(textreset());
}

void questionhandler::onDisable() { movePending_ = false; }

Sequence questionhandler::startquestion(int index) {
    co_await wait(kDelay);
    movePending_ = false;
    start_question(index);
}

Sequence questionhandler::textreset() {
    co_await wait(kDelay);
    // The pass and the last reset fall in the same frame; "passed" is the line that stays.
    if (correct_incorrect_text && !passed) correct_incorrect_text->setText("");
}

PW_REGISTER_COMPONENT(questionhandler) {
    type.field("total_questions", &questionhandler::total_questions)
        .field("correct_incorrect_text", &questionhandler::correct_incorrect_text)
        .field("right_answer", &questionhandler::right_answer)
        .field("current_index", &questionhandler::current_index)
        .field("lm", &questionhandler::lm)
        .field("passed", &questionhandler::passed)
        .op("start_question", &questionhandler::start_question)
        .op("option", &questionhandler::option)
        .op("startquestion", &questionhandler::startquestion)
        .op("textreset", &questionhandler::textreset);
}

} // namespace pw
