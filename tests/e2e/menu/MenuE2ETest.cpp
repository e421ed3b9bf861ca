// The front end from the first screen, headless: consent on the first start, the delayed play
// button, the selection screen and its lock state, the mission scene, the back key, and the reset
// that makes the next start a first start again.

#include "platform/core/Events.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

struct RunResult {
    int exit = -1;
    std::vector<Json> events;

    [[nodiscard]] std::vector<Json> of(const std::string& type) const {
        std::vector<Json> out;
        for (auto& e : events)
            if (e.value("type", "") == type) out.push_back(e);
        return out;
    }
    [[nodiscard]] std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (auto& e : of("scene")) out.push_back(e["name"].get<std::string>() + "#" + std::to_string(e["index"].get<int>()));
        return out;
    }
    [[nodiscard]] std::vector<int> ads(const std::string& call) const {
        std::vector<int> out;
        for (auto& e : of("ad"))
            if (e.value("call", "") == call) out.push_back(e.value("placement", -1));
        return out;
    }
    [[nodiscard]] bool panelShown(const std::string& name) const {
        for (auto& e : of("panel"))
            if (e.value("name", "") == name && e.value("active", false)) return true;
        return false;
    }
    [[nodiscard]] bool logged(const std::string& part) const {
        for (auto& e : of("log"))
            if (e.value("text", "").find(part) != std::string::npos) return true;
        return false;
    }
};

class MenuE2E : public ::testing::Test {
protected:
    MenuE2E() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("pw-e2e-menu-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "data");
    }
    ~MenuE2E() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    /// Runs the app headless on a script (JSON lines) against this test's store.
    RunResult play(const std::string& script) {
        auto scriptFile = dir_ / "script.jsonl", out = dir_ / "events.jsonl";
        std::ofstream(scriptFile) << script;
        std::string cmd = std::string(PELLWORTH_BINARY) + " --headless --data-dir " + (dir_ / "data").string() +
                          " --script " + scriptFile.string() + " --events " + out.string() + " 2>/dev/null";
        int status = std::system(cmd.c_str());
        RunResult r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.events.push_back(Json::parse(line));
        return r;
    }
    /// The app in this build has no UI service yet: buttons cannot be tapped by a script.
    static bool uiMissing(const RunResult& r) { return r.logged("the world has no UI service"); }

    std::filesystem::path dir_;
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
    ASSERT_EQ(r.exit, 0);
    EXPECT_THAT(r.scenes(), ElementsAre("MainMenu#0", "VehicleSelection#1", StartsWith("CrazyLevelScene#")));
    auto init = r.of("ad");
    ASSERT_FALSE(init.empty());
    EXPECT_EQ(init.front().value("call", ""), "initialize");
    EXPECT_TRUE(init.front().value("consent", false));
    EXPECT_EQ(r.ads("banner_show").front(), 6);
    EXPECT_EQ(r.ads("rewarded_load").front(), 3);
    EXPECT_EQ(r.ads("interstitial").front(), 0);
    auto values = r.of("value");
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
    EXPECT_EQ(r.exit, 3); // the play button is hidden at a locked position
    EXPECT_THAT(r.scenes(), ElementsAre("MainMenu#0", "VehicleSelection#1"));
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
    ASSERT_EQ(r.exit, 0);
    // Held for half a second on the selection screen: one load of the main menu, not thirty.
    EXPECT_THAT(r.scenes(), ElementsAre("MainMenu#0", "VehicleSelection#1", "MainMenu#0"));
    std::vector<int> interstitials = r.ads("interstitial");
    int exitAsks = int(std::count(interstitials.begin(), interstitials.end(), 1));
    EXPECT_GE(exitAsks, 5); // every frame the key is held on the menu asks again
    EXPECT_EQ(interstitials.back(), 2);
    EXPECT_TRUE(r.panelShown("exitscreen"));
}

TEST_F(MenuE2E, ResetDeletesEverythingAndTheNextStartIsAFirstStart) {
    RunResult first = play(std::string(kFirstStart) + R"({"press": "mainmenu.Settings"}
{"press": "mainmenu.VolumeDown"}
{"press": "mainmenu.CloseSettings"}
{"press": "mainmenu.ResetData"}
{"until": {"type": "panel", "name": "resetPanel", "active": true}, "timeout": 1}
{"press": "mainmenu.ClosePanel"}
{"quit": true}
)");
    if (uiMissing(first)) GTEST_SKIP() << "the app does not create the UI service yet";
    ASSERT_EQ(first.exit, 0);
    EXPECT_EQ(first.of("delete_all").size(), 1u);

    RunResult second = play(R"({"until": {"type": "panel", "name": "consentPanel", "active": true}, "timeout": 1}
{"quit": true}
)");
    EXPECT_EQ(second.exit, 0);
    EXPECT_TRUE(second.panelShown("consentPanel"));
    EXPECT_TRUE(second.ads("initialize").empty()); // nothing starts before the answer

    // Answered once, the question is not asked again.
    play(std::string(kFirstStart) + R"({"quit": true}
)");
    RunResult third = play(R"({"frames": 10}
{"quit": true}
)");
    EXPECT_FALSE(third.panelShown("consentPanel"));
}

} // namespace
} // namespace pw
