/*
 * Directs the five missions: a set-up writes the start text and switches objects on or off, and
 * firsttrigger() then moves missions 1 and 3 from step to step. Steps go through setGuideStep(),
 * which reads LevelState::CurrentLevel to pick the arrow's goal, so that value must be right
 * before a set-up or trigger runs. Camera cuts, the success ending and the tutorial hand-over are
 * sequences that wait in scaled time, so much of their effect comes after the calling method has
 * returned. plmngr may be null, and its uses test for that.
 */
#include "missions/LevelManager.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"
#include "platform/store/Store.h"
#include "player/JoystickEvent.h"
#include "player/RotateAroundObject.h"
#include "player/VehicleCamera.h"
#include "player/husbancontroller.h"
#include "player/playermanager.h"
#include "util/FlowReports.h"
#include "util/LevelState.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"
#include "util/Sound.h"
#include "missions/hideitself.h"

namespace pw {

using Utiltiy::LevelState;

namespace {
void setText(const Ref<Text>& label, std::string_view text) {
    if (Text* t = label.get()) t->setText(std::string(text));
}
// Takes null and gives null for a childless object, so callers need to test only the result. Child
// order in the scene matters: index 0 is used as the car's body, the character model, the object
// shown in a cut and its camera spot.
GameObject* firstChild(GameObject* object) {
    if (!object || object->transform().childCount() == 0) return nullptr;
    return &object->transform().child(0).gameObject();
}
/// The player's car while it is in play (an inactive car counts as none).
GameObject* activeCar(const playermanager* players) {
    GameObject* car = players ? players->playercar.get() : nullptr;
    return car && car->activeInHierarchy() ? car : nullptr;
}
} // namespace

void LevelManager::start() { plmngr = world().findObjectOfType<playermanager>(); }

// [SECTION] mission set-ups ----------------------------------------------------------------------

void LevelManager::LevelOne() {
    setText(m_StartText, kTextMission1);
    setActive(m_l1_whole_objects, true);
    setActive(m_l1_part1_objects, true);
    // Mission 1 is where the tutorial hands over into the search task: it is offered here, at the
    // start, before the husband gets into the car.
    setActive(m_searchOffer, true);
    // Step 0 only sets arrowtarget; the arrow itself is asked for later, through startGuidance().
    setGuideStep(0);
}

void LevelManager::LevelTwo() {
    // The follow camera returns 0.3 s after cam() switches it off, by which time placePlayer() has
    // already moved the player.
    startSequence(cam());
    placePlayer(m_l2PlayerPosition);
    if (auto* husband = m_groundPlayer ? m_groundPlayer->getComponent<husbancontroller>() : nullptr)
        husband->wheelshair("on");
    else
        logWarning("LevelManager: no husbancontroller on the ground player, the wheelchair stays hidden");
    setActive(m_l2Specifics, true);
    setText(m_StartText, kTextMission2);
    setText(m_InsText, " ");
    setGuideStep(0);
}

void LevelManager::LevelThree() {
    startSequence(cam());
    placePlayer(m_l3PlayerPosition);
    setActive(m_l3Specifics, true);
    setText(m_StartText, kTextMission3);
    setText(m_InsText, "");
    setGuideStep(0);
}

void LevelManager::LevelFour() {
    setActive(m_l4Specifics, true);
    setText(m_StartText, kTextMission4);
    setText(m_InsText, "");
    // With the camera object inactive, activePlayer() no longer looks at the follow target and
    // falls back to the ground player.
    setActive(m_PlayerCamera, false);
    setActive(m_Joystick, false);
    setActive(m_l4tharapy_panel, true);
    // Missions 4 and 5 have no goal list, so this call empties arrowtarget.
    setGuideStep(0);
}

void LevelManager::LevelFive() {
    setText(m_StartText, kTextMission5);
    setText(m_InsText, "");
    setActive(m_PlayerCamera, false);
    setActive(m_Joystick, false);
    setActive(m_l5question_panel, true);
    setGuideStep(0);
}

void LevelManager::startGuidance() {
    // Missions 1 and 2 do not ask for the arrow at their set-up, and the mission before cleared
    // the flag at its success: the arrow is wanted from the moment play begins.
    if (LevelState::arrowtarget) LevelState::makeArrowNeeded();
}

void LevelManager::setGuideStep(int step) {
    const bool started = step > 0;
    guideStep_ = step;
    const std::vector<Ref<GameObject>>* goals = nullptr;
    switch (LevelState::CurrentLevel) {
    case 1: goals = &m_l1_goals; break;
    case 2: goals = &m_l2_goals; break;
    case 3: goals = &m_l3_goals; break;
    default: break;
    }
    // With a list of three goals, steps 0 to 2 pick an entry and step 3 gives an empty Ref. The
    // assignment has to come before startGuidance(), which asks for the arrow only if arrowtarget
    // is set.
    LevelState::arrowtarget = goals && step >= 0 && std::size_t(step) < goals->size() ? (*goals)[std::size_t(step)] : Ref<GameObject>{};
    // A new step with a goal wants the arrow again (the last one's arrival may have cleared it).
    if (started) startGuidance();
}

GameObject* LevelManager::activePlayer() const {
    GameObject* camera = m_PlayerCamera.get();
    // A follow target that is set but inactive is passed over as well, so the method returns
    // either an object active in the hierarchy or null.
    if (auto* follow = camera && camera->activeInHierarchy() ? camera->getComponent<Utiltiy::VehicleCamera>() : nullptr)
        if (GameObject* target = follow->target.get(); target && target->activeInHierarchy()) return target;
    GameObject* player = m_groundPlayer.get();
    return player && player->activeInHierarchy() ? player : nullptr;
}

void LevelManager::placePlayer(const Ref<GameObject>& placement) {
    GameObject* player = m_groundPlayer.get();
    GameObject* place = placement.get();
    // Both ends are checked before anything moves, so position and rotation change together or not
    // at all. If both are missing, the log names m_groundPlayer.
    if (!player || !place) {
        logError("LevelManager: {} is not set, the player stays where it is", !player ? "m_groundPlayer" : "the player placement");
        return;
    }
    player->transform().setPosition(place->transform().position());
    player->transform().setRotation(place->transform().rotation());
}

// [SECTION] mission steps -------------------------------------------------------------------------

void LevelManager::firsttrigger(int step) {
    // The same step number means something else in each mission, and missions 2, 4 and 5 react to
    // none. Steps are not checked for order or repeats: a step reported twice runs its reaction
    // twice.
    const int mission = LevelState::CurrentLevel;
    if (mission == 1) {
        switch (step) {
        case 1: {
            setActive(m_l1_part2_objects, true);
            if (GameObject* car = activeCar(plmngr.get())) {
                // The body is switched on separately from the car object, which activeCar() has
                // already found to be active.
                if (GameObject* body = firstChild(car)) body->setActive(true);
            } else {
                logWarning("LevelManager: no player car from playermanager");
            }
            if (playermanager* players = plmngr.get()) {
                players->hidegui();
                players->showgui("car");
            }
            setActive(m_searchOffer, false); // no search task once the drive has begun
            setGuideStep(1);
            break;
        }
        case 2: {
            setGuideStep(2); // the step is reached whether or not its camera cut can be shown
            setActive(m_l1_part3_objects, true);
            // The scene layout is part of the contract: the first child of m_l1_part2_objects is
            // the object shown, and that object's own first child marks where the camera goes.
            GameObject* shown = firstChild(m_l1_part2_objects.get());
            if (!shown) {
                logError("LevelManager: m_l1_part2_objects has no child to show");
                break;
            }
            // If the shown object has no child, the position is null and I_setcampos() runs its
            // full timing but leaves the camera where it is.
            setcamtoposition(firstChild(shown), 3, "car");
            if (auto* anim = shown->getComponent<ClipAnimation>()) anim->setEnabled(true);
            if (auto* hide = shown->getComponent<hideitself>()) hide->startcountdown = true;
            // The panels stay hidden for the length of the cut: the "car" panel returns after 0.5
            // + 3 = 3.5 s, when I_setcampos() reaches its "car" branch.
            if (playermanager* players = plmngr.get()) players->hidegui();
            break;
        }
        case 3: {
            setGuideStep(3);
            GameObject* shown = firstChild(m_l1_part3_objects.get());
            if (!shown) {
                logError("LevelManager: m_l1_part3_objects has no child to show");
                break;
            }
            shown->setActive(true);
            // "none" matches neither gui branch, so no panel is shown afterwards. The follow
            // camera is back after 0.5 + 4 + 0.3 = 4.8 s, through the closing cam().
            setcamtoposition(firstChild(shown), 4, "none");
            if (auto* anim = shown->getComponent<ClipAnimation>()) anim->setEnabled(true);
            if (auto* hide = shown->getComponent<hideitself>()) hide->startcountdown = true;
            break;
        }
        default: break;
        }
    } else if (mission == 3) {
        switch (step) {
        case 1:
            // Step n swaps part n for part n + 1. The guide step gets the same n because it counts
            // from 0, so finishing the first part makes guide step 1 current.
            setActive(m_l3_part1_objects, false);
            setActive(m_l3_part2_objects, true);
            setGuideStep(1);
            break;
        case 2:
            setActive(m_l3_part2_objects, false);
            setActive(m_l3_part3_objects, true);
            setGuideStep(2);
            break;
        case 3:
            setActive(m_l3_part3_objects, false);
            setActive(m_l3_part4_objects, true);
            setGuideStep(3);
            break;
        default: break;
        }
    }
}

void LevelManager::setcamtoposition(Ref<GameObject> posi, float Time, std::string gui) {
    // The fade is started first, and the camera jumps only after the 0.5 s wait inside
    // I_setcampos(). Without a playermanager the cut still runs, just without the fade.
    if (playermanager* players = plmngr.get()) players->fadescreen();
    startSequence(I_setcampos(std::move(posi), Time, std::move(gui)));
}

// The parameters are taken by value because the coroutine lives on across its waits, long after
// the caller's arguments are gone.
Sequence LevelManager::I_setcampos(Ref<GameObject> posi, float tme, std::string aftergui) {
    logDebug("camswitch  sfd");
    // The cut reports three stages, "fade", "hold" and "back", with the same seconds and gui value
    // in each, so a listener can handle any stage without remembering an earlier one.
    world().events().emit("camera_cut", {{"step", "fade"}, {"seconds", tme}, {"gui", aftergui}});
    co_await wait(0.5f);
    // The follow component must be off before the camera is placed, or the two would compete for
    // its transform during the hold.
    setFollowCamera(false);
    if (GameObject* camera = m_PlayerCamera.get(); camera && posi) {
        camera->transform().setPosition(posi->transform().position());
        camera->transform().setRotation(posi->transform().rotation());
    }
    logDebug("camswitch  sfsssd{}", tme);
    world().events().emit("camera_cut", {{"step", "hold"}, {"seconds", tme}, {"gui", aftergui}});
    co_await wait(tme);
    logDebug("camswitch");
    world().events().emit("camera_cut", {{"step", "back"}, {"seconds", tme}, {"gui", aftergui}});
    if (aftergui == "car") {
        if (playermanager* players = plmngr.get()) players->showgui("car");
        // The car is looked up after the waits rather than passed in, so a car that went out of
        // play during the cut is left alone.
        if (GameObject* car = activeCar(plmngr.get())) {
            // Released: the pick-up and drop-off points froze the car.
            if (auto* body = car->getComponent<Rigidbody>()) body->constraints = RigidbodyConstraints::None;
        }
        setFollowCamera(true);
    } else if (aftergui == "human") {
        if (playermanager* players = plmngr.get()) players->showgui("human");
    }
    // This waits until the hold is over because in step 2 the object being filmed sits under
    // m_l1_part2_objects and would vanish in mid-shot. It runs for every gui value.
    setActive(m_l1_part2_objects, false);
    setActive(m_l1_part3_objects, true);
    // This closing call brings the follow camera back after a "human" or "none" cut, since only
    // the "car" branch above switches it on. After a "car" cut the camera goes off once more for
    // 0.3 s.
    startSequence(cam());
}

void LevelManager::camonoff() { startSequence(cam()); }

Sequence LevelManager::cam() {
    setFollowCamera(false);
    co_await wait(0.3f);
    setFollowCamera(true);
}

// Only the follow component is toggled; the camera object stays active, so it keeps its place
// during a cut.
void LevelManager::setFollowCamera(bool on) {
    GameObject* camera = m_PlayerCamera.get();
    if (auto* follow = camera ? camera->getComponent<Utiltiy::VehicleCamera>() : nullptr) follow->setEnabled(on);
}

void LevelManager::orbitPlayer() {
    // Follow and orbit sit on the same camera object, so follow goes off before orbit is enabled.
    // It goes off even when there is no orbit component, which leaves the camera standing still.
    setFollowCamera(false);
    GameObject* camera = m_PlayerCamera.get();
    auto* orbit = camera ? camera->getComponent<RotateAroundObject>() : nullptr;
    if (!orbit) return;
    // Set again on each call because setGroundPlayer() can replace the character during the
    // mission.
    orbit->player = m_groundPlayer;
    orbit->setEnabled(true);
}

// [SECTION] outcome -------------------------------------------------------------------------------

void LevelManager::Success() { startSequence(successWait()); }

// The operation is named by a string, so renaming Success means changing this text too.
void LevelManager::successhappens(float wait) { invoke("Success", wait); }

void LevelManager::TriggerFail() { failwindow(); }

void LevelManager::failwindow() {
    // The flag, the camera and the controls are dealt with before the flow controller is looked
    // up, so play ends on screen even when the failure cannot be reported.
    over_ = true;
    orbitPlayer();
    hidePlayerUI();
    setActive(m_Joystick, false);
    auto* flow = m_GameManager ? m_GameManager->getComponent<FlowReports>() : nullptr;
    if (!flow) {
        logError("LevelManager: m_GameManager has no GameManagerMaster, the failure is not reported");
        return;
    }
    flow->reportFailure();
}

void LevelManager::hidePlayerUI() {
    setActive(m_SecondaryHud, false);
    setActive(m_Joystick, false);
}

void LevelManager::showPlayerUI() {
    setActive(m_SecondaryHud, true);
    setActive(m_Joystick, true);
}

void LevelManager::StopPlayer() {
    // The input driver and the animator are looked up on the character model, the first child, and
    // not on m_groundPlayer itself.
    GameObject* model = firstChild(m_groundPlayer.get());
    if (!model) {
        logWarning("LevelManager: the ground player has no character model to stop");
        return;
    }
    if (auto* driver = model->getComponent<JoystickEvent>()) driver->setEnabled(false);
    if (auto* animator = model->getComponent<Animator>()) {
        animator->setFloat("Horizontal", 0);
        animator->setFloat("Vertical", 0);
    }
}

Sequence LevelManager::successWait() {
    // Set before the first wait, so missionOver() turns true at once, while the rest of the ending
    // follows 2 s later.
    over_ = true;
    setActive(carcanvas, false);
    // During these 2 s the joystick and the player's driver are not touched yet; only the car
    // panel has gone.
    co_await wait(2.0f);
    LevelState::ArrowNotNeeded();
    setActive(m_Joystick, false);
    StopPlayer();
    // Counted from the start of the sequence, the cleared flag is set here at 2 s and again at 2 +
    // 3 = 5 s, after the success clip has been started.
    LevelState::MakelevelCleared();
    orbitPlayer();
    hidePlayerUI();
    // The volume is lowered on the game manager's object, while playOnce() plays the success clip
    // on this component's own object.
    if (m_GameManager) sound::setVolume(m_GameManager.get(), 0.2f);
    playOnce(SuccessAudio, 1);
    co_await wait(3.0f);
    LevelState::MakelevelCleared();
}

// [SECTION] tutorial ------------------------------------------------------------------------------

void LevelManager::Tutorial() {
    // Time stands still from here until TutorialWait() sets the scale back to 1 in its last line
    // or other code raises it.
    world().setTimeScale(0);
    // One hand-over at a time: a wait left from an earlier call would set the search task up a
    // second time, 2 s into it, and put the player back at the start.
    stopSequence(tutorialWait_);
    tutorialWait_ = startSequence(TutorialWait());
    setActive(m_Joystick, false);
}

Sequence LevelManager::TutorialWait() {
    Store* store = world().services().get<Store>();
    const bool finished = store && store->hasKey(keys::Tutorial) && store->getInt(keys::Tutorial) != 0;
    // The wait counts scaled time, so the 2 s branch makes no progress while Tutorial() holds the
    // scale at 0 and goes on only once the scale is raised. A tutorial already finished waits 0 s
    // instead.
    co_await wait(finished ? 0.0f : 2.0f);
    // The key is read a second time because it can change during the wait. With no store the value
    // counts as 0, the same as an unfinished tutorial.
    const int tutorial = store ? store->getInt(keys::Tutorial) : 0;
    if (tutorial == 0) {
        Tutorial();
        co_return;
    }
    if (tutorial != 1) co_return;
    setFollowCamera(false);
    setFollowCamera(true);
    placePlayer(m_l1playerPosition);
    setText(m_StartText, kTextSearchStart);
    setText(m_InsText, kTextSearchInstruction);
    // The ball comes into play (before, walking over it would have won whatever mission ran),
    // and the arrow points at it.
    searching_ = true;
    setActive(m_searchOffer, false);
    setActive(m_searchGoal, true);
    // The target is set directly and not through setGuideStep(), so guideStep_ keeps its value
    // while the arrow turns to the ball. A later setGuideStep() call would replace this target.
    LevelState::arrowtarget = m_searchGoal;
    LevelState::makeArrowNeeded();
    setActive(m_Joystick, true);
    // Time restarts last, when the player is placed, the texts are written and the ball and
    // joystick are in play.
    world().setTimeScale(1);
}

// [SECTION] sounds --------------------------------------------------------------------------------

void LevelManager::DoorOpening() { playOnce(m_DoorOpen, 1); }
// The sound methods differ only in the clip field they pass; full volume is 1, and the clip names
// come from the registered fields.
void LevelManager::play_final_destsound() { playOnce(finaldestsound, 1); }
void LevelManager::play_collision_sound() { playOnce(collisionsound, 1); }
void LevelManager::play_bottle_sound() { playOnce(bottlesound, 1); }
void LevelManager::play_wood_sound() { playOnce(woodsound, 1); }
void LevelManager::play_hide_sound() { playOnce(hidesound, 1); }

void LevelManager::playOnce(const std::string& clip, float volume) { sound::playOneShot(&gameObject(), clip, volume); }

// The strings are the names under which data and callers reach these members, so a renamed member
// should keep its old string. plmngr is left out because start() finds it, and guideStep_,
// searching_ and over_ are run-time state that begins at the defaults in the class.
PW_REGISTER_COMPONENT(LevelManager) {
    type.field("tutorialPanel", &LevelManager::tutorialPanel)
        .field("m_l1playerPosition", &LevelManager::m_l1playerPosition)
        .field("m_l1_whole_objects", &LevelManager::m_l1_whole_objects)
        .field("m_l1_part1_objects", &LevelManager::m_l1_part1_objects)
        .field("m_l1_part2_objects", &LevelManager::m_l1_part2_objects)
        .field("m_l1_part3_objects", &LevelManager::m_l1_part3_objects)
        .field("m_l2PlayerPosition", &LevelManager::m_l2PlayerPosition)
        .field("m_l2Specifics", &LevelManager::m_l2Specifics)
        .field("m_l3PlayerPosition", &LevelManager::m_l3PlayerPosition)
        .field("m_l3Specifics", &LevelManager::m_l3Specifics)
        .field("m_l3_part1_objects", &LevelManager::m_l3_part1_objects)
        .field("m_l3_part2_objects", &LevelManager::m_l3_part2_objects)
        .field("m_l3_part3_objects", &LevelManager::m_l3_part3_objects)
        .field("m_l3_part4_objects", &LevelManager::m_l3_part4_objects)
        .field("m_l4PlayerPosition", &LevelManager::m_l4PlayerPosition)
        .field("m_l4Specifics", &LevelManager::m_l4Specifics)
        .field("m_l4tharapy_panel", &LevelManager::m_l4tharapy_panel)
        .field("m_l5PlayerPosition", &LevelManager::m_l5PlayerPosition)
        .field("m_l5Specifics", &LevelManager::m_l5Specifics)
        .field("m_l5question_panel", &LevelManager::m_l5question_panel)
        .field("m_l6PlayerPosition", &LevelManager::m_l6PlayerPosition)
        .field("m_l6Specifics", &LevelManager::m_l6Specifics)
        .field("m_l6Fire", &LevelManager::m_l6Fire)
        .field("m_l6Explosion", &LevelManager::m_l6Explosion)
        .field("m_l6Lazer", &LevelManager::m_l6Lazer)
        .field("m_l6Police", &LevelManager::m_l6Police)
        .field("m_l6timer", &LevelManager::m_l6timer)
        .field("m_groundPlayer", &LevelManager::m_groundPlayer)
        .field("enemy", &LevelManager::enemy)
        .field("m_GameManager", &LevelManager::m_GameManager)
        .field("m_Joystick", &LevelManager::m_Joystick)
        .field("m_PlayerCamera", &LevelManager::m_PlayerCamera)
        .field("m_HealthBar", &LevelManager::m_HealthBar)
        .field("carcanvas", &LevelManager::carcanvas)
        .field("SuccessAudio", &LevelManager::SuccessAudio)
        .field("finaldestsound", &LevelManager::finaldestsound)
        .field("collisionsound", &LevelManager::collisionsound)
        .field("bottlesound", &LevelManager::bottlesound)
        .field("woodsound", &LevelManager::woodsound)
        .field("hidesound", &LevelManager::hidesound)
        .field("m_DoorOpen", &LevelManager::m_DoorOpen)
        .field("m_PickUpAudio", &LevelManager::m_PickUpAudio)
        .field("m_PushAudio", &LevelManager::m_PushAudio)
        .field("SuccessParticles", &LevelManager::SuccessParticles)
        .field("m_TimerPanel", &LevelManager::m_TimerPanel)
        .field("m_SecondaryHud", &LevelManager::m_SecondaryHud)
        .field("m_FightBtn", &LevelManager::m_FightBtn)
        .field("m_TimeText", &LevelManager::m_TimeText)
        .field("m_StartText", &LevelManager::m_StartText)
        .field("m_InsText", &LevelManager::m_InsText)
        .field("blood", &LevelManager::blood)
        .field("m_CurrentCarCounter", &LevelManager::m_CurrentCarCounter)
        .field("m_totalKill", &LevelManager::m_totalKill)
        .field("m_CarName", &LevelManager::m_CarName)
        .field("time", &LevelManager::time)
        .field("m_l1_goals", &LevelManager::m_l1_goals)
        .field("m_l2_goals", &LevelManager::m_l2_goals)
        .field("m_l3_goals", &LevelManager::m_l3_goals)
        .field("m_searchOffer", &LevelManager::m_searchOffer)
        .field("m_searchGoal", &LevelManager::m_searchGoal)
        .op("LevelOne", &LevelManager::LevelOne)
        .op("LevelTwo", &LevelManager::LevelTwo)
        .op("LevelThree", &LevelManager::LevelThree)
        .op("LevelFour", &LevelManager::LevelFour)
        .op("LevelFive", &LevelManager::LevelFive)
        .op("firsttrigger", &LevelManager::firsttrigger)
        .op("camonoff", &LevelManager::camonoff)
        .op("cam", &LevelManager::cam)
        .op("Success", &LevelManager::Success)
        .op("successhappens", &LevelManager::successhappens)
        .op("TriggerFail", &LevelManager::TriggerFail)
        .op("failwindow", &LevelManager::failwindow)
        .op("hidePlayerUI", &LevelManager::hidePlayerUI)
        .op("showPlayerUI", &LevelManager::showPlayerUI)
        .op("StopPlayer", &LevelManager::StopPlayer)
        .op("Tutorial", &LevelManager::Tutorial)
        .op("TutorialWait", &LevelManager::TutorialWait)
        .op("successWait", &LevelManager::successWait)
        .op("DoorOpening", &LevelManager::DoorOpening)
        .op("play_final_destsound", &LevelManager::play_final_destsound)
        .op("play_collision_sound", &LevelManager::play_collision_sound)
        .op("play_bottle_sound", &LevelManager::play_bottle_sound)
        .op("play_wood_sound", &LevelManager::play_wood_sound)
        .op("play_hide_sound", &LevelManager::play_hide_sound)
        .op("fade", &LevelManager::fade)
        .op("successscene", &LevelManager::successscene);
}

} // namespace pw
