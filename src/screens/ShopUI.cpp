#include "screens/ShopUI.h"

#include <algorithm>

#include <fmt/format.h>

#include "config/CommonFunction.h"
#include "config/ConfigManager.h"
#include "core/GameTypes.h"
#include "core/PageView_Horizontal.h"
#include "core/ResourceUI.h"
#include "core/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "core/HintUI.h"
#include "core/RewardUI.h"
#include "screens/ShopChildItem.h"
#include "screens/ShopPageItem.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "screens/ScreenParts.h"

namespace {

// The table's "{0}" stands for the amount; plain replacement, so a stray
// brace in the table cannot fail the formatting.
std::string WithAmount(std::string text, int amount) {
    const std::string mark = "{0}";
    if (size_t at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), std::to_string(amount));
    return text;
}



engine::RectTransform* RectOf(engine::GameObject* g) {
    return g ? dynamic_cast<engine::RectTransform*>(g->transform()) : nullptr;
}

engine::RectTransform* RectOf(engine::Transform* t) { return t ? dynamic_cast<engine::RectTransform*>(t) : nullptr; }

engine::GameObject* ObjectOf(engine::Transform* t) { return t ? t->gameObject() : nullptr; }


}  // namespace

void ShopUI::Reflect(engine::TypeBuilder<ShopUI>& t) {
    t.Field("togggleGroup_shoptype", &ShopUI::togggleGroup_shoptype)
        .Field("toggle_childList", &ShopUI::toggle_childList)
        .Field("trans_pageDotParent", &ShopUI::trans_pageDotParent)
        .Field("trans_pageDotItem", &ShopUI::trans_pageDotItem)
        .Field("allPageItem", &ShopUI::allPageItem)
        .Field("trans_parentContent", &ShopUI::trans_parentContent)
        .Field("trans_pageChild", &ShopUI::trans_pageChild)
        .Field("scroll_page", &ShopUI::scroll_page)
        .Field("pageItems", &ShopUI::pageItems)
        .Field("btn_unlock", &ShopUI::btn_unlock)
        .Field("btn_get", &ShopUI::btn_get)
        .Field("btn_back", &ShopUI::btn_back)
        .Field("txt_curItemPrice", &ShopUI::txt_curItemPrice)
        .Field("Obj_buyRoot", &ShopUI::Obj_buyRoot)
        .Field("Obj_hadRoot", &ShopUI::Obj_hadRoot)
        .Field("txt_tips", &ShopUI::txt_tips)
        .Field("pageNum", &ShopUI::pageNum)
        .Field("curType", &ShopUI::curType)
        .Field("curChildItem", &ShopUI::curChildItem)
        .Field("adGetCoin", &ShopUI::adGetCoin)
        .Field("coinTime", &ShopUI::coinTime);
}

ShopUI* ShopUI::Instance() { return FindScreen(m_Instance, &GameManager::Obj_shopUI); }

void ShopUI::Awake() {
    if (engine::Button* b = btn_back.Get()) {
        b->onClick.Add(this, &ShopUI::BackToMain);
        if (GameManager* gm = GameManager::Instance()) gm->ChangeTopPosition(b->gameObject());
    }
    if (engine::Button* b = btn_unlock.Get()) b->onClick.Add(this, &ShopUI::Unlock);
    if (engine::Button* b = btn_get.Get()) {
        b->onClick.Add(this, &ShopUI::BtnEvent_GetCoinByAD);
        // The label tells the amount the scene pays, whatever it is set to.
        if (engine::GameObject* label = b->gameObject()->FindChild("Label"))
            if (auto* text = label->GetComponent<engine::Text>())
                text->SetText(WithAmount(CommonFunction::ScreenText(kVideoCoinsText), adGetCoin));
    }
    if (GameADManager* ads = GameADManager::instance())
        ads->eventAwardVideoCallBack.Add(this, &ShopUI::ShopGetCoinAwardVideoCallBack);
}

void ShopUI::OnEnable() {
    const bool video = VideoReady(kScene);
    SetShown(btn_get, video);
    if (video)
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->CustomEvent(std::string("key_btnShow_") + kScene);
    UIManager::Instance().ShowGameUI(UIManager::ScreenName(*this));
    if (SceneMangment* levels = SceneMangment::Instance()) levels->ReloadLevel(true);
}

void ShopUI::OnDisable() {
    UIManager::Instance().CloseUI(UIManager::ScreenName(*this));
    if (SceneMangment* levels = SceneMangment::Instance()) levels->ChangeModel();
}

// A second build replaces the first: pages and dots of the old table would
// otherwise stay in the pager next to the new ones.
void ShopUI::ClearBuilt() {
    engine::Scene* s = scene();
    for (auto& page : pageItems)
        if (ShopPageItem* p = page.Get(); p && s) s->DestroyImmediate(p->gameObject());
    for (auto& dot : allPageItem)
        if (engine::Toggle* d = dot.Get(); d && s) s->DestroyImmediate(d->gameObject());
    pageItems.clear();
    allPageItem.clear();
    curChildItem = nullptr;
}

void ShopUI::Init() {
    ClearBuilt();
    // The reward popup asks the shop to refresh an item once it is confirmed.
    if (RewardUI* popup = RewardUI::Instance())
        popup->onItemConfirmed = [](uint32_t id) {
            if (ShopUI* shop = ShopUI::Instance()) shop->UpdateItem(id);
        };
    dataList.clear();
    if (const auto& shop = ConfigManager::Instance().ShopData) dataList = shop->GetDataList();
    pageDic.clear();
    pageOrder.clear();

    for (auto& tab : toggle_childList)
        if (engine::Toggle* t = tab.Get()) {
            t->onValueChanged.Remove(engine::Delegate<bool>::Bind(this, &ShopUI::ToggleTypeChange));
            t->onValueChanged.Add(this, &ShopUI::ToggleTypeChange);
        }

    int owned = 0;
    for (const ShopRecord& record : dataList) {
        if (!record) continue;
        auto [it, fresh] = pageDic.try_emplace(record->Type);
        if (fresh) pageOrder.push_back(record->Type);
        it->second.push_back(record);
        if (record->Had == 1) ++owned;
    }
    if (PlayerData* player = PlayerData::Instance()) player->SetPlayerHadSkins(owned);

    for (uint32_t type : pageOrder) BuildGroup(type, pageDic[type]);

    if (!PageView_Content) {
        if (engine::ScrollRect* sr = scroll_page.Get()) PageView_Content = sr->gameObject()->GetComponent<PageView_Horizontal>();
        if (PageView_Horizontal* pager = PageView_Content.Get()) {
            engine::Ref<ShopUI> self(this);
            pager->OnMoveEnd = [self](int idx) {
                if (ShopUI* shop = self.Get()) shop->UpdateShopContent(idx);
            };
        }
    }
    if (PageView_Horizontal* pager = PageView_Content.Get()) {
        pager->InitStart(RectOf(trans_parentContent.Get()), false);
        pager->SetPageTo(0, true);
    }
    if (engine::Transform* dotTemplate = trans_pageDotItem.Get())
        if (auto* dot = dotTemplate->gameObject()->GetComponent<engine::Toggle>()) dot->SetIsOn(true);

    if (GameManager* gm = GameManager::Instance())
        if (engine::Text* skins = gm->txt_skins.Get()) skins->SetText(fmt::format("{0}/{1}", owned, dataList.size()));

    engine::PreferencesStore& prefs = engine::PreferencesStore::Instance();
    if (prefs.GetInt(PlayerData::key_fstClickShop) == 0) prefs.SetInt(PlayerData::key_fstClickShop, 1);

    if (ShopChildItem* cur = curChildItem.Get(); cur && cur->data)
        if (engine::Text* price = txt_curItemPrice.Get()) price->SetText(std::to_string(cur->data->Price));

    ToggleTypeChange(true);
}

void ShopUI::BuildGroup(uint32_t type, const std::vector<ShopRecord>& records) {
    engine::GameObject* pageTemplate = ObjectOf(trans_pageChild.Get());
    engine::Transform* content = trans_parentContent.Get();
    engine::Transform* dotParent = trans_pageDotParent.Get();
    engine::GameObject* dotTemplate = ObjectOf(trans_pageDotItem.Get());
    if (!pageTemplate || !content) {
        spdlog::error("shop: no page template or pager content set; the shop has no pages");
        return;
    }
    const size_t count = records.size();
    pageNum = PagesFor(count);
    for (int i = 0; i < pageNum; ++i) {
        auto* page = CommonFunction::InstantiateObject<ShopPageItem>(pageTemplate, content);
        if (!page) continue;
        page->gameObject()->SetActive(false);
        // Named by type and number, so every page has a path of its own.
        page->gameObject()->SetName(fmt::format("Page_{}_{}", type, i));
        page->pageType = type;
        const size_t first = static_cast<size_t>(i) * kItemsPerPage;
        const size_t end = std::min(first + kItemsPerPage, count);
        page->datas.assign(records.begin() + static_cast<std::ptrdiff_t>(first),
                           records.begin() + static_cast<std::ptrdiff_t>(end));
        page->InitPage();
        page->gameObject()->SetActive(true);
        pageItems.emplace_back(page);

        if (!dotTemplate || !dotParent) continue;
        auto* dot = CommonFunction::InstantiateObject<engine::Toggle>(dotTemplate, dotParent);
        dot->SetGroup(dotParent->gameObject()->GetComponent<engine::ToggleGroup>());
        // A tapped dot takes the pager to its page; the dot lit by the pager
        // itself is already on that page and asks for nothing.
        const int index = static_cast<int>(allPageItem.size());
        dot->gameObject()->SetName(fmt::format("Dot_{}", index));
        engine::Ref<ShopUI> self(this);
        dot->onValueChanged.AddListener(
            [self, index](bool on) {
                ShopUI* shop = self.Get();
                PageView_Horizontal* pager = shop ? shop->PageView_Content.Get() : nullptr;
                if (on && pager && pager->GetCurPageIndex() != index) shop->OnChoosePageItem(index);
            },
            this);
        allPageItem.emplace_back(dot);
    }
}

size_t ShopUI::CountOfType(uint32_t type) const {
    auto it = pageDic.find(type);
    return it == pageDic.end() ? 0 : it->second.size();
}

void ShopUI::ToggleTypeChange(bool value) {
    for (size_t k = 0; k < toggle_childList.size(); ++k) {
        engine::Toggle* tab = toggle_childList[k].Get();
        if (!tab) continue;
        const bool on = tab->isOn();
        if (on) curType = static_cast<uint32_t>(k + 1);
        SetShown(tab->gameObject()->FindChild("enableType"), on);
        SetShown(tab->gameObject()->FindChild("disabletype"), !on);
    }

    if (value) {
        const int p = PagesFor(CountOfType(curType));
        for (size_t i = 0; i < allPageItem.size(); ++i) SetShown(allPageItem[i], p > 1 && static_cast<int>(i) < p);
        LayoutDots(p > 1 ? p : 0);

        // The last selected cell of the tab stays selected. The others are
        // switched off quietly before their pages show: shown with their
        // selection on, they would fight over the shared group and leave the
        // price and status areas following a cell that is no longer selected.
        ShopChildItem* last = nullptr;
        for (auto& pageRef : pageItems) {
            ShopPageItem* page = pageRef.Get();
            if (!page || page->pageType != curType) continue;
            for (auto& cellRef : page->shopChildItems)
                if (ShopChildItem* cell = cellRef.Get(); cell && cell->toggle && cell->toggle->isOn()) last = cell;
        }
        for (auto& pageRef : pageItems) {
            ShopPageItem* page = pageRef.Get();
            if (!page || page->pageType != curType) continue;
            for (auto& cellRef : page->shopChildItems)
                if (ShopChildItem* cell = cellRef.Get(); cell && cell != last && cell->toggle)
                    cell->toggle->SetIsOnWithoutNotify(false);
        }
        // Hidden first, so the shared group never holds both tabs' cells.
        for (auto& pageRef : pageItems)
            if (ShopPageItem* page = pageRef.Get(); page && page->pageType != curType) page->gameObject()->SetActive(false);
        for (auto& pageRef : pageItems)
            if (ShopPageItem* page = pageRef.Get(); page && page->pageType == curType) page->gameObject()->SetActive(true);
        if (last) curChildItem = last;
        ShopChildItem* cur = curChildItem.Get();
        // An item of the other tab (this one has nothing selected) is not shown here.
        ShowItemAreas(cur && cur->data && cur->data->Type == curType ? cur : nullptr);

        LayoutPages();
        if (PageView_Horizontal* pager = PageView_Content.Get()) {
            pager->InitStart(RectOf(trans_parentContent.Get()), true);
            pager->SetPageTo(0, true);
        }
    }

    SetShown(btn_unlock, curType == 1);
    // Where nothing is sold for coins, a chest fills the buy area's place.
    if (engine::GameObject* panel = txt_tips ? txt_tips->gameObject()->transform()->parent()->gameObject() : nullptr)
        SetShown(panel->FindChild("ChestHint"), curType != 1);
    if (engine::Text* tips = txt_tips.Get()) tips->SetText(CommonFunction::ScreenText(curType == 1 ? kTipCoinTabText : kTipOtherTabText));
}

void ShopUI::LayoutPages() {
    engine::RectTransform* view = scroll_page ? RectOf(scroll_page->gameObject()) : nullptr;
    const engine::Vector2 size = view ? view->size() : engine::Vector2{};
    int shown = 0;
    for (auto& pageRef : pageItems) {
        ShopPageItem* page = pageRef.Get();
        if (!page || !page->gameObject()->activeSelf()) continue;
        if (engine::RectTransform* rect = RectOf(page->gameObject())) {
            rect->SetAnchors({0, 0.5f}, {0, 0.5f});
            rect->SetPivot({0, 0.5f});
            rect->SetSizeDelta(size);
            rect->SetAnchoredPosition({size.x * static_cast<float>(shown), 0});
        }
        ++shown;
    }
}

void ShopUI::LayoutDots(int shown) {
    for (int i = 0; i < shown && i < static_cast<int>(allPageItem.size()); ++i)
        if (engine::Toggle* dot = allPageItem[static_cast<size_t>(i)].Get())
            if (engine::RectTransform* rect = RectOf(dot->gameObject()))
                rect->SetAnchoredPosition({(static_cast<float>(i) - static_cast<float>(shown - 1) / 2.0f) * kDotStep, 0});
}

void ShopUI::UpdateShopContent(int idx) {
    // The new dot first: switching the lit one off first would be refused by
    // the group and light it again.
    if (idx >= 0 && idx < static_cast<int>(allPageItem.size()))
        if (engine::Toggle* dot = allPageItem[static_cast<size_t>(idx)].Get()) dot->SetIsOn(true);
    for (size_t i = 0; i < allPageItem.size(); ++i)
        if (engine::Toggle* dot = allPageItem[i].Get(); dot && static_cast<int>(i) != idx) dot->SetIsOn(false);
}

void ShopUI::OnChoosePageItem(int idx) {
    if (PageView_Horizontal* pager = PageView_Content.Get()) pager->SetPageTo(idx, true);
}

void ShopUI::BackToMain() {
    if (ResourceUI* res = ResourceUI::Instance()) {
        res->ChangKeyRootState(true);
        res->UpdateState();
        if (engine::Text* coin = res->txt_coin.Get()) coin->gameObject()->SetActive(false);
    }
    if (GameManager* gm = GameManager::Instance()) SetShown(gm->Obj_top.Get(), true);
    gameObject()->SetActive(false);
}

void ShopUI::Unlock() {
    ShopChildItem* item = curChildItem.Get();
    if (!item || !item->data) return;
    const auto record = item->data;
    if (record->Had == 1 || record->BuyType != static_cast<uint32_t>(BuyType::Coin)) return;
    // With nothing selected on this tab the selection is an item of the other
    // tab, which is not on screen: it is not bought from here.
    if (record->Type != curType) return;
    PlayerData* player = PlayerData::Instance();
    if (!player) return;
    // Signed coins against an unsigned price, so a negative balance never buys.
    if (static_cast<int64_t>(player->GetPlayerCoin()) < static_cast<int64_t>(record->Price)) {
        if (HintUI* hints = HintUI::Instance())
            hints->ShowHint(CommonFunction::ScreenText(kNoCoinsText));
        return;
    }
    // The price is at most the coins held, which fit an int32.
    player->SetPlayerCoin(-static_cast<int>(record->Price));
    record->Had = 1;
    item->UpdateState();
    ConfigManager::Instance().SaveShopConfig(record->ID);
    if (RewardUI* popup = RewardUI::Instance()) {
        popup->Init({RewardUI::Param(curType), RewardUI::Param(record->ID), RewardUI::Param(false)});
        if (GameManager* gm = GameManager::Instance()) SetShown(gm->Obj_RewardUI.Get(), true);
    }
}

void ShopUI::UpdateItem(uint32_t curId) {
    PlayerData* player = PlayerData::Instance();
    if (GameManager* gm = GameManager::Instance())
        if (engine::Text* skins = gm->txt_skins.Get())
            skins->SetText(fmt::format("{0}/{1}", player ? player->GetPlayerHadSkins() : 0, dataList.size()));
    for (auto& pageRef : pageItems) {
        ShopPageItem* page = pageRef.Get();
        if (!page) continue;
        for (auto& cellRef : page->shopChildItems)
            if (ShopChildItem* cell = cellRef.Get(); cell && cell->data && cell->data->ID == curId) cell->InitData();
    }
    // The skin the popup equipped may sit on another page than the one it replaces.
    RefreshInUseMarks();
}

void ShopUI::BtnEvent_GetCoinByAD() {
    if (!AcceptVideoPress(coinTime, kScene)) return;
    if (PlayVideoIfReady(kScene)) return;
    if (HintUI* hints = HintUI::Instance()) hints->ShowHint(CommonFunction::ScreenText(kAdNotReadyText));
}

void ShopUI::ShopGetCoinAwardVideoCallBack(const std::string& state) {
    if (state != kScene) return;
    if (PlayerData* player = PlayerData::Instance()) player->SetPlayerCoin(adGetCoin);
}

void ShopUI::Btn_modelChildOnValueChange(bool value) {
    engine::EventSystem* events = engine::EventSystem::current();
    engine::GameObject* selected = events ? events->currentSelectedGameObject() : nullptr;
    if (!selected) return;
    engine::Transform* parent = selected->transform()->parent();
    ShopChildItem* item = parent ? parent->gameObject()->GetComponent<ShopChildItem>() : nullptr;
    // The selection is some other control (a tab, a button): no item was tapped.
    if (!item || !item->data) return;
    // The tapped cell going off was tapped while selected: it stays selected
    // (the pager's group allows none on, so that the toolkit never selects,
    // and equips, an item by itself when a tab has nothing selected).
    if (!value && item->toggle && !item->toggle->isOn()) item->toggle->SetIsOnWithoutNotify(true);
    // The group only reaches the cells of the pages on screen; the other tab's
    // selection goes off too, so the whole shop has one selected item.
    if (value) DeselectAllBut(item);
    curChildItem = item;
    ShowItemAreas(item);
}

void ShopUI::DeselectAllBut(const ShopChildItem* keep) {
    for (auto& pageRef : pageItems) {
        ShopPageItem* page = pageRef.Get();
        if (!page) continue;
        for (auto& cellRef : page->shopChildItems)
            if (ShopChildItem* cell = cellRef.Get(); cell && cell != keep && cell->toggle)
                cell->toggle->SetIsOnWithoutNotify(false);
    }
}

void ShopUI::SetCurChildItem(ShopChildItem* item) {
    if (curChildItem || !item) return;
    curChildItem = item;
    ShowItemAreas(item);
}

void ShopUI::ShowItemAreas(const ShopChildItem* item) {
    const auto* record = item ? item->data.get() : nullptr;
    ShowPickHint(item);
    if (!record) {
        SetShown(Obj_buyRoot.Get(), false);
        SetShown(Obj_hadRoot, false);
        return;
    }
    if (engine::Text* price = txt_curItemPrice.Get()) price->SetText(std::to_string(record->Price));
    const bool coinItem = record->BuyType == static_cast<uint32_t>(BuyType::Coin);
    SetShown(Obj_buyRoot.Get(), record->Had == 0 && coinItem);
    const bool status = record->Had == 1 || !coinItem;
    SetShown(Obj_hadRoot, status);
    if (engine::Text* had = Obj_hadRoot.Get(); had && status)
        had->SetText(CommonFunction::ScreenText(record->Had == 1 ? kOwnedText : kNotForCoinsText));
}

// On the characters tab an item with nothing to buy (owned, or won elsewhere)
// would leave the buy area's place empty: its picture fills it instead, as
// the chest does on the other tab.
void ShopUI::ShowPickHint(const ShopChildItem* item) {
    engine::GameObject* panel = txt_tips ? txt_tips->gameObject()->transform()->parent()->gameObject() : nullptr;
    engine::GameObject* hint = panel ? panel->FindChild("PickHint") : nullptr;
    if (!hint) return;
    const auto* record = item ? item->data.get() : nullptr;
    const bool buyable = record && record->Had == 0 && record->BuyType == static_cast<uint32_t>(BuyType::Coin);
    const engine::Image* picture = record ? item->img_modelParent.Get() : nullptr;
    const bool shown = curType == 1 && record && !buyable && picture && !picture->sprite().empty();
    hint->SetActive(shown);
    if (!shown) return;
    if (engine::GameObject* pick = hint->FindChild("Img_pick"))
        if (auto* img = pick->GetComponent<engine::Image>()) {
            img->SetSprite(picture->sprite());
            img->SetPreserveAspect(true);
            img->SetColor(picture->color());
        }
}

void ShopUI::RefreshInUseMarks() {
    for (auto& pageRef : pageItems) {
        ShopPageItem* page = pageRef.Get();
        if (!page) continue;
        for (auto& cellRef : page->shopChildItems) {
            ShopChildItem* cell = cellRef.Get();
            if (!cell) continue;
            if (engine::Toggle* mark = cell->hadMark_2.Get()) mark->SetIsOnWithoutNotify(cell->Owned() && cell->Equipped());
            cell->ShowMarks();
        }
    }
}
