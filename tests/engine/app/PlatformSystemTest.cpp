/*
 * Runs an engine with a PlatformSystem over a preferences database in a temporary directory. An
 * ordinary frame commits the pending change but leaves no backup, while a pause commits and also
 * produces one. The backup is read straight through SQLite, so the check sees the file on disk and
 * not the store's own view.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/app/PlatformSystem.h"
#include "engine/platform/PreferencesStore.h"

using namespace engine;

namespace {

// Returns -1 when the backup cannot be opened or has no row for the key, so a missing copy is not
// mistaken for a coin count.
int BackedUpCoins(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int out = -1;
    const std::string bak = PreferencesStore::BackupOf(file).string();
    if (sqlite3_open_v2(bak.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'key_playerCoin'", -1, &s, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            out = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    // SQLite wants the handle closed even after a failed open.
    sqlite3_close(db);
    return out;
}

// A paused game may be ended by the system without another frame: the pause
// commits and leaves a last-good copy behind.
TEST(PlatformSystem, PauseCommitsAndKeepsABackup) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("cupdrop-platformsystem-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "prefs.db";
    {
        Engine engine(true);
        engine.AddSystem(std::make_unique<PlatformSystem>(engine));
        PreferencesStore& prefs = PreferencesStore::Open(file);
        prefs.SetInt("key_playerCoin", 1400);
        engine.RunFrames(1);
        EXPECT_FALSE(prefs.HasPendingChanges());
        EXPECT_EQ(BackedUpCoins(file), -1);

        prefs.SetInt("key_playerCoin", 1450);
        engine.SetPaused(true);
        EXPECT_FALSE(prefs.HasPendingChanges());
        prefs.FinishBackup();
        EXPECT_EQ(BackedUpCoins(file), 1450);
        engine.SetPaused(false);
        // prefs is only a reference, so leaving the block would not close the store; close it
        // before its directory is removed.
        PreferencesStore::CloseInstance();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
