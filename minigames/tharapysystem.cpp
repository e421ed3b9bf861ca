/*
 * Turns held buttons into hand movement and counts finished exercises. The press and release
 * methods merely set flags; update reads them, moves the hands and marks which limits were
 * reached. On the next update those marks become a count, and once both sides have enough,
 * MissionReports is told of the success a single time. All state lives in the component's fields,
 * so the order inside update matters.
 */
#include "minigames/tharapysystem.h"

#include "util/MissionReports.h"
#include "util/Sound.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <string>

namespace pw {
namespace {

/// Every therapy button's press and release: the game's "pressed" line and a `therapy_press` event.
void pressed(World& world, const char* arm, const char* direction, bool down) {
    logDebug("pressed");
    world.events().emit("therapy_press", {{"arm", arm}, {"direction", direction}, {"down", down}});
    // The sound belongs to the press alone; the release still sends its event, with `down` false.
    if (down) sound::playInterface(world, "therapy_press", 0.7f);
}

} // namespace

// The lookup may find nothing; that is handled when success is reported, and the exercises work
// without it.
void tharapysystem::start() { lm = world().findObjectOfType<MissionReports>(); }

// Works on one side through references to that side's counter and marks, so both sides share the
// same rule. The limits may be touched in either order.
void tharapysystem::countExercise(int& counter, const Ref<Text>& label, bool& upReached, bool& downReached) {
    if (!(upReached && downReached)) return;
    ++counter;
    if (label) label->setText(std::to_string(counter));
    // Clearing both marks forces a full trip for the next count. A hand that went up and then down
    // counts 1 at the bottom; holding down there does nothing, so it must go up and come down
    // again to count 2.
    upReached = false;
    downReached = false;
    askSuccessOnce();
}

// Success is asked for once, as soon as both sides have done their exercises. (A side that goes
// past three before the other gets there must not leave the mission unwinnable.)
void tharapysystem::askSuccessOnce() {
    if (successAsked_ || leftcounter < kExercises || rightcounter < kExercises) return;
    // Set before the lookup result is tested, so a scene without a director logs the error once
    // instead of at every later count.
    successAsked_ = true;
    if (!lm) {
        logError("tharapysystem on {}: no LevelManager in the scene, success not reported", gameObject().path());
        return;
    }
    lm->successhappens(1);
}

// The step follows the hand's own axis while the result is its height in the parent's frame, so
// for a tilted hand a step changes the returned height by less than its full length.
float tharapysystem::moveHand(GameObject& hand, float step) {
    hand.transform().translate(Vec3(0, step, 0), Space::Self);
    return hand.transform().localPosition().y;
}

void tharapysystem::update() {
    // Counting comes before the button gate: a limit reached in the last frame of a press is still
    // counted after the button is let go.
    countExercise(rightcounter, righttext, right_up_reached, right_down_reached);
    countExercise(leftcounter, lefttext, left_up_reached, left_down_reached);
    if (!anybuttonpressed) return;

    // A step per frame of scaled frame time, so the hands move at `speed` units per second
    // whatever the frame rate and however long the game has run.
    const float step = world().time().deltaTime * speed;
    GameObject* left = left_hands.get();
    GameObject* right = right_hands.get();
    // The limit is tested before the move, so a hand may pass it by less than one step and then
    // stops. With a limit of 1 and a step of 0.02, a hand at 0.99 goes to 1.01 and sets the mark;
    // the next frame no longer moves it.
    if (b_leftpress_up && left && left->transform().localPosition().y < upper_limit) {
        if (moveHand(*left, step) >= upper_limit) left_up_reached = true;
    }
    if (b_rightpress_up && right && right->transform().localPosition().y < upper_limit) {
        logDebug("right up");
        if (moveHand(*right, step) >= upper_limit) right_up_reached = true;
    }
    // The mirror of the upward case, with a negative step. These are separate tests, not
    // alternatives: while both flags of a side are set, the two steps cancel out away from the
    // limits.
    if (b_leftpress_down && left && left->transform().localPosition().y > lower_limit) {
        if (moveHand(*left, -step) <= lower_limit) left_down_reached = true;
    }
    if (b_rightpress_down && right && right->transform().localPosition().y > lower_limit) {
        if (moveHand(*right, -step) <= lower_limit) right_down_reached = true;
    }
}

// The hand doesn't move here; the flags take effect in the next update, which keeps the movement
// tied to frame time and not to the number of taps.
void tharapysystem::left_press_up() {
    pressed(world(), "left", "up", true);
    anybuttonpressed = true;
    b_leftpress_up = true;
}
// Releasing leaves the hand's height and its reached marks alone, so one exercise may be spread
// over several presses.
void tharapysystem::left_release_up() {
    pressed(world(), "left", "up", false);
    anybuttonpressed = false;
    b_leftpress_up = false;
}
void tharapysystem::right_press_up() {
    pressed(world(), "right", "up", true);
    anybuttonpressed = true;
    b_rightpress_up = true;
}
void tharapysystem::right_release_up() {
    pressed(world(), "right", "up", false);
    anybuttonpressed = false;
    b_rightpress_up = false;
}
// The down handlers pair with the up ones: the direction flag picks the hand and the sign of the
// step, and anybuttonpressed opens the movement part of update.
void tharapysystem::left_press_down() {
    pressed(world(), "left", "down", true);
    anybuttonpressed = true;
    b_leftpress_down = true;
}
void tharapysystem::left_release_down() {
    pressed(world(), "left", "down", false);
    anybuttonpressed = false;
    b_leftpress_down = false;
}
void tharapysystem::right_press_down() {
    pressed(world(), "right", "down", true);
    anybuttonpressed = true;
    b_rightpress_down = true;
}
void tharapysystem::right_release_down() {
    pressed(world(), "right", "down", false);
    anybuttonpressed = false;
    b_rightpress_down = false;
}

// The limits and speed default to 0 and have to be set through these fields before the hands can
// move. The eight handlers are registered as ops under their own names, so renaming one means
// changing its string too. successAsked_ isn't registered and starts false with the component.
PW_REGISTER_COMPONENT(tharapysystem) {
    type.field("left_hands", &tharapysystem::left_hands)
        .field("right_hands", &tharapysystem::right_hands)
        .field("upper_limit", &tharapysystem::upper_limit)
        .field("lower_limit", &tharapysystem::lower_limit)
        .field("speed", &tharapysystem::speed)
        .field("b_leftpress_up", &tharapysystem::b_leftpress_up)
        .field("b_leftpress_down", &tharapysystem::b_leftpress_down)
        .field("b_rightpress_up", &tharapysystem::b_rightpress_up)
        .field("b_rightpress_down", &tharapysystem::b_rightpress_down)
        .field("anybuttonpressed", &tharapysystem::anybuttonpressed)
        .field("left_up_reached", &tharapysystem::left_up_reached)
        .field("left_down_reached", &tharapysystem::left_down_reached)
        .field("right_up_reached", &tharapysystem::right_up_reached)
        .field("right_down_reached", &tharapysystem::right_down_reached)
        .field("leftcounter", &tharapysystem::leftcounter)
        .field("rightcounter", &tharapysystem::rightcounter)
        .field("lefttext", &tharapysystem::lefttext)
        .field("righttext", &tharapysystem::righttext)
        .field("lm", &tharapysystem::lm)
        .op("left_press_up", &tharapysystem::left_press_up)
        .op("left_release_up", &tharapysystem::left_release_up)
        .op("right_press_up", &tharapysystem::right_press_up)
        .op("right_release_up", &tharapysystem::right_release_up)
        .op("left_press_down", &tharapysystem::left_press_down)
        .op("left_release_down", &tharapysystem::left_release_down)
        .op("right_press_down", &tharapysystem::right_press_down)
        .op("right_release_down", &tharapysystem::right_release_down);
}

} // namespace pw
