// A game killed at any moment keeps every frame it committed and never damages its store.
//
// A child process plays "frames": each one sets "frame" = n and "k<n % 50>" = n (plus a string and a
// float now and then), commits, and then reports n through a pipe. The parent kills it with SIGKILL
// after a short random delay, which may land while it opens the store, in the middle of a commit or
// between frames, and then checks the file with SQLite itself and through the store. The next
// child carries on from the frame it finds, so each round also reopens what the kills left behind.
// The delays come from a fixed seed; where a kill lands still depends on the machine's speed.

#include "platform/store/Store.h"
#include "tests/platform/store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

namespace pw {
namespace {

using namespace pw::test;

constexpr int kSlots = 50;

std::string label(int frame) { return fmt::format("frame {}", frame); }

[[noreturn]] void playFrames(const fs::path& dir, int reportFd) {
    Log::setEchoToStderr(false);
    auto store = Store::open(dir);
    if (!store) _exit(2);
    for (int frame = store->getInt("frame") + 1;; ++frame) {
        store->setInt("frame", frame);
        store->setInt(fmt::format("k{}", frame % kSlots), frame);
        if (frame % 7 == 0) store->setString("label", label(frame));
        if (frame % 11 == 0) store->setFloat("half", float(frame) / 2.0f);
        if (!store->commit()) _exit(3);
        std::int64_t done = frame;
        if (write(reportFd, &done, sizeof done) != sizeof done) _exit(4);
    }
}

// The latest frame m <= frame with m % period == slot, or 0 if there is none yet.
int lastFrameOf(int frame, int period, int slot) {
    int m = frame - ((frame - slot) % period + period) % period;
    return m > 0 ? m : 0;
}

// SQLite's own verdict on the file as the kill left it. Exclusive locking and no checkpoint on close
// leave the journal as it was, so the store's own open then recovers from the same state.
std::string integrityOf(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        else
            result = sqlite3_errmsg(db);
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return result;
}

TEST(StoreCrash, KillAtAnyMomentKeepsEveryCommittedFrame) {
    ScratchDir dir;
    std::mt19937 random(20240611);  // fixed seed: the same delays every run
    // Most kills land in the frame loop; the short ones land while the child opens the store.
    std::uniform_int_distribution<int> delayUs(0, 25000);
    int reportedTotal = 0;
    int frameBefore = 0;

    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(fmt::format("round {}", round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            playFrames(dir.path(), fds[1]);
        }
        close(fds[1]);
        // Every other round waits for the child's first committed frame before the delay, so the
        // kills keep landing inside commits on a slow disk too.
        std::int64_t report = 0, last = 0;
        const bool afterFirstFrame = round % 2 == 1;
        if (afterFirstFrame) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 10000) == 1 && read(fds[0], &report, sizeof report) == sizeof report) last = report;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with code " << WEXITSTATUS(status);

        // The last whole report; 8-byte writes to a pipe are atomic.
        while (read(fds[0], &report, sizeof report) == sizeof report) last = report;
        close(fds[0]);
        if (afterFirstFrame) {
            ASSERT_GT(last, 0) << "the child committed no frame within 10 s";
        }
        if (last > 0) ++reportedTotal;

        if (!fs::exists(dir / "progress.db")) {
            ASSERT_EQ(frameBefore, 0) << "killed before the store was first created";
            continue;
        }
        ASSERT_EQ(integrityOf(dir / "progress.db"), "ok");

        LogCapture log;
        auto store = Store::open(dir.path());
        ASSERT_NE(store, nullptr) << log.all();
        EXPECT_TRUE(log.lines.empty()) << log.all();
        ASSERT_TRUE(damagedFiles(dir.path()).empty());

        const int frame = store->getInt("frame");
        ASSERT_GE(frame, last) << "a reported frame was lost";
        ASSERT_GE(frame, frameBefore) << "an earlier round's frame was lost";
        // Everything the store holds is what exactly frames 1..frame wrote: no frame half-applied.
        for (int slot = 0; slot < kSlots; ++slot) {
            int expected = lastFrameOf(frame, kSlots, slot);
            std::string key = fmt::format("k{}", slot);
            ASSERT_EQ(store->hasKey(key), expected > 0) << key << " at frame " << frame;
            ASSERT_EQ(store->getInt(key), expected) << key << " at frame " << frame;
        }
        int labelled = lastFrameOf(frame, 7, 0);
        EXPECT_EQ(store->getString("label"), labelled ? label(labelled) : "");
        int halved = lastFrameOf(frame, 11, 0);
        EXPECT_EQ(store->getFloat("half"), float(halved) / 2.0f);
        frameBefore = frame;
    }
    EXPECT_GE(reportedTotal, 20);
}

} // namespace
} // namespace pw
