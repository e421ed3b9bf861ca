/*
 * Plays a range of shots as a chain: startShot sets up one shot and starts two sequences, one
 * typing the statement and one timing the shot. The timing sequence then calls startShot for the
 * next shot, or leave after the last. Both sequences and update share scene, and allow tells
 * update when the camera may drift. An index outside SceneNum ends the story through endStory, and
 * leaving_ lets only the first call of leave through.
 */
#include "story/StoryScene.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/render/Light.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "story/StoryMotion.h"
#include "util/Objects.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"

#include <array>

namespace pw {

namespace {

/// First and last shot for the stored levels 0..10.
constexpr std::array<StoryScene::ShotRange, 11> kRanges{{
    {0, 2}, {3, 3}, {4, 5}, {4, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}, {10, 10}, {11, 11}, {12, 12},
}};

/// The statements of shots 0..7, letter for letter (their spacing is part of the strip's voice).
constexpr std::array<std::string_view, 8> kStatements{
    "Cops has found and arrested a monster Vantor Hero ",
    " police  transfring  Vantor Hero to most secured  jail",
    "Cops has moves Vantor to isolation cell ",
    "Vantor using his super powers Vantor trying to break",
    "Project Marshguard is met with applause and now ready to be released.",
    "Its time to restore the Peace...",
    "Out of curiousity, he opened the secret package.",
    "He got excited on seeing his Dream Gadget he ever wanted. Its time to be a vigilante.",
};

} // namespace

// Level 2 gives shots 4 to 5, the same as level 3. A level outside the table, such as -1 or 11,
// gives the default range 0 to 0.
StoryScene::ShotRange StoryScene::shotRange(int level) {
    if (level < 0 || level >= int(kRanges.size())) return {};
    return kRanges[std::size_t(level)];
}

// hasStatement is the bounds check for kStatements, so its limit of 7 and the table's eight
// entries must change together.
std::string_view StoryScene::statement(int shot) {
    return hasStatement(shot) ? kStatements[std::size_t(shot)] : std::string_view();
}

// Returns null for an index outside SceneNum. The pointer leads into the vector, so it must not be
// kept across a change to SceneNum.
StoryScene::Scenes* StoryScene::shot(int index) {
    return index >= 0 && index < int(SceneNum.size()) ? &SceneNum[std::size_t(index)] : nullptr;
}

void StoryScene::start() {
    // Every shot's actors are hidden first, because startShot only shows those of its own shot.
    for (Scenes& s : SceneNum) setActive(s.Actors, false);
    if (Image* image = panel.get()) label_ = image->gameObject().getComponentInChildren<Text>(true);
    if (!label_) logWarning("story: StoryScene.panel has no text label; the statements are not shown");

    Store* store = world().services().get<Store>();
    // Without a store the story plays as for level 0, which is shots 0 to 2.
    int level = store ? store->getInt(keys::Level) : 0;
    logDebug("story: level {}", level);
    ShotRange range = shotRange(level);
    // These two assignments replace whatever the scene data gave for scene and lastingScene.
    scene = range.first;
    lastingScene = range.last;
    if (lastingScene >= int(SceneNum.size()))
        logWarning("story: level {} plays shots {} to {}, but the scene has {} shots; the story ends after the last of them",
                   level, range.first, range.last, SceneNum.size());
    startShot();
}

void StoryScene::startShot() {
    Scenes* s = shot(scene);
    if (!s) { // a shot the scene does not hold: the story ends as after its last shot
        startSequence(endStory());
        return;
    }
    setActive(s->Actors, true);
    GameObject* camera = Camera.get();
    // The camera is placed before it is turned, since the direction to the look point depends on
    // where it stands.
    if (camera && s->camPosition) camera->transform().setPosition(s->camPosition->transform().position());
    if (GameObject* look = s->lookPoint.get()) {
        logDebug("story: shot {} looks at {}", scene, look->name());
        if (camera) camera->transform().lookAt(look->transform().position());
    }
    // A shot without words of its own keeps the last statement; with none yet the panel stays away.
    if (Image* image = panel.get()) image->gameObject().setActive(hasStatement(scene) || (label_ && !label_->text.empty()));
    world().events().emit("story_shot", {{"shot", scene}, {"time", s->time}});
    startSequence(nextText());
    startSequence(waitForNext(s->time));
}

// The label is cleared only when the shot has a statement, so a silent shot leaves the earlier
// words standing.
std::string StoryScene::missionStatement() {
    if (hasStatement(scene) && label_) label_->setText({});
    return std::string(statement(scene));
}

Sequence StoryScene::nextText() {
    // Kept as a copy because scene may have moved on to a later shot before the last letter is
    // typed.
    const int typed = scene;
    const std::string text = missionStatement();
    // The wait comes before each letter: the 32 characters of shot 5 take at least 0.64 s.
    for (char letter : text) {
        co_await wait(kLetterDelay);
        // The label is fetched again after each wait, as it may be gone by then; the remaining
        // letters are then waited for but not shown.
        if (Text* label = label_.get()) label->setText(label->text + letter);
    }
    if (!text.empty()) world().events().emit("statement", {{"shot", typed}, {"text", text}});
}

Sequence StoryScene::waitForNext(float delay) {
    allow = true;
    co_await wait(delay);
    allow = false;
    // This must come before scene is raised, so that the actors hidden are those of the shot that
    // has just ended.
    if (Scenes* s = shot(scene)) setActive(s->Actors, false);
    ++scene;
    // For the range 4 to 5, scene becomes 5 after the first shot and startShot runs; after the
    // second it is 6 and the story ends.
    if (scene > lastingScene) {
        co_await wait(kEndDelay);
        leave(false);
    } else {
        startShot();
    }
}

Sequence StoryScene::endStory() {
    allow = false;
    co_await wait(kEndDelay);
    leave(false);
}

void StoryScene::update() {
    if (!allow || !drifts(scene)) return;
    Scenes* s = shot(scene);
    GameObject* camera = Camera.get();
    if (!s || !camera || !s->lookPoint) return; // a drifting shot without a look point holds the camera
    Transform& t = camera->transform();
    // At 0.1 units per frame, 60 frames cover 6 units. stepTowards returns the look point itself
    // once it is within a step, so the camera does not overshoot.
    t.setPosition(story::stepTowards(t.position(), s->lookPoint->transform().position(), kDriftStep));
}

void StoryScene::skipStory() { leave(true); }

void StoryScene::leave(bool skipped) {
    if (leaving_) return; // the skip button during the last shot's pause, or a second tap
    leaving_ = true;
    allow = false;
    if (Store* store = world().services().get<Store>()) store->setString(keys::Scene, scenes::kMainScene);
    // After a full run scene is already one past the last shot: the range 0 to 2 reports shot 3,
    // with skipped false.
    world().events().emit("story_end", {{"shot", scene}, {"skipped", skipped}});
    if (SceneManager* manager = world().services().get<SceneManager>())
        manager->loadScene(scenes::kLoading);
    else
        logError("story: no scene manager to load {}", scenes::kLoading);
}

// Both loops use the same step count and size, so the second gives back the 1.2 that the first
// took away, each over about 1.2 s. The light is fetched anew at each step and may be unset.
Sequence StoryScene::dayNightCycle() {
    constexpr int kSteps = 12;
    constexpr float kStep = 0.1f, kDelay = 0.1f, kHold = 2.0f;
    for (int i = 0; i < kSteps; ++i) {
        co_await wait(kDelay);
        if (Light* light = daylight.get()) light->setIntensity(light->getIntensity() - kStep);
    }
    co_await wait(kHold);
    for (int i = 0; i < kSteps; ++i) {
        co_await wait(kDelay);
        if (Light* light = daylight.get()) light->setIntensity(light->getIntensity() + kStep);
    }
}

PW_REGISTER_COMPONENT(StoryScene) {
    type.field("Camera", &StoryScene::Camera)
        .field("panel", &StoryScene::panel)
        .field("multiCam", &StoryScene::multiCam)
        .field("sounds", &StoryScene::sounds)
        .field("daylight", &StoryScene::daylight)
        .field("lastingScene", &StoryScene::lastingScene)
        .field("SceneNum", &StoryScene::SceneNum)
        .field("allow", &StoryScene::allow)
        .field("scene", &StoryScene::scene)
        .op("skipStory", &StoryScene::skipStory);
}

} // namespace pw
