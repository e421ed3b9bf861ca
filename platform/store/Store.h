#pragma once
// The persistent store: the player's progress ("Level", "TotalScore", "Tutorial", ...) as typed
// values by key, kept in one SQLite file (dir/progress.db). Reads come from memory; writes go to
// memory at once and reach the disk in one transaction per frame when the frame loop calls commit().
// A kill loses at most the frame that was not committed yet, never the file.
// Single-threaded: the game loop owns the store.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace pw {

class EventStream;

class Store {
public:
    /// Opens or creates dir/progress.db, creating dir if it is missing. A damaged file is kept aside
    /// as progress.db.damaged-YYYYMMDD-HHMMSS and a fresh store is started. Returns null (with the
    /// reason logged and, if given, written to *error) when the directory or file cannot be used.
    /// `events`, if given, must outlive the store; it receives "store", "delete_all", "store_error"
    /// and "store_resumed" events.
    [[nodiscard]] static std::unique_ptr<Store> open(const std::filesystem::path& dir,
                                                     EventStream* events = nullptr,
                                                     std::string* error = nullptr);

    /// $XDG_DATA_HOME/pellworth, else ~/.local/share/pellworth, else ./.pellworth when HOME is unset.
    [[nodiscard]] static std::filesystem::path defaultDirectory();

    /// Commits what is still queued, then closes the file.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    /// A key that is missing or holds another type reads as `def`; another type is a value the
    /// caller cannot use, and is warned about once per key until the key is written again.
    [[nodiscard]] int getInt(std::string_view key, int def = 0) const;
    [[nodiscard]] float getFloat(std::string_view key, float def = 0.0f) const;
    [[nodiscard]] std::string getString(std::string_view key, std::string def = "") const;
    [[nodiscard]] bool hasKey(std::string_view key) const;

    /// Visible to reads at once; written to disk by the next commit(). Replaces any type.
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void setString(std::string_view key, std::string_view value);
    void deleteKey(std::string_view key);
    void deleteAll();

    /// Writes every change queued since the last commit in one transaction. On failure (disk full,
    /// I/O error) keeps the changes queued for the next call; when a failure begins (or its reason
    /// changes) it logs an error and emits "store_error" (`file`, `reason`, `pending`), and the
    /// first commit that works again logs it and emits "store_resumed" (`file`, `written`). If the
    /// file was removed or replaced while the game ran, it is written anew from memory. Returns
    /// true when the disk holds everything.
    bool commit();

    /// Keys changed since the last successful commit (deleteAll counts as one).
    [[nodiscard]] std::size_t pendingChanges() const;
    /// Why the last commit failed ("database or disk is full"); empty while the disk holds
    /// everything that was committed.
    [[nodiscard]] const std::string& saveError() const;
    /// dir/progress.db.
    [[nodiscard]] const std::filesystem::path& file() const;

private:
    struct Impl;
    explicit Store(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace pw
