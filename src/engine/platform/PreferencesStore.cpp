#include "engine/platform/PreferencesStore.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <vector>

#include <spdlog/spdlog.h>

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
// Another process holding the write lock would stall a frame for this long at most.
constexpr int kBusyTimeoutMs = 100;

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

PreferencesStore::PreferencesStore(std::filesystem::path file) : file_(std::move(file)) {
    if (OpenFile()) return;
    persistent_ = false;
    values_ = ReadWhatCan();
}

PreferencesStore::~PreferencesStore() {
    // A last try at quit: the fault may have cleared since the last retry.
    lastTry_ = {};
    Commit();
    CloseDb();
}

bool PreferencesStore::OpenFile() {
    const bool retry = !persistent_;
    lastTry_ = std::chrono::steady_clock::now();
    ValueMap loaded;
    std::string reason;
    int rc = TryOpen(loaded, reason);
    bool fresh = false;
    if (rc != SQLITE_OK && ProvenBad(rc) && MoveAside(reason)) {
        fresh = true;
        reason.clear();
        loaded.clear();
        rc = TryOpen(loaded, reason);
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

int PreferencesStore::TryOpen(ValueMap& loaded, std::string& reason) {
    if (file_.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file_.parent_path(), ec);
    }
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        reason = "cannot open: " + Describe(db_, rc);
    else
        rc = Validate(reason, loaded);
    if (rc != SQLITE_OK) CloseDb();
    return rc;
}

PreferencesStore::ValueMap PreferencesStore::ReadWhatCan() const {
    // Read-only first, which sees the journal; then as an immutable file, which
    // needs no lock and no side file (a full disk, another process's lock).
    for (const char* how : {"mode=ro", "immutable=1"}) {
        const std::string uri = "file:" + UriPath(file_) + "?" + how;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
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
    return {};
}

bool PreferencesStore::RetryDue() {
    return std::chrono::steady_clock::now() - lastTry_ >= retryInterval_;
}

int PreferencesStore::Validate(std::string& reason, ValueMap& loaded) {
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    loaded.clear();

    // The first read of the file is where a non-database shows up.
    std::vector<std::string> rows;
    int rc = Query(db_, "PRAGMA integrity_check", &rows);
    if (rc != SQLITE_OK) {
        reason = "cannot read: " + Describe(db_, rc);
        return rc;
    }
    if (rows.size() != 1 || rows[0] != "ok") {
        reason = "integrity check failed: " + (rows.empty() ? std::string("no answer") : rows[0]);
        return SQLITE_CORRUPT;
    }

    std::vector<std::string> tables;
    std::vector<std::string> version;
    if ((rc = Query(db_, "SELECT name FROM sqlite_schema WHERE type = 'table'", &tables)) != SQLITE_OK ||
        (rc = Query(db_, "PRAGMA user_version", &version)) != SQLITE_OK) {
        reason = "cannot read the schema: " + Describe(db_, rc);
        return rc;
    }
    if (!tables.empty()) {
        std::vector<std::string> columns;
        bool hasPrefs = false;
        for (auto& t : tables) hasPrefs = hasPrefs || t == "prefs";
        if (hasPrefs && (rc = Query(db_, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", &columns)) !=
                            SQLITE_OK) {
            reason = "cannot read the schema: " + Describe(db_, rc);
            return rc;
        }
        const std::string versionText = version.empty() ? std::string("?") : version[0];
        if (!hasPrefs)
            reason = "wrong schema: no prefs table";
        else if (columns != std::vector<std::string>{"key", "kind", "value"})
            reason = "wrong schema: unexpected prefs columns";
        else if (versionText != std::to_string(kSchemaVersion))
            reason = "wrong schema: unknown version " + versionText;
        if (!reason.empty()) return SQLITE_FORMAT;
    }

    // Only now that the file is known to be ours may it be changed.
    std::vector<std::string> mode;
    rc = Query(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) {
        reason = "cannot set the journal mode: " + Describe(db_, rc);
        return rc;
    }
    // Some file systems cannot share memory for WAL; a rollback journal with
    // full syncs is just as durable, only slower.
    if (mode.empty() || mode[0] != "wal")
        spdlog::warn("preferences {}: WAL journal not available, using \"{}\"", file_.string(),
                     mode.empty() ? "" : mode[0]);
    if ((rc = Query(db_, "PRAGMA synchronous=FULL")) != SQLITE_OK) {
        reason = "cannot set synchronous mode: " + Describe(db_, rc);
        return rc;
    }
    if (tables.empty()) {
        const std::string create =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";"
            "COMMIT;";
        rc = sqlite3_exec(db_, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            reason = "cannot create the table: " + Describe(db_, rc);
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return rc;
        }
    }

    size_t skipped = 0;
    if ((rc = LoadRows(db_, loaded, skipped)) != SQLITE_OK) {
        loaded.clear();
        reason = "cannot read the table: " + Describe(db_, rc);
        return rc;
    }
    if (skipped > 0)
        spdlog::warn("preferences {}: skipped {} unreadable values; they read as their defaults", file_.string(),
                     skipped);

    stmts_ = std::make_unique<Statements>();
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
        loaded.clear();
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
    if (!fs::exists(file_, ec)) return false;
    std::string base = file_.string() + ".corrupt-" + Timestamp();
    fs::path target = base;
    for (int n = 1; fs::exists(target, ec) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    fs::rename(file_, target, ec);
    if (ec) {
        if (!persistent_) return false;  // told once already
        spdlog::error("preferences {}: {}; cannot move it aside: {}", file_.string(), reason, ec.message());
        return false;
    }
    // A journal left by the bad file must not be replayed into the fresh one.
    for (const char* suffix : {"-wal", "-journal"}) {
        fs::path side = file_.string() + suffix;
        if (fs::exists(side, ec)) {
            fs::rename(side, target.string() + suffix, ec);
            if (ec) fs::remove(side, ec);
        }
    }
    fs::remove(file_.string() + "-shm", ec);
    spdlog::error("preferences {}: {}; moved aside to {} and started a fresh store", file_.string(), reason,
                  target.string());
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
        return true;
    }
    if (!commitFailing_ || error != lastCommitError_)
        spdlog::error("preferences {}: commit failed, keeping {} changes for the next commit: {}", file_.string(),
                      pending_.size() + (deleteAll_ ? 1 : 0), error);
    commitFailing_ = true;
    lastCommitError_ = error;
    return false;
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
