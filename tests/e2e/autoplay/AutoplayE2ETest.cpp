// The autopilot plays the whole game headless from the first screen of a fresh store, through the
// player's input only: the menu, the vehicle selection, missions 1 to 5 to their success popups,
// the tutorial and the search task. It also stops, with a message and exit 3, where it cannot go on.

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using e2e::RunResult;

std::vector<Json> autopilot(const RunResult& r, const std::string& stage, const std::string& result) {
    std::vector<Json> found;
    for (auto& e : r.events)
        if (e.value("type", "") == "autopilot" && e.value("stage", "") == stage && e.value("result", "") == result)
            found.push_back(e);
    return found;
}
int panelsShown(const RunResult& r, const std::string& name) {
    int n = 0;
    for (auto& e : r.events)
        if (e.value("type", "") == "panel" && e.value("name", "") == name && e.value("active", false)) ++n;
    return n;
}

class AutoplayE2E : public ::testing::Test {
protected:
    RunResult autoplay(const std::string& extra = "") {
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless --autoplay --frames 60000 " + extra, dir_, {.eventsToFile = true});
    }
    int storedLevel() { return Store::open(dir_.data())->getInt("Level", -1); }

    e2e::ScratchDir dir_{"autoplay"};
};

TEST_F(AutoplayE2E, FreshStoreToTheEndOfTheGame) {
    RunResult r = autoplay();
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(storedLevel(), 5);

    // The screens in order, each announced once on stdout too.
    std::vector<std::string> entered;
    for (auto& e : r.events)
        if (e.value("type", "") == "autopilot" && e.value("result", "") == "entered") entered.push_back(e["stage"]);
    EXPECT_THAT(entered, ElementsAre("menu", "selection"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: main menu\nautopilot: vehicle selection\n"));

    // Every mission to its own success popup, in order: five popups, one success line each.
    std::vector<int> missions;
    for (auto& e : autopilot(r, "mission", "success")) missions.push_back(e["mission"]);
    EXPECT_THAT(missions, ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(panelsShown(r, "SuccessPopup"), 6) << "five missions and the search task";
    for (int m = 1; m <= 5; ++m) EXPECT_THAT(r.out, HasSubstr("mission " + std::to_string(m) + " success")) << m;

    // The tutorial pages and the search task, won by reaching the ball.
    EXPECT_EQ(autopilot(r, "tutorial", "started").size(), 1u);
    auto searches = autopilot(r, "search", "success");
    ASSERT_EQ(searches.size(), 1u);
    // Met in mission 1, as a new player meets it; mission 1 is then played again from its start
    // (the car must turn round at granny's old home, backing out where the turn is too tight).
    EXPECT_EQ(searches[0]["mission"], 1);
    EXPECT_EQ(panelsShown(r, "TutorialPanel"), 1);

    // Played, not skipped: mission 1 boarded the car and ran both camera cuts of the drive; the
    // bot refused no skip offer because it never failed; the end line closes the run.
    int cuts = 0;
    for (auto& e : r.events)
        if (e.value("type", "") == "camera_cut" && e.value("step", "") == "hold") ++cuts;
    EXPECT_GE(cuts, 2);
    EXPECT_EQ(panelsShown(r, "SkipPopup"), 0);
    EXPECT_EQ(autopilot(r, "done", "success").size(), 1u);
    EXPECT_THAT(r.out, HasSubstr("the game is finished"));

    // The terminal stays readable: the game's own progress lines are debug and go only to the
    // events, which keep every one of them with its level; stderr has at most warnings.
    std::istringstream err(r.err);
    for (std::string line; std::getline(err, line);) EXPECT_THAT(line, ::testing::StartsWith("warning: "));
    EXPECT_FALSE(r.eventsMatching({{"type", "log"}, {"text", "WayPoint0"}, {"level", "debug"}}).empty()) << "granny's per-frame line";
}

TEST_F(AutoplayE2E, CarriesOnFromStoredProgress) {
    {
        auto store = Store::open(dir_.data());
        store->setInt("Level", 3);
        store->commit();
    }
    RunResult r = autoplay();
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<int> missions;
    for (auto& e : autopilot(r, "mission", "success")) missions.push_back(e["mission"]);
    EXPECT_THAT(missions, ElementsAre(4, 5));
    EXPECT_EQ(storedLevel(), 5);
}

TEST_F(AutoplayE2E, AStageWithoutProgressEndsTheRunWithExit3) {
    // A scene the bot has no way through: it waits there, then gives up with a clear message.
    RunResult r = autoplay("--scene DemoLevel");
    EXPECT_EQ(r.exitCode, 3);
    auto failed = autopilot(r, "loading", "failed");
    ASSERT_EQ(failed.size(), 1u) << r.out;
    EXPECT_THAT(failed[0].value("why", ""), HasSubstr("no progress for 120 s"));
    EXPECT_THAT(r.out, HasSubstr("autopilot: stage loading cannot be done"));
    // It gave up after about 120 s of game time (60 frames a second), not at the frame limit.
    EXPECT_NEAR(failed[0]["frame"].get<double>(), 120 * 60, 5);
}

} // namespace
} // namespace pw
