// The physics and navigation demo scenes, run headless in the app for 600 frames: what their
// demo components log is what each scene is there to show.

#include "platform/core/Events.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace pw {
namespace {

struct DemoRun {
    int exit = -1;
    std::vector<Json> events;

    /// Log lines, in order.
    [[nodiscard]] std::vector<std::string> logs() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.value("type", "") == "log") out.push_back(e.value("text", ""));
        return out;
    }
    [[nodiscard]] int errors() const {
        int n = 0;
        for (auto& e : events) n += e.value("type", "") == "error";
        return n;
    }
    /// The captures of the log lines matching `pattern` (whole line first).
    [[nodiscard]] std::vector<std::vector<std::string>> match(const std::string& pattern) const {
        std::vector<std::vector<std::string>> out;
        std::regex re(pattern);
        for (auto& text : logs()) {
            std::smatch m;
            if (!std::regex_match(text, m, re)) continue;
            std::vector<std::string> groups;
            for (auto& g : m) groups.push_back(g.str());
            out.push_back(std::move(groups));
        }
        return out;
    }
};

class DemoScenes : public ::testing::Test {
protected:
    DemoScenes() {
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("pw-physics-demos-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
    }
    ~DemoScenes() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    DemoRun play(const std::string& scene, int frames = 600) {
        auto out = dir_ / "events.jsonl";
        std::string cmd = std::string(PELLWORTH_BINARY) + " --headless --data-dir " + (dir_ / "data").string() + " --scene " +
                          scene + " --frames " + std::to_string(frames) + " --events " + out.string() + " 2>/dev/null";
        int status = std::system(cmd.c_str());
        DemoRun r;
        r.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::ifstream in(out);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.events.push_back(Json::parse(line));
        return r;
    }

    std::filesystem::path dir_;
};

TEST_F(DemoScenes, TheStackFallsAndComesToRest) {
    DemoRun r = play("PhysicsStack");
    ASSERT_EQ(r.exit, 0);
    EXPECT_EQ(r.errors(), 0);
    // The bottom crate and every ball land on the floor; the upper crates land on each other.
    std::map<std::string, int> landed;
    for (auto& m : r.match(R"(Floor: hit (\w+) at .*)")) ++landed[m[1]];
    for (const char* body : {"Crate0", "Ball0", "Ball1", "Ball2", "Ball3"}) EXPECT_EQ(landed[body], 1) << body;
    EXPECT_EQ(landed.count("Crate5"), 0u) << "the stack fell over";
    EXPECT_EQ(r.match(R"(StackWatch: 10 bodies at rest after .*)").size(), 1u);
}

TEST_F(DemoScenes, RollersPassThroughTheTriggerVolumeOnceEach) {
    DemoRun r = play("TriggerRoom");
    ASSERT_EQ(r.exit, 0);
    EXPECT_EQ(r.errors(), 0);
    // Per roller the volume reports enter and leave alternately, starting with an enter.
    std::map<std::string, std::string> last;
    int passes = 0;
    for (auto& m : r.match(R"(TriggerVolume: (\w+) (entered|left))")) {
        const std::string &who = m[1], &what = m[2];
        EXPECT_NE(last[who], what) << who << " " << what << " twice in a row";
        if (what == "left") ++passes;
        last[who] = what;
    }
    EXPECT_GE(passes, 2);
    EXPECT_FALSE(r.match(R"(Door: hit Roller\d at .*)").empty()) << "no roller reached the hinged door";
}

TEST_F(DemoScenes, TheCarDrivesStopsFrozenAndPassesThePickUp) {
    DemoRun r = play("CarRoad");
    ASSERT_EQ(r.exit, 0);
    EXPECT_EQ(r.errors(), 0);
    struct Step {
        std::string label;
        float speed, x, y, z;
    };
    std::vector<Step> steps;
    for (auto& m : r.match(R"(PlayerCar: (.+?) (?:for [\d.]+ s )?\(speed (-?[\d.]+) units/s at (-?[\d.]+), (-?[\d.]+), (-?[\d.]+)\))"))
        steps.push_back({m[1], std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stof(m[5])});
    ASSERT_EQ(steps.size(), 9u);
    auto at = [&](const std::string& label) {
        for (auto& s : steps)
            if (s.label == label) return s;
        ADD_FAILURE() << "no step " << label;
        return Step{};
    };
    EXPECT_GT(at("swerve right").speed, 8.0f);
    EXPECT_GT(at("swerve right").z, 5.0f);
    // The swerve moves the car sideways; it stays on the road (16 wide) and on its wheels.
    EXPECT_GT(at("brake").x, 0.5f);
    for (auto& s : steps) {
        EXPECT_LT(std::abs(s.x), 7.0f) << s.label;
        EXPECT_NEAR(s.y, 0.9f, 0.2f) << s.label;
    }
    // Braked to a stand before the pick-up, then frozen: it has not moved when released.
    Step frozen = at("freeze before the pick-up"), released = at("accelerate through the pick-up");
    EXPECT_NEAR(frozen.speed, 0.0f, 0.3f);
    EXPECT_LT(frozen.z, 29.0f);
    EXPECT_NEAR(released.x, frozen.x, 0.05f);
    EXPECT_NEAR(released.z, frozen.z, 0.05f);
    EXPECT_GT(at("drive done").z, 32.0f);
    EXPECT_NEAR(at("drive done").speed, 0.0f, 1.0f);
    EXPECT_EQ(r.match(R"(PickGranny: PlayerCar entered)").size(), 1u);
    EXPECT_EQ(r.match(R"(PickGranny: PlayerCar left)").size(), 1u);
}

TEST_F(DemoScenes, AgentsCrossTheRoomAroundTheWall) {
    DemoRun r = play("NavRoom", 900);
    ASSERT_EQ(r.exit, 0);
    EXPECT_EQ(r.errors(), 0);
    // Each agent reaches the far side of the wall (its first waypoint mirrors its start in z).
    std::map<std::string, float> firstArrivalZ;
    for (auto& m : r.match(R"((Agent\d): reached waypoint 1 of 2 at \((-?[\d.]+), (-?[\d.]+)\))"))
        firstArrivalZ.try_emplace(m[1], std::stof(m[3]));
    ASSERT_EQ(firstArrivalZ.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        float z = firstArrivalZ["Agent" + std::to_string(i)];
        EXPECT_NEAR(std::abs(z), 7.0f, 0.8f) << i;
        EXPECT_EQ(z > 0, i < 4) << "Agent" << i << " ended on its own side";
    }
}

} // namespace
} // namespace pw
