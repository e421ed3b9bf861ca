// Animation: controller files, transitions, root motion, IK goals, the character rig and clip
// animation (door swings, queued plays, layers, properties of other components).

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace pw;

namespace {

// The path is built from the source directory set at build time, so the tests find the assets from
// any working directory.
const std::string kAssets = std::string(PELLWORTH_SOURCE_DIR) + "/assets/anim";

/// A stand-in for a UI image: the clip animation reaches it only through the registry.
class TestImage : public Component {
public:
    float fillAmount = 1;
    Color color;
};

/// Pins the left hand to a point in every IK pass, like the game's hand-pinning component.
class HandPin : public Component {
public:
    Vec3 point{0};
    float weight = 1;
    // Holds the layer index of each call in order, so a test can tell both how often the hook ran
    // and for which layers.
    std::vector<int> layers;
    void onAnimatorIK(int layer) override {
        layers.push_back(layer);
        // The goal is set again in each call because the animator clears its goals in every pass;
        // a goal set once would last a single frame.
        auto* a = getComponent<Animator>();
        a->setIKPosition(AvatarIKGoal::LeftHand, point);
        a->setIKPositionWeight(AvatarIKGoal::LeftHand, weight);
    }
};

// idle <-> walk by a bool, Any -> attack by a trigger, attack -> idle at exit time 0.9,
// wave (looping) -> idle at exit time 0.5 of a pass.
const char* kController = R"({
  "parameters": {"walk": "bool", "speed": "float", "attack": "trigger", "level": "int"},
  "defaults": {"speed": 0.5},
  "layers": [
    {"name": "Base", "states": [
        {"name": "idle", "length": 2},
        {"name": "walk", "length": 1, "rootMotion": [0, 0, 2]},
        {"name": "run", "length": 0.5, "rootMotion": [0, 0, 5]},
        {"name": "attack", "length": 0.8, "loop": false},
        {"name": "wave", "length": 1},
        {"name": "sit", "length": 1}],
     "transitions": [
        {"from": "Any", "to": "attack", "duration": 0, "conditions": [{"param": "attack", "mode": "if"}]},
        {"from": "idle", "to": "walk", "duration": 0.2, "conditions": [{"param": "walk", "mode": "if"}]},
        {"from": "walk", "to": "idle", "duration": 0.2, "conditions": [{"param": "walk", "mode": "ifNot"}]},
        {"from": "walk", "to": "run", "duration": 0, "conditions": [{"param": "speed", "mode": "greater", "threshold": 0.8}]},
        {"from": "idle", "to": "sit", "duration": 0, "conditions": [{"param": "level", "mode": "equals", "threshold": 3}]},
        {"from": "attack", "to": "idle", "hasExitTime": true, "exitTime": 0.9, "duration": 0},
        {"from": "wave", "to": "idle", "hasExitTime": true, "exitTime": 0.5, "duration": 0}]},
    {"name": "Carry", "weight": 0, "mask": ["ArmL", "ArmR"], "ikPass": false, "states": [{"name": "carry"}]}
  ]})";

// Gives each test a world with an animation system that reads the shipped assets, and sorts the
// log into warnings and errors for the tests to search.
class AnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setEchoToStderr(false);
        // Warnings go to one list and messages of any other level go to errors, so an
        // informational message would be counted as an error too.
        sink = std::make_unique<ScopedLogSink>([this](LogLevel level, std::string_view text) {
            (level == LogLevel::Warning ? warnings : errors).emplace_back(text);
        });
    }
    void TearDown() override {
        // The sink writes into the fixture's vectors, so it goes first. The echo setting is global
        // and is put back for the tests that follow.
        sink.reset();
        Log::setEchoToStderr(true);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(1.0f / 60.0f);
    }
    // Half a frame is added before the cut to an integer, because a product such as 0.1f * 60 may
    // land just under a whole number. For example, 0.25 s gives int(15.5), which is 15 frames.
    void seconds(float s) { frames(int(s * 60.0f + 0.5f)); }
    std::shared_ptr<const AnimatorControllerData> controller(const char* text = kController) {
        return parseAnimatorController(Json::parse(text), "Test", "test.json");
    }
    /// A character object with the six rig parts (arms and legs hanging, 0.6 and 0.8 long).
    GameObject& character(bool withRig = true) {
        // The parts are placed by their centres: an arm at height 1.2 and 0.6 long has its
        // shoulder at 1.5, and a leg at 0.4 and 0.8 long reaches the ground. They are created
        // before the rig component is added, under the names the tests later ask for as rig parts.
        GameObject& o = world.createObject("Hero");
        auto part = [&](const char* name, Vec3 at) { world.createObject(name, &o.transform()).transform().setLocalPosition(at); };
        part("Torso", {0, 1.2f, 0});
        part("Head", {0, 1.8f, 0});
        part("ArmL", {-0.35f, 1.2f, 0});
        part("ArmR", {0.35f, 1.2f, 0});
        part("LegL", {-0.15f, 0.4f, 0});
        part("LegR", {0.15f, 0.4f, 0});
        auto* a = o.addComponent<Animator>();
        a->setControllerData(controller());
        if (withRig) o.addComponent<CharacterRig>();
        return o;
    }

    // The world is declared before the animation system that refers to it, so it is destroyed
    // after it.
    World world;
    AnimationSystem animation{world, {kAssets}};
    std::vector<std::string> warnings, errors;
    std::unique_ptr<ScopedLogSink> sink;
};

// Looks for a part of a line, so the tests need not repeat the full wording of a message.
bool contains(const std::vector<std::string>& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

/// The world-space direction from a limb's pivot end to its far end (a hanging limb: down).
Vec3 limbDirection(GameObject& limb) { return glm::normalize(limb.transform().rotation() * Vec3(0, -1, 0)); }

} // namespace

// Clip tracks address fields as "TestImage.fillAmount", so the type and field names given here are
// the ones that tracks must use.
PW_REGISTER_COMPONENT_NAMED(TestImage, "TestImage") {
    type.field("fillAmount", &TestImage::fillAmount).field("color", &TestImage::color);
}

// [SECTION] controller files -------------------------------------------------------------------

TEST_F(AnimTest, ControllerFileProblemsNameTheField) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Each entry is valid JSON with one mistake, so the refusal comes from the controller parser
    // and not from the JSON reader. The value 1e39 fits a double but exceeds the largest float,
    // about 3.4e38, and must be reported, not turned into infinity.
    const Case cases[] = {
        {R"({"layers": [{"states": [{"name": "idle"}], "transitions": [{"from": "idle", "to": "wlak", "hasExitTime": true}]}]})",
         "layers[0].transitions[0].to: unknown state 'wlak'"},
        {R"({"layers": [{"states": [{"name": "idle"}], "transitions": [{"from": "idel", "to": "idle", "hasExitTime": true}]}]})",
         "layers[0].transitions[0].from: unknown state 'idel'"},
        {R"({"layers": [{"states": [{"name": "idle"}], "transitions": [{"from": "idle", "to": "idle", "conditions": [{"param": "run"}]}]}]})",
         "layers[0].transitions[0].conditions[0].param: unknown parameter 'run'"},
        {R"({"parameters": {"speed": "float"}, "layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a", "conditions": [{"param": "speed", "mode": "if"}]}]}]})",
         "'if' does not apply to the float parameter 'speed'"},
        {R"({"layers": [{"states": [{"name": "a"}], "transitions": [{"from": "a", "to": "a"}]}]})", "needs conditions or an exit time"},
        {R"({"layers": [{"states": [{"name": "a", "length": 0}]}]})", "layers[0].states[0].length: must be above 0"},
        {R"({"layers": [{"states": [{"name": "a"}, {"name": "a"}]}]})", "state 'a' appears twice"},
        {R"({"layers": [{"states": [{"name": "a", "lenght": 1}]}]})", "layers[0].states[0].lenght: unknown field"},
        {R"({"layers": [{"states": [{"name": "a", "loop": "yes"}]}]})", "layers[0].states[0].loop: expected true or false"},
        {R"({"parameters": {"walk": "boolean"}, "layers": [{"states": [{"name": "a"}]}]})", "parameters.walk: expected \"bool\""},
        {R"({"parameters": {"walk": "bool"}, "defaults": {"walk": 2}, "layers": [{"states": [{"name": "a"}]}]})", "defaults.walk: expected true or false"},
        {R"({"parameters": {"speed": "float"}, "defaults": {"speed": 1e39}, "layers": [{"states": [{"name": "a"}]}]})",
         "defaults.speed: 1e+39 is too large for a float"},
        {R"({"layers": [{"states": [{"name": "a", "length": 1e39}]}]})", "layers[0].states[0].length: number 1e+39 is too large"},
        {R"({"parameters": {}})", "layers: missing"},
        {R"({"layers": [{"states": []}]})", "a layer needs at least one state"},
        {R"({"layers": [{"defaultState": "b", "states": [{"name": "a"}]}]})", "defaultState: unknown state 'b'"},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case, so a message left by an earlier one cannot satisfy
        // the checks.
        errors.clear();
        EXPECT_EQ(parseAnimatorController(Json::parse(c.json), "Bad", "bad.json"), nullptr) << c.json;
        EXPECT_TRUE(contains(errors, c.message)) << c.json << "\n first error: " << (errors.empty() ? "(none)" : errors.front());
        // The file name has to appear as well as the field, since a field path alone would not say
        // which controller is meant.
        EXPECT_TRUE(contains(errors, "bad.json")) << c.json;
    }
}

TEST_F(AnimTest, ControllerFilesThatNestTooDeepOrAreNoFilesAreReportedByName) {
    auto dir = std::filesystem::temp_directory_path() / ("pellworth-anim-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Folder.json");
    // The column in the expected message follows from this text. The opening record is level 1 and
    // fills 11 columns up to the first bracket, which is level 2 at column 12. Level 257, the
    // first one past the limit of 256, is therefore at column 267.
    std::ofstream(dir / "Deep.json") << R"({"layers": )" << std::string(100000, '[');
    // Opening a FIFO for reading normally waits for a writer, and there is none here. The library
    // has to look at the kind of file before it reads, or this test would hang.
    ASSERT_EQ(::mkfifo((dir / "Pipe.json").c_str(), 0600), 0);
    AnimationLibrary library(dir.string());
    EXPECT_EQ(library.controller("Deep"), nullptr);
    EXPECT_EQ(library.controller("Pipe"), nullptr);
    EXPECT_EQ(library.clipSet("Folder"), nullptr);
    EXPECT_TRUE(contains(errors, "Deep.json: line 1, column 267: lists and records nested deeper than 256 levels"));
    EXPECT_TRUE(contains(errors, "Pipe.json: is not a regular file (a device, FIFO or socket)"));
    EXPECT_TRUE(contains(errors, "Folder.json: is a directory, not a file"));
    std::filesystem::remove_all(dir);
}

TEST_F(AnimTest, ShippedControllersAndClipSetsLoad) {
    AnimationLibrary library(kAssets);
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(kAssets)) {
        std::string name = entry.path().stem().string();
        Json j = Json::parse(std::ifstream(entry.path()));
        // The files carry no type of their own: one with a "clips" entry is loaded as a clip set
        // and any other as a controller. New files in the folder are picked up by this loop
        // without a change here.
        bool loaded = j.contains("clips") ? library.clipSet(name) != nullptr : library.controller(name) != nullptr;
        EXPECT_TRUE(loaded) << entry.path() << ": " << (errors.empty() ? "" : errors.front());
        ++files;
    }
    // The lower bound keeps the test from passing on an empty folder, where the loop would check
    // nothing.
    EXPECT_GE(files, 3);
    // A missing name fails once and stays failed.
    EXPECT_EQ(library.controller("NoSuchController"), nullptr);
    EXPECT_EQ(library.controller("NoSuchController"), nullptr);
    // The count covers the whole test, so it says two things: the shipped files raised no error,
    // and the second request for the missing name did not report it again.
    EXPECT_EQ(errors.size(), 1u);
}

// [SECTION] parameters and transitions ---------------------------------------------------------

TEST_F(AnimTest, TransitionsFollowParametersExitTimesAndBlends) {
    GameObject& o = world.createObject("Granny");
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    EXPECT_EQ(a->getFloat("speed"), 0.5f) << "defaults from the file";

    // One step performs an action, runs some frames and then compares the state. The steps share
    // one animator, so their order matters: each starts where the last one ended.
    struct Step {
        const char* what;
        std::function<void()> act;
        int frames;
        const char* current;
        bool inTransition;
    };
    // The frame counts follow from the controller. The 0.2 s blend is 12 frames. The attack leaves
    // at 0.9 of 0.8 s, which is 0.72 s or about 43 frames, so it still holds after 1 + 40 frames
    // and has left after 46. The walk bool is lowered together with the trigger, otherwise idle
    // would blend straight on to walk after the attack.
    const std::vector<Step> steps = {
        {"starts in the default state", [] {}, 1, "idle", false},
        {"a bool starts the blend", [&] { a->setBool("walk", true); }, 1, "idle", true},
        {"the blend ends after its 0.2 s", [] {}, 12, "walk", false},
        {"a float above its threshold switches at once", [&] { a->setFloat("speed", 0.9f); }, 1, "run", false},
        {"a trigger fires from any state", [&] { a->setTrigger("attack"), a->setBool("walk", false); }, 1, "attack", false},
        {"exit time 0.9 of 0.8 s holds the state", [] {}, 40, "attack", false},
        {"and then leaves it", [] {}, 5, "idle", false},
        {"an int equal to its threshold", [&] { a->setInteger("level", 3); }, 1, "sit", false},
    };
    for (const Step& s : steps) {
        s.act();
        frames(s.frames);
        EXPECT_EQ(a->currentStateName(0), s.current) << s.what;
        EXPECT_EQ(a->isInTransition(0), s.inTransition) << s.what;
    }
    // A trigger can be read like a bool, which shows whether a transition has consumed it.
    EXPECT_FALSE(a->getBool("attack")) << "the transition used the trigger up";
}

TEST_F(AnimTest, TriggerSetEveryFrameDoesNotRestartTheState) {
    GameObject& o = world.createObject("Granny");
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    float last = -1;
    // 30 frames reach 0.625 of the pass, below the exit time of 0.9, so the state cannot leave by
    // itself during the loop.
    for (int i = 0; i < 30; ++i) { // 0.5 s of the 0.8 s attack
        a->setTrigger("attack");
        frames(1);
        ASSERT_EQ(a->currentStateName(0), "attack");
        // The time must grow strictly. A restart through the "Any" transition would set it back,
        // and the pose would stay frozen at the start of the attack.
        EXPECT_GT(a->normalizedTime(0), last) << "frame " << i;
        last = a->normalizedTime(0);
    }
}

TEST_F(AnimTest, LoopingStateLeavesAtItsExitTimeWithinThePass) {
    GameObject& o = world.createObject("Kid");
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    a->play("wave");
    // 27 frames put the 1 s pass at 0.45, just short of the exit time of 0.5. The six frames after
    // that bring it to 0.55, so the state leaves in mid-pass and does not wait for the loop to
    // end.
    seconds(0.45f);
    EXPECT_EQ(a->currentStateName(0), "wave");
    seconds(0.1f);
    EXPECT_EQ(a->currentStateName(0), "idle");
}

TEST_F(AnimTest, PlayAndCrossFadeAreReadableAtOnce) {
    GameObject& o = world.createObject("Husband");
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    frames(3);
    a->play("attack");
    // No frame runs between play and this read: game code that starts a state and asks for its
    // length in the same call must get the new state, not the old one.
    AnimatorStateInfo now = a->currentState(0);
    EXPECT_EQ(now.name, "attack");
    EXPECT_FLOAT_EQ(now.length, 0.8f);
    EXPECT_FLOAT_EQ(now.normalizedTime, 0);
    ASSERT_EQ(a->currentClips(0).size(), 1u);
    EXPECT_FLOAT_EQ(a->currentClips(0)[0].length, 0.8f);

    a->play("idle");
    a->crossFade("run", 0.5f);
    // During a fade the old state stays the current one and the target is the next one; the target
    // becomes current when the fade is complete.
    EXPECT_EQ(a->nextState(0).name, "run");
    seconds(0.25f);
    EXPECT_NEAR(a->transitionProgress(0), 0.5f, 0.05f);
    a->crossFade("run", 0.5f); // asking again (every frame, say) does not restart the blend
    EXPECT_NEAR(a->transitionProgress(0), 0.5f, 0.05f);
    // Both states contribute while the blend runs, so two clips are reported where a settled state
    // reports one.
    EXPECT_EQ(a->currentClips(0).size(), 2u);
    EXPECT_EQ(a->currentStateName(0), "idle");
    // 15 + 18 frames make 0.55 s, past the fade of 0.5 s. Had the repeated crossFade restarted the
    // blend, it would stand at 0.3 s and the state would still be idle.
    seconds(0.3f);
    EXPECT_EQ(a->currentStateName(0), "run");
    EXPECT_FALSE(a->isInTransition(0));
}

TEST_F(AnimTest, UnknownNamesWarnOnceAndChangeNothing) {
    GameObject& o = world.createObject("Dog");
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    // Four different mistakes are made three times each. Twelve calls must give four warnings, so
    // code that repeats a wrong name in every frame does not flood the log.
    for (int i = 0; i < 3; ++i) {
        a->setBool("wlak", true);
        a->play("jump");
        a->setFloat("walk", 1); // a bool used as a float
        // The controller has two layers, so index 5 is out of range; it has to be reported without
        // touching either of them.
        a->setLayerWeight(5, 1);
    }
    EXPECT_EQ(warnings.size(), 4u);
    EXPECT_TRUE(contains(warnings, "no parameter 'wlak'"));
    EXPECT_TRUE(contains(warnings, "no state 'jump'"));
    EXPECT_TRUE(contains(warnings, "'walk' is a bool, not a float"));
    EXPECT_TRUE(contains(warnings, "Dog"));
    EXPECT_EQ(a->currentStateName(0), "idle");
    // The float call on the bool parameter must not be converted into a true value.
    EXPECT_FALSE(a->getBool("walk"));
}

TEST_F(AnimTest, SwitchedOffTheAnimatorHoldsAndRestartsWhenOnAgain) {
    GameObject& o = world.createObject("Pet");
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    a->play("walk");
    // The walk parameter is false, which calls for a blend back to idle. Six frames are half of
    // its 0.2 s, so walk is still the current state when the animator is switched off.
    frames(6);
    a->setEnabled(false);
    float held = a->normalizedTime(0);
    frames(20);
    EXPECT_FLOAT_EQ(a->normalizedTime(0), held);
    a->setEnabled(true);
    EXPECT_EQ(a->currentStateName(0), "idle") << "back to the default state";

    a->keepStateOnDisable = true;
    a->play("walk");
    // Switched off and on with no frame between, so the walk state seen below was kept and not
    // reached again by a transition.
    a->setEnabled(false);
    a->setEnabled(true);
    EXPECT_EQ(a->currentStateName(0), "walk");
}

TEST_F(AnimTest, ControllerLoadsByNameThroughTheScene) {
    GameObject& o = world.createObject("Wife");
    auto* a = o.addComponent<Animator>();
    // The name is looked up in the asset folder given to the animation system. The checks below
    // rest on the shipped file: idle as the default state and a second layer named "Carry".
    EXPECT_TRUE(a->setController("Character"));
    EXPECT_EQ(a->currentStateName(0), "idle");
    EXPECT_EQ(a->layerCount(), 2);
    EXPECT_EQ(a->layerIndex("Carry"), 1);
    // A missing controller is reported through the return value and also by name in the log.
    EXPECT_FALSE(a->setController("Nope"));
    EXPECT_TRUE(contains(errors, "Nope"));
}

// [SECTION] root motion ------------------------------------------------------------------------

TEST_F(AnimTest, RootMotionMovesAlongTheFacingOrThroughTheMover) {
    GameObject& o = world.createObject("Walker");
    // A yaw of 90 degrees turns the local +Z step to world +X. The walk moves 2 units a second
    // along its own Z, so one second must end at x = 2 with z unchanged.
    o.transform().setEulerAngles({0, 90, 0}); // facing +X
    auto* a = o.addComponent<Animator>();
    a->setControllerData(controller());
    // The parameter has to agree with the state played; while it is false, the transition from
    // walk to idle would end the walk after its blend.
    a->setBool("walk", true);
    a->play("walk");
    a->applyRootMotion = true;
    seconds(1);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(o.transform().position().z, 0.0f, 0.01f);
    EXPECT_NEAR(glm::length(a->velocity()), 2.0f, 0.01f);

    a->applyRootMotion = false;
    seconds(1);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 0.05f) << "computed but not applied";
    // The step is still worked out when it is not applied, so a script can read it and move the
    // object itself.
    EXPECT_GT(glm::length(a->deltaPosition()), 0.0f);

    Vec3 moved(0);
    // Returning true tells the system that the mover has taken the step, and the transform is then
    // left alone. Returning false declines an object that is not the one under test.
    animation.setRootMotionMover([&](GameObject& obj, Vec3 delta) {
        if (&obj != &o) return false;
        moved += delta;
        return true;
    });
    a->applyRootMotion = true;
    seconds(0.5f);
    // Half a second at 2 units a second gives 1, along +X because the mover receives the step
    // already turned to the object's facing.
    EXPECT_NEAR(moved.x, 1.0f, 0.05f);
    EXPECT_NEAR(o.transform().position().x, 2.0f, 0.05f) << "the mover took the step";
}

// [SECTION] IK and the rig ---------------------------------------------------------------------

TEST_F(AnimTest, HandGoalsComeFromTheIKHookAndTheArmReachesThem) {
    GameObject& o = character();
    auto* pin = o.addComponent<HandPin>();
    auto* rig = o.getComponent<CharacterRig>();
    auto* a = o.getComponent<Animator>();
    GameObject& arm = *rig->part(RigPart::ArmL);

    // A point in front of the left shoulder, at shoulder height.
    pin->point = Vec3(-0.35f, 1.5f, 1.0f);
    frames(2);
    // Two frames give two calls, both for layer 0. The "Carry" layer has its IK pass switched off
    // in the controller and must not call the hook.
    EXPECT_EQ(pin->layers, (std::vector<int>{0, 0})) << "layer 1 has no IK pass";
    EXPECT_FLOAT_EQ(a->ikGoal(AvatarIKGoal::LeftHand).positionWeight, 1);
    Vec3 dir = limbDirection(arm);
    // The goal lies straight ahead of the shoulder at a distance of 1, beyond the 0.6 long arm, so
    // the direction is checked and not the position of the hand.
    EXPECT_GT(glm::dot(dir, glm::normalize(Vec3(0, 0, 1))), 0.95f) << "the arm points at the goal";

    // A disabled component no longer gets the hook. Nobody sets the goal again, so its weight has
    // to fall back to 0 and the arm has to return to the pose of the state.
    pin->setEnabled(false); // goals are cleared in every pass
    frames(1);
    EXPECT_FLOAT_EQ(a->ikGoal(AvatarIKGoal::LeftHand).positionWeight, 0);
    EXPECT_LT(limbDirection(arm).y, -0.95f) << "back to hanging";

    pin->setEnabled(true);
    pin->weight = 0.5f;
    frames(1);
    // The clamp guards the arc cosine: rounding can push the dot product of two unit vectors
    // slightly above 1, and the result would be NaN. Hanging and pointing forward are 90 degrees
    // apart, so half weight should give about 45.
    float half = glm::degrees(std::acos(std::clamp(glm::dot(limbDirection(arm), Vec3(0, -1, 0)), -1.f, 1.f)));
    EXPECT_NEAR(half, 45, 6) << "half weight, half way";
}

TEST_F(AnimTest, RigPosesFollowTheStateAndTheCrossFade) {
    GameObject& o = character();
    auto* a = o.getComponent<Animator>();
    auto* rig = o.getComponent<CharacterRig>();
    GameObject& legL = *rig->part(RigPart::LegL);
    GameObject& legR = *rig->part(RigPart::LegR);

    // Walking: over a pass the legs swing forward and back, opposite each other.
    a->setBool("walk", true);
    a->play("walk");
    // The extremes start at the opposite ends of the range, so the first sample replaces both.
    float maxL = -1, minL = 1;
    // 60 frames cover the whole 1 s pass, so both ends of the swing are seen whatever the phase at
    // the start.
    for (int i = 0; i < 60; ++i) {
        frames(1);
        float zl = limbDirection(legL).z, zr = limbDirection(legR).z;
        maxL = std::max(maxL, zl);
        minL = std::min(minL, zl);
        // The legs must mirror each other in every frame and not just reach the same extremes at
        // some time.
        EXPECT_NEAR(zl, -zr, 0.02f);
    }
    EXPECT_GT(maxL, 0.35f);
    EXPECT_LT(minL, -0.35f);

    // Idle barely moves them; a cross-fade from walk toward idle lies in between.
    auto swingAt = [&](const char* pose, float t) { return std::abs(glm::angle(samplePose(pose, t, 0.8f).limb[int(RigPart::LegL)])); };
    EXPECT_LT(swingAt("idle", 0.25f), glm::radians(1.f));
    float walk = swingAt("walk", 0.25f);
    // Idle hardly turns the leg, so an even blend of walk and idle should come out at about half
    // of the walk's angle.
    RigPose mid = blendPose(samplePose("walk", 0.25f, 0.8f), samplePose("idle", 0.25f, 0.8f), 0.5f);
    EXPECT_NEAR(glm::angle(mid.limb[int(RigPart::LegL)]), walk / 2, glm::radians(2.f));
    EXPECT_GT(swingAt("run", 0.25f), walk);
}

TEST_F(AnimTest, EveryPoseShowsWhatTheCharacterDoes) {
    struct Case {
        const char* state;
        float seconds;
        std::function<bool(CharacterRig&)> looks;
        const char* what;
    };
    auto dir = [](CharacterRig& r, RigPart p) { return limbDirection(*r.part(p)); };
    auto up = [](CharacterRig& r, RigPart p) { return r.part(p)->transform().up(); };
    // The vectors have unit length, so the limits are angles in disguise: a component above 0.95
    // means within about 18 degrees of that axis, and an up vector with y below 0.1 means the
    // torso is within 6 degrees of lying flat. The time is chosen per pose, since fall and attack
    // have to be well under way before they show their shape.
    const std::vector<Case> cases = {
        {"sit", 0.5f, [&](CharacterRig& r) { return dir(r, RigPart::LegL).z > 0.95f && r.part(RigPart::Torso)->transform().position().y < 1.0f; }, "legs forward, body lowered"},
        {"lie", 0.5f, [&](CharacterRig& r) { return std::abs(up(r, RigPart::Torso).y) < 0.1f && r.part(RigPart::Torso)->transform().position().y < 0.6f; }, "torso flat, near the ground"},
        {"wave", 0.25f, [&](CharacterRig& r) { return dir(r, RigPart::ArmR).y > 0.7f && dir(r, RigPart::ArmL).y < -0.9f; }, "right arm up"},
        {"carry", 0.5f, [&](CharacterRig& r) { return dir(r, RigPart::ArmL).z > 0.9f && dir(r, RigPart::ArmR).z > 0.9f; }, "both arms forward"},
        {"push", 0.5f, [&](CharacterRig& r) { return dir(r, RigPart::ArmL).z > 0.9f && up(r, RigPart::Torso).z > 0.2f; }, "arms forward, leaning in"},
        {"fall", 1.0f, [&](CharacterRig& r) { return std::abs(up(r, RigPart::Torso).y) < 0.1f; }, "ends on the ground"},
        {"attack", 0.6f, [&](CharacterRig& r) { return dir(r, RigPart::ArmR).z > 0.5f; }, "striking forward"},
        {"idle", 0.5f, [&](CharacterRig& r) { return dir(r, RigPart::ArmL).y < -0.99f && dir(r, RigPart::LegL).y < -0.99f; }, "standing"},
    };
    for (const Case& c : cases) {
        GameObject& o = character();
        auto* a = o.getComponent<Animator>();
        // The controller is replaced by one with a single state named after the pose, because the
        // rig picks its pose by the state's name. The doubled braces are fmt's escape for literal
        // ones. Fall and attack do not loop; fall is viewed at the very end of its 1 s, where a
        // looping state would have wrapped round to its beginning.
        a->setControllerData(parseAnimatorController(
            Json::parse(fmt::format(R"({{"layers": [{{"states": [{{"name": "{}", "length": 1, "loop": {}}}]}}]}})", c.state,
                                    std::string(c.state) == "fall" || std::string(c.state) == "attack" ? "false" : "true")),
            c.state, "inline"));
        seconds(c.seconds);
        EXPECT_TRUE(c.looks(*o.getComponent<CharacterRig>())) << c.state << ": " << c.what;
        // The character is destroyed and a frame is run before the next case builds another object
        // of the same name.
        world.destroy(o);
        frames(1);
    }
}

TEST_F(AnimTest, CarryLayerWeightPosesOnlyTheArms) {
    GameObject& o = character();
    auto* a = o.getComponent<Animator>();
    auto* rig = o.getComponent<CharacterRig>();
    a->setBool("walk", true);
    a->play("walk");
    frames(15); // a quarter pass: legs well apart
    // This is checked first, to show that the arms do not already point forward through the walk
    // itself.
    EXPECT_LT(limbDirection(*rig->part(RigPart::ArmL)).z, 0.6f);
    // The layer has weight 0 in the file and its mask names the two arms. At full weight it must
    // override those and leave the legs to the base layer.
    a->setLayerWeight(1, 1);
    EXPECT_FLOAT_EQ(a->layerWeight(1), 1);
    frames(1);
    EXPECT_GT(limbDirection(*rig->part(RigPart::ArmL)).z, 0.9f) << "arms carry";
    EXPECT_GT(std::abs(limbDirection(*rig->part(RigPart::LegL)).z), 0.3f) << "legs still walk";
}

TEST_F(AnimTest, RigWithoutAnAnimatorFollowsTheClipAnimation) {
    GameObject& o = world.createObject("demon");
    auto part = [&](const char* name, Vec3 at) { world.createObject(name, &o.transform()).transform().setLocalPosition(at); };
    // Two of the six parts are enough here: the rig has to work with the parts that exist.
    part("LegL", {-0.15f, 0.4f, 0});
    part("LegR", {0.15f, 0.4f, 0});
    auto* clips = o.addComponent<ClipAnimation>();
    clips->clipSet = "CharacterClips";
    // The default clip starts by itself, as this test leaves automatic play on, so the fade below
    // begins from a clip that is already running.
    clips->clip = "idle";
    auto* rig = o.addComponent<CharacterRig>();
    frames(1);
    clips->crossFade("walk", 0.2f);
    seconds(0.25f); // a quarter of the 1 s walk, the 0.2 s fade done
    // With no Animator on the object, the rig takes its pose from the clip that is playing. The
    // legs must therefore swing as they do in the walk state.
    EXPECT_GT(std::abs(limbDirection(*rig->part(RigPart::LegL)).z), 0.3f);
}

// [SECTION] clip animation ---------------------------------------------------------------------

TEST_F(AnimTest, DoorSwingsAndStaysOpen) {
    GameObject& door = world.createObject("Door");
    auto* clips = door.addComponent<ClipAnimation>();
    clips->clipSet = "Props";
    // Automatic play is off so that the door stays closed until play is called and the angles
    // below can be timed from that call.
    clips->playAutomatically = false;
    frames(1);
    ASSERT_TRUE(clips->play("DoorOpen"));
    seconds(0.5f);
    // The angle is measured on the way: 50 degrees after 0.5 s and 100 when settled. The numbers
    // come from the shipped "Props" set, so a change to that clip has to be matched here.
    EXPECT_NEAR(glm::degrees(glm::angle(door.transform().localRotation())), 50, 1.5f);
    seconds(1.0f);
    EXPECT_NEAR(glm::degrees(glm::angle(door.transform().localRotation())), 100, 0.5f);
    EXPECT_TRUE(clips->isPlaying()) << "clampForever keeps playing at its last key";
    clips->stop();
    EXPECT_FALSE(clips->isPlaying());
    seconds(0.2f);
    EXPECT_NEAR(glm::degrees(glm::angle(door.transform().localRotation())), 100, 0.5f) << "stopping leaves the pose";
}

TEST_F(AnimTest, SwitchingTheComponentOnPlaysTheDefaultClip) {
    GameObject& gate = world.createObject("Gate");
    auto* clips = gate.addComponent<ClipAnimation>();
    // The component is disabled before its clip is named, so nothing can start early and the play
    // seen below is due to setEnabled(true).
    clips->setEnabled(false);
    clips->clipSet = "Props";
    clips->clip = "CarGateLift";
    EXPECT_FALSE(clips->isPlaying());
    clips->setEnabled(true);
    EXPECT_TRUE(clips->isPlayingClip("CarGateLift"));
    seconds(2);
    EXPECT_NEAR(gate.transform().localEulerAngles().z, 80, 0.5f);
}

namespace {
// Builds a clip with one track that moves the object along x from 0 to the given value over its
// length. The empty path means the animated object itself. In between, the position grows evenly:
// slide("b", 0.5f, 3) is at 1.5 after 0.25 s.
ClipDef slide(const char* name, float length, float to, WrapMode wrap = WrapMode::Once) {
    ClipDef c;
    c.name = name;
    c.length = length;
    c.wrap = wrap;
    c.tracks.push_back({"", "position", {{0, {0, 0, 0}}, {length, {to, 0, 0}}}});
    return c;
}
} // namespace

TEST_F(AnimTest, QueuedPlaysWaitOrStartNow) {
    GameObject& o = world.createObject("Fighter");
    auto* clips = o.addComponent<ClipAnimation>();
    clips->playAutomatically = false;
    clips->addClip(slide("a", 0.5f, 1));
    clips->addClip(slide("b", 0.5f, 3));
    frames(1);

    clips->play("a");
    // Queued without a mode, the clip waits for the one that is playing; it takes its turn when
    // "a" ends at 0.5 s and is finished at about 1 s.
    clips->playQueued("b"); // waits for "a"
    seconds(0.25f);
    EXPECT_TRUE(clips->isPlayingClip("a"));
    EXPECT_FALSE(clips->isPlayingClip("b"));
    seconds(0.3f);
    EXPECT_TRUE(clips->isPlayingClip("b"));
    EXPECT_FALSE(clips->isPlayingClip("a"));
    // The three waits make 69 frames, or 1.15 s, which is past the end of both clips.
    seconds(0.6f);
    EXPECT_FALSE(clips->isPlaying());
    // The object keeps the last position of "b" after the clip has ended; it does not go back to
    // where it started.
    EXPECT_NEAR(o.transform().localPosition().x, 3, 0.01f);
    EXPECT_EQ(clips->states().size(), 2u) << "the queued copy is gone once done";

    // Play now: a copy starts at once on the clip's layer, over what plays below it.
    clips->play("a");
    // Layer and speed are set on the original state before queueing, because the copy takes both
    // over when it is made.
    clips->state("b")->layer = 15;
    clips->state("b")->speed = 2;
    // The copy is removed once it has played, as the count of states above shows, so this pointer
    // is read before the clip can end and not after.
    ClipState* copy = clips->playQueued("b", QueueMode::PlayNow);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "b - Queued Clone");
    EXPECT_EQ(copy->layer, 15);
    EXPECT_FLOAT_EQ(copy->length(), 0.5f);
    frames(1);
    // Asking for "b" also finds its queued copy, although the copy's own name has a suffix.
    EXPECT_TRUE(clips->isPlayingClip("b"));
    EXPECT_TRUE(clips->isPlayingClip("a"));
    // One frame at speed 2 is 2/60 s of clip time, which puts "b" at 0.2. Layer 0 alone would give
    // about 0.03, so the value tells which layer won.
    EXPECT_NEAR(o.transform().localPosition().x, 3 * (2.f / 60) / 0.5f, 0.01f) << "layer 15 wins over layer 0";
    seconds(0.3f); // at speed 2 the 0.5 s clip lasts 0.25 s
    EXPECT_FALSE(clips->isPlayingClip("b"));
    // "a" has run for 19 frames, about 0.32 s of its 0.5 s. The copy above it has ended without
    // stopping it.
    EXPECT_TRUE(clips->isPlayingClip("a"));
}

TEST_F(AnimTest, CrossFadeBlendsTheLayerAndStopsTheOld) {
    GameObject& o = world.createObject("Camera");
    auto* clips = o.addComponent<ClipAnimation>();
    clips->playAutomatically = false;
    clips->addClip(slide("left", 1, -10, WrapMode::ClampForever));
    clips->addClip(slide("right", 1, 10, WrapMode::ClampForever));
    frames(1);
    clips->play("left");
    seconds(1); // at -10, holding
    clips->crossFade("right", 1);
    seconds(0.5f); // right at 5 with weight 0.5, left at -10 with weight 0.5
    // The mean of 5 and -10 is -2.5. The old clip holds its last position while it fades and does
    // not drop to 0.
    EXPECT_NEAR(o.transform().localPosition().x, -2.5f, 0.3f);
    seconds(0.6f);
    // The fade of 1 s is over after 1.1 s, and the clip that was faded out is then stopped, not
    // left running at weight 0.
    EXPECT_FALSE(clips->isPlayingClip("left"));
    EXPECT_NEAR(o.transform().localPosition().x, 10, 0.01f);
}

TEST_F(AnimTest, ClipsDriveFieldsOfOtherComponentsByName) {
    GameObject& canvas = world.createObject("Canvas");
    GameObject& bar = world.createObject("Bar", &canvas.transform());
    auto* image = bar.addComponent<TestImage>();
    auto* clips = canvas.addComponent<ClipAnimation>();
    clips->playAutomatically = false;
    ClipDef fill;
    fill.name = "fill";
    fill.length = 2;
    // The first string is a path below the object that carries the clips, the second is the
    // registered component and field. The number of values in a key follows the field: one for the
    // float, four for the color.
    fill.tracks.push_back({"Bar", "TestImage.fillAmount", {{0, {0}}, {2, {1}}}});
    fill.tracks.push_back({"Bar", "TestImage.color", {{0, {1, 1, 1, 1}}, {2, {1, 1, 1, 0}}}});
    // Two tracks are wrong on purpose, one with an unknown field and one with an object that does
    // not exist. They must not keep the good tracks of the same clip from working.
    fill.tracks.push_back({"Bar", "TestImage.nope", {{0, {0}}}});
    fill.tracks.push_back({"Missing", "position", {{0, {0, 0, 0}}}});
    clips->addClip(fill);
    frames(1);
    clips->play("fill");
    seconds(0.5f);
    // 0.5 s is a quarter of the 2 s clip, so the fill stands at 0.25, and the alpha, which runs
    // from 1 down to 0, stands at 0.75.
    EXPECT_NEAR(image->fillAmount, 0.25f, 0.01f);
    EXPECT_NEAR(image->color.a, 0.75f, 0.01f);
    seconds(2);
    // Well past the end, the fields must hold the exact values of the last key, without a
    // remainder from the last frame before it.
    EXPECT_FLOAT_EQ(image->fillAmount, 1);
    EXPECT_FLOAT_EQ(image->color.a, 0);
    // The clip was applied over many frames, so two warnings in all show that a bad track is not
    // reported again in each frame.
    EXPECT_EQ(warnings.size(), 2u) << "each bad track warns once";
    EXPECT_TRUE(contains(warnings, "TestImage.nope"));
    EXPECT_TRUE(contains(warnings, "'Missing'"));
}

TEST_F(AnimTest, BadClipDataIsReportedWithItsPath) {
    std::vector<ClipDef> clips = {slide("ok", 1, 1), slide("ok", 1, 1), slide("zero", 0, 1)};
    // Three more mistakes join the repeated name and the zero length: the key times run backwards
    // here, from 1 to 0.5, and the line below gives a position two numbers where it needs three.
    clips[0].tracks[0].keys = {{1, {0, 0, 0}}, {0.5f, {1, 1, 1}}};
    clips[2].tracks[0].keys[1].v = {1, 2};
    // One call has to report all the problems with their paths, so the author of the data can
    // correct them together and does not find them one at a time.
    EXPECT_FALSE(validateClips(clips, "Hero/ClipAnimation"));
    EXPECT_TRUE(contains(errors, "clips[0].tracks[0].keys[1].t"));
    EXPECT_TRUE(contains(errors, "clip 'ok' appears twice"));
    EXPECT_TRUE(contains(errors, "clips[2].length"));
    EXPECT_TRUE(contains(errors, "clips[2].tracks[0].keys[1].v: 2 numbers"));

    GameObject& o = world.createObject("Hero");
    // A component without any clips must answer calmly: a null state, a false play and a warning
    // that names the clip asked for.
    auto* anim = o.addComponent<ClipAnimation>();
    EXPECT_EQ(anim->state("anything"), nullptr);
    EXPECT_FALSE(anim->play("anything"));
    EXPECT_TRUE(contains(warnings, "no clip 'anything'"));
}
