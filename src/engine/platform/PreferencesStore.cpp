#include "engine/platform/PreferencesStore.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {
// Named (not anonymous) because the store's private Statements holds these.
namespace prefs_detail {
struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;
}  // namespace prefs_detail
using prefs_detail::Stmt;

namespace {

constexpr int kSchemaVersion = 1;
// Commits run at the end of a frame: another program's lock is never waited
// for there (the changes wait for the next commit instead).
constexpr int kFrameBusyTimeoutMs = 0;
// The backup runs on its own thread and may wait for a lock a little (the
// close waits for the backup, so not long).
constexpr int kBackupBusyTimeoutMs = 200;

enum Kind : int { kInt = 0, kFloat = 1, kString = 2 };

int Prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

// Runs a statement without parameters and collects the first column of each row.
int Query(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (!rows) continue;
        const unsigned char* text = sqlite3_column_text(stmt.get(), 0);
        rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Describe(sqlite3* db, int rc) {
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return text + " (code " + std::to_string(rc) + ")";
}

// What SQLite proves is not a usable store of ours; anything else may pass.
bool ProvenBad(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// Set aside too: a link planted at the store's name is never followed, and it
// would never go away by itself.
bool SetAside(int rc) { return ProvenBad(rc) || rc == SQLITE_CANTOPEN_SYMLINK; }

// The path SQLite is given: the folder resolved (a data folder reached through
// a link is the player's choice), the file's own name never followed.
std::filesystem::path OpenPath(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::filesystem::path real = std::filesystem::canonical(folder, ec);
    return ec ? file : real / file.filename();
}

bool Exists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

void SyncFolder(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// SQLite's journal checksum: pairs of 32-bit words, big- or little-endian as the header says.
void WalChecksum(bool bigEndian, const unsigned char* data, size_t size, uint32_t s[2]) {
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const unsigned char* w = data + i;
        uint32_t a = bigEndian ? Be32(w) : (uint32_t{w[3]} << 24 | uint32_t{w[2]} << 16 | uint32_t{w[1]} << 8 | w[0]);
        uint32_t b = bigEndian ? Be32(w + 4)
                               : (uint32_t{w[7]} << 24 | uint32_t{w[6]} << 16 | uint32_t{w[5]} << 8 | w[4]);
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

// SQLite reads a write-ahead journal up to its first bad frame and drops the
// rest without a word, committed changes and all. A torn last write after a
// kill is normal; damage is a bad header, or a bad frame followed by frames of
// the same journal that are intact. Returns what is damaged, or "" when
// nothing is proven (no journal, a torn tail, frames of an older journal).
std::string WalDamage(const std::filesystem::path& wal) {
    int fd = open(wal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return {};
    std::vector<unsigned char> bytes;
    unsigned char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) bytes.insert(bytes.end(), buf, buf + n);
    close(fd);
    constexpr size_t kHeader = 32, kFrameHeader = 24;
    if (bytes.size() < kHeader) return {};
    const unsigned char* h = bytes.data();
    const uint32_t magic = Be32(h);
    const uint32_t pageSize = Be32(h + 8);
    const bool bigEndian = (magic & 1) != 0;
    uint32_t sum[2] = {0, 0};
    WalChecksum(bigEndian, h, 24, sum);
    const bool headerOk = (magic & 0xFFFFFFFEu) == 0x377f0682u && Be32(h + 4) == 3007000u && pageSize >= 512 &&
                          pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 && sum[0] == Be32(h + 24) &&
                          sum[1] == Be32(h + 28);
    if (!headerOk) {
        // Shorter than a header and one smallest frame, nothing was ever committed in it.
        if (bytes.size() < kHeader + kFrameHeader + 512) return {};
        return "its header is damaged (" + std::to_string(bytes.size()) + " bytes)";
    }
    const size_t frameSize = kFrameHeader + pageSize;
    const size_t frames = (bytes.size() - kHeader) / frameSize;
    long firstBad = -1;
    for (size_t i = 0; i < frames; ++i) {
        const unsigned char* f = h + kHeader + i * frameSize;
        const bool current = std::memcmp(f + 8, h + 16, 8) == 0;
        // Checked against the sum its predecessor stored, so one bad frame does not hide the rest.
        uint32_t s[2] = {sum[0], sum[1]};
        WalChecksum(bigEndian, f, 8, s);
        WalChecksum(bigEndian, f + kFrameHeader, pageSize, s);
        const bool ok = current && Be32(f) != 0 && s[0] == Be32(f + 16) && s[1] == Be32(f + 20);
        if (firstBad < 0 && !ok && !current) return {};  // the end of this journal; older frames follow
        if (firstBad < 0 && !ok) firstBad = static_cast<long>(i);
        if (firstBad >= 0 && ok && static_cast<long>(i) > firstBad)
            return "frame " + std::to_string(firstBad + 1) + " of " + std::to_string(frames) +
                   " is damaged and frames after it are intact";
        sum[0] = Be32(f + 16);
        sum[1] = Be32(f + 20);
    }
    return {};
}

// Checks an open database is a store of ours: `noTables` when it holds nothing yet.
int CheckSchema(sqlite3* db, std::string& reason, bool& noTables) {
    std::vector<std::string> tables;
    std::vector<std::string> version;
    int rc;
    if ((rc = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", &tables)) != SQLITE_OK ||
        (rc = Query(db, "PRAGMA user_version", &version)) != SQLITE_OK) {
        reason = "cannot read the schema: " + Describe(db, rc);
        return rc;
    }
    noTables = tables.empty();
    if (noTables) return SQLITE_OK;
    std::vector<std::string> columns;
    bool hasPrefs = false;
    for (auto& t : tables) hasPrefs = hasPrefs || t == "prefs";
    if (hasPrefs &&
        (rc = Query(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", &columns)) != SQLITE_OK) {
        reason = "cannot read the schema: " + Describe(db, rc);
        return rc;
    }
    const std::string versionText = version.empty() ? std::string("?") : version[0];
    if (!hasPrefs)
        reason = "wrong schema: no prefs table";
    else if (columns != std::vector<std::string>{"key", "kind", "value"})
        reason = "wrong schema: unexpected prefs columns";
    else if (versionText != std::to_string(kSchemaVersion))
        reason = "wrong schema: unknown version " + versionText;
    return reason.empty() ? SQLITE_OK : SQLITE_FORMAT;
}

int IntegrityCheck(sqlite3* db, std::string& reason) {
    std::vector<std::string> rows;
    int rc = Query(db, "PRAGMA integrity_check", &rows);
    if (rc != SQLITE_OK) {
        reason = "cannot read: " + Describe(db, rc);
        return rc;
    }
    if (rows.size() != 1 || rows[0] != "ok") {
        reason = "integrity check failed: " + (rows.empty() ? std::string("no answer") : rows[0]);
        return SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

int OpenError(sqlite3* db, int rc) { return db ? sqlite3_extended_errcode(db) : rc; }

// The path as the path part of a file: URI.
std::string UriPath(const std::filesystem::path& file) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(file, ec);
    for (unsigned char c : (ec ? file : full).string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::unique_ptr<PreferencesStore>& InstanceSlot() {
    static std::unique_ptr<PreferencesStore> store;
    return store;
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

struct PreferencesStore::Statements {
    Stmt begin, commit, rollback, upsert, erase, clear;
};

// Makes the backups asked for, one at a time, on its own thread; the thread
// asking only sets a flag.
class PreferencesStore::BackupWorker {
public:
    explicit BackupWorker(std::filesystem::path file) : file_(std::move(file)), thread_([this] { Run(); }) {}
    ~BackupWorker() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    void Request() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            requested_ = true;
        }
        wake_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return !requested_ && !running_; });
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return requested_ || stop_; });
            if (!requested_) return;  // a copy asked for before the stop is still made
            requested_ = false;
            running_ = true;
            lock.unlock();
            PreferencesStore::WriteBackup(file_);
            lock.lock();
            running_ = false;
            idle_.notify_all();
        }
    }

    const std::filesystem::path file_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    bool requested_ = false, running_ = false, stop_ = false;
    std::thread thread_;  // last: starts once the rest is set up
};

PreferencesStore::PreferencesStore(std::filesystem::path file) : file_(std::move(file)) {
    if (OpenFile()) {
        // Values taken from the backup go into the file at once.
        if (HasPendingChanges()) Commit();
        return;
    }
    persistent_ = false;
    values_ = ReadWhatCan();
}

PreferencesStore::~PreferencesStore() {
    // A last try at quit: the fault may have cleared since the last retry.
    lastTry_ = {};
    if (!Flush(kCloseWait))
        spdlog::error("preferences {}: {} changes could not be saved at close", file_.string(),
                      pending_.size() + (deleteAll_ ? 1 : 0));
    if (commitsSinceBackup_ > 0 || !Exists(BackupOf(file_))) Backup();
    FinishBackup();
    backup_.reset();
    CloseDb();
}

std::filesystem::path PreferencesStore::BackupOf(const std::filesystem::path& file) {
    return file.string() + ".bak";
}

void PreferencesStore::Backup() {
    if (!db_ || keepOldBackup_) return;
#ifdef __EMSCRIPTEN__
    // The page has one thread (no worker can start there): the copy, of a
    // small file in memory, is made at once.
    WriteBackup(file_);
    commitsSinceBackup_ = 0;
    return;
#endif
    if (!backup_) backup_ = std::make_unique<BackupWorker>(file_);
    backup_->Request();
    commitsSinceBackup_ = 0;
}

void PreferencesStore::FinishBackup() {
    if (backup_) backup_->Wait();
}

bool PreferencesStore::WriteBackup(const std::filesystem::path& file) {
    const std::filesystem::path bak = BackupOf(file);
    const std::string tmp = OpenPath(bak).string() + ".tmp";
    // Always a new temporary: never one a crash left, never a planted link.
    unlink(tmp.c_str());
    unlink((tmp + "-journal").c_str());

    std::string error;
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    const std::string uri = "file:" + UriPath(OpenPath(file)) + "?mode=ro";
    int rc = sqlite3_open_v2(uri.c_str(), &src, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) error = "cannot open the file: " + Describe(src, rc);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(src, kBackupBusyTimeoutMs);
        rc = sqlite3_open_v2(tmp.c_str(), &dst, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                             nullptr);
        if (rc != SQLITE_OK) error = "cannot create " + tmp + ": " + Describe(dst, rc);
    }
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(dst, "main", src, "main");
        if (!copy) {
            rc = sqlite3_errcode(dst);
        } else {
            rc = sqlite3_backup_step(copy, -1);
            const int finish = sqlite3_backup_finish(copy);
            rc = rc == SQLITE_DONE ? finish : rc;
        }
        if (rc != SQLITE_OK) error = "cannot copy: " + Describe(dst, rc);
    }
    // The copy takes the file's journal mode; a backup stands alone.
    if (rc == SQLITE_OK && (rc = Query(dst, "PRAGMA journal_mode=DELETE")) != SQLITE_OK)
        error = "cannot set the copy's journal mode: " + Describe(dst, rc);
    sqlite3_close_v2(dst);
    sqlite3_close_v2(src);

    if (rc == SQLITE_OK) {
        ValueMap check;
        std::string reason;
        rc = ReadCopy(tmp, check, reason);
        if (rc != SQLITE_OK) error = "the copy failed its check: " + reason;
    }
    if (rc == SQLITE_OK && rename(tmp.c_str(), OpenPath(bak).c_str()) != 0) {
        rc = SQLITE_IOERR;
        error = "cannot rename " + tmp + ": " + std::strerror(errno);
    }
    if (rc != SQLITE_OK) {
        unlink(tmp.c_str());
        unlink((tmp + "-journal").c_str());
        spdlog::error("preferences {}: no backup made ({}); {} is kept as it was", file.string(), error, bak.string());
        return false;
    }
    SyncFolder(bak);
    return true;
}

int PreferencesStore::ReadCopy(const std::filesystem::path& file, ValueMap& out, std::string& reason) {
    out.clear();
    const std::string uri = "file:" + UriPath(OpenPath(file)) + "?mode=ro";
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        rc = OpenError(db, rc);
        reason = "cannot open: " + Describe(db, rc);
    } else {
        sqlite3_extended_result_codes(db, 1);
        bool noTables = false;
        size_t skipped = 0;
        if ((rc = IntegrityCheck(db, reason)) == SQLITE_OK && (rc = CheckSchema(db, reason, noTables)) == SQLITE_OK) {
            if (noTables) {
                reason = "it holds no preferences";
                rc = SQLITE_FORMAT;
            } else if ((rc = LoadRows(db, out, skipped)) != SQLITE_OK) {
                reason = "cannot read the table: " + Describe(db, rc);
            }
        }
    }
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) out.clear();
    return rc;
}

bool PreferencesStore::ReadBackup(ValueMap& out, const std::string& why) {
    const std::filesystem::path bak = BackupOf(file_);
    out.clear();
    if (!Exists(bak)) {
        spdlog::error("preferences {}: {}; no backup to start from, starting a fresh store", file_.string(), why);
        return false;
    }
    std::string reason;
    int rc = ReadCopy(bak, out, reason);
    if (rc == SQLITE_OK) {
        spdlog::error("preferences {}: {}; restored {} values from its backup {}", file_.string(), why, out.size(),
                      bak.string());
        return true;
    }
    // A backup that may be good once a passing fault clears must not be replaced by this run's copies.
    keepOldBackup_ = !SetAside(rc);
    spdlog::error("preferences {}: {}; its backup {} cannot be used either ({}); starting a fresh store{}",
                  file_.string(), why, bak.string(), reason,
                  keepOldBackup_ ? ", and the backup is left as it is" : "");
    return false;
}

bool PreferencesStore::OpenFile() {
    const bool retry = !persistent_;
    lastTry_ = std::chrono::steady_clock::now();
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::symlink_status(file_, ec);
    const bool existed = std::filesystem::exists(status);
    const bool empty = std::filesystem::is_regular_file(status) && std::filesystem::file_size(file_, ec) == 0 && !ec;
    ValueMap loaded;
    std::string reason;
    bool created = false;
    int rc = SQLITE_OK;
    // Looked at before SQLite opens the file, which would drop the damaged part for good.
    const std::string walDamage = retry || !existed ? std::string() : WalDamage(file_.string() + "-wal");
    if (!walDamage.empty()) {
        ValueMap probe;
        std::string why;
        if (ReadCopy(BackupOf(file_), probe, why) == SQLITE_OK) {
            rc = SQLITE_CORRUPT;
            reason = "its journal is damaged: " + walDamage;
        } else {
            // No good backup: what SQLite can read before the damage is the best there is.
            spdlog::error("preferences {}: its journal is damaged: {}; no backup to start from ({}), so the changes "
                          "after the damage are lost",
                          file_.string(), walDamage, why);
        }
    }
    if (rc == SQLITE_OK) rc = TryOpen(loaded, reason, created);
    bool fresh = false;
    if (rc != SQLITE_OK && SetAside(rc) && MoveAside(reason)) {
        fresh = true;
        reason.clear();
        loaded.clear();
        rc = TryOpen(loaded, reason, created);
    }
    if (rc == SQLITE_OK && !retry) {
        // A store lost at start-up is taken up again from its backup.
        std::string lost;
        if (fresh)
            lost = "the file was set aside";
        else if (created && empty)
            lost = "the file is empty (0 bytes)";
        else if (created && !existed && Exists(BackupOf(file_)))
            lost = "the file is missing";
        ValueMap saved;
        if (!lost.empty() && ReadBackup(saved, lost)) {
            restoredFromBackup_ = true;
            for (auto& [key, value] : saved) pending_.insert_or_assign(key, value);
            loaded = std::move(saved);
        }
    }
    if (rc != SQLITE_OK) {
        if (!retry)
            spdlog::error("preferences {}: {}; progress is not being saved: the game plays on a copy in memory only "
                          "and tries the file again every {} s",
                          file_.string(), reason, retryInterval_.count() / 1000.0);
        return false;
    }
    if (retry) {
        if (fresh) {
            // The file went bad while it was out of use: everything in memory goes into the fresh one.
            pending_.clear();
            for (auto& [key, value] : values_) pending_.emplace(key, value);
            deleteAll_ = false;
        } else {
            // The file is what was saved; what changed in memory since goes over it.
            if (deleteAll_) loaded.clear();
            for (auto& [key, value] : pending_) {
                if (value)
                    loaded.insert_or_assign(key, *value);
                else
                    loaded.erase(key);
            }
            values_ = std::move(loaded);
        }
        spdlog::info("preferences {}: the file can be used again; progress is being saved", file_.string());
    } else {
        values_ = std::move(loaded);
    }
    persistent_ = true;
    return true;
}

int PreferencesStore::TryOpen(ValueMap& loaded, std::string& reason, bool& created) {
    if (file_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    int rc = sqlite3_open_v2(OpenPath(file_).c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        rc = OpenError(db_, rc);
        reason = rc == SQLITE_CANTOPEN_SYMLINK ? std::string("it is a symbolic link, which is never followed")
                                               : "cannot open: " + Describe(db_, rc);
    } else {
        rc = Validate(reason, loaded, created);
    }
    if (rc != SQLITE_OK) CloseDb();
    return rc;
}

PreferencesStore::ValueMap PreferencesStore::ReadWhatCan() {
    // Read-only first, which sees the journal; then as an immutable file, which
    // needs no lock and no side file (a full disk, another process's lock).
    for (const char* how : {"mode=ro", "immutable=1"}) {
        const std::string uri = "file:" + UriPath(OpenPath(file_)) + "?" + how;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW,
                                 nullptr);
        ValueMap out;
        size_t skipped = 0;
        if (rc == SQLITE_OK) rc = LoadRows(db, out, skipped);
        sqlite3_close_v2(db);
        if (rc == SQLITE_OK) {
            if (!out.empty())
                spdlog::warn("preferences {}: read {} values from the file to play on", file_.string(), out.size());
            return out;
        }
    }
    // The file cannot be read at all: the last good copy is next best.
    ValueMap saved;
    std::string reason;
    if (Exists(BackupOf(file_)) && ReadCopy(BackupOf(file_), saved, reason) == SQLITE_OK) {
        spdlog::warn("preferences {}: read {} values from its backup to play on", file_.string(), saved.size());
        return saved;
    }
    return {};
}

bool PreferencesStore::RetryDue() {
    return std::chrono::steady_clock::now() - lastTry_ >= retryInterval_;
}

namespace {

// WAL with full syncs; only once the file is known to be ours.
int SetDurableJournal(sqlite3* db, const std::filesystem::path& file, std::string& reason) {
    std::vector<std::string> mode;
    int rc = Query(db, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) {
        reason = "cannot set the journal mode: " + Describe(db, rc);
        return rc;
    }
    // Some file systems cannot share memory for WAL; a rollback journal with
    // full syncs is just as durable, only slower.
    if (mode.empty() || mode[0] != "wal")
        spdlog::warn("preferences {}: WAL journal not available, using \"{}\"", file.string(),
                     mode.empty() ? "" : mode[0]);
    if ((rc = Query(db, "PRAGMA synchronous=FULL")) != SQLITE_OK) reason = "cannot set synchronous mode: " + Describe(db, rc);
    return rc;
}

int CreateTable(sqlite3* db, int schemaVersion, std::string& reason) {
    const std::string create =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "PRAGMA user_version = " + std::to_string(schemaVersion) + ";"
        "COMMIT;";
    int rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        reason = "cannot create the table: " + Describe(db, rc);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return rc;
}

}  // namespace

int PreferencesStore::Validate(std::string& reason, ValueMap& loaded, bool& created) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);
    loaded.clear();

    // The first read of the file is where a non-database shows up.
    int rc = IntegrityCheck(db_, reason);
    if (rc != SQLITE_OK) return rc;
    bool noTables = false;
    if ((rc = CheckSchema(db_, reason, noTables)) != SQLITE_OK) return rc;
    // Only now that the file is known to be ours may it be changed.
    if ((rc = SetDurableJournal(db_, file_, reason)) != SQLITE_OK) return rc;
    created = noTables;
    if (noTables && (rc = CreateTable(db_, kSchemaVersion, reason)) != SQLITE_OK) return rc;

    size_t skipped = 0;
    if ((rc = LoadRows(db_, loaded, skipped)) != SQLITE_OK) {
        loaded.clear();
        reason = "cannot read the table: " + Describe(db_, rc);
        return rc;
    }
    if (skipped > 0)
        spdlog::warn("preferences {}: skipped {} unreadable values; they read as their defaults", file_.string(),
                     skipped);
    if ((rc = PrepareStatements(reason)) != SQLITE_OK) loaded.clear();
    return rc;
}

int PreferencesStore::PrepareStatements(std::string& reason) {
    stmts_ = std::make_unique<Statements>();
    int rc = SQLITE_OK;
    if ((rc = Prepare(db_, "BEGIN IMMEDIATE", stmts_->begin)) != SQLITE_OK ||
        (rc = Prepare(db_, "COMMIT", stmts_->commit)) != SQLITE_OK ||
        (rc = Prepare(db_, "ROLLBACK", stmts_->rollback)) != SQLITE_OK ||
        (rc = Prepare(db_,
                      "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
                      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                      stmts_->upsert)) != SQLITE_OK ||
        (rc = Prepare(db_, "DELETE FROM prefs WHERE key = ?1", stmts_->erase)) != SQLITE_OK ||
        (rc = Prepare(db_, "DELETE FROM prefs", stmts_->clear)) != SQLITE_OK) {
        reason = "cannot prepare statements: " + Describe(db_, rc);
        stmts_.reset();
        return rc;
    }
    return SQLITE_OK;
}

int PreferencesStore::LoadRows(sqlite3* db, ValueMap& out, size_t& skipped) {
    Stmt select;
    int rc = Prepare(db, "SELECT key, kind, value FROM prefs", select);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* s = select.get();
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        int kind = sqlite3_column_int(s, 1);
        int type = sqlite3_column_type(s, 2);
        if (kind == kInt && type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(s, 2);
            if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) {
                out.emplace(std::move(key), static_cast<int32_t>(v));
                continue;
            }
        } else if (kind == kFloat && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
            out.emplace(std::move(key), static_cast<float>(sqlite3_column_double(s, 2)));
            continue;
        } else if (kind == kFloat && type == SQLITE_NULL) {
            // SQLite stores NaN as NULL.
            out.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (kind == kString && type == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 2));
            out.emplace(std::move(key), std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(s, 2))));
            continue;
        }
        ++skipped;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void PreferencesStore::CloseDb() {
    stmts_.reset();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

bool PreferencesStore::MoveAside(const std::string& reason) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The name itself: a link is moved, never what it points at.
    if (!Exists(file_)) return false;
    std::string base = file_.string() + ".corrupt-" + Timestamp();
    fs::path target = base;
    for (int n = 1; Exists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    fs::rename(file_, target, ec);
    if (ec) {
        if (!persistent_) return false;  // told once already
        spdlog::error("preferences {}: {}; cannot move it aside: {}", file_.string(), reason, ec.message());
        return false;
    }
    // A journal left by the bad file must not be replayed into the fresh one.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path side = file_.string() + suffix;
        if (Exists(side)) {
            fs::rename(side, target.string() + suffix, ec);
            if (ec) fs::remove(side, ec);
        }
    }
    fs::remove(file_.string() + "-shm", ec);
    spdlog::error("preferences {}: {}; moved aside to {}", file_.string(), reason, target.string());
    movedAside_ = target;
    return true;
}

int32_t PreferencesStore::GetInt(std::string_view key, int32_t defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int32_t* v = std::get_if<int32_t>(&it->second);
    return v ? *v : defaultValue;
}

float PreferencesStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : defaultValue;
}

std::string PreferencesStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* v = std::get_if<std::string>(&it->second)) return *v;
    return std::string(defaultValue);
}

void PreferencesStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void PreferencesStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void PreferencesStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

void PreferencesStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it == values_.end()) it = values_.emplace(std::string(key), Value{}).first;
    it->second = value;
    auto p = pending_.find(key);
    if (p == pending_.end()) p = pending_.emplace(std::string(key), std::nullopt).first;
    p->second = std::move(value);
}

bool PreferencesStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PreferencesStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    auto p = pending_.find(key);
    if (p == pending_.end())
        pending_.emplace(std::string(key), std::nullopt);
    else
        p->second.reset();
}

void PreferencesStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    deleteAll_ = true;
}

bool PreferencesStore::WriteChanges(std::string& error) {
    Statements& st = *stmts_;
    auto run = [&](sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) error = Describe(db_, rc);
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    };

    bool ok = run(st.begin.get());
    if (ok && deleteAll_) ok = run(st.clear.get());
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            sqlite3_bind_text(st.erase.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = run(st.erase.get());
            continue;
        }
        sqlite3_stmt* s = st.upsert.get();
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const Value& v = *it->second;
        if (const int32_t* i = std::get_if<int32_t>(&v)) {
            sqlite3_bind_int(s, 2, kInt);
            sqlite3_bind_int(s, 3, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            sqlite3_bind_int(s, 2, kFloat);
            if (std::isnan(*f))
                sqlite3_bind_null(s, 3);
            else
                sqlite3_bind_double(s, 3, static_cast<double>(*f));
        } else {
            const std::string& text = std::get<std::string>(v);
            sqlite3_bind_int(s, 2, kString);
            sqlite3_bind_text(s, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = run(s);
    }
    if (ok) ok = run(st.commit.get());
    if (!ok && !sqlite3_get_autocommit(db_)) {
        sqlite3_step(st.rollback.get());
        sqlite3_reset(st.rollback.get());
    }
    return ok;
}

bool PreferencesStore::Commit() {
    if (!HasPendingChanges()) return true;
    // Memory only: the failure was reported at open; the changes wait for the file.
    if (!db_ && !(RetryDue() && OpenFile())) return false;
    std::string error;
    if (WriteChanges(error)) {
        pending_.clear();
        deleteAll_ = false;
        if (commitFailing_) spdlog::info("preferences {}: committed again", file_.string());
        commitFailing_ = false;
        lastCommitError_.clear();
        if (++commitsSinceBackup_ >= kBackupEveryCommits) Backup();
        return true;
    }
    if (!commitFailing_ || error != lastCommitError_)
        spdlog::error("preferences {}: commit failed, keeping {} changes for the next commit: {}", file_.string(),
                      pending_.size() + (deleteAll_ ? 1 : 0), error);
    commitFailing_ = true;
    lastCommitError_ = error;
    return false;
}

bool PreferencesStore::Flush(std::chrono::milliseconds maxWait) {
    if (db_) sqlite3_busy_timeout(db_, static_cast<int>(maxWait.count()));
    const bool ok = Commit();
    if (db_) sqlite3_busy_timeout(db_, kFrameBusyTimeoutMs);
    return ok;
}

PreferencesStore& PreferencesStore::Open(const std::filesystem::path& file) {
    InstanceSlot().reset();
    InstanceSlot() = std::make_unique<PreferencesStore>(file);
    return *InstanceSlot();
}

PreferencesStore& PreferencesStore::Instance() {
    if (!InstanceSlot()) {
        DataFolder folder = DataFolder::Current();
        try {
            folder.Ensure();
        } catch (const std::exception& e) {
            spdlog::error("{}", e.what());
        }
        InstanceSlot() = std::make_unique<PreferencesStore>(folder.root() / kFileName);
    }
    return *InstanceSlot();
}

bool PreferencesStore::HasInstance() { return InstanceSlot() != nullptr; }

void PreferencesStore::CloseInstance() { InstanceSlot().reset(); }

}  // namespace engine
