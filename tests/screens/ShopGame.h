// The real game, headless, with the desktop SDK simulator, for the shop
// tests: the main scene on the packaged assets (designed levels, skins on), a
// temporary data folder, a fixed seed and the automation driver. A test may
// give its own shop table, written as the player's shop file before the game
// starts, as a phone that has played a while would have it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/ConfigLoadTool.h"
#include "config/ConfigManager.h"
#include "core/PageView_Horizontal.h"
#include "core/UIManager.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolder.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "core/HintUI.h"
#include "screens/ScreenGame.h"
#include "screens/ShopChildItem.h"
#include "screens/ShopPageItem.h"
#include "screens/ShopUI.h"

namespace shop {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Record = std::shared_ptr<Assets::Config::ShopData>;

inline const std::string kShop = "/Canvas/ShopUI";
inline const std::string kPanel = kShop + "/Panel";
inline const std::string kContent = kPanel + "/scroll_page/trans_parentContent";
inline const std::string kRewardPopup = "/Canvas/RewardUI";

// One shop record; pictures are borrowed from the packaged skins.
inline Record Item(uint32_t id, uint32_t type, uint32_t buyType, uint32_t price, bool owned) {
    auto r = std::make_shared<Assets::Config::ShopData>();
    r->ID = id;
    r->Type = type;
    r->BuyType = buyType;
    r->Price = price;
    r->Had = owned ? 1 : 0;
    const uint32_t base = type == 1 ? 1001 : 2001;
    const uint32_t look = base + (id >= base ? (id - base) % 12 : 0);
    r->Icon = r->Model = (type == 1 ? "char_" : "pin_") + std::to_string(look);
    r->Describe_CN = r->Describe_EN = "item " + std::to_string(id);
    return r;
}

// `count` records of one type with ids from `firstId`, sold for coins; the
// first `owned` of them owned.
inline std::vector<Record> Items(uint32_t firstId, uint32_t type, int count, int owned = 0) {
    std::vector<Record> out;
    for (int i = 0; i < count; ++i) out.push_back(Item(firstId + i, type, 1, 100 + 10 * i, i < owned));
    return out;
}

inline std::vector<Record> operator+(std::vector<Record> a, const std::vector<Record>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class ShopGame : public screengame::ScreenGame {
protected:
    // The shop table to start with; empty: the packaged one.
    virtual std::vector<Record> Table() const { return {}; }

    std::string FolderName() const override { return "shop"; }
    uint64_t Seed() const override { return 3; }
    bool WithSimulator() const override { return true; }
    void BeforeStart() override {
        const fs::path data = root_ / "data";
        fs::create_directories(data);
        if (auto table = Table(); !table.empty()) {
            engine::DataFolder::SetOverride(data.string());
            ConfigLoadTool::SaveShopConfig(table);
        }
    }
    void AfterStart() override {
        // Built at start-up once GameManager asks for it; built here until then.
        if (Shop()->pageItems.empty()) Shop()->Init();
        Do("sdk video ready");
        Do("sdk video complete");
    }

    // A tap that must reach the object, as a finger on the screen would.
    void Tap(const std::string& path) {
        Json j = Do("tap " + path);
        EXPECT_TRUE(j.value("reached", false)) << path << ": " << j.dump();
    }

    std::string TextAt(const std::string& path) {
        engine::GameObject* g = Find(path);
        auto* t = g ? g->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "";
    }

    ShopUI* Shop() { return ShopUI::Instance(); }
    PageView_Horizontal* Pager() { return Shop()->PageView_Content.Get(); }
    int Coins() { return PlayerData::Instance()->GetPlayerCoin(); }
    void SetCoins(int n) { PlayerData::Instance()->SetPlayerCoin(n - Coins()); }
    uint32_t CharacterSkin() { return SceneMangment::Instance()->PlayerSkinId(); }
    uint32_t PinSkin() { return SceneMangment::Instance()->PinSkinId(); }
    Record Data(uint32_t id) { return ConfigManager::Instance().ShopData->GetData(id); }

    // The shop as the player opens it, from the shop button of the play screen.
    void OpenShop() {
        Tap("/Canvas/Top/btn_shop");
        Do("frames 2");
    }
    void CloseShop() {
        Tap(kShop + "/btn_back");
        Do("frames 2");
    }
    void ShowTab(int k) {
        Tap(kPanel + (k == 0 ? "/tab_skin" : "/tab_pin"));
        Do("frames 2");
    }

    // Where an item's cell is: its page among the pages of its type, and its path.
    struct Place {
        int page = -1;
        std::string path;
    };
    Place PlaceOf(uint32_t id) {
        for (const auto& pageRef : Shop()->pageItems) {
            ShopPageItem* page = pageRef.Get();
            for (const auto& cell : page->shopChildItems)
                if (cell->data->ID == id) {
                    int index = 0;
                    for (const auto& other : Shop()->pageItems) {
                        if (other.Get() == page) break;
                        index += other->pageType == page->pageType ? 1 : 0;
                    }
                    return {index, kContent + "/" + page->gameObject()->name() + "/Item_" + std::to_string(id)};
                }
        }
        ADD_FAILURE() << "no cell for item " << id;
        return {};
    }
    ShopChildItem* Cell(uint32_t id) {
        engine::GameObject* g = Find(PlaceOf(id).path);
        return g ? g->GetComponent<ShopChildItem>() : nullptr;
    }
    // Goes to the item's page through its page dot, then taps the item.
    void TapItem(uint32_t id) {
        Place at = PlaceOf(id);
        if (Pager()->GetCurPageIndex() != at.page) {
            Tap(kPanel + "/trans_pageDotParent/Dot_" + std::to_string(at.page));
            Do("frames 2");
        }
        ASSERT_EQ(Pager()->GetCurPageIndex(), at.page);
        Tap(at.path + "/toggle");
    }
    bool InUse(uint32_t id) {
        ShopChildItem* c = Cell(id);
        return c && c->hadMark_2->gameObject()->activeSelf() && c->hadMark_2->isOn();
    }
    // The items of one type whose selection is on (the other tab keeps its own).
    std::vector<uint32_t> SelectedItems(uint32_t type) {
        std::vector<uint32_t> out;
        for (const auto& page : Shop()->pageItems)
            for (const auto& cell : page->shopChildItems)
                if (page->pageType == type && cell->toggle->isOn()) out.push_back(cell->data->ID);
        return out;
    }
    uint32_t CurrentItem() {
        ShopChildItem* c = Shop()->curChildItem.Get();
        return c ? c->data->ID : 0;
    }
    std::string Toast() {
        HintUI* hints = HintUI::Instance();
        if (!hints || hints->_hintItems.empty()) return "";
        HintItem* item = hints->_hintItems.front().Get();
        return item && item->Txt_info ? item->Txt_info->text() : "";
    }
    bool ShopListed() {
        for (const auto& v : UIManager::Instance().showingViews())
            if (v.find("ShopUI") != std::string::npos) return true;
        return false;
    }
};

}  // namespace shop
