/*
 * Turns three of the advertising enumerations into text, giving each named value its enumerator's
 * exact spelling. These strings leave the game as scene names or SDK arguments, so a changed
 * spelling changes what the other side receives.
 */
#include "core/GameTypes.h"

std::string ToString(AwardAdType t) {
    switch (t) {
        case AwardAdType::none: return "none";
        case AwardAdType::skip: return "skip";
        case AwardAdType::result: return "result";
        case AwardAdType::freeSkin: return "freeSkin";
        case AwardAdType::luckyGift: return "luckyGift";
        case AwardAdType::skinShop: return "skinShop";
        case AwardAdType::gacha: return "gacha";
        case AwardAdType::shopGetCoin: return "shopGetCoin";
        case AwardAdType::skinShop_freecoin: return "skinShop_freecoin";
    }
    // Reached only by a value outside the enumeration, such as one cast from an integer: 9 gives
    // "9".
    return std::to_string(static_cast<int>(t));
}

std::string ToString(InterstitialVideoAdType t) {
    switch (t) {
        case InterstitialVideoAdType::defaultVideo: return "defaultVideo";
        case InterstitialVideoAdType::skinShopGiveUpVideo: return "skinShopGiveUpVideo";
        case InterstitialVideoAdType::freeSkinHomeVideo: return "freeSkinHomeVideo";
        case InterstitialVideoAdType::gachaHomeVideo: return "gachaHomeVideo";
        case InterstitialVideoAdType::luckyGiftGiveUpVideo: return "luckyGiftGiveUpVideo";
        // Spelled like its enumerator; the SDK is sent this form.
        case InterstitialVideoAdType::restarGame: return "restarGame";
    }
    // A number with no enumerator, such as 6, comes out as its digits.
    return std::to_string(static_cast<int>(t));
}

std::string ToString(NativeAdType t) {
    switch (t) {
        case NativeAdType::successNative: return "successNative";
        case NativeAdType::failedNative: return "failedNative";
    }
    return std::to_string(static_cast<int>(t));
}
