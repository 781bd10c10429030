#include "engine/platform/PreferencesStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <variant>

#include "TempDir.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine {
namespace {

using Value = std::variant<int32_t, float, std::string>;

void Write(PreferencesStore& store, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v))
        store.SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&v))
        store.SetFloat(key, *f);
    else
        store.SetString(key, std::get<std::string>(v));
}

// The value read back with the type it was written with.
::testing::AssertionResult ReadsAs(const PreferencesStore& store, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int32_t>(&v)) {
        int32_t got = store.GetInt(key, *i == 12345 ? 0 : 12345);
        if (got == *i) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "int " << got << " instead of " << *i;
    }
    if (auto* f = std::get_if<float>(&v)) {
        float got = store.GetFloat(key, 12345.0f);
        bool same = std::isnan(*f) ? std::isnan(got) : (got == *f && std::signbit(got) == std::signbit(*f));
        if (same) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "float " << got << " instead of " << *f;
    }
    std::string got = store.GetString(key, "<default>");
    if (got == std::get<std::string>(v)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "string \"" << got << "\"";
}

struct TypedCase {
    const char* name;
    std::string key;
    Value value;
};

const TypedCase kTypedCases[] = {
    {"IntZero", "key_playerCoin", int32_t{0}},
    {"IntNegative", "key_keyNum", int32_t{-3}},
    {"IntMax", "big", std::numeric_limits<int32_t>::max()},
    {"IntMin", "small", std::numeric_limits<int32_t>::min()},
    {"Float", "key_InterstitialVideoAdTime", 12.75f},
    {"FloatTiny", "tiny", std::numeric_limits<float>::denorm_min()},
    {"FloatNegativeZero", "negzero", -0.0f},
    {"FloatInfinity", "inf", std::numeric_limits<float>::infinity()},
    {"FloatNaN", "nan", std::numeric_limits<float>::quiet_NaN()},
    {"StringEmpty", "key_boxItemId", std::string()},
    {"StringChinese", "key_AdTime", std::string("2026年12月22日 19:41:57")},
    {"StringWithNul", "nul", std::string("a\0b", 3)},
    {"StringLong", "long", std::string(100000, 'x')},
    // Keys are outside input: they must never reach the SQL text.
    {"KeyLikeSql", "'); DROP TABLE prefs; --", int32_t{7}},
    {"KeyEmpty", "", std::string("empty key")},
    {"KeyWithNul", std::string("k\0ey", 4), 9.5f},
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class PreferencesTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(PreferencesTyped, DefaultThenValueThenSameAfterReopen) {
    const TypedCase& c = GetParam();
    test::TempDir tmp;
    {
        PreferencesStore store(tmp / "prefs.db");
        EXPECT_FALSE(store.HasKey(c.key));
        EXPECT_EQ(store.GetInt(c.key, 11), 11);
        EXPECT_EQ(store.GetFloat(c.key, 2.5f), 2.5f);
        EXPECT_EQ(store.GetString(c.key, "fallback"), "fallback");

        Write(store, c.key, c.value);
        EXPECT_TRUE(store.HasKey(c.key));
        EXPECT_TRUE(ReadsAs(store, c.key, c.value));
        ASSERT_TRUE(store.Commit());
        EXPECT_FALSE(store.HasPendingChanges());
    }
    PreferencesStore reopened(tmp / "prefs.db");
    EXPECT_TRUE(reopened.persistent());
    EXPECT_FALSE(reopened.movedAside());
    EXPECT_TRUE(reopened.HasKey(c.key));
    EXPECT_TRUE(ReadsAs(reopened, c.key, c.value));
}

TEST_P(PreferencesTyped, ReadingWithAnotherTypeGivesTheDefault) {
    const TypedCase& c = GetParam();
    test::TempDir tmp;
    for (int pass = 0; pass < 2; ++pass) {
        PreferencesStore store(tmp / "prefs.db");
        if (pass == 0) Write(store, c.key, c.value);  // pass 1 reads what pass 0 left on disk
        if (!std::holds_alternative<int32_t>(c.value)) {
            EXPECT_EQ(store.GetInt(c.key, -77), -77);
        }
        if (!std::holds_alternative<float>(c.value)) {
            EXPECT_EQ(store.GetFloat(c.key, -7.5f), -7.5f);
        }
        if (!std::holds_alternative<std::string>(c.value)) {
            EXPECT_EQ(store.GetString(c.key, "dflt"), "dflt");
        }
        EXPECT_TRUE(ReadsAs(store, c.key, c.value));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, PreferencesTyped, ::testing::ValuesIn(kTypedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Preferences, UnwrittenKeysReadAsZeroOrEmptyByDefault) {
    test::TempDir tmp;
    PreferencesStore store(tmp / "prefs.db");
    EXPECT_EQ(store.GetInt("key_CurCountLevel"), 0);
    EXPECT_EQ(store.GetFloat("key_allMonetary"), 0.0f);
    EXPECT_EQ(store.GetString("key_boxItemId"), "");
}

TEST(Preferences, WritingAnotherTypeReplacesTheValue) {
    test::TempDir tmp;
    {
        PreferencesStore store(tmp / "prefs.db");
        store.SetInt("k", 1);
        store.Commit();
        store.SetString("k", "now text");
        EXPECT_EQ(store.GetInt("k", -1), -1);
        store.Commit();
    }
    PreferencesStore store(tmp / "prefs.db");
    EXPECT_EQ(store.GetString("k"), "now text");
    EXPECT_EQ(store.GetInt("k", -1), -1);
}

TEST(Preferences, DeletionsAreCommittedToo) {
    test::TempDir tmp;
    {
        PreferencesStore store(tmp / "prefs.db");
        store.SetInt("a", 1);
        store.SetInt("b", 2);
        store.SetInt("c", 3);
        store.Commit();
        store.DeleteKey("a");
        EXPECT_FALSE(store.HasKey("a"));
        store.Commit();
    }
    {
        PreferencesStore store(tmp / "prefs.db");
        EXPECT_FALSE(store.HasKey("a"));
        EXPECT_EQ(store.GetInt("b"), 2);
        // Cleared and refilled before one commit: only the refill remains.
        store.DeleteAll();
        store.SetInt("d", 4);
        EXPECT_FALSE(store.HasKey("b"));
        store.Commit();
    }
    PreferencesStore store(tmp / "prefs.db");
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("d"), 4);
}

TEST(Preferences, ClosingCommitsWhatIsPending) {
    test::TempDir tmp;
    {
        PreferencesStore store(tmp / "prefs.db");
        store.SetInt("key_newPlayer", 1);
        EXPECT_TRUE(store.HasPendingChanges());
    }
    PreferencesStore store(tmp / "prefs.db");
    EXPECT_EQ(store.GetInt("key_newPlayer"), 1);
}

// The child sets values, commits, changes more without committing, and dies by
// SIGKILL: no destructor, no atexit, no flush. Only the commit may count.
TEST(PreferencesCrash, CommittedValuesSurviveKill9AndUncommittedOnesDoNot) {
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        PreferencesStore store(file);
        store.SetInt("key_playerCoin", 250);
        store.SetString("key_boxItemId", "1003");
        if (!store.Commit()) _exit(3);
        store.SetInt("key_playerCoin", 999);
        store.SetInt("uncommitted", 1);
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    PreferencesStore store(file);
    EXPECT_FALSE(store.movedAside());
    EXPECT_EQ(store.GetInt("key_playerCoin"), 250);
    EXPECT_EQ(store.GetString("key_boxItemId"), "1003");
    EXPECT_FALSE(store.HasKey("uncommitted"));
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
    for (auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void Sql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::string Garbage(size_t size) {
    std::mt19937 rng(1234);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
}

struct BadFileCase {
    const char* name;
    // Leaves a bad file at the path.
    void (*make)(const std::filesystem::path& file);
};

const BadFileCase kBadFiles[] = {
    {"RandomBytes", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << Garbage(8192); }},
    {"ShortText", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << "not a database\n"; }},
    {"OtherTables", [](const std::filesystem::path& f) { Sql(f, "CREATE TABLE scores(id INTEGER, points INTEGER);"); }},
    {"PrefsWithOtherColumns",
     [](const std::filesystem::path& f) { Sql(f, "CREATE TABLE prefs(k TEXT, v TEXT); PRAGMA user_version = 1;"); }},
    {"UnknownSchemaVersion",
     [](const std::filesystem::path& f) {
         Sql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                "PRAGMA user_version = 7;");
     }},
    {"DamagedPages",
     [](const std::filesystem::path& f) {
         {
             PreferencesStore store(f);
             for (int i = 0; i < 400; ++i) store.SetString("key_" + std::to_string(i), std::string(200, 'v'));
             store.Commit();
         }
         // No last-good copy here: this is about a bad file on its own.
         std::filesystem::remove(PreferencesStore::BackupOf(f));
         // Keep the header (page 1) intact so it still looks like a database.
         std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
         io.seekp(4096);
         io << Garbage(3 * 4096);
     }},
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class PreferencesBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(PreferencesBadFile, IsMovedAsideAndAFreshStoreStarts) {
    Log::Init(true);
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    GetParam().make(file);
    const std::string original = ReadAll(file);
    Log::ClearCaptured();

    {
        PreferencesStore store(file);
        ASSERT_TRUE(store.movedAside());
        EXPECT_TRUE(store.persistent());
        EXPECT_EQ(store.movedAside()->parent_path(), tmp.path());
        EXPECT_EQ(store.movedAside()->filename().string().rfind("prefs.db.corrupt-", 0), 0u)
            << store.movedAside()->filename();
        // Kept as it was, for a look later.
        EXPECT_TRUE(ReadAll(*store.movedAside()) == original);
        EXPECT_TRUE(Contains(Log::TakeCaptured(), "moved aside"));

        EXPECT_FALSE(store.HasKey("key_0"));
        store.SetInt("key_playerCoin", 5);
        EXPECT_TRUE(store.Commit());
    }
    PreferencesStore reopened(file);
    EXPECT_FALSE(reopened.movedAside());
    EXPECT_EQ(reopened.GetInt("key_playerCoin"), 5);
}

INSTANTIATE_TEST_SUITE_P(Files, PreferencesBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Preferences, AnEmptyFileIsAFreshStoreNotABadOne) {
    Log::Init(true);
    test::TempDir tmp;
    std::ofstream(tmp / "prefs.db").close();
    Log::ClearCaptured();
    PreferencesStore store(tmp / "prefs.db");
    EXPECT_TRUE(Contains(Log::TakeCaptured(), "the file is empty (0 bytes); no backup to start from"));
    EXPECT_FALSE(store.movedAside());
    store.SetInt("a", 1);
    EXPECT_TRUE(store.Commit());
}

TEST(Preferences, AFileThatCannotBeCreatedLeavesAMemoryOnlyStore) {
    Log::Init(true);
    test::TempDir tmp;
    tmp.Write("blocker", "a regular file where a folder should be");
    Log::ClearCaptured();
    PreferencesStore store(tmp / "blocker" / "prefs.db");
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(Contains(Log::TakeCaptured(), "memory only"));
    store.SetInt("a", 3);
    EXPECT_EQ(store.GetInt("a"), 3);
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(store.HasPendingChanges());

    // Once the folder can be made the file is tried again, and what changed meanwhile is written.
    std::filesystem::remove(tmp / "blocker");
    store.SetRetryInterval(std::chrono::milliseconds(0));
    EXPECT_TRUE(store.Commit());
    EXPECT_TRUE(store.persistent());
    PreferencesStore reopened(tmp / "blocker" / "prefs.db");
    EXPECT_EQ(reopened.GetInt("a"), 3);
}

// A storage fault at start-up, applied to a file holding a player's progress
// (and its backup, as every quit leaves one), and what the player keeps: while
// it lasts (in memory), and in the file once it has cleared. Only a file SQLite
// proves bad is set aside; the backup stands in for it.
struct StorageFault {
    const char* name;
    // Applies the fault to the file; returns what lifts it.
    std::function<std::function<void()>(const std::filesystem::path& file)> apply;
    bool passing;        // not the file's own fault: kept in place, retried
    bool setAside;       // proven bad: renamed aside, started again from the backup
    const char* said;    // the line the log has for it
    bool dropsRoot = false;  // a permission fault root does not see: played as another user
};

// Every write to a file fails, reads still work: a full disk, as a process sees it.
std::function<void()> FillDisk(const std::filesystem::path&) {
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit full = old;
    full.rlim_cur = 0;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &full);
    return [old, oldHandler] {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
    };
}

// Another game's connection holding the database with an exclusive lock.
std::function<void()> LockExclusively(const std::filesystem::path& file) {
    sqlite3* other = nullptr;
    sqlite3_open(file.c_str(), &other);
    sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; INSERT INTO prefs VALUES('other', 0, 1);",
                 nullptr, nullptr, nullptr);
    return [other] {
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    };
}

std::function<void()> ChangeMode(const std::filesystem::path& path, mode_t mode) {
    struct stat st {};
    stat(path.c_str(), &st);
    chmod(path.c_str(), mode);
    return [path, st] { chmod(path.c_str(), st.st_mode & 07777); };
}

std::function<void()> Nothing() {
    return [] {};
}

void Overwrite(const std::filesystem::path& f, std::streamoff at, const std::string& bytes) {
    std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at);
    io.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

const char* const kProgressRows =
    "INSERT INTO prefs VALUES('key_playerCoin', 0, 1400), ('key_CurCountLevel', 0, 12),"
    "('key_playerCurSkin', 0, 1003), ('key_hadSkins', 0, 4);";

// The progress only in the write-ahead journal, as after a kill before the
// first checkpoint, and one byte of the journal's first frame flipped.
std::function<void()> DamageJournal(const std::filesystem::path& f) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(f.string() + suffix);
    sqlite3* db = nullptr;
    sqlite3_open(f.c_str(), &db);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    const std::string sql =
        std::string("PRAGMA journal_mode=WAL; BEGIN;"
                    "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
                    "PRAGMA user_version = 1;") +
        kProgressRows + "COMMIT; INSERT INTO prefs VALUES('later', 0, 1);";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::filesystem::path wal = f.string() + "-wal";
    EXPECT_GE(std::filesystem::file_size(wal), 32u + 3 * (24 + 4096)) << "the progress should be in the journal";
    std::string page = ReadAll(wal).substr(32 + 24 + 200, 1);
    page[0] = static_cast<char>(page[0] ^ 0x20);
    Overwrite(wal, 32 + 24 + 200, page);
    return [] {};
}

const StorageFault kStorageFaults[] = {
    {"FullDisk", FillDisk, true, false, "progress is not being saved"},
    {"LockedByAnotherConnection", LockExclusively, true, false, "progress is not being saved"},
    {"FolderInPlaceOfTheFile",
     [](const std::filesystem::path& f) -> std::function<void()> {
         // The file is elsewhere for a while and a folder stands at its name.
         const std::filesystem::path away = f.string() + ".away";
         std::filesystem::rename(f, away);
         std::filesystem::create_directory(f);
         return [f, away] {
             std::filesystem::remove_all(f);
             std::filesystem::rename(away, f);
         };
     },
     true, false, "read 4 values from its backup to play on"},
    {"UnreadableFile", [](const std::filesystem::path& f) { return ChangeMode(f, 0); }, true, false,
     "read 4 values from its backup to play on", true},
    {"ReadOnlyFolder", [](const std::filesystem::path& f) { return ChangeMode(f.parent_path(), 0555); }, true, false,
     "progress is not being saved", true},
    {"CorruptFile",
     [](const std::filesystem::path& f) {
         std::ofstream(f, std::ios::binary | std::ios::trunc) << Garbage(8192);
         return Nothing();
     },
     false, true, "restored 4 values from its backup"},
    {"Zeros",
     [](const std::filesystem::path& f) {
         Overwrite(f, 0, std::string(std::filesystem::file_size(f), '\0'));
         return Nothing();
     },
     false, true, "restored 4 values from its backup"},
    {"Truncated",
     [](const std::filesystem::path& f) {
         std::filesystem::resize_file(f, 4096 + 100);
         return Nothing();
     },
     false, true, "restored 4 values from its backup"},
    {"OneFlippedByte",
     [](const std::filesystem::path& f) {
         // The type byte of the page holding the values.
         std::string b = ReadAll(f).substr(4096, 1);
         b[0] = static_cast<char>(b[0] ^ 0x01);
         Overwrite(f, 4096, b);
         return Nothing();
     },
     false, true, "restored 4 values from its backup"},
    {"CorruptJournal", DamageJournal, false, true, "its journal is damaged: frame 1 of"},
    {"ZeroByteFile",
     [](const std::filesystem::path& f) {
         std::filesystem::resize_file(f, 0);
         return Nothing();
     },
     false, false, "the file is empty (0 bytes); restored 4 values from its backup"},
};

void PrintTo(const StorageFault& c, std::ostream* os) { *os << c.name; }

// Reads a value from a store file directly (the backup), -1 when absent or unreadable.
int RawInt(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    int out = -1;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(s, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int(s, 0);
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return out;
}

::testing::AssertionResult KeepsProgress(const PreferencesStore& store, int coins) {
    const int got[] = {store.GetInt("key_playerCoin"), store.GetInt("key_CurCountLevel"),
                       store.GetInt("key_playerCurSkin"), store.GetInt("key_hadSkins")};
    if (got[0] == coins && got[1] == 12 && got[2] == 1003 && got[3] == 4) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "coins " << got[0] << ", level " << got[1] << ", skin " << got[2]
                                         << ", owned " << got[3];
}

class PreferencesStorageFault : public ::testing::TestWithParam<StorageFault> {
protected:
    void Play(const std::filesystem::path& file);
};

void PreferencesStorageFault::Play(const std::filesystem::path& file) {
    const StorageFault& fault = GetParam();
    {
        PreferencesStore store(file);
        store.SetInt("key_playerCoin", 1400);
        store.SetInt("key_CurCountLevel", 12);
        store.SetInt("key_playerCurSkin", 1003);
        store.SetInt("key_hadSkins", 4);
        ASSERT_TRUE(store.Commit());
    }
    ASSERT_EQ(RawInt(PreferencesStore::BackupOf(file), "key_playerCoin"), 1400) << "quitting leaves a backup";
    Log::ClearCaptured();

    std::function<void()> lift = fault.apply(file);
    {
        PreferencesStore store(file);
        std::vector<std::string> lines = Log::TakeCaptured();
        EXPECT_TRUE(Contains(lines, fault.said)) << ::testing::PrintToString(lines);
        EXPECT_EQ(store.movedAside().has_value(), fault.setAside);
        EXPECT_EQ(store.persistent(), !fault.passing);
        // The player keeps coins, level and skins while the fault lasts.
        EXPECT_TRUE(KeepsProgress(store, 1400));

        store.SetInt("key_playerCoin", 1500);
        for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(store.Commit(), !fault.passing);
        if (fault.passing) {
            for (auto& l : Log::TakeCaptured()) lines.push_back(l);
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return Contains({l}, "progress is not being saved"); }),
                      1);
            // Nothing is copied over the last good backup while the file cannot be used.
            store.Backup();
            store.FinishBackup();
            EXPECT_EQ(RawInt(PreferencesStore::BackupOf(file), "key_playerCoin"), 1400);
        }

        lift();
        lift = [] {};
        // The next commit after the retry interval opens the file and writes the change made meanwhile.
        store.SetRetryInterval(std::chrono::milliseconds(0));
        EXPECT_TRUE(store.Commit());
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(KeepsProgress(store, 1500));
    }
    lift();

    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    // What was set aside is kept as it was, for a look later.
    if (fault.setAside) {
        std::error_code ec;
        bool kept = false;
        for (auto& e : std::filesystem::directory_iterator(file.parent_path(), ec))
            kept = kept || e.path().filename().string().rfind("prefs.db.corrupt-", 0) == 0;
        EXPECT_TRUE(kept);
    }
    PreferencesStore reopened(file);
    EXPECT_FALSE(reopened.movedAside());
    EXPECT_TRUE(KeepsProgress(reopened, 1500));
    EXPECT_FALSE(reopened.HasKey("other"));
    EXPECT_EQ(RawInt(PreferencesStore::BackupOf(file), "key_playerCoin"), 1500);
}

TEST_P(PreferencesStorageFault, KeepsWhatThePlayerHas) {
    Log::Init(true);
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    if (!GetParam().dropsRoot || geteuid() != 0) {
        Play(file);
        return;
    }
    // Root is not refused by file modes: the same play as an ordinary user.
    ASSERT_EQ(chown(tmp.path().c_str(), 65534, 65534), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        Play(file);
        _exit(HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the case failed as user 65534 (see above)";
}

INSTANTIATE_TEST_SUITE_P(Faults, PreferencesStorageFault, ::testing::ValuesIn(kStorageFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Another connection holding the write lock makes the commit fail the way a
// full or read-only disk would: nothing written, the changes kept.
TEST(Preferences, AFailedCommitKeepsTheChangesForTheNextOne) {
    Log::Init(true);
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    PreferencesStore store(file);
    store.SetInt("first", 1);
    ASSERT_TRUE(store.Commit());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    Log::ClearCaptured();
    store.SetInt("key_playerCoin", 40);
    store.DeleteKey("first");
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(store.GetInt("key_playerCoin"), 40);
    EXPECT_TRUE(Contains(Log::TakeCaptured(), "commit failed"));
    // The same failure again is not logged again.
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(Contains(Log::TakeCaptured(), "commit failed"));

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(store.Commit());
    EXPECT_FALSE(store.HasPendingChanges());

    PreferencesStore again(file);
    EXPECT_EQ(again.GetInt("key_playerCoin"), 40);
    EXPECT_FALSE(again.HasKey("first"));
}

TEST(PreferencesBackup, IsMadeEveryFewCommitsAndAtClose) {
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    const std::filesystem::path bak = PreferencesStore::BackupOf(file);
    {
        PreferencesStore store(file);
        for (int i = 1; i < PreferencesStore::kBackupEveryCommits; ++i) {
            store.SetInt("key_playerCoin", i);
            ASSERT_TRUE(store.Commit());
        }
        store.FinishBackup();
        EXPECT_FALSE(std::filesystem::exists(bak));
        store.SetInt("key_playerCoin", 1400);
        ASSERT_TRUE(store.Commit());
        store.FinishBackup();
        EXPECT_EQ(RawInt(bak, "key_playerCoin"), 1400);
        store.SetInt("key_playerCoin", 1401);
    }
    EXPECT_EQ(RawInt(bak, "key_playerCoin"), 1401);
    // A file of its own: no journal beside it, nothing left of the temporary.
    EXPECT_EQ(ReadAll(bak)[18], 1);
    EXPECT_FALSE(std::filesystem::exists(bak.string() + ".tmp"));
    EXPECT_FALSE(std::filesystem::exists(bak.string() + "-wal"));
}

TEST(PreferencesBackup, ACopyThatFailsItsCheckNeverReplacesTheBackup) {
    Log::Init(true);
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    const std::filesystem::path bak = PreferencesStore::BackupOf(file);
    PreferencesStore store(file);
    for (int i = 0; i < 400; ++i) store.SetString("key_" + std::to_string(i), std::string(200, 'v'));
    store.SetInt("key_playerCoin", 1400);
    ASSERT_TRUE(store.Commit());
    store.Backup();
    store.FinishBackup();
    const std::string good = ReadAll(bak);
    ASSERT_EQ(RawInt(bak, "key_playerCoin"), 1400);

    // Everything into the file itself, then pages of it damaged behind the store's back.
    Sql(file, "PRAGMA wal_checkpoint(TRUNCATE)");
    Overwrite(file, 2 * 4096, Garbage(3 * 4096));
    Log::ClearCaptured();
    store.Backup();
    store.FinishBackup();
    EXPECT_TRUE(ReadAll(bak) == good);
    EXPECT_TRUE(Contains(Log::TakeCaptured(), "the copy failed its check"));
    EXPECT_FALSE(std::filesystem::exists(bak.string() + ".tmp"));
}

// Links planted in the data folder, pointing at files outside it: none is
// written through, and the player's progress comes back from the backup.
TEST(Preferences, ALinkPlantedInTheFolderIsNeverFollowed) {
    Log::Init(true);
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "data" / "prefs.db";
    const std::filesystem::path bak = PreferencesStore::BackupOf(file);
    const std::string precious = "someone else's file";
    for (const char* name : {"outside/victim.db", "outside/victim.tmp", "outside/victim.bak", "outside/victim.wal"})
        tmp.Write(name, precious);
    {
        PreferencesStore store(file);
        store.SetInt("key_playerCoin", 1400);
    }
    auto untouched = [&] {
        for (const char* name : {"victim.db", "victim.tmp", "victim.bak", "victim.wal"})
            EXPECT_EQ(ReadAll(tmp / "outside" / name), precious) << name;
    };

    // The store's own name and the backup's temporary.
    std::filesystem::remove(file);
    std::filesystem::create_symlink(tmp / "outside" / "victim.db", file);
    std::filesystem::create_symlink(tmp / "outside" / "victim.tmp", bak.string() + ".tmp");
    {
        PreferencesStore store(file);
        EXPECT_TRUE(store.persistent());
        EXPECT_TRUE(store.movedAside());
        EXPECT_TRUE(store.restoredFromBackup());
        EXPECT_EQ(store.GetInt("key_playerCoin"), 1400);
        store.SetInt("key_playerCoin", 1500);
    }
    untouched();
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file)));
    EXPECT_EQ(RawInt(bak, "key_playerCoin"), 1500);

    // The backup's own name: replaced by a new copy, never written through.
    std::filesystem::rename(bak, tmp / "kept.bak");
    std::filesystem::create_symlink(tmp / "outside" / "victim.bak", bak);
    {
        PreferencesStore store(file);
        EXPECT_FALSE(store.movedAside());
        store.SetInt("key_playerCoin", 1600);
    }
    untouched();
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(bak)));
    EXPECT_EQ(RawInt(bak, "key_playerCoin"), 1600);

    // The journal's name: the file is not used while the link stands, and nothing goes through it.
    std::filesystem::create_symlink(tmp / "outside" / "victim.wal", file.string() + "-wal");
    {
        PreferencesStore store(file);
        EXPECT_FALSE(store.persistent());
        EXPECT_EQ(store.GetInt("key_playerCoin"), 1600);
        store.SetInt("key_playerCoin", 1700);
    }
    untouched();

    // A data folder reached through a link is the player's own choice and works as any other.
    std::filesystem::remove(file.string() + "-wal");
    std::filesystem::create_directory_symlink(tmp / "data", tmp / "linked");
    {
        PreferencesStore store(tmp / "linked" / "prefs.db");
        EXPECT_TRUE(store.persistent());
        EXPECT_FALSE(store.movedAside());
        EXPECT_EQ(store.GetInt("key_playerCoin"), 1600);
    }
}

// Counts the waits SQLite makes on one thread: its busy handler sleeps
// through the file-system layer, which this wraps.
class CountedSleeps {
public:
    CountedSleeps() {
        real_ = sqlite3_vfs_find(nullptr);
        shim_ = *real_;
        shim_.zName = "counted-sleeps";
        shim_.xSleep = [](sqlite3_vfs*, int us) {
            if (std::this_thread::get_id() == watched_) ++count_;
            return real_->xSleep(real_, us);
        };
        watched_ = std::this_thread::get_id();
        count_ = 0;
        sqlite3_vfs_register(&shim_, 1);
    }
    ~CountedSleeps() {
        sqlite3_vfs_register(real_, 1);
        sqlite3_vfs_unregister(&shim_);
    }
    int count() const { return count_; }

private:
    static inline sqlite3_vfs* real_ = nullptr;
    static inline sqlite3_vfs shim_{};
    static inline std::atomic<int> count_{0};
    static inline std::thread::id watched_{};
};

// Another program holding the write lock: the frame's commit does not wait
// for it, the values wait in memory, and they reach the file once the lock is
// released, or at close, which waits for it a bounded time.
TEST(PreferencesLock, ACommitNeverWaitsForAnotherProgramsLock) {
    Log::Init(true);
    CountedSleeps sleeps;
    test::TempDir tmp;
    const std::filesystem::path file = tmp / "prefs.db";
    auto store = std::make_unique<PreferencesStore>(file);
    store->SetInt("key_playerCoin", 1);
    ASSERT_TRUE(store->Commit());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("key_playerCoin", 40);
    for (int frame = 0; frame < 5; ++frame) EXPECT_FALSE(store->Commit());
    EXPECT_EQ(sleeps.count(), 0) << "a frame's commit waited for the lock";
    EXPECT_EQ(store->GetInt("key_playerCoin"), 40);
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(RawInt(file, "key_playerCoin"), 1);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(RawInt(file, "key_playerCoin"), 40);

    // At close: the lock is released while the last commit waits for it.
    store->SetInt("key_playerCoin", 41);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread release([&] {
        // Given up after a while only so that a broken close fails instead of hanging.
        for (int i = 0; i < 10000 && sleeps.count() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    store.reset();
    release.join();
    sqlite3_close(other);
    EXPECT_GT(sleeps.count(), 0);
    EXPECT_EQ(RawInt(file, "key_playerCoin"), 41);
}

TEST(PreferencesInstance, OpenReplacesAndInstanceDefaultsToTheDataFolder) {
    test::TempDir tmp;
    PreferencesStore::CloseInstance();
    DataFolder::SetOverride(tmp / "data");

    PreferencesStore& store = PreferencesStore::Instance();
    EXPECT_EQ(store.file(), tmp / "data" / "prefs.db");
    EXPECT_EQ(&PreferencesStore::Instance(), &store);
    store.SetInt("key_levelScene", 4);

    // Open() commits and closes the previous store.
    PreferencesStore& other = PreferencesStore::Open(tmp / "other.db");
    EXPECT_EQ(&PreferencesStore::Instance(), &other);
    PreferencesStore::CloseInstance();
    EXPECT_FALSE(PreferencesStore::HasInstance());

    PreferencesStore check(tmp / "data" / "prefs.db");
    EXPECT_EQ(check.GetInt("key_levelScene"), 4);
    DataFolder::SetOverride({});
}

}  // namespace
}  // namespace engine
