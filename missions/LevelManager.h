#pragma once
// LevelManager: the mission scene's level director. The flow controller calls one of its five
// set-up operations at scene start; mission components then report their steps (`firsttrigger`),
// success (`Success`, `successhappens`) and failure (`TriggerFail`) to it through MissionReports.
// Success becomes the cleared flag of LevelState, failure a FlowReports call to the flow controller.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "util/MissionReports.h"

#include <string>
#include <vector>

namespace pw {

class playermanager;

class LevelManager : public MissionReports {
public:
    // Scene references (declared order of the game's data).
    Ref<GameObject> tutorialPanel;
    Ref<GameObject> m_l1playerPosition; ///< player placement for the search task after the tutorial
    Ref<GameObject> m_l1_whole_objects, m_l1_part1_objects, m_l1_part2_objects, m_l1_part3_objects;
    Ref<GameObject> m_l2PlayerPosition, m_l2Specifics;
    Ref<GameObject> m_l3PlayerPosition, m_l3Specifics;
    Ref<GameObject> m_l3_part1_objects, m_l3_part2_objects, m_l3_part3_objects, m_l3_part4_objects;
    Ref<GameObject> m_l4PlayerPosition;
    Ref<GameObject> m_l4Specifics, m_l4tharapy_panel;
    Ref<GameObject> m_l5PlayerPosition, m_l5Specifics;
    Ref<GameObject> m_l5question_panel;
    Ref<GameObject> m_l6PlayerPosition, m_l6Specifics, m_l6Fire, m_l6Explosion, m_l6Lazer;
    std::vector<Ref<GameObject>> m_l6Police;
    bool m_l6timer = false;
    /// The character the player controls; `playermanager.playeron` replaces it with the active one.
    Ref<GameObject> m_groundPlayer;
    Ref<GameObject> enemy;
    Ref<GameObject> m_GameManager; ///< carries the flow controller and its audio source
    Ref<GameObject> m_Joystick;
    Ref<GameObject> m_PlayerCamera; ///< carries the follow camera and the orbit camera
    Ref<GameObject> m_HealthBar;
    Ref<GameObject> carcanvas; ///< optional: the car controls panel
    // Sound clips, by name.
    std::string SuccessAudio, finaldestsound, collisionsound, bottlesound, woodsound, hidesound, m_DoorOpen;
    std::string m_PickUpAudio, m_PushAudio;
    Ref<GameObject> SuccessParticles, m_TimerPanel;
    Ref<GameObject> m_SecondaryHud;
    std::vector<Ref<GameObject>> m_FightBtn;
    Ref<Text> m_TimeText;
    Ref<Text> m_StartText; ///< the mission text of the start popup
    Ref<Text> m_InsText;   ///< the in-mission instruction
    Ref<Image> blood;      ///< the screen blood overlay
    static constexpr int PLAYER = 10;
    int m_CurrentCarCounter = 0;
    int m_totalKill = 0;
    std::string m_CarName;
    float time = 250;
    // Guidance and the search task's place (not among the game's original fields).
    /// The goals the guide arrow points at, one per step of missions 1, 2 and 3.
    std::vector<Ref<GameObject>> m_l1_goals, m_l2_goals, m_l3_goals;
    /// The button that offers the search task: shown at mission 1's start only, until the husband
    /// gets into the car.
    Ref<GameObject> m_searchOffer;
    /// The ball: in play only once the search task has begun.
    Ref<GameObject> m_searchGoal;
    /// The scene's `playermanager`, found on scene start (null when the scene has none); not a
    /// scene field.
    Ref<playermanager> plmngr;

    void start() override;

    // Mission set-ups, called by the flow controller at scene start.
    void LevelOne();
    void LevelTwo();
    void LevelThree();
    void LevelFour();
    void LevelFive();

    /// Step reactions of missions 1 and 3.
    void firsttrigger(int step) override;
    /// Fades the screen and runs the timed camera cut to `posi` for `Time` seconds.
    void setcamtoposition(Ref<GameObject> posi, float Time, std::string gui);
    Sequence I_setcampos(Ref<GameObject> posi, float tme, std::string aftergui);
    void camonoff() override;
    /// Follow camera off, then on again 0.3 s of scaled time later.
    Sequence cam();
    void Success() override;
    /// Runs `Success` after `wait` seconds of scaled time.
    void successhappens(float wait) override;
    void TriggerFail() override;
    void failwindow();
    void hidePlayerUI() override;
    void showPlayerUI() override;
    void StopPlayer();
    void Tutorial();
    Sequence TutorialWait();
    Sequence successWait();
    void DoorOpening();
    void play_final_destsound() override;
    void play_collision_sound() override;
    void play_bottle_sound() override;
    void play_wood_sound() override;
    void play_hide_sound();
    void fade() {}
    void successscene() {}

    /// Play begins (the start popup closed): the arrow is wanted while the step has a goal.
    void startGuidance();
    /// The step of the running mission the player is on (0 = its first), for the objective line.
    [[nodiscard]] int guideStep() const { return guideStep_; }
    /// The search task has taken over mission 1.
    [[nodiscard]] bool searching() const { return searching_; }
    /// The success or failure sequence has begun: no more guidance.
    [[nodiscard]] bool missionOver() const { return over_; }
    /// What the player moves now: the follow camera's target (the car while driving), else the
    /// ground player; null when neither is in play.
    [[nodiscard]] GameObject* activePlayer() const;

    [[nodiscard]] GameObject* groundPlayer() const override { return m_groundPlayer.get(); }
    void setGroundPlayer(Ref<GameObject> player) override { m_groundPlayer = player; }
    [[nodiscard]] Image* bloodOverlay() const override { return blood.get(); }

    // Texts the set-ups write.
    static constexpr const char* kTextMission1 = "Go to the old home and take granny back home.";
    static constexpr const char* kTextMission2 = "take granny to the room .";
    static constexpr const char* kTextMission3 = "give food to granny and your chil";
    static constexpr const char* kTextMission4 = "Give  arm tharapy to granny ";
    static constexpr const char* kTextMission5 = "Give study lessons to the kids";
    static constexpr const char* kTextSearchStart = "Go find your ball  in the  granny room beaware of granny she is comming";
    static constexpr const char* kTextSearchInstruction = "Find the ball in the room beaware of granny";

private:
    SequenceHandle tutorialWait_; ///< the tutorial hand-over waiting now, if any
    int guideStep_ = 0;
    bool searching_ = false;
    bool over_ = false;
    /// The step now current: the objective line follows it and the arrow points at its goal.
    void setGuideStep(int step);
    void setFollowCamera(bool on);
    void orbitPlayer();
    void playOnce(const std::string& clip, float volume);
    void placePlayer(const Ref<GameObject>& placement);
};

} // namespace pw
