#pragma once
// questionhandler: mission 5's lessons quiz. One question panel at a time; every option button
// passes its answer text to `option`. A right answer moves on to the next question a second
// later; after the last one the quiz is passed and success is asked of the level director.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace pw {

class MissionReports;

class questionhandler : public Component {
public:
    /// One question: its panel (with its option buttons) and the text of its right option.
    struct questions {
        Ref<GameObject> question_panel;
        std::string answer;
        static void describe(Fields<questions>& f) {
            f.field("question_panel", &questions::question_panel).field("answer", &questions::answer);
        }
    };

    std::vector<questions> total_questions; ///< in the order they are asked
    Ref<Text> correct_incorrect_text;       ///< the feedback line
    std::string right_answer;               ///< answer of the question on screen
    int current_index = 0;                  ///< one past the question on screen
    Ref<MissionReports> lm;
    bool passed = false;

    static constexpr const char* kCorrect = "Correct answer";
    static constexpr const char* kIncorrect = "incorrect answer";
    static constexpr const char* kRightSound = "quiz_right"; ///< clips of assets/audio for the answers
    static constexpr const char* kWrongSound = "quiz_wrong";
    static constexpr const char* kPassed = "passed";
    /// Seconds of scaled time before the next question, and before the feedback clears.
    static constexpr float kDelay = 1.0f;

    void start() override;
    /// Switching the quiz off ends its pending move (its timed sequences end with it).
    void onDisable() override;

    /// Puts question `index` on screen, or ends the quiz once every question is done.
    void start_question(int index);
    /// An option button's tap, with that option's answer text.
    void option(std::string answer);
    Sequence startquestion(int index);
    Sequence textreset();

    /// Whether a right answer's move to the next question is still to come.
    [[nodiscard]] bool movePending() const { return movePending_; }

private:
    bool movePending_ = false;
};

} // namespace pw
