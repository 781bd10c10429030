// The player's stored preferences: 32-bit integers, floats and strings by key,
// kept in one table of an SQLite database in the data folder.
//
// Reads come from memory (the whole table is loaded at open). Writes change
// memory at once and are buffered; Commit() writes every buffered change in one
// transaction. The frame loop commits at each frame end and at quit, pause and
// SIGTERM; once Commit() has returned true the values survive a crash or a power
// cut (WAL journal, synchronous=FULL).
//
// A last-good copy is kept as "<name>.bak" (SQLite's online backup, made on a
// worker thread with its own connections at quit, at pause and every
// kBackupEveryCommits commits). A copy replaces the backup only after it has
// passed the integrity check, through a temporary and a rename.
//
// Only a file proven bad (SQLite finds it corrupt or not a database, the
// integrity check fails, it holds another schema, its journal is damaged in
// the middle, or it is a symbolic link) is renamed aside as
// "<name>.corrupt-<timestamp>"; the store then starts again from the backup
// when that is good, else fresh, so a bad file never stops the game from
// starting. An empty (0-byte) or missing file with a backup beside it starts
// from the backup too. Any other failure (full disk, I/O error, cannot open,
// read-only, locked by another process) is taken as passing: the file is left
// alone, the game plays on a copy in memory seeded from whatever of the file
// (else of its backup) could be read, one error says progress is not being
// saved, and later commits retry the file, writing what changed meanwhile once
// it opens.
//
// Another program holding the database's write lock never stalls a frame: the
// commit does not wait for the lock and the changes wait for a later commit;
// only the last commit at close waits for it, and for a bounded time.
//
// Files in the data folder are never followed through a symbolic link.
//
// Main thread only (the backup worker touches nothing of the store's own).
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
    // A commit that waits up to `maxWait` for another program's lock (quit).
    bool Flush(std::chrono::milliseconds maxWait);

    // Asks for a last-good copy of the file now; returns at once (the copy is
    // made on a worker thread). Nothing happens while the file is not in use.
    void Backup();
    // Waits until the copies asked for are made (quit, tests).
    void FinishBackup();
    static std::filesystem::path BackupOf(const std::filesystem::path& file);
    static constexpr int kBackupEveryCommits = 50;
    // How long the commit at close waits for another program's lock.
    static constexpr std::chrono::milliseconds kCloseWait{500};

    bool HasPendingChanges() const { return deleteAll_ || !pending_.empty(); }
    const std::filesystem::path& file() const { return file_; }
    // False while the file cannot be used and values live in memory only.
    bool persistent() const { return persistent_; }
    // How often a store in memory only tries its file again (default 5 s).
    void SetRetryInterval(std::chrono::milliseconds interval) { retryInterval_ = interval; }
    // Where a bad file was moved, when that happened at open.
    const std::optional<std::filesystem::path>& movedAside() const { return movedAside_; }
    // True when the values were taken from the backup at open.
    bool restoredFromBackup() const { return restoredFromBackup_; }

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
    class BackupWorker;

    using ValueMap = std::map<std::string, Value, std::less<>>;

    // Opens the file, setting a proven-bad one aside. True when it is open and
    // its values are in memory (with the pending changes applied over them).
    bool OpenFile();
    // One open of the file; SQLITE_OK with its values in `loaded`, else the code and why.
    // `created` tells whether the file held no store yet (new, or empty).
    int TryOpen(ValueMap& loaded, std::string& reason, bool& created);
    // SQLITE_OK when the open file is usable and loaded; otherwise the code, with why in `reason`.
    int Validate(std::string& reason, ValueMap& loaded, bool& created);
    // The statements a commit uses; on failure none are kept.
    int PrepareStatements(std::string& reason);
    static int LoadRows(sqlite3* db, ValueMap& out, size_t& skipped);
    // The values of a store file opened read-only and checked whole (the backup,
    // a new copy of it). SQLITE_OK, or the code with why in `reason`.
    static int ReadCopy(const std::filesystem::path& file, ValueMap& out, std::string& reason);
    // Makes the backup: copy to a temporary, check it, rename over the old one.
    static bool WriteBackup(const std::filesystem::path& file);
    // Reads the backup to start from; logs why when it cannot be used.
    bool ReadBackup(ValueMap& out, const std::string& why);
    // What can be read of a file that cannot be opened for writing, else of its backup (empty when nothing).
    ValueMap ReadWhatCan();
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
    bool restoredFromBackup_ = false;
    // A backup there that could not be read for a passing reason is never replaced.
    bool keepOldBackup_ = false;
    int commitsSinceBackup_ = 0;
    std::unique_ptr<BackupWorker> backup_;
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
