/*
 * Fills a pool of chest prizes and hands them out one at a time. Init reloads the tables and must
 * run before SetGaChaPool, which draws from the rate sum and skin list it prepares. OpenBox then
 * marks a pool entry as drawn and pays it. The best prize is one object shared by bestItem and the
 * pool's last entry, so drawing it there also tells GetBestItem to make a new one next time.
 */
#include "screens/GachaLogic.h"

#include <algorithm>
#include <string>

#include "config/ConfigManager.h"
#include "core/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "level/GameManager.h"
#include "progress/PlayerData.h"
#include "core/RewardUI.h"

using Assets::Config::BoxData;
using Assets::Config::GachaPoolItem;

void GachaLogic::Init() {
    ConfigManager& tables = ConfigManager::Instance();
    boxDatas.clear();
    if (tables.BoxData) boxDatas = tables.BoxData->GetDataList();
    shopDatasByType = tables.GetShopDataByType(static_cast<int>(BuyType::Box), true);
    // Zeroed because Init runs again on each visit and the loop below only adds.
    sumRate = 0;
    bestBoxData.reset();
    for (const auto& record : boxDatas) {
        if (record->Type == 1) sumRate += record->Rate;
        if (record->Type == 2) bestBoxData = record;
    }
}

int GachaLogic::CoinsOfTier(int tier) const {
    // The tier indexes the table itself: its first three records are the tiers.
    if (tier < static_cast<int>(boxDatas.size())) return boxDatas[static_cast<size_t>(tier)]->Num;
    spdlog::error("box table has no coin tier {}", tier);
    return 0;
}

void GachaLogic::SetGaChaPool() {
    gachaPool.clear();
    for (int i = 0; i < kCoinPrizes; ++i) {
        // The upper bound is exclusive. With a sumRate of 200, draws 0-99 give tier 0, 100-149
        // tier 1 and 150-199 tier 2; with a sumRate of 100 or less only tier 0 can come up.
        int r = engine::Random::Range(0, sumRate);
        int tier = r < kTierOneFrom ? 0 : (r < kTierTwoFrom ? 1 : 2);
        auto prize = std::make_shared<GachaPoolItem>();
        prize->isCoin = true;
        prize->num = CoinsOfTier(tier);
        gachaPool.push_back(std::move(prize));
    }
    // Must stay last: GachaUI::Init reads the pool's back entry as the best prize, and its index 8
    // puts it in the back group.
    gachaPool.push_back(GetBestItem());
}

std::shared_ptr<GachaPoolItem> GachaLogic::GetBestItem() {
    // Returns the same object, not a copy, so its drawn mark is seen through both bestItem and the
    // pool.
    if (bestItem && !bestItem->isGet) return bestItem;
    auto prize = std::make_shared<GachaPoolItem>();
    if (shopDatasByType.empty()) {
        prize->isCoin = true;
        if (bestBoxData) {
            prize->num = bestBoxData->Num;
        } else {
            spdlog::error("box table has no best prize record (Type 2)");
        }
    } else {
        const auto& skin = shopDatasByType[static_cast<size_t>(
            engine::Random::Range(0, static_cast<int>(shopDatasByType.size())))];
        prize->isCoin = false;
        prize->modelId = skin->ID;
        prize->modelImg = skin->Icon;
    }
    bestItem = prize;
    return bestItem;
}

int GachaLogic::DrawUndrawn(int from, int to) const {
    bool any = false;
    // This check is what lets the loop below end: with no undrawn entry it would redraw forever.
    // An empty range also gives -1.
    for (int i = from; i < to; ++i) any = any || !gachaPool[static_cast<size_t>(i)]->isGet;
    if (!any) return -1;
    int c = 0;
    do {
        // Redraws until it hits an undrawn entry, which leaves the undrawn ones equally likely.
        c = engine::Random::Range(from, to);
    } while (gachaPool[static_cast<size_t>(c)]->isGet);
    return c;
}

std::shared_ptr<GachaPoolItem> GachaLogic::OpenBox(uint32_t boxIndex) {
    const int n = static_cast<int>(gachaPool.size());
    // Also keeps backFrom from going negative.
    if (n < kBackGroupSize) return nullptr;
    const int backFrom = n - kBackGroupSize;

    // With nine prizes backFrom is 6, so indices 0-5 run out before 6-8 are tried.
    int c = DrawUndrawn(0, backFrom);
    if (c >= 0) {
        gachaPool[static_cast<size_t>(c)]->isGet = true;
        if (PlayerData* data = PlayerData::Instance()) data->SetPlayerCoin(gachaPool[static_cast<size_t>(c)]->num);
    } else if ((c = DrawUndrawn(backFrom, n)) >= 0) {
        GachaPoolItem& prize = *gachaPool[static_cast<size_t>(c)];
        prize.isGet = true;
        if (prize.isCoin) {
            if (PlayerData* data = PlayerData::Instance()) data->SetPlayerCoin(prize.num);
        } else {
            const uint32_t won = prize.modelId;
            // The skin leaves the list in memory here and is saved as won below; GetBestItem picks
            // from this list, so both have to change together.
            shopDatasByType.erase(std::remove_if(shopDatasByType.begin(), shopDatasByType.end(),
                                                 [won](const auto& skin) { return skin->ID == won; }),
                                  shopDatasByType.end());
            // Kind 2 always, and no third value: the popup shows its backdrop.
            if (RewardUI* popup = RewardUI::Instance())
                popup->Init({RewardUI::Param(RewardUI::kKindPin), RewardUI::Param(won)});
            // Shown only after Init has given the popup its parameters.
            if (GameManager* gm = GameManager::Instance())
                if (engine::GameObject* obj = gm->Obj_RewardUI.Get()) obj->SetActive(true);
            ConfigManager::Instance().SaveShopConfig(won);
        }
    } else {
        // Everything is drawn already: the first prize answers, nothing is paid.
        c = 0;
    }
    gachaPool[static_cast<size_t>(c)]->ID = boxIndex;
    return gachaPool[static_cast<size_t>(c)];
}

void GachaLogic::Reset() {
    // Init and SetGaChaPool rebuild the other members anyway; bestItem is the one that would
    // otherwise survive into the next visit.
    boxDatas.clear();
    shopDatasByType.clear();
    bestBoxData.reset();
    bestItem.reset();
    sumRate = 0;
    gachaPool.clear();
}
