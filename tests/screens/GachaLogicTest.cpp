// The chest room's draw on the real tables: coin tiers, the order in which
// the prizes come out, the best prize and what carries over between visits.
#include <cmath>
#include <map>
#include <set>

#include "screens/GachaGame.h"

#include "config/ConfigManager.h"
#include "engine/platform/PreferencesStore.h"
#include "core/RewardUI.h"

namespace gacha {
namespace {

using Assets::Config::GachaPoolItem;

class GachaDraw : public GachaGame {
protected:
    GachaLogic& logic = GachaLogic::Instance();

    // A visit's pool, as the room builds it when it opens.
    void NewVisit() {
        logic.Init();
        logic.SetGaChaPool();
    }
    // Every box skin owned (in memory), so the best prize is coins.
    void OwnAllBoxSkins() {
        for (const auto& skin : ConfigManager::Instance().GetShopDataByType(static_cast<int>(BuyType::Box)))
            skin->Had = 1;
    }
    int PoolIndex(const std::shared_ptr<GachaPoolItem>& prize) const {
        for (size_t i = 0; i < logic.gachaPool.size(); ++i)
            if (logic.gachaPool[i] == prize) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(GachaDraw, TheRoomReadsItsTotalsFromTheTables) {
    logic.Init();
    // The packaged box table: tiers 50/100/200 with rates 100/50/50, best coins 500.
    EXPECT_EQ(logic.sumRate, 200);
    ASSERT_NE(logic.bestBoxData, nullptr);
    EXPECT_EQ(logic.bestBoxData->Num, 500);
    EXPECT_EQ(logic.boxDatas.size(), ConfigManager::Instance().BoxData->GetDataList().size());
    auto unowned = ConfigManager::Instance().GetShopDataByType(static_cast<int>(BuyType::Box), true);
    ASSERT_FALSE(unowned.empty());
    EXPECT_EQ(logic.shopDatasByType, unowned);
}

// The tier comes from fixed bounds on a number drawn below the sum of the
// chest rates (below 100, below 150, the rest); the rates themselves only set
// that sum. Each row changes the three tier rates of the table and counts the
// coin prizes of many visits.
TEST_F(GachaDraw, CoinTiersFollowTheFixedBoundsWhateverTheRates) {
    struct Row {
        int rates[3];
        double odds[3];
    };
    const Row rows[] = {
        {{100, 50, 50}, {0.5, 0.25, 0.25}},
        {{100, 0, 0}, {1, 0, 0}},
        {{30, 20, 10}, {1, 0, 0}},
        {{10, 20, 100}, {100.0 / 130, 30.0 / 130, 0}},
        {{50, 50, 50}, {100.0 / 150, 50.0 / 150, 0}},
        {{300, 50, 50}, {0.25, 0.125, 0.625}},
        // One past each bound: the first number of the next tier comes up once in the sum.
        {{101, 0, 0}, {100.0 / 101, 1.0 / 101, 0}},
        {{100, 51, 0}, {100.0 / 151, 50.0 / 151, 1.0 / 151}},
    };
    auto& table = ConfigManager::Instance().BoxData->GetDataList();
    const int coins[3] = {table[0]->Num, table[1]->Num, table[2]->Num};
    for (const Row& row : rows) {
        for (int t = 0; t < 3; ++t) table[static_cast<size_t>(t)]->Rate = row.rates[t];
        std::map<int, int> count;
        const int visits = 3000;
        for (int v = 0; v < visits; ++v) {
            NewVisit();
            for (int i = 0; i < GachaLogic::kCoinPrizes; ++i) count[logic.gachaPool[static_cast<size_t>(i)]->num]++;
        }
        const double draws = visits * GachaLogic::kCoinPrizes;
        for (int t = 0; t < 3; ++t) {
            SCOPED_TRACE(testing::Message() << "rates " << row.rates[0] << "/" << row.rates[1] << "/" << row.rates[2]
                                            << ", tier " << t);
            const double p = row.odds[t];
            if (p == 0) {
                EXPECT_EQ(count[coins[t]], 0);
            } else {
                // Six standard deviations of the count: a wrong bound is far outside.
                EXPECT_NEAR(count[coins[t]] / draws, p, 6 * std::sqrt(p * (1 - p) / draws));
            }
        }
    }
}

TEST_F(GachaDraw, SixFrontOpeningsComeFirstAndTheBestPrizeComesSeventhEighthOrNinth) {
    OwnAllBoxSkins();
    std::map<int, int> bestAt;  // opening number -> visits
    const int visits = 3000;
    for (int v = 0; v < visits; ++v) {
        NewVisit();
        const auto best = logic.gachaPool.back();
        // Chests opened in some order; each opening pays its own prize.
        const uint32_t order[9] = {5, 1, 9, 2, 8, 3, 7, 4, 6};
        for (int opening = 1; opening <= 9; ++opening) {
            const int before = Coins();
            auto prize = logic.OpenBox(order[opening - 1]);
            ASSERT_NE(prize, nullptr);
            const int index = PoolIndex(prize);
            if (opening <= 6) {
                ASSERT_LT(index, 6) << "opening " << opening;
            } else {
                ASSERT_GE(index, 6) << "opening " << opening;
            }
            ASSERT_TRUE(prize->isGet);
            ASSERT_EQ(prize->ID, order[opening - 1]);
            ASSERT_EQ(Coins() - before, prize->num);
            if (prize == best) bestAt[opening]++;
        }
        // With everything drawn a further opening answers the first prize and pays nothing.
        const int before = Coins();
        auto again = logic.OpenBox(4);
        EXPECT_EQ(again, logic.gachaPool.front());
        EXPECT_EQ(Coins(), before);
    }
    EXPECT_EQ(bestAt[7] + bestAt[8] + bestAt[9], visits);
    for (int opening : {7, 8, 9}) EXPECT_NEAR(bestAt[opening] / double(visits), 1.0 / 3, 0.04) << opening;
}

TEST_F(GachaDraw, WithNoBoxSkinLeftTheBestPrizeIsTheTableCoinsAndNoPopupOpens) {
    OwnAllBoxSkins();
    NewVisit();
    const auto best = logic.gachaPool.back();
    EXPECT_TRUE(best->isCoin);
    EXPECT_EQ(best->num, 500);
    EXPECT_TRUE(best->modelImg.empty());
    int total = 0;
    for (const auto& prize : logic.gachaPool) total += prize->num;
    const int before = Coins();
    for (uint32_t chest = 1; chest <= 9; ++chest) {
        logic.OpenBox(chest);
        EXPECT_FALSE(Shown(kRewardPopup)) << "chest " << chest;
    }
    EXPECT_EQ(Coins() - before, total);
}

TEST_F(GachaDraw, DrawingTheBestSkinOwnsItAndTheNextVisitOffersAnother) {
    NewVisit();
    const auto best = logic.gachaPool.back();
    ASSERT_FALSE(best->isCoin);
    const uint32_t won = best->modelId;
    auto record = ConfigManager::Instance().ShopData->GetData(won);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(best->modelImg, record->Icon);
    EXPECT_EQ(record->BuyType, static_cast<uint32_t>(BuyType::Box));
    EXPECT_EQ(record->Had, 0u);

    const int coinsBefore = Coins();
    int coinPrizes = 0;
    for (uint32_t chest = 1; chest <= 9; ++chest) {
        auto prize = logic.OpenBox(chest);
        if (prize != best) {
            coinPrizes += prize->num;
            continue;
        }
        // The popup opens at once on the won skin, as kind 2 whatever the skin, with its backdrop.
        EXPECT_TRUE(Shown(kRewardPopup));
        RewardUI* popup = RewardUI::Instance();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->curSkinType, RewardUI::kKindPin);
        EXPECT_EQ(popup->curSkinId, won);
        EXPECT_TRUE(popup->showBg);
    }
    EXPECT_EQ(Coins() - coinsBefore, coinPrizes);  // the skin pays no coins
    EXPECT_EQ(record->Had, 1u);
    int owned = 0;
    for (const auto& r : ConfigManager::Instance().ShopData->GetDataList()) owned += r->Had == 1 ? 1 : 0;
    EXPECT_EQ(engine::PreferencesStore::Instance().GetInt("key_hadSkins"), owned);
    for (const auto& skin : logic.shopDatasByType) EXPECT_NE(skin->ID, won);

    // Written: the shop file read back says owned.
    ConfigManager::Instance().LoadConfig();
    EXPECT_EQ(ConfigManager::Instance().ShopData->GetData(won)->Had, 1u);

    NewVisit();
    for (const auto& skin : logic.shopDatasByType) EXPECT_NE(skin->ID, won);
    EXPECT_NE(logic.gachaPool.back()->modelId, won);
    EXPECT_FALSE(logic.gachaPool.back()->isGet);
}

TEST_F(GachaDraw, AnUndrawnBestPrizeStaysForTheRunAndANewRunDrawsItAnew) {
    NewVisit();
    const auto best = logic.gachaPool.back();
    // Six openings only reach the front group.
    for (uint32_t chest = 1; chest <= 6; ++chest) logic.OpenBox(chest);
    EXPECT_FALSE(best->isGet);
    for (int v = 0; v < 5; ++v) {
        NewVisit();
        EXPECT_EQ(logic.gachaPool.back(), best);
        for (int i = 0; i < 8; ++i) EXPECT_FALSE(logic.gachaPool[static_cast<size_t>(i)]->isGet);
    }
    // Once drawn, the next visit has a new one.
    for (uint32_t chest = 1; chest <= 9; ++chest) logic.OpenBox(chest);
    ASSERT_TRUE(best->isGet);
    NewVisit();
    EXPECT_NE(logic.gachaPool.back(), best);
    EXPECT_FALSE(logic.gachaPool.back()->isGet);

    // Nothing of the pool is stored: a new run starts without a kept prize.
    const auto kept = logic.gachaPool.back();
    logic.Reset();
    EXPECT_EQ(logic.bestItem, nullptr);
    NewVisit();
    EXPECT_NE(logic.gachaPool.back(), kept);
}

TEST_F(GachaDraw, AChestOpenedWithoutAPoolGetsNothing) {
    logic.Reset();
    const int before = Coins();
    EXPECT_EQ(logic.OpenBox(1), nullptr);
    EXPECT_EQ(Coins(), before);
}

}  // namespace
}  // namespace gacha
