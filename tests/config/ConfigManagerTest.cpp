#include "config/ConfigManager.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "StreamBuilder.h"
#include "config/ConfigLoadTool.h"
#include "config/GachaPoolItem.h"
#include "config/SafeFile.h"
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
