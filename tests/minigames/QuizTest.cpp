// Lessons quiz: one question at a time, exact answers, the one-second move on, the pass.

#include "minigames/questionhandler.h"
#include "tests/missions/MissionWorld.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Drives the quiz component in a simulated world, without launching the game. A test builds a quiz
// of some size, taps answers through option() and lets world time pass; the outcome is read from
// the active panels, the feedback label, and the events and the pending "Success" call on the
// director. Feedback comes at once but the move on takes a second, so most steps run 1.05 s, just
// past it.
class QuizTest : public ::testing::Test {
protected:
    void make(int questions) {
        // Nothing here hands the director to the quiz, yet its lm must point there after the first
        // frame, so the manager is added first.
        m.addLevelManager();
        GameObject& panel = m.object("QuizPanel");
        quiz = panel.addComponent<questionhandler>();
        for (int i = 0; i < questions; ++i) {
            questionhandler::questions q;
            q.question_panel = &m.object("Question" + std::to_string(i), &panel, false);
            q.answer = "answer " + std::to_string(i);
            quiz->total_questions.push_back(q);
        }
        quiz->correct_incorrect_text = &m.label("Feedback", &panel);
        // The list and the label must be complete before this frame: the quiz starts in it, and
        // with no questions it passes right there.
        m.frames(1);
    }
    // Joins the names of all active panels, each with a trailing space, so two panels showing
    // together would fail a comparison with "Question0 ".
    [[nodiscard]] std::string shown() const {
        std::string out;
        for (auto& q : quiz->total_questions)
            if (q.question_panel->activeSelf()) out += q.question_panel->name() + " ";
        return out;
    }
    [[nodiscard]] std::string feedback() const { return quiz->correct_incorrect_text->text; }
    [[nodiscard]] Color feedbackColor() const { return quiz->correct_incorrect_text->color; }

    test::MissionWorld m;
    questionhandler* quiz = nullptr;
};

TEST_F(QuizTest, StartShowsTheFirstQuestion) {
    make(3);
    EXPECT_EQ(quiz->lm.get(), m.director);
    EXPECT_EQ(shown(), "Question0 ");
    EXPECT_EQ(quiz->right_answer, "answer 0");
    // Already one past the question on screen, which is number 0.
    EXPECT_EQ(quiz->current_index, 1);
}

TEST_F(QuizTest, AnswersAreComparedExactly) {
    make(2);
    struct Case {
        const char* answer;
        bool right;
    };
    // The right answer comes last because it moves the quiz to Question1, where the expected
    // answer is a different one.
    for (const Case& c : {Case{"Answer 0", false}, Case{"answer 0 ", false}, Case{"answer0", false}, Case{"", false},
                          Case{"answer 0", true}}) {
        SCOPED_TRACE(c.answer);
        quiz->option(c.answer);
        EXPECT_EQ(feedback(), c.right ? "Correct answer" : "incorrect answer");
        EXPECT_EQ(feedbackColor(), c.right ? (Color{0, 1, 0, 1}) : (Color{1, 0, 0, 1}));
        EXPECT_EQ(shown(), "Question0 ");
        m.run(1.05f);
        EXPECT_EQ(feedback(), "");
        EXPECT_EQ(shown(), c.right ? "Question1 " : "Question0 ");
    }
}

TEST_F(QuizTest, WrongAnswerFeedbackClearsAfterOneSecondOfScaledTime) {
    make(2);
    quiz->option("nope");
    m.run(0.9f);
    EXPECT_EQ(feedback(), "incorrect answer");
    // Stopped time must not count: 0.9 s, then 3 s at scale 0, then 0.15 s make 1.05 s, and only
    // then is the text gone.
    m.world.setTimeScale(0);
    m.run(3);
    EXPECT_EQ(feedback(), "incorrect answer");
    m.world.setTimeScale(1);
    m.run(0.15f);
    EXPECT_EQ(feedback(), "");
}

TEST_F(QuizTest, LastRightAnswerPassesAndAsksForSuccessOnce) {
    make(3);
    for (int i = 0; i < 3; ++i) {
        quiz->option("answer " + std::to_string(i));
        m.run(1.05f);
    }
    EXPECT_TRUE(quiz->passed);
    EXPECT_EQ(feedback(), "passed");
    EXPECT_EQ(shown(), "Question2 "); // the last panel stays
    EXPECT_EQ(m.countEvents({{"type", "quiz_passed"}, {"questions", 3}}), 1);
    EXPECT_TRUE(m.director->isInvoking("Success"));
    // A further right answer on the last panel asks for nothing and shows nothing new.
    m.run(1.1f);
    // The first request must have run out by now, or the check below could not tell a new one from
    // the old.
    ASSERT_FALSE(m.director->isInvoking("Success"));
    quiz->option("answer 2");
    m.run(1.1f);
    EXPECT_FALSE(m.director->isInvoking("Success"));
    EXPECT_EQ(shown(), "Question2 ");
    EXPECT_EQ(m.countEvents({{"type", "quiz_passed"}, {"questions", 3}}), 1);
}

TEST_F(QuizTest, SecondRightTapWhileTheMoveIsPendingIsIgnored) {
    make(2);
    quiz->option("answer 0");
    m.run(0.5f);
    EXPECT_TRUE(quiz->movePending());
    quiz->option("answer 0");
    quiz->option("wrong");
    EXPECT_EQ(feedback(), "Correct answer");
    // Makes 1.05 s since the first tap. Had the second tap restarted the wait, only 0.55 s would
    // have passed and Question0 would still show.
    m.run(0.55f);
    EXPECT_EQ(shown(), "Question1 ");
    // Long enough for a move queued by the second tap at 0.5 s to show itself by skipping
    // Question1.
    m.run(1.1f);
    // The last question is really asked: not passed until it is answered.
    EXPECT_FALSE(quiz->passed);
    EXPECT_EQ(quiz->right_answer, "answer 1");
    quiz->option("answer 1");
    m.run(1.05f);
    EXPECT_TRUE(quiz->passed);
}

TEST_F(QuizTest, AnEmptyQuizPassesAtStart) {
    make(0);
    EXPECT_TRUE(quiz->passed);
    EXPECT_EQ(feedback(), "passed");
    EXPECT_EQ(m.countEvents({{"type", "quiz_passed"}, {"questions", 0}}), 1);
    EXPECT_EQ(m.countLog("limit reached0"), 1) << "the game's own line";
    EXPECT_TRUE(m.director->isInvoking("Success"));
}

} // namespace
} // namespace pw
