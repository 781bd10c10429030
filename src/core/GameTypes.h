// Small enumerations shared across the game. The names of AwardAdType values
// are the rewarded-video scene names; those of InterstitialVideoAdType and
// NativeAdType are sent to the SDK by name.
#pragma once

#include <string>

enum class EAppLanguage { Default = 0, Chinese = 1, English = 2, DE = 3 };

enum class ShopType { Skin = 1, Pin = 2 };
enum class BuyType { Coin = 1, AD = 2, Box = 5 };
enum class LuckyType { HideBox = 0, ShowBox = 1 };
enum class GameResult { Win = 0, Lose = 1, Skip = 2 };

enum class AwardAdType {
    none = 0,
    skip = 1,
    result = 2,
    freeSkin = 3,
    luckyGift = 4,
    skinShop = 5,
    gacha = 6,
    shopGetCoin = 7,
    skinShop_freecoin = 8,
};

enum class InterstitialVideoAdType {
    defaultVideo = 0,
    skinShopGiveUpVideo = 1,
    freeSkinHomeVideo = 2,
    gachaHomeVideo = 3,
    luckyGiftGiveUpVideo = 4,
    restarGame = 5,
};

enum class InterstitialAdType { switchin = 0, pay = 1, exit = 2 };
enum class NativeAdType { successNative = 0, failedNative = 1 };
enum class BannerAdType { main = 0 };
enum class AdType { NONE = 0, SPLASH = 1, BANNER = 2, INTERSTITIAL = 3, NATIVE = 4, VIDEO = 5 };

std::string ToString(AwardAdType t);
std::string ToString(InterstitialVideoAdType t);
std::string ToString(NativeAdType t);
