// The search task played headless as a player would: the start popup, the tutorial pages (time
// stopped while they show, the "Tutorial" key), then granny's patrol in the house. One run hides
// from her and survives; one is caught and sees the failure flow.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

using Values = std::vector<Json>;

std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }
std::int64_t frameOf(const Json& event) { return event.is_null() ? -1 : event["frame"].get<std::int64_t>(); }

/// Frames of the events that match.
std::vector<std::int64_t> frames(const e2e::RunResult& run, const Json& match) {
    std::vector<std::int64_t> out;
    for (auto& e : run.eventsMatching(match)) out.push_back(e["frame"]);
    return out;
}
/// Frames at which something of that tag entered the player's trigger.
std::vector<std::int64_t> touches(const e2e::RunResult& run, const char* tag) {
    return frames(run, {{"type", "hide_trigger"}, {"step", "enter"}, {"tag", tag}});
}

/// The tutorial part both scripts share: pages shown with time stopped, then the search task.
void expectTutorialIntoSearch(const e2e::RunResult& run) {
    EXPECT_EQ(run.writes("Tutorial"), (Values{0, 0, 0, 0, 1}));
    Json opened = run.first({{"type", "panel"}, {"name", "TutorialPanel"}, {"active", true}});
    Json closed = run.first({{"type", "panel"}, {"name", "TutorialPanel"}, {"active", false}});
    ASSERT_FALSE(opened.is_null());
    ASSERT_FALSE(closed.is_null());
    // Time stands still from the first page to the hand-over, and runs again once the search is set up.
    std::int64_t stopped = -1, running = -1;
    for (auto& e : run.eventsMatching({{"type", "timescale"}})) {
        if (e["value"] == 0.0 && frameOf(e) == frameOf(opened)) stopped = frameOf(e);
        if (e["value"] == 1.0 && frameOf(e) > frameOf(closed) && running < 0) running = frameOf(e);
    }
    EXPECT_EQ(stopped, frameOf(opened));
    EXPECT_GT(running, frameOf(closed));
    EXPECT_LE(running - frameOf(closed), 2);
    // The offer goes with its first press, so the search task is set up once.
    Json offer = run.first({{"type", "panel"}, {"name", "TutorialButton"}, {"active", false}});
    EXPECT_EQ(frameOf(offer), frameOf(opened));
    auto state = run.values("LevelState");
    ASSERT_FALSE(state.empty());
    EXPECT_EQ(state[0]["CurrentLevel"], 1);
    // The player was placed in the study, under the desk: inside the hiding spot's trigger.
    EXPECT_GE(touches(run, "undercollider").size(), 1u);
    EXPECT_GE(frames(run, {{"type", "log"}, {"text", "undercollider"}, {"level", "debug"}}).size(), 3u)
        << "the hiding spot's three lines stay the game's own";
}

TEST(SearchE2E, TutorialIntoTheSearchTaskThenHidingFromGrannySurvives) {
    e2e::Game game;
    e2e::RunResult run = game.play("search_hide_survive.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    expectTutorialIntoSearch(run);

    auto granny = run.values("chasing");
    ASSERT_EQ(granny.size(), 3u);
    EXPECT_EQ(granny[0]["modee"], "chase") << "coming out in sight starts the chase";
    EXPECT_EQ(granny[0]["currentTarget"], "Husband");
    EXPECT_EQ(granny[1]["modee"], "waypoint") << "she gives up once the flags clear";
    EXPECT_EQ(granny[2]["modee"], "waypoint");
    EXPECT_NE(granny[2]["currentTarget"], "Husband");
    EXPECT_GE(frames(run, {{"type", "waypoint"}, {"step", "reached"}}).size(), 3u) << "back on her round";

    auto player = run.values("hide");
    ASSERT_EQ(player.size(), 2u);
    EXPECT_EQ(player.back()["B_hide"], true);
    EXPECT_EQ(player.back()["b_visible"], false);
    EXPECT_EQ(player.back()["campos"], nullptr) << "no caught sequence";
    // She did reach the hidden player: her touch after the hiding spot's.
    EXPECT_GE(touches(run, "Enemy2").size(), 1u);
    EXPECT_TRUE(e2e::ads(run, "interstitial") == std::vector<int>{2}) << "only the start popup's interstitial";
    EXPECT_TRUE(run.eventsMatching({{"type", "panel"}, {"name", "FailPopup"}}).empty());
    EXPECT_TRUE(run.eventsMatching({{"type", "panel"}, {"name", "SkipPopup"}}).empty());
    EXPECT_TRUE(run.eventsMatching({{"type", "sound"}, {"clip", "final_destination"}}).empty());
}

TEST(SearchE2E, CaughtInTheOpenRunsTheCaughtSequenceAndTheFailureFlow) {
    e2e::Game game;
    e2e::RunResult run = game.play("search_caught.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    expectTutorialIntoSearch(run);

    auto granny = run.values("chasing");
    ASSERT_EQ(granny.size(), 1u);
    EXPECT_EQ(granny[0]["modee"], "chase");

    // Granny's touch, the final sound 2 s later, the failure 1 s after that:
    // the interstitial at placement 7, then the plain failure popup 2 s later on a fresh store.
    auto overlaps = touches(run, "Enemy2");
    ASSERT_GE(overlaps.size(), 1u);
    const std::int64_t touch = overlaps[0];
    auto finals = run.eventsMatching({{"type", "sound"}, {"clip", "final_destination"}});
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_NEAR(double(frameOf(finals[0]) - touch), 120, 1);
    Json failAd = run.first({{"type", "ad"}, {"call", "interstitial"}, {"placement", 7}});
    ASSERT_FALSE(failAd.is_null());
    EXPECT_NEAR(double(frameOf(failAd) - touch), 180, 2);
    EXPECT_EQ(e2e::ads(run, "interstitial"), (std::vector<int>{2, 7}));
    Json popup = run.first({{"type", "panel"}, {"name", "FailPopup"}, {"active", true}});
    ASSERT_FALSE(popup.is_null());
    EXPECT_NEAR(double(frameOf(popup) - frameOf(failAd)), 120, 1);
    EXPECT_EQ(run.writes("skip"), (Values{0, 1}));

    auto player = run.values("hide");
    ASSERT_FALSE(player.empty());
    EXPECT_EQ(player.back()["campos"], "SearchTask/PatrolGranny/Model/CaughtView");
    EXPECT_EQ(player.back()["B_hide"], false);
}

} // namespace
} // namespace pw
