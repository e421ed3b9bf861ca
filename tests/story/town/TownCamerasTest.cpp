// The town's cameras: the fly-to shot's timing, the day camera chosen on the first frame and the
// day/night switch, and the view sets the camera switch hands the follow camera.

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/VehicleCamera.h"
#include "story/CutsceneManager.h"
#include "story/DayNight.h"
#include "story/MovieMaker.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pw {
namespace {

using Utiltiy::VehicleCamera;

/// A bare World with the log lines and events it produced. Class-level state is reset per test.
class TownWorld : public ::testing::Test {
protected:
    // The sink and the listener capture this, so both are registered by number here and taken off
    // again in the destructor. Class-level state is reset before the test adds any objects.
    TownWorld() {
        Log::setEchoToStderr(false);
        StaticRecords::resetAll();
        sink_ = Log::addSink([this](LogLevel level, std::string_view text) {
            // Lines below Warning are dropped, so tests can demand an exact number of warnings
            // without ordinary log lines upsetting the count.
            if (level >= LogLevel::Warning) warnings.emplace_back(text);
        });
        listener_ = world.events().listen([this](const Json& e) { events.push_back(e); });
    }
    // The order matters. Listener and sink go first, so nothing reported during the teardown
    // reaches them. The world is cleared before the last reset, so that anything its components
    // might write to class-level state on the way out is reset as well.
    ~TownWorld() override {
        world.events().unlisten(listener_);
        Log::removeSink(sink_);
        world.clear();
        StaticRecords::resetAll();
    }
    // The object is created active, placed, and then switched off if asked. Passing a parent makes
    // its active state depend on that parent too, which CameraSwitch uses for the driver's seat.
    GameObject& object(const std::string& name, Vec3 position = Vec3(0), bool active = true, GameObject* parent = nullptr) {
        GameObject& o = world.createObject(name, parent ? &parent->transform() : nullptr);
        o.transform().setPosition(position);
        if (!active) o.setActive(false);
        return o;
    }
    // Sixty frames make one second at normal time scale; the tests below count in frames to land
    // just before or just after a deadline.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60);
    }
    // An event without a type reads as an empty string here, so it is passed over instead of
    // failing the lookup.
    [[nodiscard]] std::vector<Json> eventsOf(const std::string& type) const {
        std::vector<Json> out;
        for (const Json& e : events)
            if (e.value("type", "") == type) out.push_back(e);
        return out;
    }

    World world;
    std::vector<std::string> warnings;
    std::vector<Json> events;

private:
    int sink_ = 0, listener_ = 0;
};

// [SECTION] the fly-to camera ---------------------------------------------------------------------

TEST(CutsceneTiming, AShotFliesItsTimeLessHalfASecondNeverLessThanNothing) {
    // The flight lasts time minus 0.5 s, held at zero: 3 gives 2.5, and 0.2 gives 0 rather than
    // -0.3.
    struct Case {
        float time, flies;
    } cases[] = {{3, 2.5f}, {0.5f, 0}, {0.2f, 0}, {10, 9.5f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(CutsceneManager::flightSeconds(c.time), c.flies) << c.time;
}

// One shot, at index 0, from the street point toward the house 40 units away at 2 units a second.
// A flight of 2.5 s covers 5 units, so the camera stops long before it reaches the actor.
class FlyTo : public TownWorld {
protected:
    FlyTo() {
        actor = &object("House", {0, 0, 40});
        start = &object("Street", {0, 2, 0});
        // Hidden and away from the street point, so a test can see both the switch-on and the jump
        // to the start of the shot.
        camera = &object("CutsceneCamera", {5, 5, 5}, false);
        cutscene = camera->addComponent<CutsceneManager>();
        cutscene->speed = 2;
        cutscene->scene.push_back({actor, start});
    }
    GameObject* actor = nullptr;
    GameObject* start = nullptr;
    GameObject* camera = nullptr;
    CutsceneManager* cutscene = nullptr;
};

TEST_F(FlyTo, TimeThreeFliesTwoAndAHalfSecondsTowardTheActorThenHidesOneSecondLater) {
    cutscene->StartCutscene(0, 3);
    EXPECT_TRUE(camera->activeSelf());
    EXPECT_EQ(camera->transform().position(), Vec3(0, 2, 0)) << "starts at the row's initial point";

    frames(148); // 2.47 s
    EXPECT_TRUE(cutscene->flying());
    const Vec3 flown = camera->transform().position();
    const float travelled = glm::length(flown - Vec3(0, 2, 0));
    // After 148 frames the camera should have covered about 4.93 units. The tolerance of 0.05
    // allows for one frame more or less, since a frame moves it by about 0.033.
    EXPECT_NEAR(travelled, 2 * 148 / 60.0f, 0.05f) << "speed x frame time each frame";
    EXPECT_NEAR(flown.x, 0, 1e-4f);
    // The line runs from height 2 at z = 0 down to height 0 at z = 40; at z = 4.93 that gives a
    // height of about 1.75.
    EXPECT_NEAR(flown.y, 2 * (1 - flown.z / 40), 1e-3f) << "on the straight line to the actor's origin";

    frames(4); // 2.53 s
    EXPECT_FALSE(cutscene->flying());
    const Vec3 stopped = camera->transform().position();
    EXPECT_NEAR(glm::length(stopped - Vec3(0, 2, 0)), 5, 0.05f) << "2.5 s at 2 units a second";
    frames(56); // 3.47 s: coasting still, still shown
    EXPECT_TRUE(camera->activeSelf());
    // Compared exactly, because coasting must not move the camera at all.
    EXPECT_EQ(camera->transform().position(), stopped);
    frames(4); // 3.53 s
    EXPECT_FALSE(camera->activeSelf());

    std::vector<std::string> steps;
    for (const Json& e : eventsOf("cutscene")) steps.push_back(e["step"]);
    EXPECT_EQ(steps, (std::vector<std::string>{"start", "coast", "end"}));
}

// One second is flown before the stop. The 600 stopped frames would be ten seconds at normal
// speed, far more than the whole shot, yet must not advance it. The 150 frames afterwards supply
// the missing 2.5 s of the 3.5 s between start and hiding.
TEST_F(FlyTo, TheShotStallsWhileTimeIsStopped) {
    cutscene->StartCutscene(0, 3);
    frames(60);
    world.setTimeScale(0);
    frames(600);
    EXPECT_TRUE(cutscene->flying());
    EXPECT_TRUE(camera->activeSelf());
    world.setTimeScale(1);
    frames(150);
    EXPECT_FALSE(camera->activeSelf());
}

TEST_F(FlyTo, AShotThatIsNotThereLeavesTheCameraHiddenWithALogLine) {
    // The scene has one row, so 1 is just past its end and -1 lies before its start.
    for (int quest : {1, -1}) {
        warnings.clear();
        cutscene->StartCutscene(quest, 3);
        EXPECT_FALSE(camera->activeSelf()) << quest;
        ASSERT_EQ(warnings.size(), 1u) << quest;
        EXPECT_NE(warnings[0].find("no shot"), std::string::npos) << warnings[0];
    }
    // Frames run on after the refused calls to show that no shot was left pending that would
    // report a step later.
    frames(10);
    EXPECT_TRUE(eventsOf("cutscene").empty());
}

// [SECTION] day and night -------------------------------------------------------------------------

TEST(DayCamera, TheLastActiveOfTheFirstThreeCandidatesWins) {
    struct Case {
        std::vector<bool> active;
        // Holds an index into active, or nothing when no candidate qualifies, which keeps that
        // result apart from index 0.
        std::optional<std::size_t> chosen;
    } cases[] = {
        {{true, false, false}, 0},
        {{false, true, true}, 2}, // two active: the higher index
        {{true, true, false}, 1},
        {{true, true, true}, 2},
        {{false, false, false}, std::nullopt},
        {{false, false, false, true}, std::nullopt}, // only the first three count
        {{false, true}, 1},                          // a shorter list is looked at as far as it goes
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Spells the case out for the failure message, for example 011 for the second row.
        std::string flags;
        for (bool a : c.active) flags += a ? '1' : '0';
        EXPECT_EQ(DayNight::dayCamera(c.active), c.chosen) << flags;
    }
}

// Fixture in its daytime state: day set-up and all three candidates on, night set-up and night
// camera off. No frame is run here, because the day camera is chosen on the first one and the
// tests first change which candidates are active.
class DayAndNight : public TownWorld {
protected:
    DayAndNight() {
        day = &object("DaySetup");
        night = &object("NightSetup", Vec3(0), false);
        for (int i = 0; i < 3; ++i) cams.push_back(&object("Cam" + std::to_string(i)));
        nightCam = &object("NightCamera", Vec3(0), false);
        cycle = object("DayNight").addComponent<DayNight>();
        cycle->Day = day;
        cycle->Night = night;
        cycle->Cams = {cams[0], cams[1], cams[2]};
        cycle->NightCam = nightCam;
    }
    GameObject* day = nullptr;
    GameObject* night = nullptr;
    std::vector<GameObject*> cams;
    GameObject* nightCam = nullptr;
    DayNight* cycle = nullptr;
};

TEST_F(DayAndNight, NightAndDaySwitchTheSetUpsAndTheCameraChosenOnTheFirstFrame) {
    cams[0]->setActive(false);
    frames(1);
    EXPECT_EQ(cycle->MainCam.get(), cams[2]);
    EXPECT_FALSE(cycle->choosing());
    // With candidate 2 off and 0 back on, a fresh choice would pick 1, so an unchanged MainCam
    // proves that no second choice is made.
    cams[2]->setActive(false);
    cams[0]->setActive(true);
    frames(1);
    EXPECT_EQ(cycle->MainCam.get(), cams[2]) << "only the first frame chooses";
    // Switched on again so that the night switch below has something to turn off.
    cams[2]->setActive(true);

    cycle->startNight();
    EXPECT_FALSE(day->activeSelf());
    EXPECT_TRUE(night->activeSelf());
    EXPECT_FALSE(cams[2]->activeSelf());
    EXPECT_TRUE(nightCam->activeSelf());
    EXPECT_TRUE(cams[1]->activeSelf()) << "the other candidates are not the day camera";
    cycle->startDay();
    EXPECT_TRUE(day->activeSelf());
    EXPECT_FALSE(night->activeSelf());
    EXPECT_TRUE(cams[2]->activeSelf());
    EXPECT_FALSE(nightCam->activeSelf());

    // One event per switch, naming the camera that was switched on, not the one that was left.
    auto changes = eventsOf("day_night");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0]["phase"], "night");
    EXPECT_EQ(changes[0]["camera"], "NightCamera");
    EXPECT_EQ(changes[1]["phase"], "day");
    EXPECT_EQ(changes[1]["camera"], "Cam2");
    EXPECT_TRUE(warnings.empty());
}

// Without a day camera both switches must still change the set-ups and the night camera. Going
// back to day leaves the candidates off, since none of them was chosen, and reports an empty
// camera name.
TEST_F(DayAndNight, NoActiveCandidateLeavesTheDayCameraUnsetWithALogLineAndTheSwitchStillWorks) {
    for (GameObject* c : cams) c->setActive(false);
    frames(1);
    EXPECT_FALSE(cycle->MainCam);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("day camera stays unset"), std::string::npos) << warnings[0];

    cycle->startNight();
    EXPECT_TRUE(night->activeSelf());
    EXPECT_TRUE(nightCam->activeSelf());
    cycle->startDay();
    EXPECT_TRUE(day->activeSelf());
    EXPECT_FALSE(nightCam->activeSelf());
    for (GameObject* c : cams) EXPECT_FALSE(c->activeSelf());
    EXPECT_EQ(eventsOf("day_night").back()["camera"], "");
    frames(5);
    EXPECT_EQ(warnings.size(), 1u) << "said once";
}

// The same inactive candidates as in the test before, but MainCam is already set: it is neither
// cleared nor complained about.
TEST_F(DayAndNight, ADayCameraSetInTheSceneStaysWhenNoCandidateIsActive) {
    for (GameObject* c : cams) c->setActive(false);
    GameObject& fixed = object("FixedDayCamera");
    cycle->MainCam = &fixed;
    frames(1);
    EXPECT_EQ(cycle->MainCam.get(), &fixed);
    EXPECT_TRUE(warnings.empty());
}

// [SECTION] the follow camera's view sets ---------------------------------------------------------

TEST(ViewSets, OnFootBeforeTransformedBeforeDriving) {
    using VS = MovieMaker::ViewSet;
    // The first true flag in the order human, transformed, vehicle decides, so with all three set
    // the answer is OnFoot. Having none of them is a result of its own, None.
    struct Case {
        bool human, transformed, vehicle;
        VS set;
    } cases[] = {
        {true, false, false, VS::OnFoot},  {true, true, true, VS::OnFoot},          {false, true, false, VS::Transformed},
        {false, true, true, VS::Transformed}, {false, false, true, VS::Driving}, {false, false, false, VS::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieMaker::activeSet(c.human, c.transformed, c.vehicle), c.set)
            << c.human << c.transformed << c.vehicle;
}

class CameraSwitch : public TownWorld {
protected:
    CameraSwitch() {
        camObject = &object("FollowCamera");
        follow = camObject->addComponent<VehicleCamera>();
        drivingObject = &object("DrivingCamera", Vec3(0), false);
        driving = drivingObject->addComponent<VehicleCamera>();
        human = &object("Husband");
        transformed = &object("HeroHusband", Vec3(0), false);
        car = &object("FamilyCar");
        // Vehicle refers to the seat, not the car. Switching the car off makes the seat inactive
        // through its parent although the seat's own flag stays on.
        GameObject& seat = object("DriverSeat", Vec3(0), true, car);
        maker = object("MovieMaker").addComponent<MovieMaker>();
        maker->Cam = camObject;
        maker->DrivingCam = drivingObject;
        maker->Human = human;
        maker->Transformed = transformed;
        maker->Vehicle = &seat;
        // The order gives the view numbers used in the tests: 0 to 2 on foot, 3 to 5 transformed,
        // 6 to 8 driving.
        Ref<GameObject>* slots[] = {&maker->pos1,  &maker->pos2,  &maker->pos3,  &maker->pos21, &maker->pos22,
                                    &maker->pos23, &maker->pos31, &maker->pos32, &maker->pos33};
        for (int i = 0; i < 9; ++i) {
            // A different x for each view, so a camera's position tells which view it stands at.
            views.push_back(&object("View" + std::to_string(i), Vec3(float(i), 10, 0)));
            *slots[i] = views.back();
        }
        frames(1);
    }
    /// The views a camera holds, as indices into `views` (-1 for one that is not a set's view).
    [[nodiscard]] std::vector<int> held(const VehicleCamera& cam) const {
        std::vector<int> out;
        for (const Ref<GameObject>& v : cam.cameraSwitchView) {
            int index = -1;
            for (int i = 0; i < int(views.size()); ++i)
                if (v.get() == views[std::size_t(i)]) index = i;
            out.push_back(index);
        }
        return out;
    }
    GameObject* camObject = nullptr;
    GameObject* drivingObject = nullptr;
    VehicleCamera* follow = nullptr;
    VehicleCamera* driving = nullptr;
    GameObject* human = nullptr;
    GameObject* transformed = nullptr;
    GameObject* car = nullptr;
    MovieMaker* maker = nullptr;
    std::vector<GameObject*> views;
};

// The car is active from the start, yet the on-foot and transformed sets win while their bodies
// are active. Driving comes up once both are off, and it moves the focus to the second camera.
TEST_F(CameraSwitch, EachWayOfGettingAboutGetsItsOwnThreeViewsOnItsOwnCamera) {
    EXPECT_EQ(maker->focus(), follow) << "the follow camera on Cam from the start";
    maker->getactivePos();
    EXPECT_EQ(held(*follow), (std::vector<int>{0, 1, 2}));

    human->setActive(false);
    transformed->setActive(true);
    maker->getactivePos();
    EXPECT_EQ(held(*follow), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(maker->focus(), follow);

    transformed->setActive(false);
    maker->getactivePos();
    EXPECT_EQ(held(*driving), (std::vector<int>{6, 7, 8}));
    EXPECT_EQ(held(*follow), (std::vector<int>{3, 4, 5})) << "the walking camera keeps its last set";
    EXPECT_EQ(maker->focus(), driving);

    car->setActive(false);
    // Emptied so that a write to the list would be noticed in the next step.
    driving->cameraSwitchView.clear();
    maker->getactivePos();
    EXPECT_TRUE(driving->cameraSwitchView.empty()) << "nobody about: nothing changes";
    EXPECT_EQ(maker->focus(), driving);
}

// The list has four entries and a switch overwrites the first three, so the cycle is 1, 2, 3, 4,
// then 0. Index 0 means following, and index n shows entry n - 1.
TEST_F(CameraSwitch, TheButtonStepsThroughTheThreeViewsAndBackToFollowing) {
    follow->cameraSwitchView = {views[8], views[8], views[8], views[8]}; // a longer list keeps its tail
    std::vector<int> steps;
    for (int i = 0; i < 5; ++i) {
        maker->SwitchCam();
        steps.push_back(follow->switchIndex());
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 0}));
    EXPECT_EQ(held(*follow), (std::vector<int>{0, 1, 2, 8}));

    frames(60); // the follow camera switches itself on about 0.8 s after the scene starts
    maker->SwitchCam();
    frames(1);
    EXPECT_EQ(camObject->transform().position(), views[0]->transform().position()) << "at the first view";
    auto switches = eventsOf("camera_switch");
    // Five presses in the loop and one after the wait.
    ASSERT_EQ(switches.size(), 6u);
    EXPECT_EQ(switches.back()["set"], "on_foot");
    EXPECT_EQ(switches.back()["camera"], "FollowCamera");
    EXPECT_EQ(switches.back()["view"], 1);
}

TEST_F(CameraSwitch, ACamWithoutAFollowCameraIsReported) {
    // Replaced after the first frame has already found a follow camera on the old object, so the
    // report shows that the current Cam is looked at on the call.
    maker->Cam = &object("PlainCamera");
    human->setActive(true);
    warnings.clear();
    maker->getactivePos();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("no follow camera"), std::string::npos) << warnings[0];
}

} // namespace
} // namespace pw
