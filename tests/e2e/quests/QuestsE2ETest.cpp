// A collection quest played from the command line on a small yard (scenes/QuestYard.json here,
// with the game's own templates): the husband walks down the yard, the quest puts out its meat
// one piece at a time at the next spot ahead of him, he collects each by walking into it, and the
// last collection ends the chain. The side notifier shows the sleep quest's hint, and the snow
// shower comes over where he stood; in the town the meat comes out at the town's first quest spot.

#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

/// The yard, played with a script of this folder.
e2e::RunResult play(const std::string& script) {
    e2e::FixtureScenes yard(PELLWORTH_E2E_SCENES, "QuestYard");
    return yard.play(PELLWORTH_BINARY, "--frames 1200 --script '" + (std::filesystem::path(PELLWORTH_E2E_SCRIPTS) / script).string() + "'");
}

std::int64_t frameOf(const Json& e) { return e["frame"].get<std::int64_t>(); }

TEST(QuestsE2E, TheHusbandCollectsTheMeatOnePieceAtATimeToTheEndOfTheChain) {
    e2e::RunResult run = play("collect_meat.jsonl");
    ASSERT_EQ(run.exitCode, 0) << run.err << (run.errors().empty() ? "" : run.errors().front());
    EXPECT_EQ(run.err, "");

    const auto out = run.eventsMatching({{"type", "quest_item"}, {"step", "out"}});
    const auto collected = run.eventsMatching({{"type", "quest_item"}, {"step", "collected"}});
    ASSERT_EQ(out.size(), 3u) << run.out;
    ASSERT_EQ(collected.size(), 3u);
    // The first piece a second after the quest starts (frame 1), at the first spot.
    EXPECT_NEAR(double(frameOf(out[0])), 61, 2);
    const float spotX[] = {8, 13, 18};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i]["spot"], int(i));
        EXPECT_EQ(out[i]["item"], "QuestMeat(Clone)");
        EXPECT_FLOAT_EQ(out[i]["position"][0].get<float>(), spotX[i]);
        // One piece at a time: each is collected before the next comes out, in the same frame.
        EXPECT_GT(frameOf(collected[i]), frameOf(out[i]));
        if (i + 1 < 3) {
            EXPECT_EQ(frameOf(out[i + 1]), frameOf(collected[i]));
        }
        EXPECT_EQ(collected[i]["done"], i == 2);
    }
    // Walking at 5 units a second, he reaches each piece about a metre before its spot.
    EXPECT_NEAR(double(frameOf(collected[2]) - frameOf(collected[1])), 60, 3);

    const auto quest = run.values("CollectionQuest");
    ASSERT_EQ(quest.size(), 1u);
    EXPECT_EQ(quest[0]["counter"], 3);
    const auto progress = run.values("QuestProgress");
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0]["player"], "Husband");
    EXPECT_EQ(progress[0]["RotCam"], "Husband/RotCam");

    const Json hint = run.first({{"type", "free_quest"}});
    ASSERT_FALSE(hint.is_null());
    EXPECT_EQ(hint["hint"], "Go Sleep to get Baby Wolf");

    // The shower comes 2 s in over where he stood then (about 10 units down the yard), at its own height.
    const Json snow = run.first({{"type", "snow"}, {"active", true}});
    ASSERT_FALSE(snow.is_null());
    EXPECT_EQ(snow["player"], "Husband");
    EXPECT_NEAR(snow["position"][0].get<double>(), 10, 0.5);
    EXPECT_FLOAT_EQ(snow["position"][1].get<float>(), 4);
}

TEST(QuestsE2E, InTheTownTheMeatComesOutAtTheFirstQuestSpotAndTheSnowOverTheHusband) {
    e2e::ScratchDir dir("town-quests");
    // The town starts its collection quest by itself.
    const auto script = dir.write("script.jsonl", R"({"frames": 1}
{"until": {"type": "quest_item", "step": "out"}, "timeout": 3}
{"until": {"type": "snow", "active": true}, "timeout": 25}
{"quit": true}
)");
    e2e::RunResult run = e2e::runPellworth(PELLWORTH_BINARY, "--headless --scene MainScene --script '" + script.string() + "'", dir,
                                           {.eventsToFile = true, .timeoutSeconds = 60});
    ASSERT_EQ(run.exitCode, 0) << run.err << (run.errors().empty() ? "" : run.errors().front());
    EXPECT_EQ(run.err, "");

    const Json out = run.first({{"type", "quest_item"}, {"step", "out"}});
    ASSERT_FALSE(out.is_null());
    EXPECT_EQ(out["quest"], "TownQuests");
    EXPECT_EQ(out["spot"], 0);
    EXPECT_EQ(out["position"], Json::parse("[-12.0, 0.0, -4.0]"));
    EXPECT_EQ(run.eventsMatching({{"type", "quest_item"}, {"step", "out"}}).size(), 1u) << "one piece at a time, started once";

    // Twenty seconds in, the shower comes over the husband, who has stood at his door all along.
    const Json snow = run.first({{"type", "snow"}, {"active", true}});
    ASSERT_FALSE(snow.is_null());
    EXPECT_EQ(snow["player"], "Husband");
    EXPECT_NEAR(snow["t"].get<double>(), 20, 0.1);
    EXPECT_NEAR(snow["position"][0].get<double>(), 6, 0.01);
    EXPECT_NEAR(snow["position"][2].get<double>(), -20.6, 0.01);
}

} // namespace
} // namespace pw
