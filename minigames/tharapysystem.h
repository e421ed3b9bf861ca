#pragma once
// tharapysystem: mission 4's arm therapy. Four hold buttons move granny's hands up and down; one
// exercise of a side is done when its hand has touched both limits, and three exercises on each
// side win the mission.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace pw {

class MissionReports;

class tharapysystem : public Component {
public:
    Ref<GameObject> left_hands;  ///< granny's left hand, moved by the left buttons
    Ref<GameObject> right_hands; ///< granny's right hand, moved by the right buttons
    float upper_limit = 0;       ///< upper bound of a hand's local height, units
    float lower_limit = 0;       ///< lower bound of a hand's local height, units
    float speed = 0;             ///< hand speed, units per second of scaled time
    bool b_leftpress_up = false, b_leftpress_down = false, b_rightpress_up = false, b_rightpress_down = false;
    bool anybuttonpressed = false; ///< gate for all motion: set by every press, cleared by every release
    bool left_up_reached = false, left_down_reached = false, right_up_reached = false, right_down_reached = false;
    int leftcounter = 0, rightcounter = 0; ///< completed exercises per side
    Ref<Text> lefttext, righttext; ///< labels showing the counts
    Ref<MissionReports> lm;

    /// Exercises needed on each side.
    static constexpr int kExercises = 3;

    void start() override;
    void update() override;

    void left_press_up();
    void left_release_up();
    void right_press_up();
    void right_release_up();
    void left_press_down();
    void left_release_down();
    void right_press_down();
    void right_release_down();

    /// Whether success has been asked of the level director.
    [[nodiscard]] bool successAsked() const { return successAsked_; }

private:
    void countExercise(int& counter, const Ref<Text>& label, bool& upReached, bool& downReached);
    void askSuccessOnce();
    /// Moves `hand` by `step` along its own up axis and reports its local height after the move.
    static float moveHand(GameObject& hand, float step);

    bool successAsked_ = false;
};

} // namespace pw
