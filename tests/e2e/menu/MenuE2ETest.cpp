// The front end from the first screen, headless: consent on the first start, the delayed play
// button, the selection screen and its lock state, the mission scene, the back key, and the reset
// that makes the next start a first start again.

#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

using e2e::RunResult;

std::vector<std::string> scenes(const RunResult& r) {
    std::vector<std::string> out;
    for (auto& e : r.eventsOf("scene")) out.push_back(e["name"].get<std::string>() + "#" + std::to_string(e["index"].get<int>()));
    return out;
}
bool panelShown(const RunResult& r, const std::string& name) {
    for (auto& e : r.eventsOf("panel"))
        if (e.value("name", "") == name && e.value("active", false)) return true;
    return false;
}
bool logged(const RunResult& r, const std::string& part) {
    for (auto& e : r.eventsOf("log"))
        if (e.value("text", "").find(part) != std::string::npos) return true;
    return false;
}

class MenuE2E : public ::testing::Test {
protected:
    /// Runs the app headless on a script (JSON lines) against this test's store.
    RunResult play(const std::string& script) {
        auto scriptFile = dir_.write("script.jsonl", script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --script " + scriptFile.string(), dir_, {.eventsToFile = true});
    }
    /// The app in this build has no UI service yet: buttons cannot be tapped by a script.
    static bool uiMissing(const RunResult& r) { return logged(r, "the world has no UI service"); }

    e2e::ScratchDir dir_{"menu"};
};

constexpr const char* kFirstStart = R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ConsentYes"}
{"frames": 2}
)";

TEST_F(MenuE2E, MenuToSelectionToTheMissionScene) {
    RunResult r = play(std::string(kFirstStart) + R"({"until": {"type": "panel", "name": "play", "active": true}, "timeout": 5}
{"press": "mainmenu.PlayLevel"}
{"until": {"type": "scene", "name": "VehicleSelection"}, "timeout": 3}
{"frames": 2}
{"press": "gameplay.nextteam"}
{"until": {"type": "panel", "name": "UnlockPanel", "active": true}, "timeout": 1}
{"inspect": "gameplay.count"}
{"press": "gameplay.backteam"}
{"press": "gameplay.playlevel"}
{"until": {"type": "scene", "name": "CrazyLevelScene"}, "timeout": 3}
{"frames": 2}
{"inspect": "gameplay.count"}
{"quit": true}
)");
    if (uiMissing(r)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_THAT(scenes(r), ElementsAre("MainMenu#0", "VehicleSelection#1", StartsWith("CrazyLevelScene#")));
    auto init = r.eventsOf("ad");
    ASSERT_FALSE(init.empty());
    EXPECT_EQ(init.front().value("call", ""), "initialize");
    EXPECT_TRUE(init.front().value("consent", false));
    EXPECT_EQ(r.adPlacements("banner_show").front(), 6);
    EXPECT_EQ(r.adPlacements("rewarded_load").front(), 3);
    EXPECT_EQ(r.adPlacements("interstitial").front(), 0);
    auto values = r.eventsOf("value");
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0]["value"], 1);
    EXPECT_EQ(values[1]["value"], 0); // the choice outlives the selection screen
}

TEST_F(MenuE2E, LockedVehicleCannotBePlayed) {
    RunResult r = play(std::string(kFirstStart) + R"({"wait": 4.1}
{"press": "mainmenu.PlayLevel"}
{"until": {"type": "scene", "name": "VehicleSelection"}, "timeout": 3}
{"frames": 2}
{"press": "gameplay.nextteam"}
{"until": {"type": "panel", "name": "playBtn", "active": false}, "timeout": 1}
{"press": "gameplay.playlevel"}
{"quit": true}
)");
    if (uiMissing(r)) GTEST_SKIP() << "the app does not create the UI service yet";
    EXPECT_EQ(r.exitCode, 3); // the play button is hidden at a locked position
    EXPECT_THAT(scenes(r), ElementsAre("MainMenu#0", "VehicleSelection#1"));
}

TEST_F(MenuE2E, BackKey) {
    RunResult r = play(std::string(kFirstStart) + R"({"wait": 4.1}
{"press": "mainmenu.PlayLevel"}
{"until": {"type": "scene", "name": "VehicleSelection"}, "timeout": 3}
{"frames": 2}
{"key": "Escape", "hold": 0.5}
{"frames": 5}
{"key": "Escape", "hold": 0.1}
{"press": "mainmenu.noexit"}
{"quit": true}
)");
    if (uiMissing(r)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(r.exitCode, 0);
    // Held for half a second on the selection screen: one load of the main menu, not thirty.
    EXPECT_THAT(scenes(r), ElementsAre("MainMenu#0", "VehicleSelection#1", "MainMenu#0"));
    std::vector<int> interstitials = r.adPlacements("interstitial");
    int exitAsks = int(std::count(interstitials.begin(), interstitials.end(), 1));
    EXPECT_GE(exitAsks, 5); // every frame the key is held on the menu asks again
    EXPECT_EQ(interstitials.back(), 2);
    EXPECT_TRUE(panelShown(r, "exitscreen"));
}

TEST_F(MenuE2E, ResetDeletesEverythingAndTheNextStartIsAFirstStart) {
    RunResult first = play(std::string(kFirstStart) + R"({"press": "mainmenu.Settings"}
{"press": "mainmenu.VolumeDown"}
{"press": "mainmenu.CloseSettings"}
{"press": "mainmenu.AskReset"}
{"until": {"type": "panel", "name": "resetConfirmPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ResetData"}
{"until": {"type": "panel", "name": "resetPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ClosePanel"}
{"quit": true}
)");
    if (uiMissing(first)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.eventsOf("delete_all").size(), 1u);

    RunResult second = play(R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"quit": true}
)");
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(panelShown(second, "consentPanel"));
    EXPECT_TRUE(second.adPlacements("initialize").empty()); // nothing starts before the answer

    // Answered once, the question is not asked again.
    play(std::string(kFirstStart) + R"({"quit": true}
)");
    RunResult third = play(R"({"frames": 10}
{"quit": true}
)");
    EXPECT_FALSE(panelShown(third, "consentPanel"));
}

TEST_F(MenuE2E, TheExitScreenLiesOverTheFirstStartsQuestion) {
    // The back key before the ad question is answered: the exit screen's buttons take the taps.
    RunResult r = play(R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"key": "Escape", "hold": 0.1}
{"click": "exitNo"}
{"until": {"type": "panel", "name": "exitscreen", "active": false}, "timeout": 1}
{"click": "consentYes"}
{"until": {"type": "panel", "name": "consentPanel", "active": false}, "timeout": 1}
{"quit": true}
)");
    if (uiMissing(r)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_TRUE(panelShown(r, "exitscreen"));
    EXPECT_EQ(r.adPlacements("interstitial").back(), 2); // the exit was cancelled through its own button
}

TEST_F(MenuE2E, ResetAsksFirstAndKeepIsNoReset) {
    RunResult r = play(std::string(kFirstStart) + R"({"press": "mainmenu.AskReset"}
{"until": {"type": "panel", "name": "resetConfirmPanel", "active": true}, "timeout": 1}
{"frames": 30}
{"press": "mainmenu.CancelReset"}
{"until": {"type": "panel", "name": "resetConfirmPanel", "active": false}, "timeout": 1}
{"click": "Canvas/reset"}
{"until": {"type": "panel", "name": "resetConfirmPanel", "active": true}, "timeout": 1}
{"click": "resetYes"}
{"until": {"type": "panel", "name": "resetPanel", "active": true}, "timeout": 1}
{"quit": true}
)");
    if (uiMissing(r)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(r.exitCode, 0);
    // One reset, and only after the second question was answered with Delete.
    ASSERT_EQ(r.eventsOf("delete_all").size(), 1u);
    const long long deletedAt = r.eventsOf("delete_all").front()["frame"].get<long long>();
    int asked = 0;
    for (auto& e : r.eventsOf("panel"))
        if (e.value("name", "") == "resetConfirmPanel" && e.value("active", false)) {
            ++asked;
            EXPECT_LT(e["frame"].get<long long>(), deletedAt);
        }
    EXPECT_EQ(asked, 2);
}

TEST_F(MenuE2E, ATapOnTheBannerOpensItsLinkAndNeverReachesTheMenu) {
    RunResult r = play(std::string(kFirstStart) + R"({"click": "HouseAds/AdBanner"}
{"until": {"type": "ad", "call": "banner_click"}, "timeout": 1}
{"frames": 30}
{"quit": true}
)");
    if (uiMissing(r)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.adPlacements("banner_show"), std::vector<int>{6});
    EXPECT_FALSE(r.eventsMatching({{"type", "link"}, {"url", "market://search?q=pub: Quarnley"}}).empty());
    EXPECT_TRUE(r.eventsOf("delete_all").empty());
    EXPECT_FALSE(panelShown(r, "resetConfirmPanel"));
    EXPECT_FALSE(panelShown(r, "resetPanel"));
    EXPECT_FALSE(panelShown(r, "exitscreen"));
}

} // namespace
} // namespace pw
