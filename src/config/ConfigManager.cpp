#include "config/ConfigManager.h"

#include <algorithm>
#include <charconv>

#include "config/BoxTableCheck.h"
#include "config/ConfigLoadTool.h"
#include "core/GameTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/PreferencesStore.h"
#include "progress/PlayerData.h"

using namespace Assets::Config;

namespace {

std::vector<uint32_t> ParseIds(const std::string& text) {
    std::vector<uint32_t> ids;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        uint32_t id = 0;
        auto [next, ec] = std::from_chars(p, end, id);
        if (ec == std::errc() && id != 0) ids.push_back(id);
        p = next;
        while (p < end && *p != ',') ++p;
        if (p < end) ++p;
    }
    return ids;
}

std::string JoinIds(const std::vector<uint32_t>& ids) {
    std::string s;
    for (uint32_t id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return s;
}

// When the shop table went back to an older owned list (the backup, or the
// packaged table when the file could not be used), an equipped skin of
// `type` may no longer be owned: equip the starting skin instead (or, should
// that not be owned either, the first owned skin of the kind).
void KeepEquippedSkinOwned(const ShopDataConfig& shop, uint32_t type, uint32_t equipped, uint32_t first,
                           void (PlayerData::*equip)(uint32_t), PlayerData& data) {
    if (equipped == 0) return;
    const auto owned = [](const std::shared_ptr<Assets::Config::ShopData>& r) { return r && r->Had != 0; };
    auto record = shop.GetData(equipped);
    if (owned(record) && record->Type == type) return;
    uint32_t replacement = first;
    if (!owned(shop.GetData(first)))
        for (const auto& entry : shop.m_Datas)
            if (owned(entry.second) && entry.second->Type == type) {
                replacement = entry.first;
                break;
            }
    spdlog::error("equipped skin {} is not owned after the shop table was replaced; equipping {}", equipped,
                  replacement);
    (data.*equip)(replacement);
}

}  // namespace

void ConfigManager::LoadConfig() {
    ConstStringData = ConfigLoadTool::LoadConfig<ConstStringDataConfig, Assets::Config::ConstStringData>();
    bool replaced = false;
    ShopData = ConfigLoadTool::LoadShopConfig(&replaced);
    if (replaced && ShopData)
        if (PlayerData* data = PlayerData::Instance()) {
            KeepEquippedSkinOwned(*ShopData, static_cast<uint32_t>(ShopType::Skin), data->GetPlayerSkin(), PlayerData::kFirstPlayerSkin,
                                  &PlayerData::SetPlayerSkin, *data);
            KeepEquippedSkinOwned(*ShopData, static_cast<uint32_t>(ShopType::Pin), data->GetPinSkin(), PlayerData::kFirstPinSkin,
                                  &PlayerData::SetPinSkin, *data);
        }
    auto box = ConfigLoadTool::LoadConfig<BoxDataConfig, Assets::Config::BoxData>();
    // A refused table is not kept: the error reaches the start-up.
    BoxData.reset();
    if (box) CheckBoxTable(*box, "Config/BoxData");
    BoxData = std::move(box);
    // Without a store there is no journal to read (a tool that only wants the texts).
    if (engine::PreferencesStore::HasInstance()) FinishUnsavedItems();
}

void ConfigManager::FinishUnsavedItems() {
    if (!ShopData) return;
    auto& prefs = engine::PreferencesStore::Instance();
    const std::vector<uint32_t> unsaved = ParseIds(prefs.GetString(kUnsavedItemsKey));
    if (unsaved.empty()) return;
    bool changed = false;
    for (uint32_t id : unsaved) {
        auto record = ShopData->GetData(id);
        if (!record) {
            spdlog::error("shop: item {} was obtained before the game stopped, but the shop table has no such item",
                          id);
            continue;
        }
        if (record->Had != 0) continue;
        record->Had = 1;
        changed = true;
        spdlog::info("shop: item {} was obtained (and paid for) before the game stopped; it is owned now", id);
    }
    if (changed)
        WriteShopFile();
    else
        DropSavedFromJournal();
}

bool ConfigManager::WriteShopFile() {
    auto& list = ShopData->GetDataList();
    // A full or read-only disk must not end the game from a button press: the
    // items stay owned for this run and in the journal for the next start.
    try {
        ConfigLoadTool::SaveShopConfig(list);
    } catch (const engine::LoadError& e) {
        spdlog::error("{}; the change is kept for this run", e.what());
        return false;
    }
    DropSavedFromJournal();
    return true;
}

void ConfigManager::DropSavedFromJournal() {
    // The file holds every owned record. An id the table does not know has
    // nothing to finish and goes too (it was logged at start).
    auto& prefs = engine::PreferencesStore::Instance();
    std::vector<uint32_t> left = ParseIds(prefs.GetString(kUnsavedItemsKey));
    std::erase_if(left, [this](uint32_t id) {
        auto record = ShopData->GetData(id);
        return !record || record->Had != 0;
    });
    prefs.SetString(kUnsavedItemsKey, JoinIds(left));
}

std::vector<std::shared_ptr<Assets::Config::BoxData>> ConfigManager::GetBoxDataByType(int type) const {
    std::vector<std::shared_ptr<Assets::Config::BoxData>> out;
    if (!BoxData) return out;
    for (const auto& record : BoxData->GetDataList())
        if (record->Type == type) out.push_back(record);
    return out;
}

std::vector<std::shared_ptr<Assets::Config::ShopData>> ConfigManager::GetShopDataByType(int type,
                                                                                       bool hadCheck) const {
    std::vector<std::shared_ptr<Assets::Config::ShopData>> out;
    if (!ShopData || type < 0) return out;
    for (const auto& record : ShopData->GetDataList()) {
        if (record->BuyType != static_cast<uint32_t>(type)) continue;
        if (hadCheck && record->Had != 0) continue;
        out.push_back(record);
    }
    return out;
}

void ConfigManager::SaveShopConfig(uint32_t getItemId) {
    if (!ShopData) return;
    auto& list = ShopData->GetDataList();
    bool known = false;
    for (const auto& record : list) known = known || record->ID == getItemId;
    if (!known) {
        spdlog::error("商品ID错误:{}", getItemId);
        return;
    }
    int owned = 0;
    for (const auto& record : list) {
        if (record->ID == getItemId) record->Had = 1;
        if (record->Had == 1) ++owned;
    }
    if (PlayerData* data = PlayerData::Instance()) data->SetPlayerHadSkins(owned);

    // Obtaining an item is one unit with whatever paid for it in this frame
    // (coins, a key, the prize bar): the item goes into the journal and the
    // preferences are committed, all in one transaction, before the shop file
    // is replaced. A kill before the commit leaves neither; a kill after it
    // leaves the item in the journal, and the next start marks it owned. The
    // shop file is never ahead of the preferences, so no item is ever owned
    // without its payment.
    auto& prefs = engine::PreferencesStore::Instance();
    std::vector<uint32_t> unsaved = ParseIds(prefs.GetString(kUnsavedItemsKey));
    if (std::find(unsaved.begin(), unsaved.end(), getItemId) == unsaved.end()) unsaved.push_back(getItemId);
    prefs.SetString(kUnsavedItemsKey, JoinIds(unsaved));
    if (!prefs.Commit()) {
        // Nothing of it is on disk yet: the item is owned for this run, and
        // the shop file follows once a commit has carried the journal.
        spdlog::error("shop: item {} is owned for this run; the shop file is not written until the preferences "
                      "are committed",
                      getItemId);
        return;
    }
    WriteShopFile();
}

void ConfigManager::SaveBoxConfig(std::vector<std::shared_ptr<GachaPoolItem>> arrayList) {
    std::vector<std::shared_ptr<GachaPoolItem>> slots(kBoxSlots);
    std::vector<std::shared_ptr<GachaPoolItem>> collected;
    for (const auto& entry : arrayList) {
        if (!entry || !entry->isGet) continue;
        collected.push_back(entry);
        if (entry->ID >= 1 && entry->ID <= static_cast<uint32_t>(kBoxSlots)) slots[entry->ID - 1] = entry;
    }
    // Drawing among the collected entries is the same as drawing among all
    // until a collected one comes up, and it ends when there is none.
    for (int slot = 0; slot < kBoxSlots; ++slot) {
        if (slots[slot] || collected.empty()) continue;
        auto& drawn = collected[engine::Random::Range(0, static_cast<int>(collected.size()))];
        drawn->ID = static_cast<uint32_t>(slot + 1);
        slots[slot] = drawn;
    }
    for (const auto& slot : slots)
        if (!slot) spdlog::error("随机空了");
    std::vector<std::shared_ptr<GachaPoolItem>> filled;
    for (const auto& slot : slots)
        if (slot) filled.push_back(slot);
    try {
        ConfigLoadTool::SaveBoxConfig(filled);
    } catch (const engine::LoadError& e) {
        spdlog::error("{}; the change is kept for this run", e.what());
    }
}
