// The story scene: the shots a stored level plays, the statements typed letter by letter (and on
// into the next shot), the camera's per-frame drift, the way on to the loading screen, and a scene
// holding fewer shots than the level asks for.

#include "tests/shell/MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/render/Light.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "story/StoryScene.h"

#include <algorithm>

using namespace pw;

TEST(StoryRules, ShotRangeByStoredLevel) {
    struct Case {
        int level, first, last;
    } const cases[] = {
        {0, 0, 2}, {1, 3, 3}, {2, 4, 5}, {3, 4, 5}, {4, 6, 6}, {5, 7, 7}, {6, 8, 8}, {7, 9, 9},
        {8, 10, 10}, {9, 11, 11}, {10, 12, 12},
        {11, 0, 0}, {-1, 0, 0}, {500, 0, 0}, // no story level: shot 0 only
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoryScene::shotRange(c.level), (StoryScene::ShotRange{c.first, c.last})) << "level " << c.level;
}

TEST(StoryRules, StatementsAreKeptLetterForLetter) {
    EXPECT_EQ(StoryScene::statement(0), "Cops has found and arrested a monster Vantor Hero ");
    EXPECT_EQ(StoryScene::statement(1), " police  transfring  Vantor Hero to most secured  jail");
    EXPECT_EQ(StoryScene::statement(5), "Its time to restore the Peace...");
    EXPECT_EQ(StoryScene::statement(7), "He got excited on seeing his Dream Gadget he ever wanted. Its time to be a vigilante.");
    for (int shot : {8, 12, -1}) EXPECT_TRUE(StoryScene::statement(shot).empty()) << shot;
}

namespace {

/// A story of 13 shots of 1 s each, shot i's camera spot at (10 i, 0, 0) and its look point 10
/// units ahead (unless a test removes it).
class Story : public test::MenuWorld {
protected:
    void build(int level, int shots = 13, float shotTime = 1.0f) {
        store().setInt("Level", level);
        camera = &world.createObject("StoryCamera");
        GameObject& panelObject = world.createObject("Panel");
        Image* image = panelObject.addComponent<Image>();
        GameObject& labelObject = world.createObject("Statement", &panelObject.transform());
        label = labelObject.addComponent<Text>();
        story = world.createObject("Story").addComponent<StoryScene>();
        story->Camera = camera;
        story->panel = image;
        for (int i = 0; i < shots; ++i) {
            StoryScene::Scenes s;
            s.Actors = &world.createObject(fmt::format("Actors{}", i));
            s.camPosition = &world.createObject(fmt::format("Spot{}", i));
            s.camPosition->transform().setPosition({10.0f * i, 0, 0});
            s.lookPoint = &world.createObject(fmt::format("Look{}", i));
            s.lookPoint->transform().setPosition({10.0f * i, 0, 10});
            s.time = shotTime;
            story->SceneNum.push_back(s);
        }
    }
    void frames(int n, float dt) {
        for (int k = 0; k < n; ++k) world.frame(dt);
    }
    [[nodiscard]] std::vector<int> shotsStarted() const {
        std::vector<int> out;
        for (const Json& e : eventsOf("story_shot")) out.push_back(e["shot"].get<int>());
        return out;
    }
    [[nodiscard]] std::vector<std::string> statements() const {
        std::vector<std::string> out;
        for (const Json& e : eventsOf("statement")) out.push_back(e["text"].get<std::string>());
        return out;
    }
    [[nodiscard]] Vec3 cameraAt() const { return camera->transform().position(); }

    Ref<GameObject> camera;
    Text* label = nullptr;
    StoryScene* story = nullptr;
};

} // namespace

TEST_F(Story, LevelZeroPlaysThreeShotsThenTheLoadingScreenOpensTheTown) {
    build(0);
    frames(1, 0.02f);
    EXPECT_TRUE(story->SceneNum[0].Actors->activeSelf());
    for (int i = 1; i < 13; ++i) EXPECT_FALSE(story->SceneNum[std::size_t(i)].Actors->activeSelf()) << i;
    frames(150, 0.02f); // 3 s of shots
    EXPECT_TRUE(loadedScenes().empty()) << "the last shot is followed by a 0.2 s pause";
    frames(15, 0.02f);
    EXPECT_EQ(shotsStarted(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(statements(), (std::vector<std::string>{std::string(StoryScene::statement(0)), std::string(StoryScene::statement(1)),
                                                      std::string(StoryScene::statement(2))}));
    EXPECT_EQ(store().getString("Scene"), "MainScene");
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Loading"}));
    ASSERT_EQ(eventsOf("story_end").size(), 1u);
    EXPECT_FALSE(eventsOf("story_end")[0]["skipped"].get<bool>());
}

TEST_F(Story, ATypedLetterEveryStepOfTwoHundredthsOfASecond) {
    build(3, 13, 2.0f); // shots 4 and 5; shot 5's statement has 32 letters
    for (int k = 0; k < 200 && shotsStarted().size() < 2; ++k) frames(1, 0.02f);
    ASSERT_EQ(shotsStarted(), (std::vector<int>{4, 5}));
    // Shot 4's 69 letters were all typed in its 2 s; shot 5's statement clears the label.
    EXPECT_EQ(statements(), (std::vector<std::string>{std::string(StoryScene::statement(4))}));
    const std::string_view five = StoryScene::statement(5);
    ASSERT_EQ(five.size(), 32u);
    EXPECT_EQ(label->text, "");
    for (std::size_t step = 1; step <= 32; ++step) {
        frames(1, 0.02f);
        EXPECT_EQ(label->text, five.substr(0, step)) << "step " << step;
    }
    frames(10, 0.02f);
    EXPECT_EQ(label->text, five);
}

TEST_F(Story, TypingRunsOnIntoTheNextShot) {
    build(2, 13, 0.5f); // shot 4's 69 letters need 1.38 s, more than its 0.5 s
    story->SceneNum[5].time = 5.0f;
    frames(1, 0.02f);
    frames(120, 0.02f);
    const std::string four(StoryScene::statement(4)), five(StoryScene::statement(5));
    // Both statements are typed whole; shot 4's last letters land on shot 5's label.
    EXPECT_EQ(statements(), (std::vector<std::string>{five, four}));
    EXPECT_GT(label->text.size(), five.size());
    EXPECT_NE(label->text.find("released."), std::string::npos) << label->text;
}

TEST_F(Story, TheCameraDriftsATenthOfAUnitPerFrameExceptInShotSix) {
    struct Case {
        int level;
        float dt;
        float moved; // after 20 frames
    } const cases[] = {
        {4, 1.0f / 60.0f, 0.0f}, // shot 6 holds the camera
        {5, 1.0f / 60.0f, 2.0f}, // shot 7 drifts 0.1 per frame...
        {5, 1.0f / 30.0f, 2.0f}, // ... whatever the frame time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", frame time " << c.dt);
        world.clear();
        events.clear();
        build(c.level);
        int shot = StoryScene::shotRange(c.level).first;
        Vec3 spot = story->SceneNum[std::size_t(shot)].camPosition->transform().position();
        frames(1, c.dt);
        Vec3 start = cameraAt();
        EXPECT_NEAR(glm::distance(start, spot), c.moved > 0 ? 0.1f : 0.0f, 1e-4f);
        // It faces the look point in both shots.
        EXPECT_NEAR(glm::dot(camera->transform().forward(), Vec3(0, 0, 1)), 1.0f, 1e-4f);
        frames(19, c.dt);
        EXPECT_NEAR(glm::distance(cameraAt(), spot), c.moved, 1e-3f);
        EXPECT_NEAR(cameraAt().x, spot.x, 1e-4f);
    }
}

TEST_F(Story, SkipLeavesOnceForTheTown) {
    build(0);
    frames(30, 0.02f);
    // Two taps in one frame (the button's call, then the same again before the load applies).
    story->invoke("skipStory", 0);
    story->invoke("skipStory", 0);
    frames(2, 0.02f);
    EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Loading"}));
    EXPECT_EQ(store().getString("Scene"), "MainScene");
    ASSERT_EQ(eventsOf("story_end").size(), 1u);
    EXPECT_TRUE(eventsOf("story_end")[0]["skipped"].get<bool>());
}

TEST_F(Story, AStoryShorterThanTheLevelsRangeEndsAfterItsLastShot) {
    struct Case {
        int level, shots;
        std::vector<int> played;
    } const cases[] = {
        {0, 2, {0, 1}},  // level 0 asks for shots 0..2
        {10, 3, {}},     // level 10 asks for shot 12
        {0, 0, {}},      // no shots at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.shots << " shots");
        world.clear();
        events.clear();
        build(c.level, c.shots);
        frames(200, 0.02f);
        EXPECT_EQ(shotsStarted(), c.played);
        EXPECT_EQ(loadedScenes(), (std::vector<std::string>{"Loading"}));
        EXPECT_EQ(store().getString("Scene"), "MainScene");
    }
}

TEST_F(Story, ADriftingShotWithoutALookPointHoldsTheCamera) {
    build(5);
    story->SceneNum[7].lookPoint = nullptr;
    frames(30, 0.02f);
    EXPECT_EQ(cameraAt(), Vec3(70, 0, 0));
    EXPECT_EQ(shotsStarted(), (std::vector<int>{7}));
}

TEST_F(Story, DayNightCycleDimsTheDaylightAndBringsItBack) {
    build(0, 13, 10.0f); // the story goes on while the light changes
    Light* sun = world.createObject("Sun").addComponent<Light>();
    story->daylight = sun;
    frames(1, 0.02f);
    story->startSequence(story->dayNightCycle());
    frames(80, 0.02f); // twelve steps 0.1 s apart
    EXPECT_NEAR(sun->intensity, 1.0f - 1.2f, 1e-4f);
    frames(80, 0.02f); // the 2 s hold
    EXPECT_NEAR(sun->intensity, 1.0f - 1.2f, 1e-4f);
    frames(115, 0.02f);
    EXPECT_NEAR(sun->intensity, 1.0f, 1e-4f);
}

TEST_F(Story, APanelWithNothingToSayStaysAway) {
    build(6); // shot 8 has no statement of its own
    frames(5, 0.02f);
    EXPECT_FALSE(story->panel->gameObject().activeSelf());
    world.clear();
    build(0);
    frames(5, 0.02f);
    EXPECT_TRUE(story->panel->gameObject().activeSelf());
}
