// What the player sees of the shop: the characters tab with an item to buy,
// an owned item in use, the second page, the pins tab, a purchase's popup,
// and the owned count beside the shop button of the play screen.
#include "screens/ShopGame.h"

namespace shop {
namespace {

class ShopLook : public ShopGame {};

TEST_F(ShopLook, Screenshots) {
    SetCoins(1000);
    Do("wait 0.5");
    Shot("shop_button_owned_count.png");
    OpenShop();
    TapItem(1003);
    Shot("shop_characters_price.png");
    TapItem(1001);
    Shot("shop_characters_owned.png");
    TapItem(1010);
    Shot("shop_characters_page2.png");
    ShowTab(1);
    Shot("shop_pins.png");
    ShowTab(0);
    TapItem(1002);
    Tap(kPanel + "/Obj_buyRoot/btn_unlock");
    Do("wait 0.6");
    Shot("shop_bought_popup.png");
    Tap(kRewardPopup + "/root/btn_confim");
    Do("wait 0.6");
    Shot("shop_bought_in_use.png");
}

}  // namespace
}  // namespace shop
