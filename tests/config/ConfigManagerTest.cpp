#include "config/ConfigManager.h"

#include <array>

#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>

#include "ConfigFixture.h"
#include "StreamBuilder.h"
#include "config/ConfigLoadTool.h"
#include "config/GachaPoolItem.h"
#include "config/SafeFile.h"
#include "config/TestConfigData.h"
#include "progress/PlayerData.h"

namespace {

using namespace Assets::Config;
using config_test::ConfigFixture;
using config_test::FileBytes;
using config_test::WriteBytes;
namespace fs = std::filesystem;

std::vector<uint32_t> Ids(const std::vector<std::shared_ptr<ShopData>>& list) {
    std::vector<uint32_t> ids;
    for (const auto& r : list) ids.push_back(r->ID);
    return ids;
}

std::vector<uint32_t> OwnedIds(ShopDataConfig& t) {
    std::vector<uint32_t> ids;
    for (const auto& r : t.GetDataList())
        if (r->Had) ids.push_back(r->ID);
    return ids;
}

class ConfigManagerTest : public ConfigFixture {};

// What a SIGKILL at this moment would leave: the data folder's files as they
// are on disk now, copied to `to` (the committed preferences are in the
// database and its WAL; anything only buffered is not).
void CopyFilesOnDisk(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const char* name : {"prefs.db", "prefs.db-wal", "ShopData.bytes", "ShopData.bytes.bak"})
        if (fs::exists(from / name)) fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
}

// ---------------------------------------------------------------- an item and its payment are one unit

// Each way an item is paid for in the frame that obtains it: coins in the
// shop and the skin offer, a key in the chest room, the full prize bar on the
// level-complete screen.
TEST_F(ConfigManagerTest, AKillRightAfterAnItemIsObtainedFindsItPaidFor) {
    struct Case {
        const char* what;
        const char* key;
        int before;
        std::function<void(PlayerData&)> pay;
        int after;
    };
    const Case cases[] = {
        {"coins", PlayerData::key_playerCoin, 800, [](PlayerData& p) { p.SetPlayerCoin(-500); }, 300},
        {"a key", PlayerData::key_keyNum, 3, [](PlayerData& p) { p.SetKey(-1); }, 2},
        {"the prize bar", PlayerData::key_boxPercent, 100, [](PlayerData& p) { p.ReSetBoxPercent(); }, 0},
    };
    uint32_t item = 1002;
    int owned = 2;  // the packaged 1001 and 2001
    for (const Case& c : cases) {
        Manager().LoadConfig();
        auto& prefs = engine::PreferencesStore::Instance();
        prefs.SetInt(c.key, c.before);
        ASSERT_TRUE(prefs.Commit());
        c.pay(*PlayerData::Instance());
        Manager().SaveShopConfig(item);

        // Killed before the frame's end.
        const fs::path killed = data / (std::string("killed-") + c.key);
        CopyFilesOnDisk(data.path(), killed);
        auto shop = TableStream::Read<ShopDataConfig>(FileBytes(killed / "ShopData.bytes"));
        engine::PreferencesStore store(killed / "prefs.db");
        EXPECT_EQ(shop->GetData(item)->Had, 1u) << c.what;
        EXPECT_EQ(store.GetInt(c.key), c.after) << c.what << ": the item is owned, so its payment must be there";
        EXPECT_EQ(store.GetInt(PlayerData::key_hadSkins), ++owned) << c.what;
        item = item == 1002 ? 1003 : 2002;
    }
}

// An item whose commit went through but whose shop file was not written
// (killed in between, or the file could not be written) is owned at the next
// start. Nothing else the file holds is touched: items given by a chest, a
// video or the first start have no journal entry and stay owned.
TEST_F(ConfigManagerTest, TheNextStartFinishesWhatTheJournalHolds) {
    struct Case {
        const char* journal;
        std::vector<uint32_t> owned;  // after the restart
        std::string logged;
    };
    const Case cases[] = {
        {"1002", {1001, 2001, 1003, 1002}, "info: shop: item 1002 was obtained (and paid for) before the game "
                                           "stopped; it is owned now"},
        {"1003", {1001, 2001, 1003}, ""},  // the file already has it
        {"x,,2004,1002", {1001, 2001, 1002, 1003, 2004}, ""},
        {"999", {1001, 2001, 1003}, "error: shop: item 999 was obtained before the game stopped, but the shop "
                                    "table has no such item"},
        {"", {1001, 2001, 1003}, ""},
    };
    for (const Case& c : cases) {
        // A player who won 1003 from a chest: owned, no journal entry.
        fs::remove(ShopFile());
        Manager().LoadConfig();
        Manager().SaveShopConfig(1003);
        auto& prefs = engine::PreferencesStore::Instance();
        ASSERT_EQ(prefs.GetString(ConfigManager::kUnsavedItemsKey), "");
        prefs.SetString(ConfigManager::kUnsavedItemsKey, c.journal);
        ASSERT_TRUE(prefs.Commit());
        const auto before = FileBytes(ShopFile());

        Manager().LoadConfig();
        auto owned = OwnedIds(*Manager().ShopData);
        std::sort(owned.begin(), owned.end());
        auto expected = c.owned;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(owned, expected) << c.journal;
        auto onDisk = OwnedIds(*TableStream::Read<ShopDataConfig>(FileBytes(ShopFile())));
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(onDisk, expected) << c.journal;
        if (owned.size() == 3) {
            EXPECT_EQ(FileBytes(ShopFile()), before) << c.journal << ": nothing to rewrite";
        }
        EXPECT_EQ(prefs.GetString(ConfigManager::kUnsavedItemsKey), "") << c.journal;
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged)) << c.journal;
        }
    }
}

// A commit that fails (another process holds the database's write lock)
// keeps the item for this run but writes no shop file: a kill then leaves
// neither the payment nor the item. Once a later commit carries the journal,
// the next start owns the item.
TEST_F(ConfigManagerTest, WhileThePreferencesCannotBeCommittedTheShopFileIsNotWritten) {
    Manager().LoadConfig();
    auto& prefs = engine::PreferencesStore::Instance();
    prefs.SetInt(PlayerData::key_playerCoin, 800);
    ASSERT_TRUE(prefs.Commit());
    const auto before = FileBytes(ShopFile());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data / "prefs.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    PlayerData::Instance()->SetPlayerCoin(-500);
    Manager().SaveShopConfig(1002);
    EXPECT_EQ(Manager().ShopData->GetData(1002)->Had, 1u) << "owned for this run";
    EXPECT_EQ(FileBytes(ShopFile()), before);
    EXPECT_TRUE(Logged("error: shop: item 1002 is owned for this run; the shop file is not written until the "
                       "preferences are committed"));
    CopyFilesOnDisk(data.path(), data / "killed-locked");
    {
        engine::PreferencesStore store(data / "killed-locked/prefs.db");
        EXPECT_EQ(store.GetInt(PlayerData::key_playerCoin), 800);
    }
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    // The frame's end commits the payment and the journal; killed then.
    ASSERT_TRUE(prefs.Commit());
    EXPECT_EQ(FileBytes(ShopFile()), before);
    engine::PreferencesStore::Open(data / "prefs.db");
    Manager().LoadConfig();
    EXPECT_EQ(Manager().ShopData->GetData(1002)->Had, 1u);
    EXPECT_EQ(TableStream::Read<ShopDataConfig>(FileBytes(ShopFile()))->GetData(1002)->Had, 1u);
    EXPECT_EQ(PlayerData::Instance()->GetPlayerCoin(), 300);
}

TEST_F(ConfigManagerTest, FirstStartCreatesTheShopFileFromThePackagedTable) {
    ASSERT_FALSE(fs::exists(ShopFile()));
    Manager().LoadConfig();
    EXPECT_TRUE(Logged("info: 文件不存在！！！" + (data / "ShopData").string()));
    ASSERT_TRUE(fs::exists(ShopFile()));
    auto packaged = ConfigLoadTool::LoadConfig<ShopDataConfig, ShopData>();
    auto fromFile = TableStream::Read<ShopDataConfig>(FileBytes(ShopFile()));
    EXPECT_EQ(Ids(Manager().ShopData->GetDataList()), Ids(packaged->GetDataList()));
    EXPECT_EQ(Ids(fromFile->GetDataList()), Ids(packaged->GetDataList()));
    EXPECT_EQ(OwnedIds(*fromFile), (std::vector<uint32_t>{1001, 2001}));
    ASSERT_NE(Manager().BoxData, nullptr);
    ASSERT_NE(Manager().ConstStringData, nullptr);
    EXPECT_EQ(Manager().ConstStringData->GetData(14)->CN, "金币不足\n请看视频\n");
}

TEST_F(ConfigManagerTest, OwnershipIsSharedCountedAndKeptAfterARestart) {
    Manager().LoadConfig();
    auto offered = Manager().GetShopDataByType(5, true);
    Manager().SaveShopConfig(1003);
    // The screens hold the same records.
    EXPECT_EQ(offered.front()->ID, 1003u);
    EXPECT_EQ(offered.front()->Had, 1u);
    EXPECT_EQ(PlayerData::Instance()->GetPlayerHadSkins(), 3);

    // The packaged table is not read again once the file exists.
    fs::remove(assets / "Config/ShopData.bytes");
    Manager().LoadConfig();
    EXPECT_EQ(OwnedIds(*Manager().ShopData), (std::vector<uint32_t>{1001, 2001, 1003}));
    EXPECT_EQ(CountLogged("info: 文件不存在！！！" + (data / "ShopData").string()), 1);
}

TEST_F(ConfigManagerTest, UnknownItemIdChangesAndWritesNothing) {
    Manager().LoadConfig();
    const auto before = FileBytes(ShopFile());
    Manager().SaveShopConfig(999);
    EXPECT_TRUE(Logged("error: 商品ID错误:999"));
    EXPECT_EQ(FileBytes(ShopFile()), before);
    EXPECT_FALSE(fs::exists(SafeFile::BackupOf(ShopFile())));
    EXPECT_EQ(OwnedIds(*Manager().ShopData), (std::vector<uint32_t>{1001, 2001}));
}

TEST_F(ConfigManagerTest, QueriesFilterOnBuyTypeInTableOrder) {
    Manager().LoadConfig();
    Manager().SaveShopConfig(2002);
    struct Case {
        int type;
        bool hadCheck;
        std::vector<uint32_t> ids;
    };
    for (const Case& c : {Case{5, true, {1003, 2003}}, Case{5, false, {1003, 2002, 2003}},
                          Case{1, true, {1002, 2004}}, Case{1, false, {1001, 2001, 1002, 2004}},
                          Case{2, true, {1004}}, Case{-1, false, {}}, Case{3, false, {}}})
        EXPECT_EQ(Ids(Manager().GetShopDataByType(c.type, c.hadCheck)), c.ids) << c.type << " " << c.hadCheck;

    auto prizes = Manager().GetBoxDataByType(3);
    ASSERT_EQ(prizes.size(), 2u);
    EXPECT_EQ(prizes[0]->ID, 5u);
    EXPECT_EQ(prizes[1]->ID, 6u);
    EXPECT_TRUE(Manager().GetBoxDataByType(4).empty());
}

TEST_F(ConfigManagerTest, AShorterRewriteAndAnOldTailStillReadBack) {
    ShopDataConfig longNames;
    longNames.AddData(config_test::ShopItem(1001, 1, 1, 1, std::string(400, 'x')));
    ConfigLoadTool::SaveShopConfig(longNames.GetDataList());
    const auto longBytes = FileBytes(ShopFile());

    ShopDataConfig shortNames;
    shortNames.AddData(config_test::ShopItem(1001, 1, 1, 1, "x"));
    ConfigLoadTool::SaveShopConfig(shortNames.GetDataList());
    EXPECT_LT(fs::file_size(ShopFile()), longBytes.size());
    EXPECT_EQ(ConfigLoadTool::LoadShopConfig()->GetData(1001)->Describe_CN, "x");

    // A file written in place by an older save keeps the longer stream's tail.
    auto spliced = FileBytes(ShopFile());
    spliced.insert(spliced.end(), longBytes.begin() + spliced.size(), longBytes.end());
    WriteBytes(ShopFile(), spliced);
    EXPECT_EQ(ConfigLoadTool::LoadShopConfig()->GetData(1001)->Describe_CN, "x");
    EXPECT_FALSE(fs::exists(ConfigLoadTool::UnreadableOf(ShopFile())));
}

TEST_F(ConfigManagerTest, SavingKeepsTheOldFileAsBackupAndLeavesNoTemporary) {
    Manager().LoadConfig();
    const auto first = FileBytes(ShopFile());
    Manager().SaveShopConfig(1003);
    EXPECT_EQ(FileBytes(SafeFile::BackupOf(ShopFile())), first);
    EXPECT_FALSE(fs::exists(SafeFile::TemporaryOf(ShopFile())));
}

TEST_F(ConfigManagerTest, AnUnreadableFileIsMovedAsideAndTheBackupTakesItsPlace) {
    Manager().LoadConfig();
    Manager().SaveShopConfig(1003);
    Manager().SaveShopConfig(1004);  // the backup now owns 1003, not 1004
    auto damaged = FileBytes(ShopFile());
    damaged.resize(damaged.size() / 2);
    WriteBytes(ShopFile(), damaged);

    Manager().LoadConfig();
    EXPECT_EQ(OwnedIds(*Manager().ShopData), (std::vector<uint32_t>{1001, 2001, 1003}));
    EXPECT_EQ(FileBytes(ConfigLoadTool::UnreadableOf(ShopFile())), damaged);
    EXPECT_EQ(OwnedIds(*TableStream::Read<ShopDataConfig>(FileBytes(ShopFile()))),
              (std::vector<uint32_t>{1001, 2001, 1003}));
    bool logged = false;
    for (const auto& line : engine::Log::TakeCaptured())
        logged = logged || line.rfind("error: shop file " + ShopFile().string() + " cannot be read (", 0) == 0;
    EXPECT_TRUE(logged);
}

// Falling back to an older owned list must not leave a skin equipped that
// the list no longer owns; the starting skin is equipped instead. Skins that
// are still owned stay equipped, and a readable file changes nothing.
TEST_F(ConfigManagerTest, RecoveryEquipsAnOwnedSkinInsteadOfOneNoLongerOwned) {
    struct Case {
        const char* name;
        int damage;  // 0 none, 1 an unreadable file, 2 both files removed
        uint32_t skin, pin;              // equipped before the restart
        uint32_t skinAfter, pinAfter;
    };
    for (const Case& c : {Case{"both lost", 1, 1004, 2004, 1001, 2001},
                          Case{"character kept", 1, 1003, 2004, 1003, 2001},
                          Case{"readable file", 0, 1004, 2004, 1004, 2004},
                          Case{"unknown id", 1, 1999, 2001, 1001, 2001},
                          Case{"files removed", 2, 1003, 2004, 1001, 2001}}) {
        Manager().LoadConfig();
        for (uint32_t id : {1003u, 1004u, 2004u}) Manager().SaveShopConfig(id);
        if (c.damage == 2) {
            fs::remove(ShopFile());
            fs::remove(SafeFile::BackupOf(ShopFile()));
        }
        if (c.damage == 1) {
            // The backup: an older list, without 1004 and 2004.
            auto older = TableStream::Read<ShopDataConfig>(FileBytes(ShopFile()));
            older->GetData(1004)->Had = 0;
            older->GetData(2004)->Had = 0;
            WriteBytes(SafeFile::BackupOf(ShopFile()), TableStream::Write(*older));
            WriteBytes(ShopFile(), {1, 2, 3});
        }
        PlayerData::Instance()->SetPlayerSkin(c.skin);
        PlayerData::Instance()->SetPinSkin(c.pin);
        Manager().LoadConfig();
        EXPECT_EQ(PlayerData::Instance()->GetPlayerSkin(), c.skinAfter) << c.name;
        EXPECT_EQ(PlayerData::Instance()->GetPinSkin(), c.pinAfter) << c.name;
        const auto equipped = Manager().ShopData->GetData(PlayerData::Instance()->GetPlayerSkin());
        ASSERT_NE(equipped, nullptr) << c.name;
        EXPECT_EQ(equipped->Had, 1u) << c.name;
    }
}

// Every unreadable file is kept: a second one does not replace the first copy.
TEST_F(ConfigManagerTest, EachUnreadableFileIsKeptUnderANameOfItsOwn) {
    const std::vector<std::vector<uint8_t>> damaged{{1}, {2, 2}, {3, 3, 3}};
    for (const auto& bytes : damaged) {
        WriteBytes(ShopFile(), bytes);
        Manager().LoadConfig();
        ASSERT_NE(Manager().ShopData, nullptr);
    }
    EXPECT_EQ(FileBytes(ConfigLoadTool::UnreadableOf(ShopFile())), damaged[0]);
    EXPECT_EQ(ConfigLoadTool::UnreadableOf(ShopFile(), 2), fs::path(ShopFile().string() + ".unreadable.2"));
    EXPECT_EQ(FileBytes(ConfigLoadTool::UnreadableOf(ShopFile(), 2)), damaged[1]);
    EXPECT_EQ(FileBytes(ConfigLoadTool::UnreadableOf(ShopFile(), 3)), damaged[2]);
    EXPECT_FALSE(fs::exists(ConfigLoadTool::UnreadableOf(ShopFile(), 4)));
    EXPECT_NO_THROW(TableStream::Read<ShopDataConfig>(FileBytes(ShopFile())));
}

// A shop file larger than any shop table is refused before it is read, and
// handled as a corrupt file: set aside, the backup takes its place.
TEST_F(ConfigManagerTest, AnOversizedShopFileIsRefusedAsACorruptOne) {
    Manager().LoadConfig();
    Manager().SaveShopConfig(1003);
    Manager().SaveShopConfig(1004);
    // A readable table, padded past the limit by a tail after its end record.
    auto big = FileBytes(ShopFile());
    big.resize(ConfigLoadTool::kMaxShopFileBytes + 1, 0);
    WriteBytes(ShopFile(), big);
    Manager().LoadConfig();
    EXPECT_EQ(OwnedIds(*Manager().ShopData), (std::vector<uint32_t>{1001, 2001, 1003}));
    EXPECT_EQ(fs::file_size(ConfigLoadTool::UnreadableOf(ShopFile())), big.size());
    bool logged = false;
    for (const auto& line : engine::Log::TakeCaptured())
        logged = logged || (line.rfind("error: shop file " + ShopFile().string() + " cannot be read (", 0) == 0 &&
                            line.find(std::to_string(big.size()) + " bytes, more than the " +
                                      std::to_string(ConfigLoadTool::kMaxShopFileBytes) + " bytes allowed") !=
                                std::string::npos);
    EXPECT_TRUE(logged);
    // A file at the limit still reads.
    auto atLimit = FileBytes(ShopFile());
    atLimit.resize(ConfigLoadTool::kMaxShopFileBytes, 0);
    WriteBytes(ShopFile(), atLimit);
    EXPECT_EQ(OwnedIds(*ConfigLoadTool::LoadShopConfig()), (std::vector<uint32_t>{1001, 2001, 1003}));
}

// A save that cannot keep the backup fails and leaves no temporary behind.
TEST_F(ConfigManagerTest, AFailedBackupLeavesNoTemporary) {
    Manager().LoadConfig();
    // A folder where the backup goes cannot be removed or replaced by a file.
    fs::create_directories(SafeFile::BackupOf(ShopFile()) / "inside");
    try {
        ConfigLoadTool::SaveShopConfig(Manager().ShopData->GetDataList());
        FAIL() << "no error";
    } catch (const engine::LoadError& e) {
        EXPECT_NE(std::string(e.what()).find("keep backup"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(fs::exists(SafeFile::TemporaryOf(ShopFile())));
    EXPECT_NO_THROW(TableStream::Read<ShopDataConfig>(FileBytes(ShopFile())));
}

// A null text (a C# null string) in the shop file is still null after a save.
TEST_F(ConfigManagerTest, ASaveKeepsNullTexts) {
    config_test::StreamBuilder b;
    b.OneRecordTable(1001);  // Icon is null
    WriteBytes(ShopFile(), b.bytes());
    Manager().LoadConfig();
    Manager().SaveShopConfig(1001);
    auto saved = TableStream::Read<ShopDataConfig>(FileBytes(ShopFile()));
    EXPECT_TRUE(saved->GetData(1001)->IsNullText(3));
    EXPECT_FALSE(saved->GetData(1001)->IsNullText(1));
}

TEST_F(ConfigManagerTest, WithoutABackupTheUnreadableFileGivesWayToThePackagedTable) {
    WriteBytes(ShopFile(), {});
    Manager().LoadConfig();
    EXPECT_EQ(OwnedIds(*Manager().ShopData), (std::vector<uint32_t>{1001, 2001}));
    EXPECT_EQ(Manager().ShopData->GetDataList().size(), 8u);
    EXPECT_TRUE(fs::exists(ConfigLoadTool::UnreadableOf(ShopFile())));
    EXPECT_NO_THROW(TableStream::Read<ShopDataConfig>(FileBytes(ShopFile())));
}

TEST_F(ConfigManagerTest, AFolderThatCannotBeWrittenStillStartsTheGame) {
    WriteBytes(data / "blocker", {1});
    engine::DataFolder::SetOverride(data / "blocker" / "inside");
    Manager().LoadConfig();
    ASSERT_NE(Manager().ShopData, nullptr);
    EXPECT_EQ(Manager().ShopData->GetDataList().size(), 8u);
    try {
        ConfigLoadTool::SaveShopConfig(Manager().ShopData->GetDataList());
        FAIL() << "no error";
    } catch (const engine::LoadError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("saving " + (data / "blocker/inside/ShopData.bytes").string() + ": ", 0),
                  0u)
            << e.what();
    }
    // What the screens call logs the failure and keeps the purchase for this run.
    std::shared_ptr<Assets::Config::ShopData> unowned;
    for (const auto& r : Manager().ShopData->GetDataList())
        if (!r->Had && !unowned) unowned = r;
    ASSERT_NE(unowned, nullptr);
    EXPECT_NO_THROW(Manager().SaveShopConfig(unowned->ID));
    EXPECT_EQ(unowned->Had, 1u);
    EXPECT_NO_THROW(Manager().SaveBoxConfig({}));
}

// Names planted in the data folder are never followed: whatever holds the
// temporary's name is removed and a new file made, and a shop file that is a
// link is refused and set aside. The file outside stays as it was and the
// game goes on.
TEST_F(ConfigManagerTest, PlantedLinksUnderTheShopFilesNamesLeaveTheirTargetsAlone) {
    const fs::path outside = data / "outside";
    const fs::path tmp = SafeFile::TemporaryOf(ShopFile());
    const std::string precious = "the player's own notes\n";
    struct Case {
        const char* what;
        std::function<void()> plant;
        std::string logged;  // a line that starts so, "" for none
        bool saved;          // the purchase reaches the shop file
    };
    const Case cases[] = {
        {"the temporary is a link to a file", [&] { fs::create_symlink(outside / "notes", tmp); },
         "warning: " + tmp.string() + " was a symbolic link; removed it without following it", true},
        {"the temporary is a dangling link", [&] { fs::create_symlink(outside / "new", tmp); },
         "warning: " + tmp.string() + " was a symbolic link", true},
        {"a stale temporary left by a kill", [&] { WriteBytes(tmp, {1, 2, 3}); }, "", true},
        {"the temporary's name is a folder", [&] { fs::create_directories(tmp / "x"); },
         "error: saving " + ShopFile().string() + ": " + tmp.string() + ": remove what holds the temporary's name",
         false},
        {"the shop file is a link", [&] {
             fs::copy_file(ShopFile(), outside / "shop", fs::copy_options::overwrite_existing);
             fs::remove(ShopFile());
             fs::create_symlink(outside / "shop", ShopFile());
         },
         "error: shop file " + ShopFile().string() + " cannot be read (" + ShopFile().string() +
             ": is a symbolic link, which is not followed); moved to",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ShopFile());
        fs::remove(SafeFile::BackupOf(ShopFile()));
        fs::remove_all(tmp);
        fs::remove_all(outside);
        fs::create_directories(outside);
        std::ofstream(outside / "notes") << precious;
        Manager().LoadConfig();
        c.plant();
        const auto outsideShop = fs::exists(outside / "shop") ? FileBytes(outside / "shop") : std::vector<uint8_t>{};

        Manager().LoadConfig();
        EXPECT_NO_THROW(Manager().SaveShopConfig(1002));
        EXPECT_EQ(Manager().ShopData->GetData(1002)->Had, 1u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(FileBytes(outside / "notes").data()), precious.size()),
                  precious);
        EXPECT_EQ(fs::file_size(outside / "notes"), precious.size());
        EXPECT_FALSE(fs::exists(outside / "new"));
        if (!outsideShop.empty()) {
            EXPECT_EQ(FileBytes(outside / "shop"), outsideShop);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ShopFile())));
        EXPECT_EQ(TableStream::Read<ShopDataConfig>(FileBytes(ShopFile()))->GetData(1002)->Had, c.saved ? 1u : 0u);
        if (c.saved) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
        }
        bool logged = c.logged.empty();
        for (const auto& line : engine::Log::TakeCaptured()) logged = logged || line.rfind(c.logged, 0) == 0;
        EXPECT_TRUE(logged) << c.logged;
        engine::PreferencesStore::Instance().SetString(ConfigManager::kUnsavedItemsKey, "");
    }
}

TEST_F(ConfigManagerTest, AMissingPackagedShopTableStopsTheFirstLoad) {
    fs::remove(assets / "Config/ShopData.bytes");
    try {
        Manager().LoadConfig();
        FAIL() << "no error";
    } catch (const engine::LoadError& e) {
        EXPECT_STREQ(e.what(), "Config/ShopData: the packaged shop table is missing");
    }
}

TEST_F(ConfigManagerTest, PackagedTableOfAnotherClassIsAnError) {
    fs::copy_file(assets / "Config/BoxData.bytes", assets / "Config/ShopData.bytes",
                  fs::copy_options::overwrite_existing);
    try {
        ConfigLoadTool::LoadConfig<ShopDataConfig, ShopData>();
        FAIL() << "no error";
    } catch (const engine::LoadError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Config/ShopData: ClassWithMembersAndTypes at byte 85: the root object is class "
                  "Assets.Config.BoxDataConfig, not Assets.Config.ShopDataConfig");
    }
    EXPECT_EQ((ConfigLoadTool::LoadConfig<TestConfigDataConfig, TestConfigData>()), nullptr);
}

// The draws rely on the box table's shape and amounts: a table that breaks them
// is refused at load with the rule it breaks, and is not kept.
TEST_F(ConfigManagerTest, ABoxTableThatBreaksItsRulesIsRefusedAtLoad) {
    using Row = std::array<int, 4>;  // ID, Num, Rate, Type
    const std::vector<Row> good = {{1, 50, 60, 1}, {2, 100, 50, 1}, {3, 200, 45, 1}, {4, 500, 0, 2}, {5, 80, 0, 3}};
    auto with = [&](size_t index, Row row) {
        auto rows = good;
        rows[index] = row;
        return rows;
    };
    struct Case {
        const char* name;
        std::vector<Row> rows;
        const char* says;
    };
    const Case cases[] = {
        {"empty", {}, "0 records"},
        {"negative coins", with(4, {5, -80, 0, 3}), "record 5 pays -80 coins"},
        {"negative tier coins", with(0, {1, -1, 60, 1}), "record 1 pays -1 coins"},
        {"too many coins", with(3, {4, 1000001, 0, 2}), "record 4 pays 1000001 coins"},
        {"negative weight", with(1, {2, 100, -50, 1}), "record 2 has the weight -50"},
        {"a tier that is not one", with(2, {3, 200, 45, 3}), "record 3 is of type 3"},
        {"two records", {{1, 50, 60, 1}, {4, 500, 0, 2}}, "record 4 is of type 2"},
        {"no best prize", with(3, {4, 500, 0, 3}), "no record of type 2"},
        {"no level prize", with(4, {5, 80, 0, 2}), "no record of type 3"},
        {"weights past 32 bits",
         {{1, 1, 1000000, 1}, {2, 1, 1000000, 1}, {3, 1, 1000000, 1}, {4, 1, 0, 2}, {5, 1, 0, 3}},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxDataConfig box;
        for (const Row& r : c.rows) {
            auto record = std::make_shared<BoxData>();
            record->ID = static_cast<uint32_t>(r[0]);
            record->Num = r[1];
            record->Rate = r[2];
            record->Type = r[3];
            box.AddData(record);
        }
        Package(box, "BoxData");
        if (!c.says) {
            // Three tiers of a million each still add up within 32 bits.
            EXPECT_NO_THROW(Manager().LoadConfig());
            continue;
        }
        try {
            Manager().LoadConfig();
            ADD_FAILURE() << "no error";
        } catch (const engine::LoadError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Config/BoxData: refused, ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
        EXPECT_EQ(Manager().BoxData, nullptr) << "a refused table is not kept";
    }
}

std::shared_ptr<GachaPoolItem> Entry(uint32_t id, bool got) {
    auto e = std::make_shared<GachaPoolItem>();
    e->ID = id;
    e->isGet = got;
    e->modelImg = "char_1003";
    return e;
}

TEST_F(ConfigManagerTest, BoxSlotsEndWhenNothingWasCollected) {
    Manager().SaveBoxConfig({Entry(1, false), Entry(2, false)});
    EXPECT_EQ(CountLogged("error: 随机空了"), 9);
    auto box = TableStream::Read<GachaPoolItemConfig>(FileBytes(data / "GachaPoolItem.bytes"));
    EXPECT_TRUE(box->m_Datas.empty());
}

// One collected entry is drawn for every free slot and ends with the last
// slot's number, whatever ID it had (none, or one with no slot).
TEST_F(ConfigManagerTest, OneCollectedEntryFillsEverySlotAndEndsAsTheLast) {
    for (uint32_t firstId : {0u, 12u, 4u}) {
        auto only = Entry(firstId, true);
        Manager().SaveBoxConfig({Entry(3, false), only});
        EXPECT_EQ(only->ID, 9u);
        EXPECT_FALSE(Logged("error: 随机空了"));
        auto box = TableStream::Read<GachaPoolItemConfig>(FileBytes(data / "GachaPoolItem.bytes"));
        ASSERT_EQ(box->m_Datas.size(), 1u) << firstId;
        EXPECT_NE(box->GetData(9), nullptr);
    }
}

}  // namespace
