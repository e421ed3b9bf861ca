// A disk that fills while the game runs, from the command line. The run gets a file-size limit
// (what a full disk looks like to the game: a write that cannot grow a file), its events come
// through a pipe, and the test lifts the limit while the game runs, as a player freeing space would.

#include "platform/store/Store.h"
#include "tests/e2e/E2ESupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

namespace pw {
namespace {

using ::testing::HasSubstr;
using e2e::RunResult;
namespace fs = std::filesystem;

// Below one page of the journal: the first save of the run cannot be written.
constexpr rlim_t kFullDisk = 1024;

/// Runs `pellworth --data-dir <data> --headless --events - <args>` with the file-size limit
/// `fileLimit`; `onEvent` sees each event as it arrives, with the game's process id.
RunResult runOnFullDisk(const fs::path& data, std::vector<std::string> args, rlim_t fileLimit,
                        const std::function<void(const Json&, pid_t)>& onEvent) {
    args.insert(args.begin(), {PELLWORTH_BINARY, "--data-dir", data.string(), "--headless", "--events", "-"});
    int out[2], err[2];
    RunResult r;
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    const pid_t child = fork();
    if (child == 0) {
        // Only the soft limit: the test raises it again later without privileges.
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = fileLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
        dup2(out[1], 1);
        dup2(err[1], 2);
        close(out[0]), close(out[1]), close(err[0]), close(err[1]);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::string pending;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            r.err += "\n(killed: the run took longer than 120 s)";
            break;
        }
        if (poll(fds, 2, 1000) <= 0) continue;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
                continue;
            }
            if (i == 1) {
                r.err.append(buffer, std::size_t(n));
                continue;
            }
            r.out.append(buffer, std::size_t(n));
            pending.append(buffer, std::size_t(n));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                if (end == 0) continue;
                r.events.push_back(Json::parse(pending.substr(0, end), nullptr, false));
                if (onEvent) onEvent(r.events.back(), child);
            }
        }
    }
    for (auto& f : fds)
        if (f.fd >= 0) close(f.fd);
    int status = 0;
    waitpid(child, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

class StoreE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        // Progress from earlier runs, so the store file is there before the disk fills.
        auto store = Store::open(dir_.data());
        ASSERT_NE(store, nullptr);
        store->setInt("Level", 2);
        store->setInt("TotalScore", 1000);
    }
    std::vector<std::string> script(const std::vector<std::string>& lines) {
        std::string text;
        for (auto& l : lines) text += l + "\n";
        return {"--scene", "MainMenu", "--script", dir_.write(dir_.next("script", ".jsonl").filename().string(), text).string()};
    }
    std::unique_ptr<Store> stored() { return Store::open(dir_.data()); }

    e2e::ScratchDir dir_{"store"};
};

TEST_F(StoreE2ETest, AFullDiskIsShownAtOnceAndSavingResumesWhenSpaceComesBack) {
    bool lifted = false;
    RunResult r = runOnFullDisk(dir_.data(),
                                script({R"({"until": {"type": "store_error"}, "timeout": 5})",
                                        R"({"until": {"type": "store_resumed"}, "timeout": 1e6})",
                                        R"({"call": "mainmenu.ToggleFullScreen"})", R"({"frames": 2})", R"({"quit": true})"}),
                                kFullDisk, [&](const Json& e, pid_t game) {
                                    if (lifted || e.value("type", "") != "store_error") return;
                                    rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                                    lifted = prlimit(game, RLIMIT_FSIZE, &none, nullptr) == 0;
                                });
    ASSERT_TRUE(lifted) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // Told once, at the moment: a typed event, an error line, and the notice on screen.
    auto errors = r.eventsOf("store_error");
    ASSERT_EQ(errors.size(), 1u) << r.out;
    EXPECT_NE(errors[0]["reason"], ""); // SQLite's words: "disk I/O error" here, "database or disk is full" on a full disk
    EXPECT_EQ(errors[0]["pending"], 1); // the main menu's first save
    EXPECT_FALSE(r.eventsMatching({{"type", "log"}, {"level", "error"}}).empty());
    auto notices = r.eventsOf("notice");
    ASSERT_EQ(notices.size(), 2u) << r.out;
    EXPECT_EQ(notices[0]["active"], true);
    EXPECT_THAT(notices[0]["text"].get<std::string>(), HasSubstr("progress cannot be saved"));
    EXPECT_EQ(notices[1]["active"], false);
    EXPECT_LE(errors[0]["frame"], notices[0]["frame"]);

    // Saving came back by itself and wrote what was queued; later saves go as usual.
    auto resumed = r.eventsOf("store_resumed");
    ASSERT_EQ(resumed.size(), 1u);
    EXPECT_EQ(resumed[0]["written"], 1);
    auto store = stored();
    EXPECT_TRUE(store->hasKey("SoundVolume"));
    EXPECT_EQ(store->getInt("FullScreen"), 1);
    EXPECT_EQ(store->getInt("Level"), 2);
}

TEST_F(StoreE2ETest, ProgressThatCannotBeSavedEndsTheRunWithExitCode4) {
    SCOPED_TRACE("the disk is still full at quit");
    RunResult r = runOnFullDisk(dir_.data(),
                                script({R"({"until": {"type": "store_error"}, "timeout": 5})",
                                        R"({"call": "mainmenu.ToggleFullScreen"})", R"({"frames": 2})", R"({"quit": true})"}),
                                kFullDisk, nullptr);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_THAT(r.err, HasSubstr("2 changes to your progress could not be saved"));
    EXPECT_EQ(r.eventsOf("store_error").size(), 1u);
    auto store = stored();
    EXPECT_FALSE(store->hasKey("FullScreen"));
    EXPECT_EQ(store->getInt("TotalScore"), 1000) << "what was saved before is whole";
    store.reset();

    SCOPED_TRACE("the store cannot be opened");
    fs::path notADirectory = dir_.write("file", "x");
    RunResult opened = runOnFullDisk(notADirectory, {"--frames", "1"}, RLIM_INFINITY, nullptr);
    EXPECT_EQ(opened.exitCode, 4) << opened.err;
    EXPECT_THAT(opened.err, HasSubstr("cannot open the store"));
}

} // namespace
} // namespace pw
