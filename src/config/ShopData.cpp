/*
 * Picks a shop item's Chinese or English description for the player's current language, falling
 * back on the device's language while there is no PlayerData.
 */
#include "config/ShopData.h"

#include "engine/platform/DeviceServices.h"
#include "progress/PlayerData.h"

namespace Assets::Config {

const std::string& ShopData::Name() const {
    EAppLanguage language;
    if (PlayerData* data = PlayerData::Instance())
        language = data->CurrentLanguage();
    else  // no scene yet: the same rule PlayerData applies
        language = engine::DeviceServices::Instance().systemLanguage() == engine::SystemLanguage::Chinese
                       ? EAppLanguage::Chinese
                       : EAppLanguage::English;
    // Default and DE get the English text too.
    return language == EAppLanguage::Chinese ? Describe_CN : Describe_EN;
}

}  // namespace Assets::Config
