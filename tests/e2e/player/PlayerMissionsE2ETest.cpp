// Missions 1 to 3 played headless through real input, as a player would: joystick holds walk the
// husband to the car and push the wheelchair, driving-panel touches drive the car to granny's
// pick-up point and back home, and the wife carries the trays; popups are pressed. The tests read
// the events: the steps' log lines, the covers, the success popups, LevelState.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }
std::int64_t frameOf(const Json& event) { return event.is_null() ? -1 : event["frame"].get<std::int64_t>(); }
std::vector<std::int64_t> panelFrames(const e2e::RunResult& run, const char* name, bool active) {
    std::vector<std::int64_t> out;
    for (auto& e : run.eventsMatching({{"type", "panel"}, {"name", name}, {"active", active}})) out.push_back(e["frame"]);
    return out;
}
int count(const e2e::RunResult& run, const Json& match) { return int(run.eventsMatching(match).size()); }
/// Game seconds from the start popup's OK to the success popup (headless: 60 frames a second).
double playSeconds(const e2e::RunResult& run) {
    Json ok = run.first({{"type", "ad"}, {"call", "interstitial"}, {"placement", 2}});
    auto success = panelFrames(run, "SuccessPopup", true);
    if (ok.is_null() || success.empty()) return -1;
    return double(success.front() - frameOf(ok)) / 60.0;
}

TEST(PlayerMissionsE2E, MissionOneWalkToTheCarDriveToGrannyAndBackHome) {
    e2e::Game game;
    e2e::RunResult run = game.play("mission1_drive.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);

    // Boarding: the screen cover for 1 s, the driving panel instead of the joystick.
    auto faderOn = panelFrames(run, "Fader", true), faderOff = panelFrames(run, "Fader", false);
    ASSERT_GE(faderOn.size(), 2u) << "boarding and the pick-up cut";
    ASSERT_GE(faderOff.size(), 2u);
    EXPECT_NEAR(double(faderOff[0] - faderOn[0]), 60, 2);
    // The pick-up point took granny behind its cover, which faded out in 2 s.
    auto coverOn = panelFrames(run, "PassengerCover", true), coverOff = panelFrames(run, "PassengerCover", false);
    ASSERT_EQ(coverOn.size(), 1u);
    ASSERT_EQ(coverOff.size(), 1u);
    EXPECT_NEAR(double(coverOff[0] - coverOn[0]), 120, 2);
    // Both camera cuts ran: pick-up (3 s) and drop-off (4 s).
    EXPECT_EQ(count(run, {{"type", "camera_cut"}, {"step", "fade"}}), 2);
    EXPECT_EQ(count(run, {{"type", "camera_cut"}, {"step", "hold"}, {"seconds", 3}}), 1);
    EXPECT_EQ(count(run, {{"type", "camera_cut"}, {"step", "hold"}, {"seconds", 4}}), 1);
    EXPECT_EQ(count(run, {{"type", "log"}, {"text", "camswitch  sfsssd3"}, {"level", "debug"}}), 1) << "the game's own line stays";
    // The drop-off's success: popup, mission 1's interstitial, cleared then reset by the popup.
    ASSERT_EQ(panelFrames(run, "SuccessPopup", true).size(), 1u);
    EXPECT_EQ(e2e::ads(run, "interstitial").back(), 7);
    auto state = run.values("LevelState");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0]["CurrentLevel"], 1);
    EXPECT_EQ(state[0]["current_player_type"], "husband");
    std::cout << "mission 1 played in " << playSeconds(run) << " s of game time\n";
    EXPECT_GT(playSeconds(run), 15);

    // What the player hears: the mission's music from the start, the start popup's button click,
    // the husband's steps on the way to the car, the engine once he drives (again after the
    // pick-up cut, which hides the driving panel), the success jingle.
    auto sounds = [&](const char* clip, const char* object) { return run.eventsMatching({{"type", "sound"}, {"clip", clip}, {"object", object}}); };
    const auto music = sounds("music_mission", "Music");
    ASSERT_EQ(music.size(), 1u) << "one loop for the whole mission";
    EXPECT_LT(frameOf(music.front()), frameOf(run.first({{"type", "panel"}, {"name", "StartPopup"}, {"active", true}})));
    EXPECT_FALSE(sounds("click", "").empty()) << "the start popup's OK";
    const auto steps = sounds("footstep", "Husband");
    EXPECT_GE(steps.size(), 3u);
    for (const Json& step : steps) EXPECT_LT(frameOf(step), faderOn[0]) << "no steps once he sits in the car";
    const auto engine = sounds("car_engine", "FamilyCar");
    ASSERT_EQ(engine.size(), 2u) << "boarding, then back from the pick-up cut";
    EXPECT_GE(frameOf(engine[0]), faderOn[0]) << "the engine starts as he boards";
    EXPECT_GE(frameOf(engine[1]), frameOf(run.first({{"type", "camera_cut"}, {"step", "back"}})));
    EXPECT_EQ(sounds("success", "LevelManager").size(), 1u);
}

TEST(PlayerMissionsE2E, MissionTwoPushTheWheelchairToGrannysRoom) {
    e2e::Game game;
    game.seed([](Store& s) { s.setInt("Level", 1); });
    e2e::RunResult run = game.play("mission2_wheelchair.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    ASSERT_EQ(panelFrames(run, "SuccessPopup", true).size(), 1u);
    EXPECT_EQ(e2e::ads(run, "interstitial").back(), 8);
    auto state = run.values("LevelState");
    ASSERT_EQ(state.size(), 1u);
    EXPECT_EQ(state[0]["CurrentLevel"], 2);
    EXPECT_EQ(state[0]["onlywalke"], true);
    // The walk reached the room only through the joystick: the husband never boarded the car.
    EXPECT_EQ(count(run, {{"type", "fade"}}), 0);
    std::cout << "mission 2 played in " << playSeconds(run) << " s of game time\n";
    EXPECT_GT(playSeconds(run), 10);
}

TEST(PlayerMissionsE2E, MissionThreeTheWifeCarriesBothTraysCountingTheStepsDown) {
    e2e::Game game;
    game.seed([](Store& s) { s.setInt("Level", 2); });
    e2e::RunResult run = game.play("mission3_trays.jsonl");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    auto state = run.values("LevelState");
    ASSERT_EQ(state.size(), 4u);
    std::vector<int> steps;
    for (auto& v : state) steps.push_back(v["totallevelstep"].get<int>());
    EXPECT_EQ(steps, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(state[0]["current_player_type"], "wife");
    EXPECT_EQ(count(run, {{"type", "pick"}}), 2);
    EXPECT_EQ(count(run, {{"type", "drop"}}), 2);
    EXPECT_EQ(count(run, {{"type", "pick"}, {"item", "fruittray"}}) + count(run, {{"type", "drop"}, {"item", "fruittray"}}), 2);
    EXPECT_EQ(count(run, {{"type", "pick"}, {"item", "paistrytray"}}) + count(run, {{"type", "drop"}, {"item", "paistrytray"}}), 2);
    ASSERT_EQ(panelFrames(run, "SuccessPopup", true).size(), 1u);
    EXPECT_EQ(e2e::ads(run, "interstitial").back(), 8);
    std::cout << "mission 3 played in " << playSeconds(run) << " s of game time\n";
}

TEST(PlayerMissionsE2E, MissionOneFailedOnPurposeAfterBoardingShowsTheFailurePopup) {
    e2e::Game game;
    e2e::RunResult run = game.playLines({
        R"({"until": {"type": "panel", "name": "StartPopup", "active": true}, "timeout": 5})",
        R"({"press": "GameManagerMaster.startok"})",
        R"({"joystick": [1.0, 0.0], "hold": 1.0})",
        R"({"joystick": [0.0, 1.0], "hold": 3.0})",
        R"({"call": "LevelManager.TriggerFail"})",
        R"({"until": {"type": "panel", "name": "FailPopup", "active": true}, "timeout": 5})",
        R"({"quit": true})",
    });
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_EQ(count(run, {{"type", "fade"}}), 1) << "boarded the car first";
    EXPECT_TRUE(panelFrames(run, "SuccessPopup", true).empty());
    EXPECT_EQ(e2e::ads(run, "interstitial").back(), 7);
}

} // namespace
} // namespace pw
