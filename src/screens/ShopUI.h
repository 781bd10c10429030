// ShopUI: the shop. Every skin of the shop table, grouped by type into two
// tabs (characters, pins), eight to a page in a horizontal pager with page
// dots. Tapping an owned item equips it; tapping an unowned one selects it and
// shows its price; coin items of the first tab are bought with the unlock
// button. A video pays a fixed number of coins. Closing applies the equipped
// skins to the level.
//
// Pages, cells and dots are built once, by Init at start-up (the panel may be
// hidden then), and only refreshed afterwards. Instance() takes the component
// from GameManager's Obj_shopUI on first use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/ShopData.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

class PageView_Horizontal;
class ShopChildItem;
class ShopPageItem;

class ShopUI : public engine::Component {
    CUPDROP_COMPONENT(ShopUI)
public:
    static void Reflect(engine::TypeBuilder<ShopUI>& t);

    using ShopRecord = std::shared_ptr<Assets::Config::ShopData>;

    static constexpr const char* kScene = "shopGetCoin";
    // Texts: "广告还没准备好", "选中使用金币购买", "宝箱获得", the video button's.
    static constexpr uint32_t kAdNotReadyText = 31;
    static constexpr uint32_t kTipCoinTabText = 32;
    static constexpr uint32_t kTipOtherTabText = 33;
    static constexpr uint32_t kVideoCoinsText = 34;
    static constexpr uint32_t kOwnedText = 13;
    static constexpr uint32_t kNoCoinsText = 14;
    static constexpr uint32_t kNotForCoinsText = 15;
    static constexpr int kItemsPerPage = 8;
    // Spacing of the page dots, centre to centre, in layout units.
    static constexpr float kDotStep = 44.0f;

    // Scene references, in declared order.
    engine::Ref<engine::ToggleGroup> togggleGroup_shoptype;
    // Tab k (from 0) lists the items of Type k + 1.
    std::vector<engine::Ref<engine::Toggle>> toggle_childList;
    engine::Ref<engine::Transform> trans_pageDotParent;
    engine::Ref<engine::Transform> trans_pageDotItem;
    // One dot per built page, in build order (all tabs).
    std::vector<engine::Ref<engine::Toggle>> allPageItem;
    // The pager content; its toggle group holds every item's selection.
    engine::Ref<engine::Transform> trans_parentContent;
    engine::Ref<engine::Transform> trans_pageChild;
    engine::Ref<engine::ScrollRect> scroll_page;
    std::vector<engine::Ref<ShopPageItem>> pageItems;
    engine::Ref<engine::Button> btn_unlock;
    engine::Ref<engine::Button> btn_get;
    engine::Ref<engine::Button> btn_back;
    engine::Ref<engine::Text> txt_curItemPrice;
    // Price and coin, for items sold for coins and not yet owned.
    engine::Ref<engine::GameObject> Obj_buyRoot;
    // Status line for owned items and items not sold for coins.
    engine::Ref<engine::Text> Obj_hadRoot;
    engine::Ref<engine::Text> txt_tips;

    // The shop records by Type, in order of each type's first record.
    std::map<uint32_t, std::vector<ShopRecord>> pageDic;
    std::vector<uint32_t> pageOrder;
    int32_t pageNum = 0;
    uint32_t curType = 1;
    engine::Ref<ShopChildItem> curChildItem;
    engine::Ref<PageView_Horizontal> PageView_Content;
    std::vector<ShopRecord> dataList;
    int32_t adGetCoin = 50;
    float coinTime = 0;

    static ShopUI* Instance();

    // Builds the pages, cells and dots from the shop table.
    void Init();
    // Listener of every tab toggle.
    void ToggleTypeChange(bool value);
    // The pager stopped on page idx: its dot lights up.
    void UpdateShopContent(int idx);
    // Moves the pager to page idx at once.
    void OnChoosePageItem(int idx);
    void BackToMain();
    void Unlock();
    void BtnEvent_GetCoinByAD();
    // Listener of every item's selection toggle: the tapped item is selected.
    void Btn_modelChildOnValueChange(bool value);
    // Takes the item only while nothing is selected yet.
    void SetCurChildItem(ShopChildItem* item);
    // After a skin was confirmed: the owned count and every cell of that item.
    void UpdateItem(uint32_t curId);
    void ShopGetCoinAwardVideoCallBack(const std::string& state);

    // The price and status areas for an item (both hidden for none).
    void ShowItemAreas(const ShopChildItem* item);
    void ShowPickHint(const ShopChildItem* item);
    // Puts the in-use marks on the equipped skins and takes them off every
    // other cell, on every page, without telling the marks' listeners.
    void RefreshInUseMarks();
    // Records of one type (0 for a type the table lacks).
    size_t CountOfType(uint32_t type) const;
    static int PagesFor(size_t count) { return static_cast<int>((count + kItemsPerPage - 1) / kItemsPerPage); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline engine::Ref<ShopUI> m_Instance;

    void ClearBuilt();
    // Every cell's selection off but keep's, hidden pages included, quietly.
    void DeselectAllBut(const ShopChildItem* keep);
    void BuildGroup(uint32_t type, const std::vector<ShopRecord>& records);
    // Lays the shown pages side by side in the content and the shown dots in a
    // centred row, as a layout group would.
    void LayoutPages();
    void LayoutDots(int shown);
    std::string OwnedCountText() const;
};
