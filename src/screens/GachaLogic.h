// GachaLogic: the nine prizes of a chest-room visit and the draw behind each
// opened chest. A plain singleton that lives for the whole run; nothing of it
// is stored, so only an undrawn best prize carries over from one visit to the
// next, and a new run draws the best prize anew.
//
// The prize of a chest is decided when it is tapped: the first six openings
// pay the six front-group coin prizes (indices 0-5), the last three draw among
// the back group (indices 6-8: two coin prizes and the best prize).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "config/BoxData.h"
#include "config/GachaPoolItem.h"
#include "config/ShopData.h"
#include "core/Singleton.h"

class GachaLogic : public Singleton<GachaLogic> {
    friend class Singleton<GachaLogic>;

public:
    using BoxData = Assets::Config::BoxData;
    using ShopData = Assets::Config::ShopData;
    using GachaPoolItem = Assets::Config::GachaPoolItem;

    static constexpr int kPoolSize = 9;
    static constexpr int kCoinPrizes = 8;
    static constexpr int kBackGroupSize = 3;
    // Coin tier bounds on the drawn number; fixed, not derived from the rates.
    static constexpr int kTierOneFrom = 100;
    static constexpr int kTierTwoFrom = 150;

    // The whole box table, in table order.
    std::vector<std::shared_ptr<BoxData>> boxDatas;
    // The box skins not owned yet (buy type Box, Had 0), in table order.
    std::vector<std::shared_ptr<ShopData>> shopDatasByType;
    // The last Type 2 record: the coins of the best prize once no box skin is left.
    std::shared_ptr<BoxData> bestBoxData;
    // Kept from visit to visit until it is drawn.
    std::shared_ptr<GachaPoolItem> bestItem;
    // Sum of Rate over the Type 1 records.
    int32_t sumRate = 0;
    // This visit's prizes: indices 0-7 coins, 8 the best prize.
    std::vector<std::shared_ptr<GachaPoolItem>> gachaPool;

    // Reloads the lists and totals from the tables (each time the room opens).
    void Init();
    // Builds the nine prizes of a visit.
    void SetGaChaPool();
    // The kept best prize while it is undrawn, else a new one.
    std::shared_ptr<GachaPoolItem> GetBestItem();
    // Draws the prize for chest boxIndex (1-9), pays it out and returns it;
    // null when no pool has been built.
    std::shared_ptr<GachaPoolItem> OpenBox(uint32_t boxIndex);

    // Forgets everything, as a new run of the game would (a test that starts
    // the game again in the same process).
    void Reset();

private:
    GachaLogic() = default;

    int CoinsOfTier(int tier) const;
    // A uniformly drawn undrawn prize among indices [from, to); -1 when none.
    int DrawUndrawn(int from, int to) const;
};
