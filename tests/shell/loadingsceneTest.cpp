// The loading screen: which scene it opens for the stored "Scene", and its progress bar.

#include "MenuTestSupport.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "shell/loadingscene.h"

#include <algorithm>

using namespace pw;

// The stored value wins only when it matches one of two names letter for letter. Otherwise the
// second argument comes back, so "story " with its trailing space gives "Level1": nothing is
// trimmed and no case is folded. A failing row prints its stored value.
TEST(LoadingSceneChoice, StoredSceneOrTheSceneSetName) {
    struct Case {
        const char* stored;
        const char* expected;
    } const cases[] = {
        {"story", "story"},
        {"MainScene", "MainScene"},
        {"", "Level1"},         // missing key reads empty
        {"CutScene", "Level1"}, // any other value: the scene-set name
        {"mainscene", "Level1"}, // names match exactly
        {"story ", "Level1"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadingscene::chooseScene(c.stored, "Level1"), c.expected) << c.stored;
}

// The limit itself is not past the limit: 0.8 is still drawn as 0.8, while 0.81 jumps to a full
// bar.
TEST(LoadingSceneChoice, BarShowsFullPastEightyPercent) {
    EXPECT_FLOAT_EQ(loadingscene::barFill(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(loadingscene::barFill(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(loadingscene::barFill(0.8f), 0.8f);
    EXPECT_FLOAT_EQ(loadingscene::barFill(0.81f), 1.0f);
    EXPECT_FLOAT_EQ(loadingscene::barFill(0.9f), 1.0f);
}

namespace {

class Loading : public test::MenuWorld {
protected:
    // Builds the screen and runs no frame, so a test can still add to it, such as a missing-scene
    // panel, before the first one. Each call replaces the three pointers below.
    loadingscene* open(const char* levelName) {
        GameObject& root = world.createObject("Loading");
        screen = root.addComponent<loadingscene>();
        screen->levelName = levelName;
        content = &world.createObject("Content");
        screen->loadObj = content;
        bar = world.createObject("Filler").addComponent<Image>();
        // The bar starts empty, so a full bar later can only come from the screen.
        bar->fillAmount = 0;
        screen->loadingBarFiller = bar;
        return screen;
    }
    loadingscene* screen = nullptr;
    GameObject* content = nullptr;
    Image* bar = nullptr;
};

} // namespace

TEST_F(Loading, OpensTheSceneNamedByTheStore) {
    // A null pointer stands for a key that was never written, which is a different case from
    // storing an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"story", "story"}, {"MainScene", "MainScene"}, {"CutScene", "Level1"}, {nullptr, "Level1"}};
    for (auto [stored, expected] : cases) {
        SCOPED_TRACE(stored ? stored : "(missing)");
        // Events, objects and stored keys all go between rows. With the events left in, the second
        // row would count two "loading" events and fail the check for one.
        events.clear();
        world.clear();
        store().deleteAll();
        if (stored) store().setString("Scene", stored);
        open("Level1");
        frames(3);
        EXPECT_EQ(loadedScenes(), std::vector<std::string>{expected});
        std::vector<Json> asked = eventsOf("loading");
        // Stops the test here, because indexing the first event of an empty list would be invalid.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0]["scene"], expected);
    }
}

// No missing-scene panel is set here, so the screen also has to cope without one.
TEST_F(Loading, UnknownSceneLeavesTheScreenAsItIs) {
    open("NoSuchScene");
    frames(5);
    EXPECT_TRUE(loadedScenes().empty());
    EXPECT_FALSE(eventsOf("error").empty());
    EXPECT_TRUE(content->activeSelf());
}

TEST_F(Loading, SceneNotInTheGameIsNamedAndTheWayBackLeadsToTheMenu) {
    open("NoSuchScene");
    GameObject& panel = world.createObject("Missing");
    panel.setActive(true);
    screen->missingPanel = &panel;
    screen->missingText = world.createObject("MissingText").addComponent<Text>();
    frames(5);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(screen->missingText->text, "\"NoSuchScene\" is not in this game yet");
    // Back only asks for the load, and the frames after it let it happen. The list then holds the
    // menu alone, which also shows that the unknown scene was never loaded.
    screen->Back();
    frames(3);
    EXPECT_EQ(loadedScenes(), std::vector<std::string>{"MainMenu"});
}

TEST_F(Loading, ScreenThatSurvivesTheLoadHidesItsContentASecondLater) {
    std::vector<std::string> lines;
    // The sink writes into lines by reference, so lines is declared first and outlives it.
    ScopedLogSink sink([&](LogLevel, std::string_view text) { lines.emplace_back(text); });
    open("Level1");
    // Screen, content and bar are all kept across the load, since the checks after it still read
    // them through plain pointers.
    world.dontDestroyOnLoad(screen->gameObject());
    world.dontDestroyOnLoad(*content);
    world.dontDestroyOnLoad(bar->gameObject());
    frames(1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.0f); // asked for, nothing parsed yet
    frames(2);
    ASSERT_EQ(loadedScenes(), std::vector<std::string>{"Level1"});
    EXPECT_FLOAT_EQ(bar->fillAmount, 1.0f); // the checked load reported 0.9: past 0.8 shows full
    EXPECT_TRUE(content->activeSelf());
    // Runs a tenth of a second past the one-second wait, so the hiding has happened by then.
    run(1.1f);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Loading complete"), lines.end());
}
