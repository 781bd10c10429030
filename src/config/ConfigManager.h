// ConfigManager: owns the three tables the game loads at start-up and offers
// the queries and the ownership update the screens use. The shop records are
// shared with every screen, so an ownership change is seen everywhere at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "config/BoxData.h"
#include "config/ConstStringData.h"
#include "config/GachaPoolItem.h"
#include "config/ShopData.h"
#include "core/Singleton.h"

class ConfigManager : public Singleton<ConfigManager> {
    friend class Singleton<ConfigManager>;

public:
    // Null until LoadConfig has run (and for a missing packaged table).
    std::shared_ptr<Assets::Config::ConstStringDataConfig> ConstStringData;
    std::shared_ptr<Assets::Config::ShopDataConfig> ShopData;
    std::shared_ptr<Assets::Config::BoxDataConfig> BoxData;

    // Replaces the three tables with freshly loaded ones; the shop table comes
    // from the data folder (made from the packaged one on the first start).
    void LoadConfig();

    // New lists, in table order.
    std::vector<std::shared_ptr<Assets::Config::BoxData>> GetBoxDataByType(int type) const;
    // Filters on BuyType (the callers pass buy types); hadCheck leaves owned
    // items out. A negative type matches nothing.
    std::vector<std::shared_ptr<Assets::Config::ShopData>> GetShopDataByType(int type, bool hadCheck = false) const;

    // Marks the item owned, stores the number of owned items, rewrites the
    // shop file. An unknown id only logs "商品ID错误:". The item and what the
    // frame paid for it are committed to the preferences first (with the id in
    // the journal kUnsavedItemsKey); the shop file is written only after that
    // commit, so a kill never leaves an item owned and unpaid.
    void SaveShopConfig(uint32_t getItemId);
    // Nine slots by ID (1 to 9) from the collected entries; empty slots are
    // filled by random collected entries. Written to the box file.
    void SaveBoxConfig(std::vector<std::shared_ptr<Assets::Config::GachaPoolItem>> arrayList);

    static constexpr int kBoxSlots = 9;
    // Stored preference: ids of items obtained whose owned mark the shop file
    // may not hold yet ("1003,2002"; "" when none). LoadConfig marks them
    // owned and rewrites the file.
    static constexpr const char* kUnsavedItemsKey = "key_shopUnsaved";

private:
    ConfigManager() = default;
    // Items of the journal not owned in the loaded table become owned.
    void FinishUnsavedItems();
    // Writes the shop file; on success drops the journal's ids it now holds.
    bool WriteShopFile();
    // Drops from the journal the ids the shop file holds as owned.
    void DropSavedFromJournal();
};
