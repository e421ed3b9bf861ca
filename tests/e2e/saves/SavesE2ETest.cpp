// The adventure's saves through the command line, headless: a save in the town found again from
// the title menu after a restart, a knock-out that ends on the game-over screen and continues from
// the save, and a game killed while it saves, again and again, that never leaves a slot half
// written.

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace pw {
namespace {

using e2e::RunResult;

class SavesE2E : public ::testing::Test {
protected:
    RunResult play(const std::string& args, const std::string& script) {
        auto file = dir_.write(fmt::format("script{}.jsonl", runs_++), script);
        return e2e::runPellworth(PELLWORTH_BINARY, "--headless " + args + " --script '" + file.string() + "'", dir_,
                                 {.eventsToFile = true, .timeoutSeconds = 60});
    }
    struct Point {
        float x, y, z;
    };
    static Point positionOf(const Json& inspected) {
        const Json& p = inspected["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    e2e::ScratchDir dir_{"saves"};
    int runs_ = 0;
};

TEST_F(SavesE2E, ASaveInTheTownIsFoundAgainFromTheTitleMenuAfterARestart) {
    // Slot 1 after a walk and a level up; then he walks on, grows more and saves to slot 2.
    RunResult first = play("--scene MainScene", R"({"frames": 3}
{"call": "StatusC.gainEXP", "args": [250]}
{"joystick": [0, 1], "hold": 1.0}
{"frames": 20}
{"inspect": "Husband"}
{"inspect": "StatusC"}
{"click": "SaveButton"}
{"until": {"type": "save_menu", "open": true}, "timeout": 2}
{"click": "SaveSlot1Save"}
{"until": {"type": "save", "slot": 1}, "timeout": 2}
{"click": "SaveClose"}
{"until": {"type": "save_menu", "open": false}, "timeout": 2}
{"call": "StatusC.gainEXP", "args": [900]}
{"joystick": [0, 1], "hold": 1.0}
{"frames": 20}
{"call": "SaveLoadC.SaveSlot", "args": [2]}
{"quit": true}
)");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.values("Husband").size(), 1u);
    const Point saved = positionOf(first.values("Husband")[0]);
    const Json status = first.values("StatusC")[0];
    ASSERT_GT(status["level"].get<int>(), 1) << "the level up happened";
    ASSERT_EQ(first.eventsOf("save").size(), 2u);
    EXPECT_FALSE(first.eventsMatching({{"type", "sound"}, {"clip", "success"}}).empty()) << "a save is heard";

    // A new start on the title menu: slot 1 shows him, slot 0 is empty; choosing slot 1 opens the
    // town with him where he stood, as he was.
    RunResult second = play("--scene Title", R"({"until": {"type": "title", "step": "shown"}, "timeout": 2}
{"click": "TitleSlot1"}
{"until": {"type": "load", "slot": 1, "mode": "data"}, "timeout": 10}
{"frames": 2}
{"inspect": "Husband"}
{"inspect": "StatusC"}
{"quit": true}
)");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.err, "");
    const Json title = second.first({{"type", "title"}, {"step", "shown"}});
    EXPECT_EQ(title["slots"], Json::array({"empty", "used", "used"}));
    EXPECT_THAT(second.sceneNames(), ::testing::ElementsAre("Title", "MainScene"));
    ASSERT_EQ(second.values("Husband").size(), 1u);
    const Point loaded = positionOf(second.values("Husband")[0]);
    EXPECT_NEAR(loaded.x, saved.x, 0.05f);
    EXPECT_NEAR(loaded.z, saved.z, 0.05f) << "at slot 1's place, not slot 2's";
    const Json back = second.values("StatusC")[0];
    for (const char* field : {"level", "exp", "maxExp", "maxHealth", "health", "statusPoint", "characterName"})
        EXPECT_EQ(back[field], status[field]) << field;
    EXPECT_EQ(second.writes("Loadgame"), (std::vector<Json>{10, 0})) << "asked for by the title, done by the town";
}

TEST_F(SavesE2E, ASaveOnTheFightingGroundOpensThereWithItsWeaponInHand) {
    RunResult first = play("--scene Level1", R"({"frames": 3}
{"call": "StatusC.gainEXP", "args": [400]}
{"call": "SaveLoadC.SaveSlot", "args": [0]}
{"inspect": "StatusC"}
{"quit": true}
)");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.writes("SavedScene0"), std::vector<Json>{"Level1"});
    EXPECT_EQ(first.writes("WeaEquip0"), std::vector<Json>{0}) << "the garden broom in hand";

    RunResult second = play("--scene Title", R"({"until": {"type": "title", "step": "shown"}, "timeout": 2}
{"click": "TitleSlot0"}
{"until": {"type": "load", "slot": 0, "mode": "data"}, "timeout": 10}
{"frames": 2}
{"inspect": "StatusC"}
{"quit": true}
)");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_THAT(second.sceneNames(), ::testing::ElementsAre("Title", "Level1"));
    EXPECT_EQ(second.values("StatusC")[0]["level"], first.values("StatusC")[0]["level"]);
    // The load equips the saved weapon again (after the scene's own equip at its start).
    const auto equips = second.eventsMatching({{"type", "equip"}, {"item", "Garden broom"}});
    ASSERT_EQ(equips.size(), 2u);
    EXPECT_GT(equips[1]["frame"].get<long>(), second.first({{"type", "scene"}, {"name", "Level1"}})["frame"].get<long>());
}

TEST_F(SavesE2E, AKnockOutEndsOnTheGameOverScreenAndContinueRestoresTheCharacterAtTheCheckpoint) {
    // A save, then up the pavement into its checkpoint, a knock-out, and Continue.
    RunResult r = play("--scene MainScene", R"({"frames": 3}
{"call": "StatusC.gainEXP", "args": [250]}
{"call": "SaveLoadC.SaveSlot", "args": [0]}
{"inspect": "StatusC"}
{"joystick": [0, 1], "hold": 2.0}
{"frames": 5}
{"call": "StatusC.OnDamage", "args": [5000, 0]}
{"frames": 30}
{"click": "GameOverContinue"}
{"until": {"type": "game_over", "step": "restored"}, "timeout": 10}
{"frames": 2}
{"inspect": "StatusC"}
{"inspect": "Husband"}
{"quit": true}
)");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto checkpoints = r.eventsOf("checkpoint");
    ASSERT_FALSE(checkpoints.empty()) << "he walked into the pavement's checkpoint";
    EXPECT_EQ(checkpoints[0]["name"], "CheckpointPavement");
    EXPECT_FALSE(r.eventsMatching({{"type", "sound"}, {"clip", "pickup"}}).empty()) << "the checkpoint chimes";
    ASSERT_EQ(r.eventsOf("player_death").size(), 1u);
    EXPECT_EQ(r.eventsOf("player_death")[0]["outcome"], "game_over");
    EXPECT_EQ(r.first({{"type", "game_over"}, {"step", "shown"}})["snapshot"], true);
    EXPECT_FALSE(r.eventsMatching({{"type", "timescale"}, {"value", 0.0}}).empty()) << "the game waits on the screen";
    EXPECT_THAT(r.sceneNames(), ::testing::ElementsAre("MainScene", "MainScene"));
    ASSERT_EQ(r.values("StatusC").size(), 2u);
    const Json before = r.values("StatusC")[0], after = r.values("StatusC")[1];
    EXPECT_EQ(after["level"], before["level"]);
    EXPECT_EQ(after["maxHealth"], before["maxHealth"]);
    EXPECT_EQ(after["health"], after["maxHealth"]) << "back at full health";
    EXPECT_EQ(after["mana"], after["maxMana"]);
    const Point restored = positionOf(r.values("Husband")[0]);
    const Json& spot = checkpoints.back()["position"];
    EXPECT_NEAR(restored.x, spot[0].get<float>(), 0.05f);
    EXPECT_NEAR(restored.z, spot[2].get<float>(), 0.05f) << "at the checkpoint, the last saved place";
}

/// One run of the game that saves over and over, killed once `killAfter` event lines have come
/// out (or let finish when it ends sooner). Returns whether it was killed.
bool runAndKill(const std::string& args, long killAfter) {
    int out[2];
    if (pipe(out) != 0) return false;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl("/bin/sh", "sh", "-c", (std::string("exec '") + PELLWORTH_BINARY + "' " + args + " 2>/dev/null").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    long seen = 0;
    bool killed = false;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, lines)) {
        const std::size_t n = std::strlen(buffer);
        if (n > 0 && buffer[n - 1] == '\n' && ++seen >= killAfter) {
            kill(pid, SIGKILL);
            killed = true;
            break;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(lines);
    return killed;
}

TEST_F(SavesE2E, AKillWhileSavingLeavesEverySlotAllOldOrAllNew) {
    // Each round the husband gains experience (his level, maxima and points follow) and saves to
    // the next slot: every save of a slot differs from the one before in many keys at once.
    std::string script = "{\"frames\": 2}\n";
    constexpr int kRounds = 240;
    for (int k = 0; k < kRounds; ++k)
        script += fmt::format("{{\"call\": \"StatusC.gainEXP\", \"args\": [37]}}\n"
                              "{{\"call\": \"SaveLoadC.SaveSlot\", \"args\": [{}]}}\n"
                              "{{\"frames\": 1}}\n",
                              k % 3);
    script += "{\"quit\": true}\n";
    const auto scriptFile = dir_.write("saving.jsonl", script);

    // The whole run once, to know every save the game can make: per slot, its keys' values.
    RunResult reference = play("--scene MainScene", script);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    std::map<int, std::vector<Json>> saves; // slot -> the slot's integer and text keys, per save
    Json current = Json::object();
    auto slotKey = [](const std::string& key, int slot) {
        if (key.empty() || key.back() != char('0' + slot) || key.starts_with("Temp")) return false;
        for (const char* skip : {"PlayerX", "PlayerY", "PlayerZ", "SaveSlot"})
            if (key.starts_with(skip)) return false;
        return true;
    };
    for (const Json& e : reference.events) {
        if (e.value("type", "") == "store") current[e["key"].get<std::string>()] = e["value"];
        if (e.value("type", "") != "save") continue;
        const int slot = e["slot"].get<int>();
        Json slotValues = Json::object();
        for (auto& [key, value] : current.items())
            if (slotKey(key, slot)) slotValues[key] = value;
        saves[slot].push_back(slotValues);
        current = Json::object();
    }
    ASSERT_EQ(saves[0].size(), std::size_t(kRounds / 3));
    ASSERT_GT(saves[0].front().size(), 30u);
    ASSERT_NE(saves[0].front(), saves[0].back());

    // Killed at random moments, over the same store each time.
    e2e::ScratchDir killed("saves-kill");
    const std::string args = fmt::format("--headless --scene MainScene --script '{}' --data-dir '{}' --events -",
                                         scriptFile.string(), killed.data().string());
    const long lines = long(reference.events.size());
    std::mt19937 random(20261225);
    std::uniform_int_distribution<long> moment(20, lines - 1);
    int kills = 0;
    for (int round = 0; round < 20; ++round) {
        const long at = moment(random);
        SCOPED_TRACE(fmt::format("round {}: killed after {} event lines", round, at));
        kills += runAndKill(args, at) ? 1 : 0;
        // Every slot holds one save whole, or none.
        for (const auto& entry : std::filesystem::directory_iterator(killed.data()))
            EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos) << entry.path();
        auto store = Store::open(killed.data());
        ASSERT_TRUE(store);
        for (int slot = 0; slot < 3; ++slot) {
            const std::vector<Json>& possible = saves[slot];
            Json now = Json::object();
            for (auto& [key, value] : possible.front().items()) {
                if (!store->hasKey(key)) continue;
                now[key] = value.is_string() ? Json(store->getString(key)) : Json(store->getInt(key));
            }
            if (now.empty()) continue; // not saved yet
            bool whole = false;
            for (const Json& one : possible) whole = whole || one == now;
            EXPECT_TRUE(whole) << "slot " << slot << " holds keys of different saves: " << now.dump();
        }
    }
    EXPECT_GT(kills, 15) << "most runs were cut short";
}

} // namespace
} // namespace pw
