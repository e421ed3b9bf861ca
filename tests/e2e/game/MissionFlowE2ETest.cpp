// The five missions' flows played headless through scripts, as a player would: popups pressed,
// the reports of the mission components called, hold buttons touched, quiz answers tapped. The
// tests read the events: popups, ads with their placement indices, store writes, time scale.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

#include <functional>

namespace pw {
namespace {

using Ints = std::vector<int>;
using Values = std::vector<Json>;

std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }

/// Frames of the `panel` events that switched `name` to `active`.
std::vector<std::int64_t> panelFrames(const e2e::RunResult& run, const char* name, bool active = true) {
    std::vector<std::int64_t> out;
    for (auto& e : run.eventsMatching({{"type", "panel"}, {"name", name}, {"active", active}})) out.push_back(e["frame"]);
    return out;
}
std::int64_t frameOf(const Json& event) { return event.is_null() ? -1 : event["frame"].get<std::int64_t>(); }

TEST(MissionFlowE2E, FreshStoreMissionOneFromStartPopupToTheNextMission) {
    e2e::Game game;
    e2e::RunResult run = game.play("mission1.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);

    // Scene start: banner at 6, time running; the start popup 2 s (120 frames) later stops time.
    EXPECT_EQ(e2e::ads(run, "banner_show").front(), 6);
    auto starts = panelFrames(run, "StartPopup");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_NEAR(double(starts[0]), 121, 1);
    EXPECT_EQ(frameOf(run.first({{"type", "timescale"}, {"value", 0.0}})), starts[0]);
    // startok: the interstitial at 2 and time again.
    Json startok = run.first({{"type", "ad"}, {"call", "interstitial"}, {"placement", 2}});
    ASSERT_FALSE(startok.is_null());
    EXPECT_EQ(frameOf(run.eventsMatching({{"type", "timescale"}, {"value", 1.0}})[0]), frameOf(startok));

    // The drop-off's success 4 s later, the cleared flag 2 s after, the popup 3 s after that.
    auto values = run.eventsMatching({{"type", "value"}, {"of", "LevelState"}});
    ASSERT_EQ(values.size(), 3u);
    const std::int64_t dropOff = frameOf(values[0]);
    auto success = panelFrames(run, "SuccessPopup");
    ASSERT_EQ(success.size(), 1u);
    EXPECT_NEAR(double(success[0] - dropOff), 9 * 60, 2);
    Json ad = run.first({{"type", "ad"}, {"call", "interstitial"}, {"placement", 7}});
    EXPECT_NEAR(double(frameOf(ad) - dropOff), 7.5 * 60, 2);
    EXPECT_EQ(values[1]["value"]["level"], false); // uncleared as the popup opened

    // nextLevel: progress in the game's order, then the mission scene with mission 2.
    EXPECT_EQ(run.writes("Level"), (Values{0, 1}));
    EXPECT_EQ(run.writes("TotalScore"), (Values{500}));
    EXPECT_EQ(run.writes("skip"), (Values{0}));
    EXPECT_EQ(run.writes("SavedQuest"), (Values{1}));
    EXPECT_EQ(run.eventsMatching({{"type", "scene"}, {"name", "CrazyLevelScene"}}).size(), 2u);
    EXPECT_EQ(values[2]["value"]["CurrentLevel"], 2);
    EXPECT_EQ(values[2]["value"]["onlywalke"], true);
    EXPECT_EQ(values[2]["value"]["current_player_type"], "husband");
    EXPECT_EQ(game.storedInt("Level"), 1);
}

TEST(MissionFlowE2E, AllFiveMissionsPlayedThroughToLevelFive) {
    e2e::Game game;
    e2e::RunResult run = game.play("all_missions.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);

    EXPECT_EQ(panelFrames(run, "SuccessPopup").size(), 5u);
    // Start interstitials and the success ones by mission: 7, 8, 8, 9, 8.
    EXPECT_EQ(e2e::ads(run, "interstitial"), (Ints{2, 7, 2, 8, 2, 8, 2, 9, 2, 8}));
    EXPECT_EQ(run.writes("Level"), (Values{0, 1, 1, 2, 2, 3, 3, 4, 4, 5}));
    EXPECT_EQ(run.writes("TotalScore"), (Values{500, 1000, 1500, 2000, 2500}));
    EXPECT_EQ(game.storedInt("Level"), 5);
    EXPECT_EQ(game.storedInt("TotalScore"), 2500);
    EXPECT_EQ(game.storedInt("SavedQuest"), 5);

    // Mission 4: the touched hold buttons did the exercises, three each side.
    auto therapy = run.values("tharapysystem");
    ASSERT_EQ(therapy.size(), 2u);
    EXPECT_EQ(therapy[0]["leftcounter"], 3);
    EXPECT_EQ(therapy[0]["rightcounter"], 2);
    EXPECT_EQ(therapy[1]["rightcounter"], 3);
    EXPECT_FALSE(run.eventsMatching({{"type", "panel"}, {"name", "TherapyPanel"}, {"active", true}}).empty());

    // Mission 5: a wrong answer left the first question; the last right one passed the quiz.
    auto quiz = run.values("questionhandler");
    ASSERT_EQ(quiz.size(), 2u);
    EXPECT_EQ(quiz[0]["current_index"], 1);
    EXPECT_EQ(quiz[0]["passed"], false);
    EXPECT_EQ(quiz[1]["passed"], true);
    EXPECT_FALSE(run.eventsMatching({{"type", "quiz_passed"}, {"questions", 3}}).empty());

    // The sounds of the care games and of every button: a right and a wrong answer each have
    // theirs, every therapy press sounds (not its release), every tap clicks once.
    auto sounds = [&](const char* clip) { return run.eventsMatching({{"type", "sound"}, {"clip", clip}, {"object", ""}}); };
    EXPECT_EQ(sounds("quiz_wrong").size(), 1u);
    EXPECT_EQ(sounds("quiz_right").size(), 3u);
    EXPECT_EQ(sounds("therapy_press").size(), run.eventsMatching({{"type", "therapy_press"}, {"down", true}}).size());
    EXPECT_FALSE(sounds("therapy_press").empty());
    EXPECT_GE(sounds("click").size(), 10u) << "five start popups and five success popups at least";
    EXPECT_EQ(run.eventsMatching({{"type", "sound"}, {"clip", "music_mission"}}).size(), 6u) << "each mission scene's own loop";

    // After the fifth mission the scene sets nothing up: no start popup after the last load.
    auto scenes = run.eventsMatching({{"type", "scene"}, {"name", "CrazyLevelScene"}});
    ASSERT_EQ(scenes.size(), 6u);
    EXPECT_LT(panelFrames(run, "StartPopup").back(), frameOf(scenes.back()));
    auto flow = run.values("GameManagerMaster");
    ASSERT_EQ(flow.size(), 1u);
    EXPECT_EQ(flow[0]["levelId"], 5);
}

TEST(MissionFlowE2E, FailuresAlternateAndTheSkipOfferCountsTheMissionOnce) {
    e2e::Game game;
    e2e::RunResult run = game.play("failure_skip.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);

    // First failure: the interstitial at 7 at once, the plain popup 2 s later, time stopped.
    const std::int64_t fail = frameOf(run.first({{"type", "value"}, {"of", "LevelState"}}));
    auto failed = panelFrames(run, "FailPopup");
    ASSERT_EQ(failed.size(), 1u); // the second report in the same scene opens nothing
    EXPECT_NEAR(double(failed[0] - fail), 2 * 60, 2);
    EXPECT_EQ(run.writes("skip").front(), 0);
    // Restart (interstitial 7), the next failure opens the skip offer.
    EXPECT_EQ(panelFrames(run, "SkipPopup").size(), 1u);
    EXPECT_EQ(e2e::ads(run, "interstitial"), (Ints{2, 7, 7, 2, 7}));
    // Yes: the rewarded video at 3 and the mission counted once (its button goes on as well).
    EXPECT_EQ(e2e::ads(run, "rewarded"), (Ints{3}));
    EXPECT_EQ(run.writes("TotalScore"), (Values{500}));
    EXPECT_EQ(run.writes("skip"), (Values{0, 1, 0, 0}));
    EXPECT_EQ(game.storedInt("Level"), 1);
    auto state = run.values("LevelState");
    ASSERT_EQ(state.size(), 2u);
    EXPECT_EQ(state[1]["CurrentLevel"], 2);
    EXPECT_EQ(run.eventsMatching({{"type", "scene"}, {"name", "CrazyLevelScene"}}).size(), 3u);
}

TEST(MissionFlowE2E, HeldBackKeyPausesAndHomeLeavesForTheMainMenu) {
    e2e::Game game;
    e2e::RunResult run = game.play("pause_home.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);

    // The back key held for 0.2 s asks for the back-key interstitial on each frame it is down.
    Ints ads = e2e::ads(run, "interstitial");
    const auto held = std::count(ads.begin(), ads.end(), 1);
    EXPECT_GE(held, 11);
    EXPECT_LE(held, 13);
    EXPECT_FALSE(panelFrames(run, "PausePopup").empty());
    EXPECT_EQ(ads.back(), 0); // pause_menu
    const std::int64_t pauseMenu = frameOf(run.first({{"type", "ad"}, {"call", "interstitial"}, {"placement", 0}}));
    EXPECT_EQ(frameOf(run.eventsMatching({{"type", "timescale"}, {"value", 0.0}}).back()), pauseMenu);
    EXPECT_EQ(panelFrames(run, "PausePopup", false).size(), 1u); // resume
    EXPECT_EQ(e2e::ads(run, "banner_hide").size(), 2u);
    Json home = run.first({{"type", "scene"}, {"index", 0}});
    ASSERT_FALSE(home.is_null());
    EXPECT_EQ(frameOf(home), pauseMenu + 1);
}

TEST(MissionFlowE2E, RateUsComesEightSecondsOfPlayIntoMissionThree) {
    e2e::Game game;
    game.seed([](Store& s) { s.setInt("Level", 2); });
    e2e::RunResult run = game.play("rate_us.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);

    const std::int64_t startok = frameOf(run.first({{"type", "ad"}, {"call", "interstitial"}, {"placement", 2}}));
    auto rate = panelFrames(run, "RateUsPopup");
    ASSERT_EQ(rate.size(), 1u);
    EXPECT_NEAR(double(rate[0] - startok), 8 * 60, 2);
    EXPECT_FALSE(run.eventsMatching({{"type", "link"}, {"url", "market://details?id=com.Quarnley.pellworth"}}).empty());
    EXPECT_EQ(panelFrames(run, "RateUsPopup", false).size(), 1u);
    EXPECT_EQ(run.eventsMatching({{"type", "timescale"}}).back()["value"], 1.0);
}

TEST(MissionFlowE2E, PastTheFifthMissionTheSceneSetsNothingUp) {
    e2e::Game game;
    game.seed([](Store& s) {
        s.setInt("Level", 5);
        s.setInt("TotalScore", 2500);
    });
    e2e::RunResult run = game.play("past_last.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(panelFrames(run, "StartPopup").empty());
    EXPECT_TRUE(panelFrames(run, "SuccessPopup").empty());
    EXPECT_TRUE(run.eventsMatching({{"type", "timescale"}, {"value", 0.0}}).empty());
    EXPECT_TRUE(e2e::ads(run, "interstitial").empty());
    EXPECT_EQ(e2e::ads(run, "banner_show"), (Ints{6}));
    auto state = run.values("LevelState");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0]["CurrentLevel"], 0);
    EXPECT_EQ(run.values("GameManagerMaster")[0]["levelId"], 5);
    EXPECT_TRUE(run.writes("Level").empty());
    EXPECT_EQ(game.storedInt("TotalScore"), 2500);
    // Every mission done: the ending instead of an empty level.
    EXPECT_EQ(panelFrames(run, "EndingPopup").size(), 1u);
}

TEST(MissionFlowE2E, TheEndingsHomeButtonGoesToTheMainMenuAndKeepsTheProgress) {
    e2e::Game game;
    game.seed([](Store& s) {
        s.setInt("Level", 5);
        s.setInt("TotalScore", 2500);
    });
    e2e::RunResult run = game.play("ending_home.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_FALSE(run.first({{"type", "scene"}, {"name", "MainMenu"}}).is_null());
    EXPECT_TRUE(run.writes("Level").empty());
    EXPECT_TRUE(run.writes("TotalScore").empty());
    EXPECT_EQ(game.storedInt("Level"), 5);
    EXPECT_EQ(game.storedInt("TotalScore"), 2500);
}

TEST(MissionFlowE2E, WalkingIntoGrannysRoomInMissionOneDoesNotWinIt) {
    e2e::Game game;
    e2e::RunResult run = game.play("mission1_room_walk.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    // The husband stands on the room's level-end point (x -6..-4, z 4..6) for ten seconds.
    auto husband = run.values("Husband");
    ASSERT_EQ(husband.size(), 1u);
    EXPECT_NEAR(husband[0]["position"][0].get<double>(), -5, 0.6);
    EXPECT_NEAR(husband[0]["position"][2].get<double>(), 4.3, 0.5);
    EXPECT_TRUE(panelFrames(run, "SuccessPopup").empty());
    auto state = run.values("LevelState");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0]["level"], false);
    EXPECT_EQ(state[0]["CurrentLevel"], 1);
}

TEST(MissionFlowE2E, InMissionThreeGrannyCatchesTheWifeOnHerRound) {
    e2e::Game game;
    game.seed([](Store& s) { s.setInt("Level", 2); });
    e2e::RunResult run = game.play("mission3_caught.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    auto wife = run.values("Wife");
    ASSERT_EQ(wife.size(), 1u);
    EXPECT_NEAR(wife[0]["position"][0].get<double>(), -9, 0.5); // standing on granny's round in her room
    // The wife's own hide meets granny, and the caught sequence ends in the failure popup.
    Json caught = run.first({{"type", "hide_trigger"}, {"step", "enter"}, {"tag", "Enemy2"}});
    ASSERT_FALSE(caught.is_null());
    auto fails = panelFrames(run, "FailPopup");
    ASSERT_EQ(fails.size(), 1u);
    EXPECT_NEAR(double(fails[0] - frameOf(caught)), 5 * 60, 3); // 3 s caught sequence, 2 s failure wait
}

TEST(MissionFlowE2E, TheSearchTaskIsOfferedInMissionOneOnly) {
    for (int level = 0; level < 5; ++level) {
        e2e::Game game;
        game.seed([&](Store& s) { s.setInt("Level", level); });
        e2e::RunResult run = game.play("no_search_offer.jsonl");
        ASSERT_EQ(run.values("LevelState").size(), 1u) << level << ": " << firstError(run);
        EXPECT_EQ(run.values("LevelState")[0]["CurrentLevel"], level + 1);
        // A tap on "Find the ball": the tutorial pages in mission 1; in the others no such
        // button to tap, and the tutorial never opens.
        const bool offered = level == 0;
        EXPECT_EQ(run.exitCode == 0, offered) << "mission " << level + 1 << ": " << firstError(run);
        EXPECT_EQ(panelFrames(run, "TutorialPanel").size(), offered ? 1u : 0u) << "mission " << level + 1;
        if (!offered) {
            EXPECT_NE(firstError(run).find("cannot tap TutorialButton"), std::string::npos) << firstError(run);
        }
    }
}

// A stored mission index the game cannot use starts mission 1 with a warning, and the mission's
// completion stores a usable index again, as on a fresh store.
TEST(MissionFlowE2E, AnUnusableStoredMissionIndexStartsMissionOneWithAWarning) {
    struct Case {
        const char* name;
        std::function<void(Store&)> seed;
        std::vector<std::string> warning; ///< parts of the warning line
    } cases[] = {
        {"a negative index", [](Store& s) { s.setInt("Level", -7); }, {"\"Level\" = -7", "mission 1"}},
        {"a string", [](Store& s) { s.setString("Level", "3"); }, {"'Level'", "a string", "not an integer"}},
        {"a number with a fraction", [](Store& s) { s.setFloat("Level", 2.5f); }, {"'Level'", "a number", "not an integer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::Game game;
        game.seed(c.seed);
        e2e::RunResult run = game.play("mission1.jsonl");
        ASSERT_EQ(run.exitCode, 0) << firstError(run);

        std::vector<Json> warnings;
        for (const Json& e : run.eventsMatching({{"type", "log"}, {"level", "warning"}})) {
            const std::string text = e["text"];
            bool all = true;
            for (auto& part : c.warning) all = all && text.find(part) != std::string::npos;
            if (all) warnings.push_back(e);
        }
        EXPECT_EQ(warnings.size(), 1u) << "one clear line";
        EXPECT_EQ(panelFrames(run, "StartPopup").size(), 1u);
        auto state = run.values("LevelState");
        ASSERT_EQ(state.size(), 3u);
        EXPECT_EQ(state[0]["CurrentLevel"], 1);
        EXPECT_EQ(run.writes("Level"), (Values{0, 1}));
        EXPECT_EQ(game.storedInt("Level"), 1);
    }
}

// Past the last mission nothing is set up, but the game is not stuck there: the pause menu
// leads home.
TEST(MissionFlowE2E, FarPastTheFifthMissionTheEndingStillLeadsHome) {
    // An index far past the last mission is no dead end: the ending shows, and its Home button
    // leads to the main menu without touching the stored index.
    e2e::Game game;
    game.seed([](Store& s) { s.setInt("Level", 9); });
    e2e::RunResult run = game.play("ending_home.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(panelFrames(run, "StartPopup").empty());
    EXPECT_EQ(panelFrames(run, "EndingPopup").size(), 1u);
    EXPECT_FALSE(run.first({{"type", "scene"}, {"index", 0}}).is_null());
    EXPECT_EQ(game.storedInt("Level"), 9);
}

} // namespace
} // namespace pw
