// The real game, headless, with the desktop SDK simulator, for the chest room
// tests: the main scene on the packaged assets plus the test levels, a
// temporary data folder, a fixed seed and the automation driver. The chest
// room is entered the way a won level enters it (GameManager::ShowResultPanel
// with three keys or more).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Bitmap.h"
#include "level/GameManager.h"
#include "progress/PlayerData.h"
#include "screens/GachaLogic.h"
#include "screens/GachaUI.h"
#include "screens/ScreenGame.h"

namespace gacha {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline const std::string kRoom = "/Canvas/GachaUI";
inline const std::string kPanel = kRoom + "/Panel";
inline const std::string kRewardPopup = "/Canvas/RewardUI";

inline std::string ChestPath(int i) { return kPanel + "/trans_boxParent/Box" + std::to_string(i); }

class GachaGame : public screengame::ScreenGame {
protected:
    std::string FolderName() const override { return "gacha"; }
    uint64_t Seed() const override { return 7; }
    bool WithSimulator() const override { return true; }
    // Each test is a fresh run of the game: no best prize kept from another.
    void BeforeStart() override { GachaLogic::Instance().Reset(); }
    // Videos answer at once and complete; single tests change that.
    void AfterStart() override {
        Do("sdk video ready");
        Do("sdk video complete");
    }

    // The packaged assets, linked, with the test levels under levels/ and a
    // plain stand-in picture for every skin whose own picture is missing.
    fs::path MakeAssets() override {
        const fs::path packaged = CUPDROP_ASSET_DIR;
        fs::path assets = root_ / "assets";
        fs::create_directories(assets / "levels");
        fs::create_directories(assets / "Image" / "Model");
        for (const auto& e : fs::directory_iterator(packaged)) {
            fs::path name = e.path().filename();
            if (name != "levels" && name != "Image") fs::create_directory_symlink(e.path(), assets / name);
        }
        for (const fs::path& dir : {packaged / "levels", fs::path(CUPDROP_TEST_LEVEL_DIR)})
            for (const auto& e : fs::directory_iterator(dir))
                fs::create_symlink(e.path(), assets / "levels" / e.path().filename());
        if (fs::exists(packaged / "Image"))
            for (const auto& e : fs::recursive_directory_iterator(packaged / "Image")) {
                fs::path rel = fs::relative(e.path(), packaged);
                if (e.is_directory())
                    fs::create_directories(assets / rel);
                else if (!fs::exists(assets / rel))
                    fs::create_symlink(e.path(), assets / rel);
            }
        std::ifstream table(packaged.parent_path() / "content" / "tables" / "ShopData.json");
        for (const auto& record : Json::parse(table)) {
            fs::path picture = assets / "Image" / "Model" / (record["Icon"].get<std::string>() + ".png");
            if (!fs::exists(picture)) WriteStandInPicture(picture, record["ID"].get<uint32_t>());
        }
        return assets;
    }
    // A 256 × 256 disc in a colour of its own on a clear background.
    static void WriteStandInPicture(const fs::path& file, uint32_t id) {
        engine::Bitmap b;
        b.width = b.height = 256;
        b.rgba.assign(256 * 256 * 4, 0);
        const uint8_t r = static_cast<uint8_t>(90 + id * 37 % 150), g = static_cast<uint8_t>(90 + id * 61 % 150),
                      bl = static_cast<uint8_t>(90 + id * 89 % 150);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int dx = x - 128, dy = y - 128;
                if (dx * dx + dy * dy > 110 * 110) continue;
                uint8_t* p = b.rgba.data() + (static_cast<size_t>(y) * 256 + x) * 4;
                p[0] = r;
                p[1] = g;
                p[2] = bl;
                p[3] = 255;
            }
        ASSERT_TRUE(b.SavePng(file.string())) << file;
    }

    int Keys() { return PlayerData::Instance()->GetKeyNum(); }
    int Coins() { return PlayerData::Instance()->GetPlayerCoin(); }
    void SetKeys(int n) { PlayerData::Instance()->SetKey(n - Keys()); }
    GachaUI* Room() { return GachaUI::Instance(); }

    // Enters the chest room as a won level does, holding `keys` keys, and
    // waits for the room to finish growing in.
    void EnterRoom(int keys) {
        SetKeys(keys);
        GameManager::Instance()->ShowResultPanel();
        Do("wait 0.6");
    }
    // After leaving the room: the leaving interstitial has played out, and the
    // level-complete screen it opened is put away, ready for another visit.
    void BackToPlay() {
        Do("wait 4");
        if (engine::GameObject* panel = Find("/Canvas/LvlCompletedMenu")) panel->SetActive(false);
        GameManager::Instance()->gachaShowed = false;
    }
    // Taps chest i (0-8, left to right, top to bottom) and waits for its prize to show.
    Json TapChest(int i) {
        Json j = Do("tap " + ChestPath(i));
        Do("wait 0.5");
        return j;
    }
    void OpenChests(int first, int count) {
        for (int i = first; i < first + count; ++i) TapChest(i);
    }
    // The key video: a tap on its button, then the simulator's video plays to its end.
    void WatchKeyVideo() {
        Do("tap " + kPanel + "/btn_Ad");
        Do("wait 7");
    }
    // The reward popup of a won skin, confirmed as the player would.
    bool ConfirmPrizeIfShown() {
        if (!Shown(kRewardPopup)) return false;
        Do("tap " + kRewardPopup + "/root/btn_confim");
        Do("wait 0.6");
        return true;
    }
};

}  // namespace gacha
