// The demo scene scenes/UiDemo.json, loaded from its file and played as its script does
// (UiDemo.script.jsonl): a popup with buttons, a hold button driving a fill, a joystick moving a
// cube and a button for each kind of ad, checked through the events they emit.

#include "platform/ads/HouseAdProvider.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/scene/SceneBuilder.h"
#include "platform/scene/SceneFile.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Ui.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace pw;

namespace {

constexpr float kDt = 1 / 60.f;

struct UiDemo : ::testing::Test {
    World world;
    Input input{world};
    Ui ui{world};
    HouseAdProvider ads{world};
    std::vector<Json> events;
    int listener = world.events().listen([this](const Json& e) { events.push_back(e); });

    ~UiDemo() override { world.events().unlisten(listener); }

    void load() {
        Log::setEchoToStderr(false);
        const std::string file = std::string(PELLWORTH_SOURCE_DIR) + "/scenes/UiDemo.json";
        std::ifstream in(file);
        ASSERT_TRUE(in) << file;
        std::stringstream text;
        text << in.rdbuf();
        SceneDef def = parseScene(text.str(), "scenes/UiDemo.json", defaultVocabulary());
        ASSERT_TRUE(def.ok()) << def.errors.front();
        std::vector<std::string> errors;
        world.beginBatch();
        buildScene(world, def, BuildOptions{}, errors);
        world.endBatch();
        ASSERT_TRUE(errors.empty()) << errors.front();
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.frame(kDt);
    }
    void press(const char* op) {
        std::string error;
        ASSERT_TRUE(ui.tapButtonCalling(op, &error)) << error;
        frames(1);
    }
    bool saw(const Json& match) const {
        for (const Json& e : events) {
            bool all = true;
            for (auto& [k, v] : match.items()) all = all && e.contains(k) && e[k] == v;
            if (all) return true;
        }
        return false;
    }
};

} // namespace

TEST_F(UiDemo, RunsItsScriptWithTheExpectedEvents) {
    ASSERT_NO_FATAL_FAILURE(load());
    EXPECT_TRUE(ui.smallTouchTargets().empty()) << ui.smallTouchTargets().front();

    press("Panel.show");
    EXPECT_TRUE(saw({{"type", "panel"}, {"name", "Popup"}, {"active", true}}));
    press("Panel.hide");
    EXPECT_TRUE(saw({{"type", "panel"}, {"name", "Popup"}, {"active", false}}));

    // Hold for one second: the gauge fills by half and stays when released.
    GameObject* hold = world.find("Canvas/HoldButton");
    ASSERT_NE(hold, nullptr);
    Vec2 at = hold->getComponent<RectTransform>()->screenCenter();
    input.queueTouch(0, TouchPhase::Began, at);
    frames(60);
    input.queueTouch(0, TouchPhase::Ended, at);
    frames(30);
    EXPECT_NEAR(world.find("Gauge")->getComponent<Image>()->fillAmount, 0.5f, 0.02f);

    // The joystick forward for a second moves the cube 3 units.
    input.queueStick({0, 1});
    frames(60);
    input.queueStick({0, 0});
    frames(1);
    EXPECT_NEAR(world.find("Cube")->transform().position().z, 3, 0.06f);

    press("Ads.showBanner");
    press("Ads.showInterstitial");
    press("Ads.showRewarded");
    frames(1);
    EXPECT_TRUE(saw({{"type", "ad"}, {"call", "banner_show"}, {"placement", 6}}));
    EXPECT_TRUE(saw({{"type", "ad"}, {"call", "interstitial"}, {"placement", 2}}));
    EXPECT_TRUE(saw({{"type", "ad"}, {"call", "rewarded"}, {"placement", 3}}));
    EXPECT_TRUE(saw({{"type", "ad"}, {"call", "rewarded_completed"}, {"placement", 3}}));
    EXPECT_EQ(world.find("RewardText")->getComponent<Text>()->text, "Reward received");
}
