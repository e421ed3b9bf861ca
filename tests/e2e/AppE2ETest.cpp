// The app from the command line: scripted headless runs and the events they print, the exit
// codes of bad options and bad scripts, and --check-scenes.

#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pw {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using e2e::RunResult;

// Starts the built program as a separate process for each run and judges it from outside, by its
// exit code, its output and its JSON event lines. A test writes its scripts and scenes into a
// scratch directory with file(), passes their paths to run() and examines the result. The result's
// events are parsed from stdout, so tests that query them pass `--events -`, while those that send
// events to a file read that file themselves. The expected exit codes are 0 for a good run, 1 for
// scene problems, 2 for bad options or failed event output and 3 for script errors.
class AppE2ETest : public ::testing::Test {
protected:
    // Writing the same name again replaces the old content, which the loops over cases rely on.
    // The returned path goes into the shell command unquoted, so names must hold no spaces.
    std::string file(const std::string& name, const std::string& text) { return dir_.write(name, text).string(); }

    // A run past the limit is ended by the timeout command, which reports 124, so a hang fails the
    // exit code checks instead of blocking the tests.
    RunResult run(const std::string& args) { return e2e::runPellworth(PELLWORTH_BINARY, args, dir_, {.timeoutSeconds = 120}); }

    // The test framework makes a new fixture object for each test, so files are shared between the
    // runs of one test but not between tests.
    e2e::ScratchDir dir_{"app"};
};

// One step per line, carried out in order. Five lines inspect something, but the last comes after
// the quit, so a correct run prints four values.
const char* kDemoScript = R"({"until": {"type": "scene", "name": "DemoMenu"}, "timeout": 1}
{"press": "DemoCounter.add"}
{"inspect": "DemoCounter.count"}
{"call": "DemoCounter.add", "args": [10]}
{"inspect": "DemoCounter"}
{"key": "P"}
{"click": "Canvas/Play"}
{"until": {"type": "scene", "name": "DemoLevel"}, "timeout": 2}
{"frames": 2}
{"inspect": "DemoLoader"}
{"inspect": "DemoStats.spawned"}
{"quit": true}
{"inspect": "never reached"}
)";

TEST_F(AppE2ETest, ScriptedRunPrintsSceneAndValueEvents) {
    std::string script = file("demo.jsonl", kDemoScript);
    RunResult r = run("--headless --scene DemoMenu --events - --script " + script);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> scenes;
    // Not const, because the [] lookups below are used on the element itself; the loop keeps the
    // returned temporary list alive.
    for (auto& e : r.eventsOf("scene")) {
        scenes.push_back(e["name"].get<std::string>());
        EXPECT_TRUE(e["index"].is_number_integer() && e["index"].get<int>() >= 0) << e.dump();
    }
    EXPECT_THAT(scenes, ElementsAre("DemoMenu", "DemoLevel"));
    auto values = r.eventsOf("value");
    // Stops the test here if a value is absent, since the lines below index up to 3.
    ASSERT_EQ(values.size(), 4u) << r.out;
    EXPECT_EQ(values[0]["of"], "DemoCounter.count");
    EXPECT_EQ(values[0]["value"], 7); // the Tap button: add(2), then bump() by its step of 5
    // The direct call adds just its argument, without the button's bump: 7 + 10 = 17. The whole
    // record is compared, so an additional or absent field fails too.
    EXPECT_EQ(values[1]["value"], Json::parse(R"({"count": 17, "step": 5, "mode": "Up", "label": "taps"})"));
    EXPECT_EQ(values[2]["of"], "DemoLoader");
    EXPECT_EQ(values[2]["value"], Json::parse(R"({"scene": "DemoLevel", "progress": 1.0, "done": true})"))
        << "the kept loader watched its load to the end";
    EXPECT_EQ(values[3]["value"], 3);
    for (auto& e : r.events) {
        EXPECT_TRUE(e.contains("frame") && e.contains("t") && e.contains("type")) << e.dump();
        EXPECT_NE(e["type"], "error") << e.dump();
    }
    // The scene's loading line has to be the very first log event; anything logged earlier would
    // take its place at the front.
    EXPECT_THAT(r.eventsOf("log").front()["text"].get<std::string>(), HasSubstr("scene DemoMenu loaded"));
    EXPECT_EQ(r.eventsOf("log").front()["level"], "debug") << "routine engine chatter";
}

TEST_F(AppE2ETest, TheSameScriptAndSeedGiveTheSameEvents) {
    std::string script = file("demo.jsonl", kDemoScript);
    RunResult a = run("--headless --scene DemoMenu --seed 7 --events - --script " + script);
    RunResult b = run("--headless --scene DemoMenu --seed 7 --events - --script " + script);
    ASSERT_EQ(a.exitCode, 0) << a.err;
    // Compares the whole output as text, times and frame numbers included, so no event may carry
    // wall-clock time or anything else that differs between runs.
    EXPECT_EQ(a.out, b.out);
    // Two silent runs would also compare equal.
    EXPECT_FALSE(a.out.empty());
}

TEST_F(AppE2ETest, EventsGoToAFileAndTheRunStopsAtTheFrameLimit) {
    std::string events = (dir_.path() / "events.jsonl").string();
    // There is no script and so no quit step; the frame limit is what ends this run.
    RunResult r = run("--headless --frames 5 --scene DemoLevel --events " + events);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(events);
    std::string first;
    std::getline(in, first);
    // Takes the rest of the file after the first line. Joining the two loses one line break, which
    // does not matter because the searched text lies within a single event. That text also fixes
    // the key order, name before index, and the compact form without spaces.
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(first + all, HasSubstr(R"("name":"DemoLevel","index":)"));
}

// /dev/full is a Linux device that opens normally but fails every write as if the disk were full,
// so the error arises while events are written and not when the path is opened.
TEST_F(AppE2ETest, AFailedEventWriteEndsTheRunWithOneMessage) {
    // No frame limit: without the failure the menu would run until the runner's timeout.
    RunResult r = run("--headless --scene DemoMenu --events /dev/full");
    EXPECT_EQ(r.exitCode, 2) << r.err;
    const std::string message = "cannot write events to /dev/full (No space left on device)";
    ASSERT_THAT(r.err, HasSubstr(message));
    // The first and last positions agree only if the message occurs once. The assertion above
    // rules out the case where both searches find nothing and would agree as well.
    EXPECT_EQ(r.err.find(message), r.err.rfind(message)) << "said once: " << r.err;
}

TEST_F(AppE2ETest, AMissingScenesDirectoryIsNamedAsGiven) {
    // Through the environment the path reaches the build list as it is (no option check).
    setenv("PELLWORTH_SCENES", "/nonexistent/scenes", 1);
    // The child process inherits this process's environment. The variable is removed right after
    // the run, or later runs in the same test program would get the bad path too.
    RunResult r = run("--headless");
    unsetenv("PELLWORTH_SCENES");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("/nonexistent/scenes/build.json: cannot read the file"));
}

TEST_F(AppE2ETest, TheSeedDrivesTheGamesRandomDraws) {
    // SlowRotate draws its spin from the world's random numbers when the scene starts.
    const std::string scenes = (dir_.path() / "scenes").string();
    // A scenes directory with a single scene, so the run starts there without a --scene option.
    file("scenes/build.json", R"({"scenes": ["Spin"]})");
    file("scenes/Spin.json", R"({"objects": [{"name": "Fan", "components": [{"type": "SlowRotate"}]}]})");
    std::string script = file("spin.jsonl", "{\"frames\": 30}\n{\"inspect\": \"SlowRotate.rotateSpeed\"}\n"
                                            "{\"inspect\": \"Fan\"}\n{\"quit\": true}\n");
    // Checks the exit code with EXPECT, because ASSERT returns without a value and cannot be used
    // in a function that returns a result.
    auto spin = [&](int seed) {
        RunResult r = run("--headless --scenes-dir " + scenes + " --seed " + std::to_string(seed) + " --events - --script " + script);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r;
    };
    // Two runs share seed 7 to show repetition, and seed 8 shows that the draw depends on the
    // seed.
    RunResult a = spin(7), again = spin(7), other = spin(8);
    ASSERT_EQ(a.values("SlowRotate.rotateSpeed").size(), 1u) << a.out;
    const float speed = a.values("SlowRotate.rotateSpeed")[0].get<float>();
    EXPECT_GE(speed, -60.0f);
    EXPECT_LE(speed, 60.0f);
    EXPECT_EQ(a.out, again.out) << "the same seed repeats the run";
    EXPECT_NE(a.values("SlowRotate.rotateSpeed"), other.values("SlowRotate.rotateSpeed"));
    EXPECT_NE(a.values("Fan"), other.values("Fan")) << "another spin leaves the fan turned otherwise";
    // 30 frames of 1/60 s at that speed about the fan's own z axis.
    ASSERT_EQ(a.values("Fan").size(), 1u) << a.out;
    const float turned = a.values("Fan")[0]["rotation"][2].get<float>();
    // Compares angles modulo a full turn. At a speed of -40 the fan turns -20 degrees in half a
    // second; if that is reported as 340, the difference is 360 and the remainder is 0.
    EXPECT_NEAR(std::remainder(turned - speed * 0.5f, 360.0f), 0.0f, 0.01f) << a.out;
}

// The message is a fragment that both the error event and stderr must contain.
struct BadScript {
    std::string script;
    const char* message;
};

TEST_F(AppE2ETest, ABadScriptLineEndsTheRunWithExitCode3AndAnErrorEvent) {
    const std::vector<BadScript> cases = {
        {"{\"wait\": 0.1}\n{\"jump\": true}\n", "line 2: no step: a line needs one of"},
        {"{\"call\": \"DemoCounter.explode\"}\n", "line 1: call: DemoCounter has no operation 'explode'"},
        {"{\"frames\": 1}\n{\"wait\": \n", "line 2: column"},
        {"{\"call\": \"DemoCounter.add\", \"args\": [\"many\"]}\n", "DemoCounter.add: argument 1: expected a number, got a string"},
        {"{\"until\": {\"type\": \"scene\", \"name\": \"Nowhere\"}, \"timeout\": 0.5}\n", "no event matched within 0.5 s"},
        {"{\"click\": \"Canvas/Hidden\"}\n", "Canvas/Hidden within 10 s"},
        {"{\"inspect\": \"Nothing.here\"}\n", "'Nothing.here' is neither a class-level record nor a component type"},
        {"{\"screenshot\": \"/nonexistent-dir/a.png\"}\n", "cannot write the screenshot /nonexistent-dir/a.png"},
        {"{\"frames\": 1}\n" + std::string(100000, '[') + "\n", "line 2: column 257: lists and records nested deeper than 256 levels"},
    };
    for (const BadScript& c : cases) {
        // Cut short because one script holds 100000 brackets, which would flood a failure report.
        SCOPED_TRACE(c.script.substr(0, 80));
        std::string args = "--headless --scene DemoMenu --events - --script " + file("bad.jsonl", c.script);
        RunResult r = run(args);
        EXPECT_EQ(r.exitCode, 3) << r.err;
        auto errors = r.eventsOf("error");
        // Exactly one, so a failing step neither repeats its error nor lets later steps add their
        // own.
        ASSERT_EQ(errors.size(), 1u) << r.out;
        EXPECT_THAT(errors[0]["text"].get<std::string>(), HasSubstr(c.message));
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    // This run asks for no events, so the exit code and stderr are all there is to check.
    RunResult missing = run("--headless --script " + (dir_.path() / "absent.jsonl").string());
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_THAT(missing.err, HasSubstr("cannot read the script"));
    // Not a file to read: said at once, never read for minutes or waited on.
    ASSERT_EQ(::mkfifo((dir_.path() / "pipe.jsonl").c_str(), 0600), 0);
    // Reading /dev/zero never reaches an end, and opening a FIFO for reading normally blocks until
    // something opens it for writing. Either would run into the time limit and give 124 instead of
    // 3, so the file's kind has to be tested before it is opened and read.
    for (const auto& [path, message] : std::vector<std::pair<std::string, std::string>>{
             {"/dev/zero", "/dev/zero: cannot read the script: it is not a regular file (a device, FIFO or socket)"},
             {(dir_.path() / "pipe.jsonl").string(), "pipe.jsonl: cannot read the script: it is not a regular file (a device, FIFO or socket)"}}) {
        // (A directory is refused with the options, exit code 2: see the bad options' table.)
        SCOPED_TRACE(path);
        RunResult r = run("--headless --script " + path);
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_THAT(r.err, HasSubstr(message));
    }
}

// Code 2 keeps a mistake on the command line apart from scene problems (1) and script errors (3).
TEST_F(AppE2ETest, BadOptionsExitWith2AndSayWhy) {
    struct Case {
        std::string args;
        std::string message;
    };
    const std::string scratch = dir_.path().string();
    // The file x.jsonl is never written, so the clash between --autoplay and --script has to be
    // reported ahead of the absent script, which would give 3. The scratch directory serves as a
    // path that exists but is not a file.
    for (const Case& c : std::vector<Case>{{"--bogus", "--bogus"},
                                           {"--frames lots", "--frames"},
                                           {"--seed -3", "--seed"},
                                           {"--autoplay --script x.jsonl", "use one of them"},
                                           {"--log-level loud", "loud not in {debug,info,warning,error}"},
                                           {"-v --log-level info", "excludes"},
                                           {"--headless --script " + scratch, "--script " + scratch + ": is a directory"},
                                           {"--headless --scenes-dir /nonexistent", "--scenes-dir /nonexistent: no such directory"},
                                           {"--check-scenes --scenes-dir /nonexistent", "--scenes-dir /nonexistent: no such directory"},
                                           {"--headless --scene DemoMenu --events " + scratch, "cannot write events to " + scratch}}) {
        SCOPED_TRACE(c.args);
        RunResult r = run(c.args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    // Help and version are answers rather than errors: they exit with 0 and print on stdout.
    RunResult help = run("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_THAT(help.out, HasSubstr("--check-scenes"));
    RunResult version = run("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_THAT(version.out, HasSubstr("pellworth 0."));
}

// The level filters the terminal alone. Each case expects the debug line in the event file once,
// whether or not stderr shows it.
TEST_F(AppE2ETest, LogLevelChoosesWhatStderrShowsAndTheEventsKeepEveryLine) {
    // "scene DemoLevel loaded" is debug: routine engine chatter, on the terminal only when asked.
    struct Case {
        const char* args;
        bool onStderr;
    };
    for (const Case& c : std::vector<Case>{{"", false}, {"-v", true}, {"--log-level debug", true}, {"--log-level info", false},
                                           {"--log-level error", false}}) {
        SCOPED_TRACE(c.args);
        // Every case reuses this file, so the count of one below holds only if each run starts it
        // afresh instead of appending.
        std::string events = (dir_.path() / "events.jsonl").string();
        RunResult r = run(std::string("--headless --frames 5 --scene DemoLevel --events ") + events + " " + c.args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err.find("scene DemoLevel loaded") != std::string::npos, c.onStderr) << r.err;
        std::ifstream in(events);
        int kept = 0;
        for (std::string line; std::getline(in, line);) {
            Json e = Json::parse(line);
            // The type is tested first, so the text is read from log events alone. Searching
            // backwards from position 0 is a test for "starts with", and a match adds 1.
            kept += e["type"] == "log" && e["level"] == "debug" && e["text"].get<std::string>().rfind("scene DemoLevel loaded", 0) == 0;
        }
        EXPECT_EQ(kept, 1);
    }
}

TEST_F(AppE2ETest, AHeadlessRunDrawsItsScreenshotOffscreen) {
    std::filesystem::path shot = dir_.path() / "menu.png";
    std::filesystem::path scripted = dir_.path() / "scripted.png";
    RunResult r = run("--headless --scene DemoMenu --frames 5 --screenshot " + shot.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // This script has no quit step and the run no frame limit, so the exit code 0 also shows that
    // a run ends by itself when its script is finished.
    RunResult s = run("--headless --scene DemoMenu --script " +
                      file("shot.jsonl", "{\"frames\": 2}\n{\"screenshot\": \"" + scripted.string() + "\"}\n"));
    EXPECT_EQ(s.exitCode, 0) << s.err;
    for (const auto& png : {shot, scripted}) {
        std::ifstream in(png, std::ios::binary);
        // Zeroed first, so an absent or empty file compares unequal instead of leaving undefined
        // bytes. A PNG file begins with one non-text byte followed by the letters PNG, hence the
        // comparison from the second byte.
        char magic[8] = {};
        in.read(magic, 8);
        EXPECT_EQ(std::string(magic + 1, 3), "PNG") << png;
    }
}

TEST_F(AppE2ETest, AnUnknownStartSceneEndsTheRun) {
    // The frame limit makes a run that wrongly started end quickly with 0 instead of waiting for
    // the timeout.
    RunResult r = run("--headless --frames 1 --scene Atlantis");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("no such scene in the build list"));
}

TEST_F(AppE2ETest, CheckScenesPassesTheGamesScenesAndListsEveryProblemOfBrokenOnes) {
    // Without --scenes-dir the check covers the game's own scenes, so a mistake in those data
    // files fails this test as well.
    RunResult good = run("--check-scenes");
    EXPECT_EQ(good.exitCode, 0) << good.out;
    EXPECT_THAT(good.out, HasSubstr("no problems"));

    // Scene Two is listed but never written, which makes it one of the expected problems.
    file("scenes/build.json", R"({"scenes": ["One", "Two"]})");
    file("scenes/One.json", R"({"objects": [{"name": "A", "components": [{"type": "DemoCounter", "fields": {"mode": "Sideways", "cont": 1}}]}]})");
    // No scene uses this template, yet its unknown component must be reported: templates are
    // checked in their own right.
    file("scenes/templates/T.json", R"({"name": "T", "components": [{"type": "Nope"}]})");
    RunResult bad = run("--check-scenes --scenes-dir " + (dir_.path() / "scenes").string());
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_THAT(bad.out, HasSubstr("scenes/One.json: object A: component DemoCounter: field mode: unknown value 'Sideways'"));
    EXPECT_THAT(bad.out, HasSubstr("scenes/One.json: object A: component DemoCounter: field cont: unknown field"));
    EXPECT_THAT(bad.out, HasSubstr("scenes/Two.json: cannot read the file"));
    EXPECT_THAT(bad.out, HasSubstr("scenes/templates/T.json: object T: component Nope: unknown component type"));
    // Two bad fields in One, the unreadable Two and the template's component make 4, so the check
    // carries on after each problem.
    EXPECT_THAT(bad.out, HasSubstr("4 problems in 2 scenes and 1 template"));
}

TEST_F(AppE2ETest, WhatARunWouldTripOverTheSceneCheckReportsAndTheRunRefusesAtOnce) {
    // Each case its own scenes directory with scene One; --check-scenes lists the problem (exit 1)
    // and a run that starts there ends with it (exit 1), without eating memory or time first.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;
    };
    const std::string one = "scenes/One.json";
    // Several values sit just past a limit. 2000000000 still fits a 32-bit int, so it must be
    // refused as a count and not as an unreadable number; 1e39 is beyond the largest float, about
    // 3.4e38; 18446744073709551615 is the largest unsigned 64-bit number. Writing One.json/keep
    // makes One.json a directory, since parents are created. The large scene is 34603008 spaces
    // plus 16 other characters, 34603024 bytes, over a limit of 32 MiB.
    const std::vector<Case> cases = {
        {"an empty build list", {{"scenes/build.json", R"({"scenes": []})"}},
         "scenes/build.json: key scenes: the list is empty (a run starts in its first scene)"},
        {"templates that spawn each other",
         {{one, R"({"objects": [{"name": "S", "components": [{"type": "DemoSpawner", "fields": {"prefab": "TA", "count": 2}}]}]})"},
          {"scenes/templates/TA.json", R"({"name": "TA", "components": [{"type": "DemoSpawner", "fields": {"prefab": "TB", "count": 2}}]})"},
          {"scenes/templates/TB.json", R"({"name": "TB", "components": [{"type": "DemoSpawner", "fields": {"prefab": "TA", "count": 2}}]})"}},
         "scenes/One.json: object S: component DemoSpawner: field prefab: templates spawn each other in a circle (TA -> TB -> TA)"},
        {"two billion copies",
         {{one, R"({"objects": [{"name": "S", "components": [{"type": "DemoSpawner", "fields": {"prefab": "T", "count": 2000000000}}]}]})"},
          {"scenes/templates/T.json", R"({"name": "T"})"}},
         "scenes/One.json: object S: component DemoSpawner: field count: 2000000000 copies of 'T' make 2000000000 objects"},
        {"a negative count",
         {{one, R"({"objects": [{"name": "S", "components": [{"type": "DemoSpawner", "fields": {"prefab": "T", "count": -5}}]}]})"},
          {"scenes/templates/T.json", R"({"name": "T"})"}},
         "scenes/One.json: object S: component DemoSpawner: field count: -5 is not a number of copies (0 or more)"},
        {"an infinite position", {{one, R"({"objects": [{"name": "S", "position": [0, 1e39, 0]}]})"}},
         "scenes/One.json: object S: key position: expected a vector of 3 numbers, item 1 (1e+39) is too large"},
        {"a zero scale", {{one, R"({"objects": [{"name": "S", "scale": [0, 0, 0]}]})"}},
         "scenes/One.json: object S: key scale: [0,0,0] has a zero axis"},
        {"a layer past any integer", {{one, R"({"objects": [{"name": "S", "layer": 18446744073709551615}]})"}},
         "scenes/One.json: object S: key layer: 18446744073709551615 is not a layer (0 to 31)"},
        {"a scene that is a directory", {{"scenes/One.json/keep", ""}}, "scenes/One.json: is a directory, not a file"},
        {"a scene that is too large", {{one, R"({"objects": [])" + std::string(33u << 20, ' ') + "]}"}},
         "scenes/One.json: is 34603024 bytes, more than the 33554432 a data file may have"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A directory for each case, or templates left by an earlier one would add problems of
        // their own.
        const std::string root = "case" + std::to_string(n++) + "/";
        file(root + "scenes/build.json", R"({"scenes": ["One"]})");
        // Written after the default build list, so a case can replace it, as the empty list does.
        for (const auto& [name, text] : c.files) file(root + name, text);
        const std::string scenesDir = (dir_.path() / root / "scenes").string();
        RunResult check = run("--check-scenes --scenes-dir " + scenesDir);
        EXPECT_EQ(check.exitCode, 1);
        EXPECT_THAT(check.out, HasSubstr(c.message));
        // No --scene is given, so the run starts in the build list's first scene. The check prints
        // its findings on stdout, while the game reports the same text on stderr.
        RunResult game = run("--headless --frames 3 --scenes-dir " + scenesDir);
        EXPECT_EQ(game.exitCode, 1);
        EXPECT_THAT(game.err, HasSubstr(c.message));
    }
}

} // namespace
} // namespace pw
