// The player's stored preferences: 32-bit integers, floats and strings by key,
// kept in one table of an SQLite database in the data folder.
//
// Reads come from memory (the whole table is loaded at open). Writes change
// memory at once and are buffered; Commit() writes every buffered change in one
// transaction. The frame loop commits at each frame end and at quit, pause and
// SIGTERM; once Commit() has returned true the values survive a crash or a power
// cut (WAL journal, synchronous=FULL).
//
// Only a file proven bad (SQLite finds it corrupt or not a database, the
// integrity check fails, or it holds another schema) is renamed aside as
// "<name>.corrupt-<timestamp>" and a fresh store started, so a bad file never
// stops the game from starting. Any other failure (full disk, I/O error, cannot
// open, read-only, locked by another process) is taken as passing: the file is
// left alone, the game plays on a copy in memory seeded from whatever of the
// file could be read, one error says progress is not being saved, and later
// commits retry the file, writing what changed meanwhile once it opens.
//
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PreferencesStore {
public:
    // Opens (or creates) the database at `file`; never throws for a bad file.
    explicit PreferencesStore(std::filesystem::path file);
    // Commits what is still pending, then closes.
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // A key never written, or written with another type, reads as the default.
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    // Setting a key replaces its value and its type.
    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the buffered changes in one transaction. Returns true when nothing
    // is pending afterwards. On failure (disk full, read-only, locked) it logs
    // an error and keeps the changes for the next call. While the file could
    // not be opened it first retries opening it, at most once per retry interval.
    bool Commit();
    // Same as Commit(); the name game code knows.
    bool Save() { return Commit(); }

    bool HasPendingChanges() const { return deleteAll_ || !pending_.empty(); }
    const std::filesystem::path& file() const { return file_; }
    // False while the file cannot be used and values live in memory only.
    bool persistent() const { return persistent_; }
    // How often a store in memory only tries its file again (default 5 s).
    void SetRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }
    // Where a bad file was moved, when that happened at open.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }

    // Process-wide store, used by game code everywhere. Open() replaces it
    // (committing and closing the previous one); Instance() opens "prefs.db" in
    // DataFolder::Current() on first use; CloseInstance() commits and closes it
    // (the app calls it at quit, before logging shuts down).
    static PreferencesStore& Open(const std::filesystem::path& file);
    static PreferencesStore& Instance();
    static bool HasInstance();
    static void CloseInstance();

    static constexpr const char* kFileName = "prefs.db";

private:
    using Value = std::variant<int32_t, float, std::string>;

    struct Statements;

    using ValueMap = std::map<std::string, Value, std::less<>>;

    // Opens the file, setting a proven-bad one aside. True when it is open and
    // its values are in memory (with the pending changes applied over them).
    bool OpenFile();
    // One open of the file; SQLITE_OK with its values in `loaded`, else the code and why.
    int TryOpen(ValueMap& loaded, std::string& reason);
    // SQLITE_OK when the open file is usable and loaded; otherwise the code, with why in `reason`.
    int Validate(std::string& reason, ValueMap& loaded);
    static int LoadRows(sqlite3* db, ValueMap& out, size_t& skipped);
    // What can be read of a file that cannot be opened for writing (empty when nothing).
    ValueMap ReadWhatCan() const;
    void CloseDb();
    bool RetryDue();
    bool MoveAside(const std::string& reason);
    void Set(std::string_view key, Value value);
    bool WriteChanges(std::string& error);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statements> stmts_;
    bool persistent_ = true;
    std::optional<std::filesystem::path> movedAside_;
    std::chrono::milliseconds retryInterval_{5000};
    std::chrono::steady_clock::time_point lastTry_{};

    // Repeated failures (a full disk fails every frame) are logged once per distinct error.
    bool commitFailing_ = false;
    std::string lastCommitError_;

    ValueMap values_;
    // Key → new value, or none for a deletion. Applied after the clear when deleteAll_.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool deleteAll_ = false;
};

}  // namespace engine
