// The autopilot plays the whole game headless from the first screen of a fresh store, through the
// player's input only: the menu, the vehicle selection, missions 1 to 5 to their success popups,
// the tutorial and the search task. It also stops, with a message and exit 3, where it cannot go on.

#include "platform/core/Events.h"
#include "platform/store/Store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

struct AutoRun {
    int exit = -1;
    std::vector<Json> events;
    std::string out;

    [[nodiscard]] std::vector<Json> autopilot(const std::string& stage, const std::string& result) const {
        std::vector<Json> found;
        for (auto& e : events)
            if (e.value("type", "") == "autopilot" && e.value("stage", "") == stage && e.value("result", "") == result)
                found.push_back(e);
        return found;
    }
    [[nodiscard]] int panelsShown(const std::string& name) const {
        int n = 0;
        for (auto& e : events)
            if (e.value("type", "") == "panel" && e.value("name", "") == name && e.value("active", false)) ++n;
        return n;
    }
};

class AutoplayE2E : public ::testing::Test {
protected:
    AutoplayE2E() : dir_(fs::temp_directory_path() / ("pw-e2e-autoplay-" + std::to_string(getpid()) + "-" + name())) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "data");
    }
    ~AutoplayE2E() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    AutoRun autoplay(const std::string& extra = "") {
        const fs::path events = dir_ / "events.jsonl", out = dir_ / "out.txt";
        std::string cmd = std::string(PELLWORTH_BINARY) + " --headless --autoplay --frames 60000 --data-dir " +
                          (dir_ / "data").string() + " --events " + events.string() + " " + extra + " >" + out.string() +
                          " 2>/dev/null";
        int status = std::system(cmd.c_str());
        AutoRun r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(events);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.events.push_back(Json::parse(line, nullptr, false));
        std::ifstream text(out);
        r.out.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
        return r;
    }
    int storedLevel() { return Store::open(dir_ / "data")->getInt("Level", -1); }

    fs::path dir_;
};

TEST_F(AutoplayE2E, FreshStoreToTheEndOfTheGame) {
    AutoRun r = autoplay();
    ASSERT_EQ(r.exit, 0) << r.out;
    EXPECT_EQ(storedLevel(), 5);

    // The screens in order, each announced once on stdout too.
    std::vector<std::string> entered;
    for (auto& e : r.events)
        if (e.value("type", "") == "autopilot" && e.value("result", "") == "entered") entered.push_back(e["stage"]);
    EXPECT_THAT(entered, ElementsAre("menu", "selection"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: main menu\nautopilot: vehicle selection\n"));

    // Every mission to its own success popup, in order: five popups, one success line each.
    std::vector<int> missions;
    for (auto& e : r.autopilot("mission", "success")) missions.push_back(e["mission"]);
    EXPECT_THAT(missions, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(r.panelsShown("SuccessPopup"), 6) << "five missions and the search task";
    for (int m = 1; m <= 5; ++m) EXPECT_THAT(r.out, HasSubstr("mission " + std::to_string(m) + " success")) << m;

    // The tutorial pages and the search task, won by reaching the ball.
    EXPECT_EQ(r.autopilot("tutorial", "started").size(), 1u);
    EXPECT_EQ(r.autopilot("search", "success").size(), 1u);
    EXPECT_EQ(r.panelsShown("TutorialPanel"), 1);

    // Played, not skipped: mission 1 boarded the car and ran both camera cuts of the drive; the
    // bot refused no skip offer because it never failed; the end line closes the run.
    int cuts = 0;
    for (auto& e : r.events)
        if (e.value("type", "") == "log" && e.value("text", "").rfind("camswitch  sfsssd", 0) == 0) ++cuts;
    EXPECT_GE(cuts, 2);
    EXPECT_EQ(r.panelsShown("SkipPopup"), 0);
    EXPECT_EQ(r.autopilot("done", "success").size(), 1u);
    EXPECT_THAT(r.out, HasSubstr("the game is finished"));
}

TEST_F(AutoplayE2E, CarriesOnFromStoredProgress) {
    {
        auto store = Store::open(dir_ / "data");
        store->setInt("Level", 3);
        store->commit();
    }
    AutoRun r = autoplay();
    ASSERT_EQ(r.exit, 0) << r.out;
    std::vector<int> missions;
    for (auto& e : r.autopilot("mission", "success")) missions.push_back(e["mission"]);
    EXPECT_THAT(missions, ElementsAre(4, 5));
    EXPECT_EQ(storedLevel(), 5);
}

TEST_F(AutoplayE2E, AStageWithoutProgressEndsTheRunWithExit3) {
    // A scene the bot has no way through: it waits there, then gives up with a clear message.
    AutoRun r = autoplay("--scene DemoLevel");
    EXPECT_EQ(r.exit, 3);
    auto failed = r.autopilot("loading", "failed");
    ASSERT_EQ(failed.size(), 1u) << r.out;
    EXPECT_THAT(failed[0].value("why", ""), HasSubstr("no progress for 120 s"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: stage loading cannot be done"));
    // It gave up after about 120 s of game time (60 frames a second), not at the frame limit.
    EXPECT_NEAR(failed[0]["frame"].get<double>(), 120 * 60, 5);
}

} // namespace
} // namespace pw
