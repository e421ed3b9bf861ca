#include "platform/store/Store.h"

#include "platform/core/Events.h"
#include "platform/core/Log.h"

#include <sqlite3.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

// [SECTION] index
//   durability   why WAL, which sync level, the exclusive lock
//   connection   opening and checking progress.db, keeping a damaged file aside
//   store        the cache, the queue of changed keys, commit

namespace pw {
namespace fs = std::filesystem;

namespace {

// [SECTION] durability
//
// WAL journal: a commit appends the changed pages to progress.db-wal and ends with a commit frame
// carrying a checksum; a reader (the next start) ignores any frame after the last valid commit
// frame. So a process killed in the middle of a commit leaves the previous frame's state, never a
// half-written one, and the database file itself is only touched by checkpoints, which are redone
// if interrupted.
//
// synchronous=NORMAL: a commit write()s the WAL pages but does not fsync them; the WAL is fsynced
// at each checkpoint (every ~1000 pages) and when the store closes. Once write() has returned the
// pages belong to the kernel, so a killed or crashed game keeps every frame commit() returned for,
// which is what we promise. Only a power cut or a kernel crash can take back the frames since the
// last checkpoint, and even then the file is whole: older progress, never damage.
// FULL would add an fsync to every frame that wrote something, and an fsync waits for whatever
// else the disk is doing. Measured on the 2-core machine, 100 writes per frame: with the disk
// quiet FULL took a median 0.3 ms, but while a build ran on the same disk it took a median 4 ms,
// a 99th percentile of 8-22 ms and a worst frame of 160 ms; NORMAL under the same load took a median
// 0.25 ms and a 99th percentile 0.4 ms (bench/store_bench.cpp has both). A player's disk is rarely
// quiet, so FULL cannot keep the 2 ms budget. What NORMAL keeps is the checkpoint: about once per
// 1000 pages written, one commit also pays two fsyncs (10 ms quiet, up to ~45 ms under load); a
// game that saves a few keys per level meets one every few thousand saves.
// A frame that writes nothing does not touch the disk at all.
//
// locking_mode=EXCLUSIVE: the store holds the file's write lock for as long as it is open, so a
// second copy of the game cannot open the same progress and overwrite it with its own; it gets a
// clear error instead. It also keeps the WAL index in our memory instead of a -shm file.
constexpr const char* kPragmas =
    "PRAGMA locking_mode=EXCLUSIVE;"
    "PRAGMA synchronous=NORMAL;";

constexpr const char* kFileName = "progress.db";
constexpr int kBusyTimeoutMs = 250;

// The type column on disk; never renumber.
enum ValueType : int { TypeInt = 0, TypeFloat = 1, TypeString = 2 };

// The variant's alternatives are in the order of ValueType, so index() is the type column.
using Value = std::variant<int, float, std::string>;
static_assert(std::is_same_v<std::variant_alternative_t<TypeInt, Value>, int> &&
              std::is_same_v<std::variant_alternative_t<TypeFloat, Value>, float> &&
              std::is_same_v<std::variant_alternative_t<TypeString, Value>, std::string>);

// Lets string_view lookups find std::string keys without building a string.
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using Cache = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;
using KeySet = std::unordered_set<std::string, KeyHash, std::equal_to<>>;

// close_v2 waits for the connection's last statement to be finalized, whatever order a
// Connection's members are reset in (a move assignment resets the handle first).
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;

// One open progress.db.
struct Connection {
    std::unique_ptr<sqlite3, DbCloser> db;
    Stmt begin, commit, rollback, put, erase, wipe;
};

// [SECTION] connection

enum class Outcome { Ok, Damaged, Failed };
struct Attempt {
    Outcome outcome = Outcome::Ok;
    std::string reason;
};

bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Attempt failure(sqlite3* db, int rc) {
    std::string reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // For file-level failures the OS's reason says more than SQLite's ("unable to open database file").
    int primary = rc & 0xff;
    bool fileLevel = primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_PERM ||
                     primary == SQLITE_READONLY || primary == SQLITE_FULL;
    if (int err = db && fileLevel ? sqlite3_system_errno(db) : 0) reason += fmt::format(" ({})", std::strerror(err));
    if (primary == SQLITE_BUSY) reason += " (is another copy of the game running?)";
    return {isDamage(rc) ? Outcome::Damaged : Outcome::Failed, std::move(reason)};
}

Stmt prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* s = nullptr;
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    return Stmt(s);
}

// Runs a statement that returns at most one text row, e.g. a pragma.
int queryText(sqlite3* db, const char* sql, std::string& out) {
    int rc = SQLITE_OK;
    Stmt s = prepare(db, sql, rc);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc == SQLITE_ROW) {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        out = text ? text : "";
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    return rc;
}

// Whether kv is our table: exactly our columns, in order, keyed by `key`. A kv written by another
// tool can have the columns but no key, and then every save would add a second row for the key.
// Leaves `why` empty when the layout is ours.
int checkLayout(sqlite3* db, const std::string& kind, std::string& why) {
    if (kind != "table") {
        why = fmt::format("kv is a {}, not a table", kind);
        return SQLITE_OK;
    }
    static constexpr const char* kColumns[] = {"key", "type", "ival", "fval", "sval"};
    int rc = SQLITE_OK;
    Stmt s = prepare(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", rc);
    if (rc != SQLITE_OK) return rc;
    std::vector<std::string> columns;
    bool keyed = true;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        auto* name = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const bool isKey = columns.empty();
        // pk is the column's place in the primary key, 0 for a column outside it.
        if (sqlite3_column_int(s.get(), 1) != (isKey ? 1 : 0)) keyed = false;
        columns.emplace_back(name ? name : "");
    }
    if (rc != SQLITE_DONE) return rc;
    bool same = columns.size() == std::size(kColumns);
    for (std::size_t i = 0; same && i < columns.size(); ++i) same = columns[i] == kColumns[i];
    if (!same) {
        std::string list;
        for (auto& c : columns) list += (list.empty() ? "" : ", ") + c;
        why = fmt::format("kv has the columns ({}), not (key, type, ival, fval, sval)", list);
    } else if (!keyed) {
        why = "kv is not keyed by its key column (no primary key on key), so a key could be stored twice";
    }
    return SQLITE_OK;
}

// Reads one row of kv into the cache; false when this version cannot understand it.
bool loadRow(sqlite3_stmt* s, Cache& cache) {
    auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    if (!keyText) return false;
    std::string key(keyText, std::size_t(sqlite3_column_bytes(s, 0)));
    switch (sqlite3_column_int(s, 1)) {
    case TypeInt: {
        sqlite3_int64 v = sqlite3_column_int64(s, 2);
        if (sqlite3_column_type(s, 2) != SQLITE_INTEGER || v < std::numeric_limits<int>::min() ||
            v > std::numeric_limits<int>::max())
            return false;
        cache.insert_or_assign(std::move(key), Value(int(v)));
        return true;
    }
    case TypeFloat:
        // SQLite stores a NaN as NULL; a float row with no number was a NaN.
        cache.insert_or_assign(std::move(key), Value(sqlite3_column_type(s, 3) == SQLITE_NULL
                                                         ? std::numeric_limits<float>::quiet_NaN()
                                                         : float(sqlite3_column_double(s, 3))));
        return true;
    case TypeString: {
        if (sqlite3_column_type(s, 4) == SQLITE_NULL) return false;
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 4));
        cache.insert_or_assign(std::move(key),
                               Value(std::string(text, std::size_t(sqlite3_column_bytes(s, 4)))));
        return true;
    }
    default: return false;
    }
}

// Opens `file`, checks it and, if `load` is given, reads every value into it. Damaged means the
// file exists but is not a store we can trust; Failed means we could not get at it at all (no
// permission, I/O error, locked), and then the file must be left alone.
Attempt connect(const fs::path& file, Connection& out, Cache* load) {
    Connection c;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    c.db.reset(raw);
    if (rc != SQLITE_OK) return failure(raw, rc);
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Until the file has passed every check, closing must not checkpoint into it or delete its WAL:
    // a damaged file is kept aside as we found it, and one we cannot use is left alone.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    if ((rc = sqlite3_exec(db, kPragmas, nullptr, nullptr, nullptr)) != SQLITE_OK) return failure(db, rc);

    // Everything that can find the file damaged runs before the first write, so a file we keep
    // aside is the file as we found it.
    //
    // The whole check reads every page; the store is small, so this costs a few milliseconds at
    // start and catches damage the first read would not (a broken key index would let an update
    // add a second row for the same key).
    std::string check;
    if ((rc = queryText(db, "PRAGMA integrity_check", check)) != SQLITE_OK) return failure(db, rc);
    if (check != "ok") return {Outcome::Damaged, "integrity check: " + check};
    // A kv of some other shape: a database, but not our progress.
    std::string kind;
    if ((rc = queryText(db, "SELECT type FROM sqlite_master WHERE name = 'kv'", kind)) != SQLITE_OK)
        return failure(db, rc);
    if (!kind.empty()) {
        std::string layout;
        if ((rc = checkLayout(db, kind, layout)) != SQLITE_OK) return failure(db, rc);
        if (!layout.empty()) return {Outcome::Damaged, "unknown layout: " + layout};
    }

    // When the journal cannot be switched (e.g. no right to create the -wal file), SQLite keeps the
    // old mode and says so instead of failing.
    std::string mode;
    if ((rc = queryText(db, "PRAGMA journal_mode=WAL", mode)) != SQLITE_OK) return failure(db, rc);
    if (mode != "wal")
        return {Outcome::Failed, "cannot write its journal next to it (is the directory writable?)"};

    if ((rc = sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, type INTEGER NOT NULL, "
                           "ival INTEGER, fval REAL, sval TEXT) WITHOUT ROWID",
                           nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(db, rc);

    if (load) {
        Stmt s = prepare(db, "SELECT key, type, ival, fval, sval FROM kv", rc);
        if (rc != SQLITE_OK) return failure(db, rc);
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            if (!loadRow(s.get(), *load)) {
                auto* key = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
                logWarning("store {}: key '{}' holds a value this version cannot read; ignoring it",
                           file.string(), key ? key : "");
            }
        }
        if (rc != SQLITE_DONE) return failure(db, rc);
    }

    struct {
        Stmt& stmt;
        const char* sql;
    } statements[] = {
        {c.begin, "BEGIN IMMEDIATE"},
        {c.commit, "COMMIT"},
        {c.rollback, "ROLLBACK"},
        {c.put, "INSERT OR REPLACE INTO kv(key, type, ival, fval, sval) VALUES(?1, ?2, ?3, ?4, ?5)"},
        {c.erase, "DELETE FROM kv WHERE key = ?1"},
        {c.wipe, "DELETE FROM kv"},
    };
    for (auto& [stmt, sql] : statements) {
        stmt = prepare(db, sql, rc);
        if (rc != SQLITE_OK) return failure(db, rc);
    }

    // Take the write lock now rather than at the first commit, so a second copy of the game is
    // turned away at open.
    if ((rc = sqlite3_exec(db, "BEGIN IMMEDIATE; COMMIT;", nullptr, nullptr, nullptr)) != SQLITE_OK)
        return failure(db, rc);

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    out = std::move(c);
    return {};
}

fs::path withSuffix(fs::path p, std::string_view suffix) {
    p += suffix;
    return p;
}

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Renames progress.db (and its -wal and -shm, keeping SQLite's naming so the kept file opens with
// its journal) to progress.db.damaged-YYYYMMDD-HHMMSS. Returns the new name, or empty with `why`.
fs::path moveAside(const fs::path& file, std::string& why) {
    const std::string stem = file.string() + ".damaged-" + timestamp();
    fs::path kept = stem;
    std::error_code ec;
    // Two damaged files within one second must not overwrite each other.
    for (int n = 2; fs::exists(kept, ec) || fs::exists(withSuffix(kept, "-wal"), ec); ++n)
        kept = stem + "-" + std::to_string(n);
    for (std::string_view suffix : {"-wal", "-shm", ""}) {
        fs::path from = withSuffix(file, suffix);
        if (!suffix.empty() && !fs::exists(from, ec)) continue;
        // An empty journal holds nothing (opening the file may have just created it).
        if (!suffix.empty() && fs::file_size(from, ec) == 0 && !ec) {
            fs::remove(from, ec);
            continue;
        }
        fs::rename(from, withSuffix(kept, suffix), ec);
        if (ec) {
            why = fmt::format("cannot rename {}: {}", from.string(), ec.message());
            return {};
        }
    }
    return kept;
}

// Creates dir, then opens dir/progress.db, keeping a damaged file aside and starting afresh.
Attempt openFile(const fs::path& dir, const fs::path& file, Connection& out, Cache* load) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {Outcome::Failed, fmt::format("cannot create the directory {}: {}", dir.string(), ec.message())};
    if (!fs::is_directory(dir, ec)) return {Outcome::Failed, fmt::format("{} is not a directory", dir.string())};
    // SQLite would report a read-only folder as a missing file; say what it is.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return {Outcome::Failed, fmt::format("the directory {} is not writable ({})", dir.string(), std::strerror(errno))};

    Attempt a = connect(file, out, load);
    if (a.outcome != Outcome::Damaged) return a;

    if (load) load->clear();
    std::string why;
    fs::path kept = moveAside(file, why);
    if (kept.empty()) return {Outcome::Failed, fmt::format("it is damaged ({}) and {}", a.reason, why)};
    logError("store: {} is damaged ({}); kept it as {} and started a fresh store", file.string(), a.reason,
             kept.string());
    a = connect(file, out, load);
    if (a.outcome == Outcome::Damaged) a.outcome = Outcome::Failed;
    return a;
}

// The JSON number for a float event: the float's shortest decimal, so 0.1f reads 0.1, not
// 0.10000000149011612.
double shortestDouble(float value) {
    char text[32];
    auto end = fmt::format_to_n(text, sizeof text - 1, "{}", value).out; // shortest round trip
    *end = '\0';
    return std::strtod(text, nullptr);
}

std::string changes(std::size_t n) { return fmt::format("{} change{}", n, n == 1 ? "" : "s"); }

} // namespace

// [SECTION] store

// In the browser the database sits in a memory file system that the page mirrors to its
// IndexedDB: after each commit that wrote, the page is asked to copy it there (it runs one copy at
// a time and repeats it when more was committed meanwhile).
namespace {
void persistCommitted() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.persistStore) Module.persistStore();
    });
#endif
}
} // namespace

struct Store::Impl {
    fs::path dir;
    fs::path file;
    EventStream* events = nullptr;
    Connection conn;
    Cache cache;
    KeySet dirty;           // keys whose cache entry (or absence) is not on disk yet
    bool wipe = false;      // deleteAll since the last commit: clear the table first
    std::string lastError;  // the failure already told, so a full disk is not reported every frame
    KeySet mistyped;        // keys read as another type, already warned about

    void markDirty(std::string_view key) {
        if (dirty.find(key) == dirty.end()) dirty.emplace(key);
    }

    void set(std::string_view key, Value value) {
        if (auto m = mistyped.find(key); m != mistyped.end()) mistyped.erase(m);
        if (auto it = cache.find(key); it != cache.end())
            it->second = std::move(value);
        else
            cache.emplace(std::string(key), std::move(value));
        markDirty(key);
    }

    void emit(std::string_view key, Json value) {
        if (events && events->hasListeners())
            events->emit("store", {{"key", std::string(key)}, {"value", std::move(value)}});
    }

    // Reopens progress.db when it is gone or is no longer the file we opened (removed by hand, the
    // data folder wiped): otherwise our writes would go to a file nobody can see and be lost at
    // quit. The new file is written from memory, which holds all of the progress.
    bool ensureFileInPlace(std::string& why) {
        if (conn.db) {
            int moved = 0;
            if (sqlite3_file_control(conn.db.get(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK ||
                !moved)
                return true;
            logError("store: {} was removed or replaced while the game ran; writing it anew from memory",
                     file.string());
            conn = {};
        }
        // A journal left without its database belongs to the file that is gone; replaying it into
        // the new one would mix the two.
        std::error_code ec;
        if (!fs::exists(file, ec)) {
            fs::remove(withSuffix(file, "-wal"), ec);
            fs::remove(withSuffix(file, "-shm"), ec);
        }
        Attempt a = openFile(dir, file, conn, nullptr);
        if (a.outcome != Outcome::Ok) {
            why = fmt::format("cannot reopen it: {}", a.reason);
            conn = {};
            return false;
        }
        wipe = true;
        for (auto& [key, value] : cache) markDirty(key);
        return true;
    }

    bool run(sqlite3_stmt* s, std::string& why) {
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) why = failure(conn.db.get(), rc).reason;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE;
    }

    bool writeOne(const std::string& key, std::string& why) {
        auto it = cache.find(key);
        if (it == cache.end()) {
            sqlite3_bind_text(conn.erase.get(), 1, key.data(), int(key.size()), SQLITE_STATIC);
            return run(conn.erase.get(), why);
        }
        sqlite3_stmt* s = conn.put.get();
        sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(s, 2, int(it->second.index()));
        if (auto* i = std::get_if<int>(&it->second)) sqlite3_bind_int(s, 3, *i);
        if (auto* f = std::get_if<float>(&it->second)) sqlite3_bind_double(s, 4, *f);
        if (auto* str = std::get_if<std::string>(&it->second))
            sqlite3_bind_text(s, 5, str->data(), int(str->size()), SQLITE_STATIC);
        return run(s, why);
    }

    // One transaction for everything queued; on failure nothing is half-written and the queue stays.
    bool writeQueued(std::string& why) {
        if (!run(conn.begin.get(), why)) return false;
        bool ok = !wipe || run(conn.wipe.get(), why);
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) ok = writeOne(*it, why);
        if (ok && run(conn.commit.get(), why)) {
            dirty.clear();
            wipe = false;
            return true;
        }
        if (!sqlite3_get_autocommit(conn.db.get())) {
            std::string ignored;
            run(conn.rollback.get(), ignored);
        }
        return false;
    }

    std::size_t pending() const { return dirty.size() + (wipe ? 1 : 0); }

    // A failure is told once when it begins (and again if its reason changes), not every frame;
    // the frame loop keeps calling commit, so saving resumes by itself once the disk takes writes.
    bool commit(bool checkFile) {
        if (!checkFile && dirty.empty() && !wipe) return true;  // a frame without writes costs nothing
        std::string why;
        const std::size_t queued = pending();
        bool ok = ensureFileInPlace(why) && writeQueued(why);
        if (ok) {
            if (!lastError.empty()) {
                logInfo("store: {} is saved again ({} written)", file.string(), changes(queued));
                if (events) events->emit("store_resumed", {{"file", file.string()}, {"written", queued}});
            }
            lastError.clear();
            persistCommitted();
            return true;
        }
        if (why != lastError) {
            logError("store: cannot save the progress to {}: {}; keeping {} queued and trying again every frame",
                     file.string(), why, changes(pending()));
            if (events)
                events->emit("store_error", {{"file", file.string()}, {"reason", why}, {"pending", pending()}});
        }
        lastError = std::move(why);
        return false;
    }

    // A value of another type than the one asked for is a row the caller cannot use: it reads as
    // the default, with a warning once per key (until the key is written again).
    template <class T>
    const T* typed(std::string_view key, const char* wanted) {
        auto it = cache.find(key);
        if (it == cache.end()) return nullptr;
        if (auto* v = std::get_if<T>(&it->second)) return v;
        if (mistyped.find(key) == mistyped.end()) {
            static constexpr const char* kNames[] = {"an integer", "a number", "a string"};
            logWarning("store {}: key '{}' holds {}, not {}; reading the default instead", file.string(), key,
                       kNames[it->second.index()], wanted);
            mistyped.emplace(key);
        }
        return nullptr;
    }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Store::~Store() {
    if (!impl_->commit(true))
        logError("store: closing {} with {} that could not be saved ({})", impl_->file.string(),
                 changes(pendingChanges()), impl_->lastError);
}

std::unique_ptr<Store> Store::open(const fs::path& dir, EventStream* events, std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->dir = dir;
    impl->file = dir / kFileName;
    impl->events = events;
    Attempt a = openFile(impl->dir, impl->file, impl->conn, &impl->cache);
    if (a.outcome != Outcome::Ok) {
        std::string message = fmt::format("cannot open the store {}: {}", impl->file.string(), a.reason);
        logError("{}", message);
        if (error) *error = std::move(message);
        return nullptr;
    }
    return std::unique_ptr<Store>(new Store(std::move(impl)));
}

fs::path Store::defaultDirectory() {
    // XDG says a relative XDG_DATA_HOME is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return fs::path(xdg) / "pellworth";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".local" / "share" / "pellworth";
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    return (ec ? fs::path(".") : cwd) / ".pellworth";
}

int Store::getInt(std::string_view key, int def) const {
    auto* v = impl_->typed<int>(key, "an integer");
    return v ? *v : def;
}

float Store::getFloat(std::string_view key, float def) const {
    auto* v = impl_->typed<float>(key, "a number");
    return v ? *v : def;
}

std::string Store::getString(std::string_view key, std::string def) const {
    auto* v = impl_->typed<std::string>(key, "a string");
    return v ? *v : std::move(def);
}

bool Store::hasKey(std::string_view key) const { return impl_->cache.find(key) != impl_->cache.end(); }

void Store::setInt(std::string_view key, int value) {
    impl_->set(key, Value(value));
    impl_->emit(key, value);
}

void Store::setFloat(std::string_view key, float value) {
    impl_->set(key, Value(value));
    impl_->emit(key, shortestDouble(value));
}

void Store::setString(std::string_view key, std::string_view value) {
    impl_->set(key, Value(std::string(value)));
    impl_->emit(key, std::string(value));
}

void Store::deleteKey(std::string_view key) {
    if (auto it = impl_->cache.find(key); it != impl_->cache.end()) {
        impl_->cache.erase(it);
        impl_->markDirty(key);
    }
}

void Store::deleteAll() {
    impl_->cache.clear();
    impl_->dirty.clear();
    impl_->mistyped.clear();
    impl_->wipe = true;
    if (impl_->events && impl_->events->hasListeners()) impl_->events->emit("delete_all", Json::object());
}

bool Store::commit() { return impl_->commit(false); }

std::size_t Store::pendingChanges() const { return impl_->pending(); }

const std::string& Store::saveError() const { return impl_->lastError; }

const fs::path& Store::file() const { return impl_->file; }

} // namespace pw
