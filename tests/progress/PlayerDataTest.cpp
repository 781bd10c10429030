/*
 * Runs PlayerData on a preferences file in a temporary directory, with a recorder in place of the
 * SDK and a clock the test sets. Results are read through the getters and often as raw keys too,
 * which pins the key names that existing saves depend on. StartRun swaps the scene but keeps the
 * store, and so separates what was saved from what was only cached. The last group follows the
 * coin-video ladder, where a gift moves a saved position, sets a wait and stamps the time, and a
 * later calendar day starts it over.
 */
#include "progress/PlayerData.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/platform/TempDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/PreferencesStore.h"
#include "sdk/SdkRecorder.h"

namespace {

using engine::PreferencesStore;

// One installation: a store file that outlives the runs started on it, a
// scene per run and a clock the test moves.
class PlayerDataTest : public ::testing::Test {
protected:
    // The store must be open and the recorder empty before StartRun fetches the PlayerData that
    // uses them.
    void SetUp() override {
        PreferencesStore::Open(dir / "prefs.db");
        SdkRecorder::Instance().Reset();
        StartRun();
    }
    // The scene goes first, while the store is still open for anything its objects do on
    // destruction. The active pointer is then cleared, since it would refer to a destroyed scene.
    void TearDown() override {
        scene.reset();
        engine::Scene::SetActive(nullptr);
        PreferencesStore::CloseInstance();
        SdkRecorder::Instance().Reset();
        engine::DeviceServices::Instance().Reset();
    }

    // A fresh process on the same store: nothing cached survives.
    void StartRun() {
        // The old scene is destroyed before the new one is made, so Instance cannot find the
        // PlayerData of the previous run.
        scene.reset();
        scene = std::make_unique<engine::Scene>("PlayerDataTest");
        engine::Scene::SetActive(scene.get());
        scene->CreateGameObject("Game Manager");
        data = PlayerData::Instance();
        ASSERT_NE(data, nullptr);
        // The lambda reads the member at each call, so assigning `now` moves the clock of a run
        // already started.
        data->SetNowSource([this] { return now; });
    }

    PreferencesStore& store() { return PreferencesStore::Instance(); }
    int NewPlayerEvents() { return SdkRecorder::Instance().Count("CustomEvent", {"key_newPlayer"}); }

    engine::test::TempDir dir;
    std::unique_ptr<engine::Scene> scene;
    PlayerData* data = nullptr;
    LocalDateTime now{2026, 6, 15, 10, 0, 0};
};

TEST_F(PlayerDataTest, FirstRunSetsDefaultsAndReportsTheNewPlayerOnce) {
    // A leftover value, so the zero read after LoadData shows that it was cleared and not merely
    // unset.
    store().SetFloat(PlayerData::key_InterstitialVideoAdTime, 42.5f);
    EXPECT_TRUE(data->GetNewPlayer());
    data->LoadData();

    EXPECT_EQ(store().GetInt("key_newPlayer"), 1);
    EXPECT_FALSE(data->GetNewPlayer());
    EXPECT_EQ(data->GetPlayerSkin(), 1001u);
    EXPECT_EQ(data->GetPinSkin(), 2001u);
    EXPECT_TRUE(store().HasKey("key_fstClickShop"));
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store().GetInt("key_fstClickShop", -1), 0);
    EXPECT_EQ(data->GetInterstitialVideoAdTime(), 0.0f);
    EXPECT_EQ(NewPlayerEvents(), 1);

    // A later run keeps what the player chose and reports nothing new.
    data->SetPlayerSkin(1005);
    store().SetInt("key_fstClickShop", 1);
    store().SetFloat(PlayerData::key_InterstitialVideoAdTime, 12.0f);
    StartRun();
    data->LoadData();
    EXPECT_EQ(NewPlayerEvents(), 1);
    EXPECT_EQ(data->GetPlayerSkin(), 1005u);
    EXPECT_EQ(data->GetPinSkin(), 2001u);
    EXPECT_EQ(store().GetInt("key_fstClickShop"), 1);
    EXPECT_EQ(data->GetInterstitialVideoAdTime(), 0.0f);
}

// Asking is what uses up the answer, and that is saved: a new run gets false as well.
TEST_F(PlayerDataTest, IsNewPlayerIsTrueExactlyOnce) {
    EXPECT_TRUE(data->isNewPlayer());
    EXPECT_FALSE(data->isNewPlayer());
    StartRun();
    EXPECT_FALSE(data->isNewPlayer());
}

TEST_F(PlayerDataTest, LevelCounterNeverGoesBack) {
    data->SetLevelData(5);
    EXPECT_EQ(data->GetCurLevel(), 5);
    data->SetLevelData(3);
    EXPECT_EQ(data->GetCurLevel(), 5);
    data->SetLevelData(5);
    data->SetLevelData(6);
    EXPECT_EQ(data->GetCurLevel(), 6);
    EXPECT_EQ(store().GetInt("key_CurCountLevel"), 6);

    // Both follow the counter at the time they are set.
    data->SetCurKeyLv();
    data->SetDefaultVideoLv();
    EXPECT_EQ(store().GetInt("key_curKeyLv"), 7);
    EXPECT_EQ(store().GetInt("key_defaultVideoLv"), 6);
}

// SetKey and SetPlayerCoin add to the stored amount, so 100 and then -130 leave -30 with no floor
// at zero. SetKeyNum replaces the amount.
TEST_F(PlayerDataTest, KeysAndCoinsAddSignedAmountsWithoutBounds) {
    data->SetKey(1);
    data->SetKey(2);
    data->SetKey(-1);
    EXPECT_EQ(data->GetKeyNum(), 2);
    data->SetPlayerCoin(100);
    data->SetPlayerCoin(-130);
    EXPECT_EQ(data->GetPlayerCoin(), -30);
    EXPECT_EQ(store().GetInt("key_playerCoin"), -30);
    data->SetKeyNum(7);
    EXPECT_EQ(store().GetInt("key_keyNum"), 7);
}

// Near the ends of the 32-bit range the counters stop there instead of
// wrapping round to the other sign.
TEST_F(PlayerDataTest, KeysAndCoinsStopAtTheEndsOfTheirRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t stored;
        int add;
        int32_t expected;
    };
    // The last row lands exactly on the maximum, 2000000000 + 147483647 = 2147483647, and kMax +
    // kMin is -1, so sums that fit must come out exact.
    for (const Case& c : std::vector<Case>{{kMax - 10, 100, kMax},
                                           {kMax, kMax, kMax},
                                           {kMax, -1, kMax - 1},
                                           {kMin + 5, -100, kMin},
                                           {kMin, kMin, kMin},
                                           {kMax, kMin, -1},
                                           {2000000000, 147483647, kMax}}) {
        store().SetInt("key_playerCoin", c.stored);
        data->SetPlayerCoin(c.add);
        EXPECT_EQ(data->GetPlayerCoin(), c.expected) << c.stored << " + " << c.add;
        store().SetInt("key_keyNum", c.stored);
        data->SetKey(c.add);
        EXPECT_EQ(data->GetKeyNum(), c.expected) << c.stored << " + " << c.add << " keys";
    }
}

TEST_F(PlayerDataTest, PerLevelTimesUseTheirOwnKeysAndTheBestTimeOnlyImproves) {
    data->SetLevelUseTime(12, 40);
    EXPECT_EQ(store().GetInt("key_LevelUseTime_12"), 40);
    EXPECT_EQ(data->GetLevelUseTime(12), 40);
    EXPECT_EQ(data->GetLevelUseTime(13), 0);

    data->SetLevelMinUseTime(12, 50);
    data->SetLevelMinUseTime(12, 60);
    EXPECT_EQ(data->GetLevelMinUseTime(12), 50);
    data->SetLevelMinUseTime(12, 45);
    EXPECT_EQ(store().GetInt("key_LevelMinUseTime_12"), 45);
}

// A step is 100 divided by levelPercent in whole numbers: 16 for 6, 33 for 3, and 15 when it is 0.
// Only the read is capped at 100. Seven steps of 16 store 112, and four of 33 store 132.
TEST_F(PlayerDataTest, BoxPercentStepsByTheRemoteLevelPercent) {
    struct Case {
        int levelPercent;
        std::vector<int> reads;  // after each step
        int storedAtEnd;
    } cases[] = {
        {0, {15, 30, 45, 60, 75, 90, 100}, 105},
        {6, {16, 32, 48, 64, 80, 96, 100}, 112},
        {3, {33, 66, 99, 100}, 132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.levelPercent);
        SdkRecorder::Instance().SetConfigInt("levelPercent", c.levelPercent);
        data->ReSetBoxPercent();
        EXPECT_EQ(data->GetBoxPercent(), 0);
        std::vector<int> reads;
        for (size_t i = 0; i < c.reads.size(); ++i) {
            data->SetBoxPercent();
            reads.push_back(data->GetBoxPercent());
        }
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(store().GetInt("key_boxPercen"), c.storedAtEnd);
    }
    // The value is asked of the remote configuration at every step.
    EXPECT_EQ(SdkRecorder::Instance().Count("GetConfigInt", {"levelPercent"}), 7 + 7 + 4);
}

TEST_F(PlayerDataTest, BoxItemIdIsText) {
    EXPECT_EQ(data->GetBoxItemId(), "");
    data->SetBoxItemId("3002");
    EXPECT_EQ(store().GetString("key_boxItemId"), "3002");
}

// Languages other than Chinese fall back to English. The loop stays in one run, so the device
// language has to be read again at each call.
TEST_F(PlayerDataTest, CurrentLanguageFollowsTheDeviceLanguage) {
    struct Case {
        const char* locale;
        EAppLanguage language;
    } cases[] = {
        {"zh_CN.UTF-8", EAppLanguage::Chinese}, {"zh_TW.UTF-8", EAppLanguage::Chinese},
        {"en_US.UTF-8", EAppLanguage::English}, {"de_DE.UTF-8", EAppLanguage::English},
        {"ja_JP.UTF-8", EAppLanguage::English},
    };
    for (const Case& c : cases) {
        engine::DeviceServices::Instance().SetSystemLanguageText(std::string(c.locale));
        EXPECT_EQ(data->CurrentLanguage(), c.language) << c.locale;
    }
}

TEST_F(PlayerDataTest, SaveDataMsgIsRaisedBySaveDataAndOnPauseOnly) {
    // The two calls made before a handler is set are not counted. Of the later three, SaveData and
    // the pause raise the message and the resume does not, which gives 2.
    data->SaveData();  // nothing subscribed: no effect
    data->OnApplicationPause(true);
    int raised = 0;
    data->SaveDataMsg = [&] { ++raised; };
    data->SaveData();
    scene->BroadcastApplicationPause(true);
    scene->BroadcastApplicationPause(false);
    EXPECT_EQ(raised, 2);
}

// --- coin-video ladder ---

TEST_F(PlayerDataTest, LadderGivesMoreCoinsPerVideoAndWaitsLonger) {
    EXPECT_EQ(data->GetCoinAdNeedTime(), 0);
    EXPECT_EQ(data->GetCurCoinAdNum(), 40);
    std::vector<int> gifts, waits;
    for (int i = 0; i < 5; ++i) {
        gifts.push_back(data->GetAdGift());
        waits.push_back(data->GetCoinAdNeedTime());
    }
    EXPECT_EQ(gifts, (std::vector<int>{40, 80, 120, 120, 120}));
    EXPECT_EQ(waits, (std::vector<int>{15, 30, 60, 60, 60}));
    EXPECT_EQ(data->idx_AdCount(), 3);
    EXPECT_EQ(data->GetCurCoinAdNum(), 120);
    EXPECT_EQ(store().GetInt("key_AdCount"), 3);
    EXPECT_EQ(store().GetInt("key_GetCoinAdNeedTime"), 60);
    EXPECT_EQ(store().GetString("key_AdTime"), now.ToText());
}

TEST_F(PlayerDataTest, WaitCountsDownAndNeverBelowZero) {
    data->GetAdGift();
    ASSERT_EQ(data->GetCoinAdNeedTime(), 15);
    for (int i = 0; i < 20; ++i) data->UpdateNeedTime();
    EXPECT_EQ(data->GetCoinAdNeedTime(), 0);
    EXPECT_EQ(store().GetInt("key_GetCoinAdNeedTime"), 0);
    // The countdown survives a restart on the same day.
    data->GetAdGift();
    // The second gift sets a wait of 30 and one tick leaves 29, which the new run must read back
    // from the store.
    data->UpdateNeedTime();
    StartRun();
    EXPECT_EQ(data->GetCoinAdNeedTime(), 29);
    EXPECT_EQ(data->GetCurCoinAdNum(), 120);
}

TEST_F(PlayerDataTest, ANewDayResetsTheLadderAtTheFirstAccess) {
    data->GetAdGift();
    data->GetAdGift();
    ASSERT_EQ(data->GetCoinAdNeedTime(), 30);

    // Next run, the next morning: first access finds position 0 and no wait.
    now = LocalDateTime{2026, 6, 16, 8, 0, 0};
    StartRun();
    // This read is the first access of the new run. It does the reset itself, before it answers,
    // and stamps the new day.
    EXPECT_EQ(data->GetCoinAdNeedTime(), 0);
    EXPECT_EQ(data->idx_AdCount(), 0);
    EXPECT_EQ(store().GetInt("key_AdCount"), 0);
    EXPECT_EQ(store().GetString("key_AdTime"), now.ToText());
    EXPECT_EQ(data->GetAdGift(), 40);
}

TEST_F(PlayerDataTest, ANewDayInTheSameRunResetsAtTheNextGift) {
    data->GetAdGift();
    data->GetAdGift();
    // Only 14 hours after the gifts but already the next date: the calendar day decides, not a
    // span of 24 hours. Within a run the gift makes the check, so it pays 40 and not 120.
    now = LocalDateTime{2026, 6, 16, 0, 0, 1};
    EXPECT_EQ(data->GetAdGift(), 40);
    EXPECT_EQ(data->GetCoinAdNeedTime(), 15);
}

// The date has to be compared with its year. 1 September 2025 is day 244 and 15 June 2026 is day
// 166, so the day number alone would make the earlier date look like a new day and restart the
// ladder.
TEST_F(PlayerDataTest, AClockSetBackDoesNotResetTheLadder) {
    struct Case {
        const char* what;
        LocalDateTime earlier;
    } cases[] = {
        {"a day back", {2026, 6, 14, 10, 0, 0}},
        {"a year back, later in that year", {2025, 9, 1, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty store and the June clock, as the one before leaves its
        // position and time behind.
        store().DeleteAll();
        now = LocalDateTime{2026, 6, 15, 10, 0, 0};
        StartRun();
        data->GetAdGift();
        data->GetAdGift();

        now = c.earlier;
        StartRun();
        EXPECT_EQ(data->GetCoinAdNeedTime(), 30);
        EXPECT_EQ(data->idx_AdCount(), 2);
        EXPECT_EQ(data->GetAdGift(), 120);
    }
}

TEST_F(PlayerDataTest, DamagedLadderValuesAreBroughtBackInRange) {
    // Written before the ladder is first used in this run, since the values are cached from then
    // on. The unreadable date does not count as a new day: position 9 is treated as the top and
    // pays 120, and the negative wait reads as 0.
    store().SetString("key_AdTime", "not a date");
    store().SetInt("key_AdCount", 9);
    store().SetInt("key_GetCoinAdNeedTime", -5);
    EXPECT_EQ(data->GetCoinAdNeedTime(), 0);
    EXPECT_EQ(data->GetCurCoinAdNum(), 120);
    EXPECT_EQ(data->GetAdGift(), 120);
    EXPECT_EQ(store().GetString("key_AdTime"), now.ToText());

    store().SetInt("key_AdCount", -3);
    // Needed to drop the cached position, so the negative one is read from the store and raised to
    // 0.
    StartRun();
    EXPECT_EQ(data->idx_AdCount(), 0);
    EXPECT_EQ(data->GetAdGift(), 40);
}

}  // namespace
