/*
 * Runs the store against real SQLite files, each test in its own scratch directory, and looks at
 * it from the outside: values read back, events heard, lines logged and files left on disk. Most
 * tests follow one path: open, write, commit or close, then open again to see what reached the
 * file. A store has to be closed before its directory is opened again, since a second open is
 * refused, so inner blocks and reset() calls carry meaning here. Where the store itself cannot
 * make a situation, the tests write the file directly or change limits, permissions and
 * environment variables around it.
 */
#include "platform/core/Events.h"
#include "platform/store/Store.h"
#include "tests/platform/store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

namespace pw {
namespace {

using namespace pw::test;

// Uses EXPECT because gtest's fatal assertions work only in functions returning void. A failed
// open is therefore recorded with the store's own error text, and null goes back to the caller.
std::unique_ptr<Store> openOrFail(const fs::path& dir, EventStream* events = nullptr) {
    std::string error;
    auto store = Store::open(dir, events, &error);
    EXPECT_NE(store, nullptr) << error;
    return store;
}

// [SECTION] reads, writes, types

struct SemanticsCase {
    const char* name;
    // May commit part of its writes itself; whatever it leaves uncommitted is still pending when
    // the first check runs.
    std::function<void(Store&)> act;
    // Runs once before the commit and once on the reopened store, so it may expect only what holds
    // in both states. The const reference keeps it to reads.
    std::function<void(const Store&)> check;
};

// Every case is checked twice: straight after the writes (from memory, nothing committed), and after
// commit, close and reopen (from disk), so each one also proves that the value and its type survive.
const SemanticsCase kSemantics[] = {
    {"missing keys read as the default",
     [](Store&) {},
     [](const Store& s) {
         EXPECT_FALSE(s.hasKey("Level"));
         EXPECT_EQ(s.getInt("Level"), 0);
         EXPECT_EQ(s.getFloat("Level"), 0.0f);
         EXPECT_EQ(s.getString("Level"), "");
         EXPECT_EQ(s.getInt("Level", 7), 7);
         EXPECT_EQ(s.getFloat("Level", 2.5f), 2.5f);
         EXPECT_EQ(s.getString("Level", "none"), "none");
     }},
    {"an int reads back; other types read the default",
     [](Store& s) { s.setInt("Level", 3); },
     [](const Store& s) {
         EXPECT_TRUE(s.hasKey("Level"));
         EXPECT_EQ(s.getInt("Level", -1), 3);
         EXPECT_EQ(s.getFloat("Level", 1.5f), 1.5f);
         EXPECT_EQ(s.getString("Level", "d"), "d");
     }},
    {"a float reads back; other types read the default",
     [](Store& s) { s.setFloat("Volume", 0.1f); },
     [](const Store& s) {
         // The comparison is exact, not approximate. That is fair even after a trip through a REAL
         // column, because a double holds every finite float without loss.
         EXPECT_EQ(s.getFloat("Volume", -1.0f), 0.1f);
         EXPECT_EQ(s.getInt("Volume", -1), -1);
         EXPECT_EQ(s.getString("Volume", "d"), "d");
     }},
    {"a string reads back; other types read the default",
     [](Store& s) { s.setString("Tutorial", "done"); },
     [](const Store& s) {
         EXPECT_EQ(s.getString("Tutorial"), "done");
         EXPECT_EQ(s.getInt("Tutorial", -1), -1);
         EXPECT_EQ(s.getFloat("Tutorial", -1.0f), -1.0f);
     }},
    {"keys are case-sensitive",
     [](Store& s) { s.setInt("Level", 1); },
     [](const Store& s) {
         EXPECT_FALSE(s.hasKey("level"));
         EXPECT_EQ(s.getInt("level", -1), -1);
     }},
    {"an overwrite with another type replaces the type",
     [](Store& s) {
         // The two keys change type in opposite directions, int to string and string to float,
         // with no commit between. The old type must vanish from memory and must not reach the
         // file either.
         s.setInt("skip", 1);
         s.setString("skip", "yes");
         s.setString("TotalScore", "x");
         s.setFloat("TotalScore", 9.5f);
     },
     [](const Store& s) {
         EXPECT_EQ(s.getString("skip"), "yes");
         EXPECT_EQ(s.getInt("skip", -1), -1);
         EXPECT_EQ(s.getFloat("TotalScore"), 9.5f);
         EXPECT_EQ(s.getString("TotalScore", "d"), "d");
     }},
    {"the last of several writes in a frame wins",
     [](Store& s) {
         for (int i = 0; i < 10; ++i) s.setInt("TotalScore", i);
     },
     [](const Store& s) { EXPECT_EQ(s.getInt("TotalScore"), 9); }},
    {"deleteKey removes one key, committed or not",
     [](Store& s) {
         s.setInt("Level", 4);
         s.setInt("TotalScore", 100);
         // The commit puts both keys in the file, so deleting "Level" has to remove a stored row.
         // "fresh" is set and deleted without ever being committed, and deleting "never-set" must
         // do no harm.
         ASSERT_TRUE(s.commit());
         s.deleteKey("Level");
         s.setString("fresh", "a");
         s.deleteKey("fresh");
         s.deleteKey("never-set");
     },
     [](const Store& s) {
         EXPECT_FALSE(s.hasKey("Level"));
         EXPECT_EQ(s.getInt("Level", -1), -1);
         EXPECT_FALSE(s.hasKey("fresh"));
         EXPECT_EQ(s.getInt("TotalScore"), 100);
     }},
    {"deleteAll wipes committed and uncommitted keys; later writes stay",
     [](Store& s) {
         s.setInt("Level", 4);
         ASSERT_TRUE(s.commit());
         s.setString("Tutorial", "done");
         // Stands between a pending write and a later one. The commit has to keep that order: if
         // the wipe were applied last, "skip" would be gone after the reopen, and if "Tutorial"
         // stayed queued it would come back.
         s.deleteAll();
         s.setInt("skip", 1);
     },
     [](const Store& s) {
         EXPECT_FALSE(s.hasKey("Level"));
         EXPECT_FALSE(s.hasKey("Tutorial"));
         EXPECT_EQ(s.getInt("skip"), 1);
     }},
    {"a key deleted and set again in one frame holds the new value",
     [](Store& s) {
         s.setInt("Level", 1);
         ASSERT_TRUE(s.commit());
         // Delete and set meet on one key before the next commit. If the delete reached the file
         // after the set, memory would still show 2.0 but the reopened store would have lost the
         // key.
         s.deleteKey("Level");
         s.setFloat("Level", 2.0f);
     },
     [](const Store& s) { EXPECT_EQ(s.getFloat("Level"), 2.0f); }},
    {"extreme values keep every bit",
     [](Store& s) {
         s.setInt("min", std::numeric_limits<int>::min());
         s.setInt("max", std::numeric_limits<int>::max());
         s.setFloat("big", std::numeric_limits<float>::max());
         // The smallest positive float; it becomes zero if any step flushes denormals.
         s.setFloat("tiny", std::numeric_limits<float>::denorm_min());
         s.setFloat("inf", -std::numeric_limits<float>::infinity());
         s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
         s.setString("empty", "");
         // The length is given because the text has a NUL inside: 3 letters, 2 bytes for the
         // accented one, the NUL and 4 more letters make 10. Without it the string would end after
         // 5 bytes.
         s.setString("bytes", std::string("caf\xc3\xa9\0tail", 10));
         s.setString("long", std::string(200000, 'x'));
         s.setInt("", 5);
     },
     [](const Store& s) {
         EXPECT_EQ(s.getInt("min"), std::numeric_limits<int>::min());
         EXPECT_EQ(s.getInt("max"), std::numeric_limits<int>::max());
         EXPECT_EQ(s.getFloat("big"), std::numeric_limits<float>::max());
         EXPECT_EQ(s.getFloat("tiny"), std::numeric_limits<float>::denorm_min());
         EXPECT_EQ(s.getFloat("inf"), -std::numeric_limits<float>::infinity());
         // NaN is unequal to itself, so EXPECT_EQ could never pass. The default of 1.0 makes a
         // lost key show up. SQLite turns a NaN bound as a double into NULL, which makes the check
         // after reopening the harder one.
         EXPECT_TRUE(std::isnan(s.getFloat("nan", 1.0f)));
         EXPECT_TRUE(s.hasKey("empty"));
         EXPECT_EQ(s.getString("empty", "d"), "");
         EXPECT_EQ(s.getString("bytes"), std::string("caf\xc3\xa9\0tail", 10));
         // Compared inside EXPECT_TRUE so that a failure does not print 200000 characters twice.
         EXPECT_TRUE(s.getString("long") == std::string(200000, 'x'));
         EXPECT_EQ(s.getInt("", -1), 5);
     }},
};

// The first store lives in an inner block so that it is closed before the second open. Each case
// gets a new directory, so keys such as "Level" can be reused without one case seeing another's
// values.
TEST(StoreSemantics, ReadsWritesAndTypesInMemoryAndAfterReopen) {
    for (const auto& c : kSemantics) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        {
            auto store = openOrFail(dir.path());
            ASSERT_NE(store, nullptr);
            c.act(*store);
            SCOPED_TRACE("before commit");
            c.check(*store);
            ASSERT_TRUE(store->commit());
            // A successful commit must leave nothing queued; otherwise the close at the end of the
            // block would do the saving and hide a commit that wrote too little.
            EXPECT_EQ(store->pendingChanges(), 0u);
        }
        auto store = openOrFail(dir.path());
        ASSERT_NE(store, nullptr);
        SCOPED_TRACE("after reopen");
        c.check(*store);
    }
}

TEST(StoreSemantics, CommitQueuesOnlyChangesAndCloseCommitsTheRest) {
    ScratchDir dir;
    {
        auto store = openOrFail(dir.path());
        EXPECT_EQ(store->pendingChanges(), 0u);
        EXPECT_TRUE(store->commit());  // nothing to do
        store->setInt("Level", 1);
        store->setInt("Level", 2);
        store->setString("Tutorial", "done");
        // Changes are counted by key, not by call: two sets of "Level" and one of "Tutorial" make
        // 2.
        EXPECT_EQ(store->pendingChanges(), 2u);
        EXPECT_TRUE(store->commit());
        EXPECT_EQ(store->pendingChanges(), 0u);
        store->deleteAll();
        // A wipe counts as one change however many keys it removes; here it takes out two
        // committed ones.
        EXPECT_EQ(store->pendingChanges(), 1u);
        store->setInt("TotalScore", 50);  // never committed by hand: the destructor does it
    }
    auto store = openOrFail(dir.path());
    EXPECT_FALSE(store->hasKey("Level"));
    EXPECT_FALSE(store->hasKey("Tutorial"));
    EXPECT_EQ(store->getInt("TotalScore"), 50);
}

// A row this version cannot read (written by hand, or by a later version) is skipped with a warning;
// the rest of the progress still loads.
TEST(StoreSemantics, UnreadableRowsAreSkippedWithAWarning) {
    ScratchDir dir;
    {
        auto store = openOrFail(dir.path());
        store->setInt("Level", 3);
    }
    // A plain SQLite connection adds the rows once the store has closed. The inserts name no
    // columns, so they rely on kv having exactly five in this order. 'future' has a type of 9, and
    // 'huge' has 99999999999 in ival, far above the int maximum of 2147483647, so it must be
    // skipped, not cut down to some other number.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "progress.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO kv VALUES('future', 9, NULL, NULL, NULL);"
                           "INSERT INTO kv VALUES('huge', 0, 99999999999, NULL, NULL);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // Starts before the reopen so that warnings given while the rows are loaded are caught.
    LogCapture log;
    auto store = openOrFail(dir.path());
    EXPECT_EQ(store->getInt("Level"), 3);
    EXPECT_FALSE(store->hasKey("future"));
    EXPECT_FALSE(store->hasKey("huge"));
    EXPECT_TRUE(log.has(LogLevel::Warning, {"'future'", "cannot read"})) << log.all();
    EXPECT_TRUE(log.has(LogLevel::Warning, {"'huge'", "cannot read"})) << log.all();
}

// A value of another type than the caller asks for reads as the default, with one warning per key
// until the key is written again; a value that came so from the disk is treated the same.
TEST(StoreSemantics, AValueOfAnotherTypeReadsTheDefaultWithOneWarning) {
    ScratchDir dir;
    {
        auto store = openOrFail(dir.path());
        store->setString("Level", "3");
        store->setFloat("TotalScore", 12.5f);
    }
    LogCapture log;
    auto store = openOrFail(dir.path());
    // Counts afresh at each call over all lines captured so far, so the numbers expected below are
    // running totals: 1, then 2, then 3.
    auto warnings = [&] {
        return std::count_if(log.lines.begin(), log.lines.end(), [](auto& l) { return l.level == LogLevel::Warning; });
    };
    EXPECT_EQ(store->getInt("Level", -1), -1);
    EXPECT_EQ(store->getInt("Level"), 0);
    EXPECT_EQ(store->getFloat("Level", 1.5f), 1.5f);
    // Three wrong reads of "Level", two as an int and one as a float, give one warning between
    // them. Its text names the type that was asked for first.
    EXPECT_EQ(warnings(), 1) << log.all();
    EXPECT_TRUE(log.has(LogLevel::Warning, {"'Level'", "holds a string, not an integer"})) << log.all();
    EXPECT_EQ(store->getString("TotalScore", "d"), "d");
    EXPECT_TRUE(log.has(LogLevel::Warning, {"'TotalScore'", "holds a number, not a string"})) << log.all();
    EXPECT_EQ(store->getString("Level"), "3") << "the right type reads as ever";
    EXPECT_EQ(store->getInt("missing", 4), 4);
    EXPECT_EQ(warnings(), 2) << "a missing key is not a fault\n" << log.all();

    // Writing the key clears its "already warned" state. The int read that follows matches and
    // stays silent; after the string is set, the next int read warns again and takes the total
    // from 2 to 3.
    store->setInt("Level", 2);
    EXPECT_EQ(store->getInt("Level"), 2);
    store->setString("Level", "x");
    EXPECT_EQ(store->getInt("Level"), 0);
    EXPECT_EQ(warnings(), 3) << "written again, a wrong read is told again\n" << log.all();
}

// [SECTION] events

TEST(StoreEvents, EverySetEmitsItsTypedValueAndDeleteAllEmitsToo) {
    ScratchDir dir;
    EventStream events;
    std::vector<Json> seen;
    events.listen([&](const Json& e) { seen.push_back(e); });
    auto store = openOrFail(dir.path(), &events);

    store->setInt("Level", 3);
    store->setInt("Level", 3);  // unchanged, still reported
    store->setFloat("Volume", 0.1f);
    store->setString("Tutorial", "done");
    store->deleteKey("Level");
    store->deleteAll();

    // Six calls give five events, because deleteKey sends none. The float was set as 0.1f but is
    // expected as the double 0.1, so the event must carry the short decimal form and not the
    // widened float.
    const Json expected[] = {
        {{"type", "store"}, {"key", "Level"}, {"value", 3}},
        {{"type", "store"}, {"key", "Level"}, {"value", 3}},
        {{"type", "store"}, {"key", "Volume"}, {"value", 0.1}},
        {{"type", "store"}, {"key", "Tutorial"}, {"value", "done"}},
        {{"type", "delete_all"}},
    };
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // Only its presence is checked. The loop below compares just the fields listed in
        // `expected`, so an event may carry more.
        EXPECT_TRUE(seen[i].contains("frame"));
        for (auto& [field, value] : expected[i].items()) EXPECT_EQ(seen[i][field], value) << seen[i].dump();
    }
    // JSON number comparison lets 3 equal 3.0, so the checks above cannot tell an integer from a
    // float. The kind is checked separately.
    EXPECT_TRUE(seen[0]["value"].is_number_integer());
    EXPECT_TRUE(seen[2]["value"].is_number_float());
    // Simply widening 0.1f to a double would print 0.10000000149011612, which contains "0.1000".
    EXPECT_EQ(seen[2].dump().find("0.1000"), std::string::npos) << "a float event carries the float's own digits";
}

// [SECTION] damaged files

struct DamageCase {
    const char* name;
    // Runs in an empty scratch directory and must leave a progress.db there with no connection
    // open on it.
    std::function<void(const fs::path& dir)> damage;
    const char* reason = "";  ///< part of the error line that says what is wrong
};

// A kv table written by another tool: the right columns, and rows for "Level", but `keys` as its key.
void writeForeignKv(const fs::path& dir, const char* keys) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "progress.db").c_str(), &db);
    // `keys` is pasted in right after the last column, so a key clause has to bring its own
    // leading comma. Both rows are for 'Level' and differ only in ival, 3 and 4. A table keyed by
    // key alone would refuse the second; the layouts used here accept both, which is why the store
    // cannot work with them.
    std::string sql = fmt::format("CREATE TABLE kv(key TEXT, type INTEGER NOT NULL, ival INTEGER, fval REAL, "
                                  "sval TEXT{});"
                                  "INSERT INTO kv VALUES('Level', 0, 3, NULL, NULL);"
                                  "INSERT INTO kv VALUES('Level', 0, 4, NULL, NULL);",
                                  keys);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// A store with enough keys to span many pages, so damage can hit a page past the header.
void writeBigStore(const fs::path& dir) {
    auto store = Store::open(dir);
    ASSERT_NE(store, nullptr);
    // 2000 values of 100 bytes are 200000 bytes, at least 49 pages of 4096. Nothing commits here:
    // the store closes when the function returns, and that writes the file the callers then
    // damage.
    for (int i = 0; i < 2000; ++i) store->setString(fmt::format("key{}", i), std::string(100, char('a' + i % 26)));
}

const DamageCase kDamage[] = {
    {"garbage instead of a database, with a stray journal",
     [](const fs::path& dir) {
         writeFile(dir / "progress.db", std::string(5000, '\x5a'));
         writeFile(dir / "progress.db-wal", "not a journal either");
     }},
    {"a real store with a page overwritten",
     [](const fs::path& dir) {
         writeBigStore(dir);
         std::string bytes = readFile(dir / "progress.db");
         ASSERT_GT(bytes.size(), 8u * 4096);
         // Starts at 4096 so that SQLite's header stays intact and the file still looks like a
         // database. Every seventh byte of the next seven 4096-byte blocks is replaced by its
         // complement, which can never equal the old value. The size check above keeps the index
         // inside the file.
         for (std::size_t i = 4096; i < 8 * 4096; i += 7) bytes[i] = char(0xff - bytes[i]);
         writeFile(dir / "progress.db", bytes);
     }},
    {"a real store cut short",
     [](const fs::path& dir) {
         writeBigStore(dir);
         // The header survives but describes a larger database than the half that is left.
         fs::resize_file(dir / "progress.db", fs::file_size(dir / "progress.db") / 2);
     }},
    {"a database of another layout",
     [](const fs::path& dir) {
         sqlite3* db = nullptr;
         sqlite3_open((dir / "progress.db").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE kv(name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     "columns (name, data)"},
    {"a kv table without a primary key", [](const fs::path& dir) { writeForeignKv(dir, ""); }, "not keyed"},
    {"a kv table keyed by key, type and value together",
     [](const fs::path& dir) { writeForeignKv(dir, ", PRIMARY KEY(key, type, ival)"); },
     "not keyed"},
    {"a view named kv",
     [](const fs::path& dir) {
         sqlite3* db = nullptr;
         sqlite3_open((dir / "progress.db").c_str(), &db);
         // The view has the right five column names and even a row for "Level", so looking at
         // columns alone would accept it. It cannot take inserts, though, so the store has to ask
         // what kind of object kv is.
         sqlite3_exec(db, "CREATE VIEW kv AS SELECT 'Level' AS key, 0 AS type, 3 AS ival, NULL AS fval, NULL AS sval",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
     },
     "kv is a view"},
};

TEST(StoreDamage, DamagedFileIsKeptAsideAndAFreshStoreStarts) {
    for (const auto& c : kDamage) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        c.damage(dir.path());
        // An ASSERT inside a damage function leaves only that function. Without this line the test
        // would go on with a file that was never properly damaged.
        if (HasFatalFailure()) return;
        // Both files are read before the open, because the open moves them aside; these copies are
        // what the kept ones are compared with.
        const std::string original = readFile(dir / "progress.db");
        const std::string journal =
            fs::exists(dir / "progress.db-wal") ? readFile(dir / "progress.db-wal") : "";

        LogCapture log;
        auto store = openOrFail(dir.path());
        ASSERT_NE(store, nullptr) << log.all();
        // The big-store cases did hold this key. Finding it would mean that damaged content had
        // leaked into the fresh store.
        EXPECT_FALSE(store->hasKey("key0"));

        auto kept = damagedFiles(dir.path());
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_TRUE(readFile(kept[0]) == original) << "the damaged file is kept as it was";
        const fs::path keptJournal = kept[0].string() + "-wal";
        if (!journal.empty()) {
            EXPECT_TRUE(fs::exists(keptJournal) && readFile(keptJournal) == journal) << "its journal goes with it";
        }
        EXPECT_TRUE(log.has(LogLevel::Error, {"damaged", kept[0].filename().string(), "fresh store", c.reason}))
            << log.all();
        // Relies on LogLevel rising with severity, so that warnings and errors are counted
        // together.
        EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(), [](auto& l) { return l.level >= LogLevel::Warning; }),
                  1)
            << "one clear line\n"
            << log.all();

        // The fresh store is a working one, and holds each key once.
        EXPECT_FALSE(store->hasKey("Level"));
        // Writes one key before a commit, after it and again at close, each time over an older
        // value. If the fresh table were not keyed by key alone, these could pile up as several
        // rows, which the count at the end would show.
        store->setInt("Level", 2);
        store->setInt("Level", 5);
        ASSERT_TRUE(store->commit());
        store->setInt("Level", 6);
        store.reset();
        store = openOrFail(dir.path());
        EXPECT_EQ(store->getInt("Level"), 6);
        EXPECT_EQ(damagedFiles(dir.path()).size(), 1u);
        // Lets go of the file so that the plain SQLite connection below can read it.
        store.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir / "progress.db").c_str(), &db), SQLITE_OK);
        std::string rows;
        sqlite3_exec(
            db, "SELECT count(*) FROM kv WHERE key = 'Level'",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0];
                // Any other value would make sqlite3_exec stop with SQLITE_ABORT.
                return 0;
            },
            &rows, nullptr);
        sqlite3_close(db);
        EXPECT_EQ(rows, "1");
    }
}

// The rounds normally finish within one second, so the kept files would get the same timestamp and
// need something more to tell them apart. Each round's store closes at the end of the loop body,
// before the next round overwrites progress.db.
TEST(StoreDamage, SecondDamageInTheSameSecondDoesNotOverwriteTheFirst) {
    ScratchDir dir;
    LogCapture log;
    for (char fill : {'1', '2', '3'}) {
        writeFile(dir / "progress.db", std::string(4096, fill));
        auto store = openOrFail(dir.path());
        ASSERT_NE(store, nullptr);
    }
    std::vector<std::string> contents;
    // The first byte is enough to tell which round a file came from. Directory order is
    // unspecified, hence the sort before comparing.
    for (auto& path : damagedFiles(dir.path())) contents.push_back(readFile(path).substr(0, 1));
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"1", "2", "3"}));
}

// [SECTION] unusable places

struct UnusableCase {
    const char* name;
    bool needsPermissions;  // root ignores permission bits
    // Prepares the scratch folder and returns the data directory to open.
    std::function<fs::path(const fs::path& scratch)> prepare;
};

const UnusableCase kUnusable[] = {
    {"the parent of the directory is a regular file", false,
     [](const fs::path& scratch) {
         writeFile(scratch / "file", "x");
         return scratch / "file" / "pellworth";
     }},
    {"the directory is a regular file", false,
     [](const fs::path& scratch) {
         writeFile(scratch / "pellworth", "x");
         return scratch / "pellworth";
     }},
    {"progress.db is a directory", false,
     [](const fs::path& scratch) {
         fs::create_directories(scratch / "pellworth" / "progress.db");
         return scratch / "pellworth";
     }},
    {"a read-only directory with no store yet", true,
     [](const fs::path& scratch) {
         fs::create_directories(scratch / "pellworth");
         // Leaves reading and entering allowed but not writing, so no database or journal can be
         // created inside.
         fs::permissions(scratch / "pellworth", fs::perms(0555));
         return scratch / "pellworth";
     }},
    {"a read-only directory holding a store", true,
     [](const fs::path& scratch) {
         // The temporary store is destroyed at the end of this statement, which commits "Level"
         // and closes the file before the permissions change.
         Store::open(scratch / "pellworth")->setInt("Level", 3);
         fs::permissions(scratch / "pellworth", fs::perms(0555));
         return scratch / "pellworth";
     }},
    {"a store file the game may not read", true,
     [](const fs::path& scratch) {
         Store::open(scratch / "pellworth")->setInt("Level", 3);
         fs::permissions(scratch / "pellworth" / "progress.db", fs::perms::none);
         return scratch / "pellworth";
     }},
};

TEST(StoreOpen, UnusablePlacesGiveAClearErrorAndTouchNothing) {
    int skipped = 0;
    for (const auto& c : kUnusable) {
        SCOPED_TRACE(c.name);
        // Root would get past the permission bits and the open would succeed, so these cases are
        // counted and reported at the end instead of failing.
        if (c.needsPermissions && !permissionsBite()) {
            ++skipped;
            continue;
        }
        ScratchDir scratch;
        fs::path dir = c.prepare(scratch.path());
        // Taken before the open so that the file can be compared byte for byte afterwards.
        const std::string before = fs::is_regular_file(dir / "progress.db") ? readFile(dir / "progress.db") : "";

        LogCapture log;
        std::string error;
        auto store = Store::open(dir, nullptr, &error);
        EXPECT_EQ(store, nullptr);
        EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
        // The caller and the log must get the same text: the whole of `error` has to appear within
        // one error line.
        EXPECT_TRUE(log.has(LogLevel::Error, {error})) << log.all();

        if (fs::is_directory(dir)) {
            fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
            EXPECT_TRUE(damagedFiles(dir).empty()) << "a file we cannot get at is not damaged";
            if (!before.empty()) {
                EXPECT_TRUE(readFile(dir / "progress.db") == before) << "the store file is left as it was";
            }
        }
    }
    if (skipped) std::printf("(%d permission cases left out: running as root)\n", skipped);
}

// Both stores live in one process, so the refusal cannot rest on a lock that works only between
// processes.
TEST(StoreOpen, SecondCopyOfTheGameIsTurnedAway) {
    ScratchDir dir;
    auto first = openOrFail(dir.path());
    first->setInt("Level", 5);
    ASSERT_TRUE(first->commit());

    LogCapture log;
    std::string error;
    EXPECT_EQ(Store::open(dir.path(), nullptr, &error), nullptr);
    EXPECT_NE(error.find("another copy"), std::string::npos) << error;
    EXPECT_TRUE(damagedFiles(dir.path()).empty());

    // The refused open must not have loosened the first store's hold on the file. Once the first
    // store closes, the directory can be opened again.
    first->setInt("Level", 6);
    EXPECT_TRUE(first->commit()) << "the first copy keeps working";
    first.reset();
    EXPECT_EQ(openOrFail(dir.path())->getInt("Level"), 6);
}

TEST(StoreOpen, DefaultDirectoryFollowsXdgThenHome) {
    // Puts one environment variable back when the test ends, however it ends. The optional keeps
    // "was unset" apart from "was set", and the value is copied because later setenv calls may
    // invalidate the pointer getenv returned.
    struct Env {
        const char* name;
        std::optional<std::string> saved;
        explicit Env(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) saved = v;
        }
        ~Env() { saved ? setenv(name, saved->c_str(), 1) : unsetenv(name); }
        // Null means unset, which the cases below use for a missing variable.
        void set(const char* v) { v ? setenv(name, v, 1) : unsetenv(name); }
    } xdg("XDG_DATA_HOME"), home("HOME");

    // An absolute XDG_DATA_HOME wins over HOME; a relative one falls back to HOME as if it were
    // unset. With neither usable, the expected place is a hidden folder in the current directory.
    struct {
        const char* xdg;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/data/xdg", "/home/ann", "/data/xdg/pellworth"},
        {"", "/home/ann", "/home/ann/.local/share/pellworth"},
        {"relative/xdg", "/home/ann", "/home/ann/.local/share/pellworth"},  // XDG: relative is ignored
        {nullptr, "/home/ann", "/home/ann/.local/share/pellworth"},
        {nullptr, nullptr, fs::current_path() / ".pellworth"},
        {nullptr, "", fs::current_path() / ".pellworth"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(fmt::format("XDG_DATA_HOME={} HOME={}", c.xdg ? c.xdg : "(unset)", c.home ? c.home : "(unset)"));
        xdg.set(c.xdg);
        home.set(c.home);
        EXPECT_EQ(Store::defaultDirectory(), c.expected);
    }
}

// [SECTION] failing commits

// A disk that refuses to grow: the process's file-size limit stands in for a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // A write past the limit raises SIGXFSZ, which kills the process by default. Ignored, it
        // lets the write fail with an error the store can report. This has to come before the
        // limit drops.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        // Only the soft limit is lowered. An unprivileged process may raise that again up to the
        // hard limit, but could never get a lowered hard limit back.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes first; with the old handler back while the limit still held, a large
        // write could end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST(StoreCommit, FullDiskKeepsChangesQueuedUntilTheNextCommitWorks) {
    ScratchDir dir;
    LogCapture log;
    EventStream events;
    std::vector<Json> told;
    events.listen([&](const Json& e) {
        // Each set sends its own "store" event; leaving those out keeps `told` to messages about
        // saving.
        if (e["type"] != "store") told.push_back(e);
    });
    auto store = openOrFail(dir.path(), &events);
    store->setInt("Level", 1);
    ASSERT_TRUE(store->commit());
    EXPECT_EQ(store->saveError(), "");

    const std::string big(1 << 20, 'b');
    {
        // 64 KiB against a value of 1 MiB, sixteen times as much, so the commit cannot fit. The
        // limit covers the whole process and is lifted at the end of this block.
        FileSizeLimit limit(64 * 1024);
        store->setInt("Level", 2);
        store->setString("Replay", big);
        EXPECT_FALSE(store->commit());
        EXPECT_FALSE(store->commit()) << "still full";
        EXPECT_NE(store->saveError(), "");
    }
    // "Level" would have fitted by itself, yet both keys are still queued: a commit saves
    // everything or nothing, and a failed one drops no change.
    EXPECT_EQ(store->pendingChanges(), 2u);
    EXPECT_EQ(store->getInt("Level"), 2) << "memory keeps the new value meanwhile";
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](auto& l) { return l.level == LogLevel::Error && l.text.find("cannot save") != std::string::npos; }),
              1)
        << "a lasting failure is reported once, not every frame\n"
        << log.all();
    ASSERT_EQ(told.size(), 1u) << "one store_error for the lasting failure";
    EXPECT_EQ(told[0]["type"], "store_error");
    EXPECT_EQ(told[0]["file"], (dir / "progress.db").string());
    EXPECT_EQ(told[0]["reason"], store->saveError());
    EXPECT_EQ(told[0]["pending"], 2);

    // Nothing is set again in between, so this commit succeeds purely from what stayed queued. The
    // event's "written" count of 2 matches the pending count told at the failure.
    EXPECT_TRUE(store->commit());
    EXPECT_TRUE(log.has(LogLevel::Info, {"saved again"})) << log.all();
    EXPECT_EQ(store->saveError(), "");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1]["type"], "store_resumed");
    EXPECT_EQ(told[1]["written"], 2);
    EXPECT_TRUE(store->commit());
    EXPECT_EQ(told.size(), 2u) << "saving as usual tells nothing";
    store.reset();
    store = openOrFail(dir.path());
    EXPECT_EQ(store->getInt("Level"), 2);
    EXPECT_TRUE(store->getString("Replay") == big);
}

TEST(StoreCommit, FileRemovedWhileRunningIsWrittenAnewFromMemory) {
    for (bool wholeDirectory : {false, true}) {
        SCOPED_TRACE(wholeDirectory ? "the data directory was removed" : "progress.db and its journal were removed");
        ScratchDir scratch;
        // One level below the scratch directory, so that the data directory itself can be removed
        // and has to be created again.
        const fs::path dir = scratch / "pellworth";
        LogCapture log;
        auto store = openOrFail(dir);
        store->setInt("Level", 4);
        store->setString("Tutorial", "done");
        ASSERT_TRUE(store->commit());

        if (wholeDirectory) {
            fs::remove_all(dir);
        } else {
            // On POSIX, an open file lives on after its name is removed, so SQLite could go on
            // writing to it without an error. The store has to notice the loss itself. fs::remove
            // just returns false for a name that does not exist.
            for (const char* name : {"progress.db", "progress.db-wal", "progress.db-shm"}) fs::remove(dir / name);
        }
        // The only pending change. "Level" and "Tutorial" were already committed to the lost file,
        // so finding them below shows that the whole content was written, not just the queue.
        store->setInt("TotalScore", 70);
        EXPECT_TRUE(store->commit());
        EXPECT_TRUE(log.has(LogLevel::Error, {"removed or replaced", "anew"})) << log.all();

        store.reset();
        store = openOrFail(dir);
        EXPECT_EQ(store->getInt("Level"), 4);
        EXPECT_EQ(store->getString("Tutorial"), "done");
        EXPECT_EQ(store->getInt("TotalScore"), 70);
    }
}

// Removed after the last commit of the session: closing must still put the progress back.
TEST(StoreCommit, FileRemovedBeforeQuitIsWrittenAtClose) {
    ScratchDir dir;
    LogCapture log;
    auto store = openOrFail(dir.path());
    store->setInt("Level", 8);
    ASSERT_TRUE(store->commit());
    fs::remove(dir / "progress.db");
    // Nothing is pending at this point, so a close that only saved queued changes would leave no
    // progress behind.
    store.reset();
    EXPECT_EQ(openOrFail(dir.path())->getInt("Level"), 8);
}

} // namespace
} // namespace pw
