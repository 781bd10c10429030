// The shop through the real game: pages and dots, selecting, buying,
// equipping, coins by video, and what closing the shop leaves behind.
#include "screens/ShopGame.h"

#include <functional>

#include "config/CommonFunction.h"
#include "config/SafeFile.h"
#include "config/TableStream.h"
#include "engine/platform/PreferencesStore.h"
#include "level/BallsController.h"
#include "level/BucketsManager.h"
#include "core/RewardUI.h"

namespace shop {
namespace {

// ---------------------------------------------------------------- pages and dots

// n character skins and three pins, none owned but the first of each.
class PagedShop : public ShopGame, public ::testing::WithParamInterface<int> {
protected:
    std::vector<Record> Table() const override {
        return Items(1001, 1, GetParam(), 1) + Items(2001, 2, 3, 1);
    }
    std::vector<size_t> PageSizes(uint32_t type) {
        std::vector<size_t> out;
        for (const auto& page : Shop()->pageItems)
            if (page->pageType == type) out.push_back(page->shopChildItems.size());
        return out;
    }
    int DotsShown() {
        int n = 0;
        for (const auto& dot : Shop()->allPageItem) n += dot->gameObject()->activeInHierarchy() ? 1 : 0;
        return n;
    }
};

TEST_P(PagedShop, EightItemsToAPageWithOneDotPerPageWhenThereAreSeveral) {
    const int n = GetParam();
    const std::vector<size_t> expected = n == 8 ? std::vector<size_t>{8} : n == 9 ? std::vector<size_t>{8, 1}
                                                                                 : std::vector<size_t>{8, 8, 1};
    OpenShop();
    EXPECT_EQ(PageSizes(1), expected);
    EXPECT_EQ(PageSizes(2), std::vector<size_t>{3});
    // One page shows no dots at all.
    EXPECT_EQ(DotsShown(), expected.size() > 1 ? static_cast<int>(expected.size()) : 0);
    EXPECT_EQ(Pager()->GetMaxIdx(), static_cast<int>(expected.size()) - 1);

    const int last = static_cast<int>(expected.size()) - 1;
    if (last > 0) {
        // The last page, by its dot: the pager goes there and lights that dot alone.
        Tap(kPanel + "/trans_pageDotParent/Dot_" + std::to_string(last));
        Do("frames 2");
        EXPECT_EQ(Pager()->GetCurPageIndex(), last);
        for (int i = 0; i <= last; ++i) EXPECT_EQ(Shop()->allPageItem[i]->isOn(), i == last) << "dot " << i;
        // A swipe to the right comes back one page, never more.
        Do("drag 0.2 0.45 0.95 0.45 0.3");
        Do("wait 0.5");
        EXPECT_EQ(Pager()->GetCurPageIndex(), last - 1);
        EXPECT_TRUE(Shop()->allPageItem[last - 1]->isOn());
    }

    ShowTab(1);
    EXPECT_EQ(DotsShown(), 0);
    EXPECT_EQ(Pager()->GetMaxIdx(), 0);
    EXPECT_EQ(Pager()->GetCurPageIndex(), 0);
    ShowTab(0);
    EXPECT_EQ(DotsShown(), expected.size() > 1 ? static_cast<int>(expected.size()) : 0);
    EXPECT_EQ(Pager()->GetCurPageIndex(), 0) << "a tab opens on its first page";
}

INSTANTIATE_TEST_SUITE_P(Counts, PagedShop, ::testing::Values(8, 9, 17));

// ---------------------------------------------------------------- the first selection

// Nine characters: page one's first three owned and page two's one owned, or
// page one all owned and page two's one not.
class FirstSelection : public ShopGame, public ::testing::WithParamInterface<bool> {
protected:
    bool PageOneFull() const { return GetParam(); }
    std::vector<Record> Table() const override {
        auto chars = Items(1001, 1, 9, PageOneFull() ? 8 : 3);
        chars.back()->Had = PageOneFull() ? 0 : 1;
        return chars + Items(2001, 2, 2, 1);
    }
};

TEST_P(FirstSelection, APageWithUnownedItemsSelectsItsFirstAndAnOwnedPageNone) {
    OpenShop();
    const uint32_t first = PageOneFull() ? 1009 : 1004;
    EXPECT_EQ(SelectedItems(1), std::vector<uint32_t>{first});
    EXPECT_EQ(CurrentItem(), first);
    EXPECT_EQ(CharacterSkin(), 1001u) << "opening the shop equips nothing";
}

INSTANTIATE_TEST_SUITE_P(Pages, FirstSelection, ::testing::Bool());

// ---------------------------------------------------------------- the packaged shop

class PackagedShop : public ShopGame {};

// The packaged table has unowned items on both pages of both tabs: one item of
// the whole shop is selected, the first offered, and the selection moves
// between the tabs rather than each tab keeping one of its own.
TEST_F(PackagedShop, ANewPlayerFindsOneItemOfTheWholeShopSelectedTheFirstOffered) {
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<uint32_t> selected;  // across both tabs
        uint32_t current;
        bool priceShown;
        bool statusShown;
    };
    const std::vector<Step> steps = {
        {"first opening", [&] { OpenShop(); }, {1002}, 1002, true, false},
        {"pins tab", [&] { ShowTab(1); }, {1002}, 1002, false, false},
        {"a pin on page two", [&] { TapItem(2009); }, {2009}, 2009, false, true},
        {"characters tab", [&] { ShowTab(0); }, {2009}, 2009, false, false},
        {"a character on page two", [&] { TapItem(1010); }, {1010}, 1010, false, true},
        {"reopened", [&] { CloseShop(); OpenShop(); }, {1010}, 1010, false, true},
    };
    for (const Step& s : steps) {
        s.act();
        std::vector<uint32_t> selected = SelectedItems(1);
        for (uint32_t id : SelectedItems(2)) selected.push_back(id);
        EXPECT_EQ(selected, s.selected) << s.what;
        EXPECT_EQ(CurrentItem(), s.current) << s.what;
        EXPECT_EQ(Shown(kPanel + "/Obj_buyRoot"), s.priceShown) << s.what;
        EXPECT_EQ(Shown(kPanel + "/Obj_hadRoot"), s.statusShown) << s.what;
        if (s.priceShown) {
            EXPECT_EQ(TextAt(kPanel + "/Obj_buyRoot/txt_curItemPrice"), std::to_string(Data(s.current)->Price)) << s.what;
        }
    }
}

TEST_F(PackagedShop, OpeningRebuildsTheLevelAndRegistersAndClosingPutsThePlayScreenBack) {
    engine::Ref<engine::GameObject> before(GameManager::Instance()->Trans_lvParent->GetChild(0)->gameObject());
    ASSERT_TRUE(before);
    OpenShop();
    EXPECT_TRUE(Shown(kShop));
    EXPECT_TRUE(ShopListed());
    EXPECT_FALSE(Shown("/Canvas/Top"));
    EXPECT_TRUE(Shown("/Canvas/Coin"));
    EXPECT_FALSE(before) << "the level is rebuilt for the preview";
    EXPECT_EQ(GameManager::Instance()->Trans_lvParent->childCount(), 1u);

    CloseShop();
    EXPECT_FALSE(Shown(kShop));
    EXPECT_FALSE(ShopListed());
    EXPECT_TRUE(Shown("/Canvas/Top"));
    EXPECT_TRUE(Shown("/Canvas/Top/KeyRoot"));
    EXPECT_FALSE(Shown("/Canvas/Coin"));
}

TEST_F(PackagedShop, TheOwnedCountCountsOwnedRecordsOfBothTypesOutOfEveryRecord) {
    EXPECT_EQ(TextAt("/Canvas/Top/btn_shop/txt_skins"), "2/24");
    EXPECT_EQ(PlayerData::Instance()->GetPlayerHadSkins(), 2);
    EXPECT_EQ(engine::PreferencesStore::Instance().GetInt(PlayerData::key_fstClickShop), 1);
}

// The price and status areas and the unlock button for each kind of item.
TEST_F(PackagedShop, ThePriceAreaFollowsTheTappedItem) {
    struct Case {
        uint32_t id;
        bool buy;            // price and coin shown
        const char* status;  // status line, "" when hidden
    };
    const std::string owned = CommonFunction::GetConstString(13, EAppLanguage::Chinese);
    const std::string elsewhere = CommonFunction::GetConstString(15, EAppLanguage::Chinese);
    const Case cases[] = {{1004, true, ""}, {1001, false, owned.c_str()}, {1006, false, elsewhere.c_str()},
                          {1010, false, elsewhere.c_str()}};
    OpenShop();
    for (const Case& c : cases) {
        TapItem(c.id);
        EXPECT_EQ(CurrentItem(), c.id);
        EXPECT_EQ(Shown(kPanel + "/Obj_buyRoot"), c.buy) << c.id;
        EXPECT_EQ(Shown(kPanel + "/Obj_hadRoot"), *c.status != 0) << c.id;
        if (c.buy) {
            EXPECT_EQ(TextAt(kPanel + "/Obj_buyRoot/txt_curItemPrice"), std::to_string(Data(c.id)->Price));
        }
        if (*c.status) {
            EXPECT_EQ(TextAt(kPanel + "/Obj_hadRoot"), c.status) << c.id;
        }
        EXPECT_EQ(SelectedItems(1), std::vector<uint32_t>{c.id});
    }
    // Tapped again, the selected item stays selected.
    TapItem(1010);
    EXPECT_EQ(SelectedItems(1), std::vector<uint32_t>{1010});
}

TEST_F(PackagedShop, OnlyTheCharactersTabOffersTheUnlockButton) {
    OpenShop();
    EXPECT_TRUE(Shown(kPanel + "/Obj_buyRoot/btn_unlock"));
    EXPECT_EQ(TextAt(kPanel + "/txt_tips"), "选中使用金币购买");
    ShowTab(1);
    EXPECT_FALSE(Shown(kPanel + "/Obj_buyRoot/btn_unlock"));
    EXPECT_EQ(TextAt(kPanel + "/txt_tips"), "宝箱获得");
    EXPECT_FALSE(Shown(kPanel + "/Obj_hadRoot")) << "the selected item is a character, not on this tab";
    ShowTab(0);
    EXPECT_TRUE(Shown(kPanel + "/Obj_buyRoot/btn_unlock"));
}

// The unlock button stands only where something can be bought: with an owned
// item or one not sold for coins selected it goes with the price area, while
// its own shown flag still follows the tab.
TEST_F(PackagedShop, TheUnlockButtonGoesWhereNothingCanBeBought) {
    const std::string unlock = kPanel + "/Obj_buyRoot/btn_unlock";
    OpenShop();
    struct Case {
        uint32_t id;
        bool buyable;
    };
    for (Case c : {Case{1001, false}, Case{1003, true}, Case{1006, false}, Case{1009, false}, Case{1002, true}}) {
        TapItem(c.id);
        EXPECT_EQ(Shown(unlock), c.buyable) << c.id;
        EXPECT_TRUE(Find(unlock)->activeSelf()) << c.id;
    }
}

// Each cell says how it is had: a coin item its price, a video item a play
// mark, an item won elsewhere a chest, an owned item none; a purchase takes
// the price away.
TEST_F(PackagedShop, CellsShowTheirPriceOrAChestUntilOwned) {
    SetCoins(1000);
    OpenShop();
    for (uint32_t id : {1001u, 1003u, 1006u, 1010u, 2001u, 2004u, 2007u, 2008u}) {
        if (id == 2001u) ShowTab(1);
        const Record d = Data(id);
        const bool owned = d->Had == 1;
        const bool coin = d->BuyType == 1;
        const bool video = d->BuyType == 2;
        EXPECT_EQ(Shown(PlaceOf(id).path + "/PriceTag"), !owned && coin) << id;
        EXPECT_EQ(Shown(PlaceOf(id).path + "/ChestMark"), !owned && !coin && !video) << id;
        EXPECT_EQ(Shown(PlaceOf(id).path + "/VideoMark"), !owned && video) << id;
        if (!owned && coin) {
            EXPECT_EQ(TextAt(PlaceOf(id).path + "/PriceTag/txt_price"), std::to_string(d->Price)) << id;
        }
    }
    ShowTab(0);
    TapItem(1002);
    Tap(kPanel + "/Obj_buyRoot/btn_unlock");
    Do("frames 2");
    EXPECT_FALSE(Shown(PlaceOf(1002).path + "/PriceTag"));
}

// Buying with exactly the price, and with one coin short.
class Buying : public ShopGame, public ::testing::WithParamInterface<int> {};

TEST_P(Buying, ExactlyThePriceBuysAndOneCoinShortShowsTheToast) {
    const int shortBy = GetParam();
    const uint32_t id = 1003;
    const int price = static_cast<int>(Data(id)->Price);
    SetCoins(price - shortBy);
    OpenShop();
    TapItem(id);
    Tap(kPanel + "/Obj_buyRoot/btn_unlock");
    Do("frames 2");
    if (shortBy) {
        EXPECT_EQ(Toast(), CommonFunction::GetConstString(14, EAppLanguage::Chinese));
        EXPECT_EQ(Coins(), price - shortBy);
        EXPECT_EQ(Data(id)->Had, 0u);
        EXPECT_FALSE(Shown(kRewardPopup));
        EXPECT_EQ(ConfigLoadTool::LoadShopConfig()->GetData(id)->Had, 0u);
        return;
    }
    EXPECT_EQ(Coins(), 0);
    EXPECT_EQ(Data(id)->Had, 1u);
    EXPECT_EQ(ConfigLoadTool::LoadShopConfig()->GetData(id)->Had, 1u) << "the shop file keeps the purchase";
    EXPECT_EQ(PlayerData::Instance()->GetPlayerHadSkins(), 3);
    EXPECT_TRUE(Shown(kPanel + "/Obj_hadRoot"));
    EXPECT_FALSE(Shown(kPanel + "/Obj_buyRoot"));
    ASSERT_TRUE(Shown(kRewardPopup));
    EXPECT_EQ(RewardUI::Instance()->curSkinType, 1);
    EXPECT_EQ(RewardUI::Instance()->curSkinId, id);
    EXPECT_FALSE(Shown(kRewardPopup + "/Obj_bg")) << "no backdrop over the shop";
    EXPECT_EQ(CharacterSkin(), 1001u) << "equipped on confirm, not before";
    EXPECT_TRUE(InUse(1001));

    Do("wait 0.6");
    Tap(kRewardPopup + "/root/btn_confim");
    Do("frames 2");
    EXPECT_EQ(CharacterSkin(), id);
    EXPECT_TRUE(InUse(id));
    EXPECT_FALSE(InUse(1001));
    EXPECT_TRUE(Cell(id)->hadMark_1->activeSelf());
    EXPECT_EQ(TextAt("/Canvas/Top/btn_shop/txt_skins"), "3/24");
    EXPECT_TRUE(Shown(kShop));
}

INSTANTIATE_TEST_SUITE_P(Coins, Buying, ::testing::Values(0, 1));

// Killed right after the unlock button's handler, before the frame ends: the
// files on disk hold the item and its price together.
TEST_F(PackagedShop, AKillRightAfterUnlockFindsTheItemPaidFor) {
    const uint32_t id = 1003;
    SetCoins(700);
    OpenShop();
    TapItem(id);
    Shop()->Unlock();
    const fs::path data = root_ / "data", killed = root_ / "killed";
    fs::create_directories(killed);
    for (const char* name : {"prefs.db", "prefs.db-wal", "ShopData.bytes"})
        if (fs::exists(data / name)) fs::copy_file(data / name, killed / name);
    engine::PreferencesStore store(killed / "prefs.db");
    auto bytes = SafeFile::Read(killed / "ShopData.bytes");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(TableStream::Read<Assets::Config::ShopDataConfig>(*bytes)->GetData(id)->Had, 1u);
    EXPECT_EQ(store.GetInt(PlayerData::key_playerCoin), 700 - static_cast<int>(Data(id)->Price));
}

TEST_F(PackagedShop, UnlockDoesNothingForOwnedItemsOrItemsNotSoldForCoins) {
    SetCoins(5000);
    OpenShop();
    for (uint32_t id : {1001u, 1006u, 1008u}) {
        TapItem(id);
        // The button is not shown for these items; its handler is still safe.
        EXPECT_FALSE(Shown(kPanel + "/Obj_buyRoot/btn_unlock")) << id;
        Shop()->Unlock();
        Do("frames 2");
        EXPECT_EQ(Coins(), 5000) << id;
        EXPECT_EQ(Data(id)->Had, id == 1001 ? 1u : 0u);
        EXPECT_FALSE(Shown(kRewardPopup)) << id;
        EXPECT_EQ(Toast(), "") << id;
    }
}

// ---------------------------------------------------------------- equipping

// Every character owned but the last; pins 2001 to 2003 owned.
class OwnedShop : public ShopGame {
protected:
    std::vector<Record> Table() const override { return Items(1001, 1, 11, 10) + Items(2001, 2, 6, 3); }
};

TEST_F(OwnedShop, TappingAnOwnedItemEquipsItInItsOwnSlotAndAnUnownedOneEquipsNothing) {
    struct Case {
        uint32_t id;
        uint32_t character, pin;  // equipped afterwards
    };
    const Case cases[] = {{1003, 1003, 2001}, {2002, 1003, 2002}, {2005, 1003, 2002}, {1011, 1003, 2002},
                          {1009, 1009, 2002}};
    OpenShop();
    for (const Case& c : cases) {
        ShowTab(c.id / 1000 == 1 ? 0 : 1);
        TapItem(c.id);
        EXPECT_EQ(CharacterSkin(), c.character) << c.id;
        EXPECT_EQ(PinSkin(), c.pin) << c.id;
        EXPECT_TRUE(InUse(c.character));
        EXPECT_TRUE(InUse(c.pin));
    }
}

// One in-use mark per type, though the two skins sit on different pages, and
// leaving an equipped item for an unowned one keeps it equipped.
TEST_F(OwnedShop, TheInUseMarkFollowsTheEquippedSkinAcrossPages) {
    OpenShop();
    TapItem(1009);
    EXPECT_EQ(CharacterSkin(), 1009u);
    TapItem(1002);
    TapItem(1011);
    EXPECT_EQ(CharacterSkin(), 1002u);
    for (uint32_t id = 1001; id <= 1011; ++id) EXPECT_EQ(InUse(id), id == 1002) << id;
    TapItem(1009);
    TapItem(1011);
    EXPECT_EQ(CharacterSkin(), 1009u);
    for (uint32_t id = 1001; id <= 1011; ++id) EXPECT_EQ(InUse(id), id == 1009) << id;
}

TEST_F(OwnedShop, ClosingAppliesTheEquippedSkinsToTheLevel) {
    OpenShop();
    TapItem(1004);
    ShowTab(1);
    TapItem(2003);
    CloseShop();
    auto containers = app_->engine().scene().FindObjectsOfType<BucketsManager>();
    auto balls = app_->engine().scene().FindObjectsOfType<BallsController>();
    ASSERT_FALSE(containers.empty());
    ASSERT_FALSE(balls.empty());
    for (auto* c : containers) EXPECT_EQ(c->gameObject()->name(), "char_1004");
    for (auto* b : balls) EXPECT_EQ(b->gameObject()->name(), "pin_2003");
}

TEST_F(OwnedShop, TheSelectedItemIsKeptAcrossClosingAndOpening) {
    OpenShop();
    TapItem(1011);
    CloseShop();
    OpenShop();
    EXPECT_EQ(CurrentItem(), 1011u);
    EXPECT_EQ(SelectedItems(1), std::vector<uint32_t>{1011});
    EXPECT_TRUE(Shown(kPanel + "/Obj_buyRoot"));
    EXPECT_EQ(TextAt(kPanel + "/Obj_buyRoot/txt_curItemPrice"), std::to_string(Data(1011)->Price));
}

// Every character owned, 1003 worn: nothing is selected on that tab.
class AllCharactersOwned : public ShopGame {
protected:
    std::vector<Record> Table() const override { return Items(1001, 1, 9, 9) + Items(2001, 2, 3, 1); }
};

TEST_F(AllCharactersOwned, OpeningSelectsAndEquipsNothingAndUnlockBuysNoPinFromThere) {
    PlayerData::Instance()->SetPlayerSkin(1003);
    SetCoins(1000);
    OpenShop();
    Do("frames 3");
    EXPECT_EQ(CharacterSkin(), 1003u);
    EXPECT_TRUE(SelectedItems(1).empty());
    ShowTab(1);
    TapItem(2002);
    ShowTab(0);
    EXPECT_FALSE(Shown(kPanel + "/Obj_buyRoot"));
    EXPECT_FALSE(Shown(kPanel + "/Obj_buyRoot/btn_unlock")) << "nothing to buy here";
    Shop()->Unlock();
    Do("frames 2");
    EXPECT_EQ(Coins(), 1000);
    EXPECT_EQ(Data(2002)->Had, 0u);
    EXPECT_EQ(CharacterSkin(), 1003u);
}

// ---------------------------------------------------------------- coins by video

TEST_F(PackagedShop, AVideoPaysFiftyCoinsAndPressesCloserThanHalfASecondAreIgnored) {
    SetCoins(10);
    OpenShop();
    ASSERT_TRUE(Shown(kPanel + "/btn_get"));
    EXPECT_EQ(SdkCount("CustomEvent", {"key_btnShow_shopGetCoin"}), 1);
    Do("wait 0.6");
    Tap(kPanel + "/btn_get");
    Do("wait 0.2");
    Shop()->BtnEvent_GetCoinByAD();
    EXPECT_EQ(SdkCount("CustomEvent", {"key_btnOnClick_shopGetCoin"}), 1);
    Do("wait 7");
    EXPECT_EQ(Coins(), 60);
    Shop()->BtnEvent_GetCoinByAD();
    EXPECT_EQ(SdkCount("CustomEvent", {"key_btnOnClick_shopGetCoin"}), 2);
    Do("wait 7");
    EXPECT_EQ(Coins(), 110);
    EXPECT_FALSE(Shown(kRewardPopup));
}

TEST_F(PackagedShop, WithNoVideoReadyTheButtonIsHiddenAndAPressShowsTheToast) {
    Do("sdk video not-ready");
    OpenShop();
    EXPECT_FALSE(Shown(kPanel + "/btn_get"));
    EXPECT_EQ(SdkCount("CustomEvent", {"key_btnShow_shopGetCoin"}), 0);
    Do("wait 0.6");
    Shop()->BtnEvent_GetCoinByAD();
    EXPECT_EQ(Toast(), "广告还没准备好");
    Do("wait 7");
    EXPECT_EQ(Coins(), 0);
}

}  // namespace
}  // namespace shop
