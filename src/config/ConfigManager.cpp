#include "config/ConfigManager.h"

#include <spdlog/spdlog.h>

#include "config/ConfigLoadTool.h"
#include "core/GameTypes.h"
#include "engine/core/Random.h"
#include "progress/PlayerData.h"

using namespace Assets::Config;

namespace {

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
    BoxData = ConfigLoadTool::LoadConfig<BoxDataConfig, Assets::Config::BoxData>();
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
    // A full or read-only disk must not end the game from a button press: the
    // item stays owned for this run and the next save writes it again.
    try {
        ConfigLoadTool::SaveShopConfig(list);
    } catch (const engine::LoadError& e) {
        spdlog::error("{}; the change is kept for this run", e.what());
    }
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
