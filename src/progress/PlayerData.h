// PlayerData: the player's progress between runs, kept in the stored
// preferences. Nearly nothing is held in memory: every getter reads the store
// and every setter writes it at once. Only the daily coin-video ladder keeps a
// cache, loaded on first use.
//
// Reached through PlayerData::Instance() (found in the scene, or created under
// "Game Manager").
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "core/GameTypes.h"
#include "core/MonoSingleton.h"
#include "progress/LocalDateTime.h"

class PlayerData : public MonoSingleton<PlayerData> {
    CUPDROP_COMPONENT(PlayerData)
public:
    // Raised by SaveData() and when the application is paused.
    std::function<void()> SaveDataMsg;

    static constexpr const char* key_AdTime = "key_AdTime";
    static constexpr const char* key_AdCount = "key_AdCount";
    const std::string key_GetCoinAdNeedTime = "key_GetCoinAdNeedTime";

    static constexpr const char* key_CurLevel = "key_CurLevel";
    static constexpr const char* key_CurCountLevel = "key_CurCountLevel";
    static constexpr const char* key_LevelUseTime = "key_LevelUseTime";
    static constexpr const char* key_LevelMinUseTime = "key_LevelMinUseTime";
    static constexpr const char* key_keyNum = "key_keyNum";
    static constexpr const char* key_playerCoin = "key_playerCoin";
    static constexpr const char* key_curPlayerSkin = "key_playerCurSkin";
    static constexpr const char* key_curPinSkin = "key_pinCurSkin";
    static constexpr const char* key_boxPercent = "key_boxPercen";
    static constexpr const char* key_boxItemId = "key_boxItemId";
    static constexpr const char* key_curKeyLv = "key_curKeyLv";
    static constexpr const char* key_levelScene = "key_levelScene";
    static constexpr const char* key_defaultVideoLv = "key_defaultVideoLv";
    static constexpr const char* key_newPlayer = "key_newPlayer";
    static constexpr const char* key_InterstitialVideoAdTime = "key_InterstitialVideoAdTime";
    static constexpr const char* key_hadSkins = "key_hadSkins";
    static constexpr const char* key_fstClickShop = "key_fstClickShop";

    static constexpr uint32_t kFirstPlayerSkin = 1001;
    static constexpr uint32_t kFirstPinSkin = 2001;
    // Prize bar step when "levelPercent" is not set.
    static constexpr int kDefaultBoxStep = 15;

    // Wait in seconds after reaching ladder position i, and the coins of the
    // video at position i.
    const std::array<int32_t, 4> CoinAdTime{0, 15, 30, 60};
    const std::array<int32_t, 4> CoinAdNum{40, 80, 120, 120};

    // Level progress. The counter is the number of levels completed or
    // skipped and never goes back.
    int32_t GetCurLevel() const;
    void SetLevelData(int levelID);
    int32_t GetCurLevelID(uint32_t lvID) const;
    void SetLevelScene(int lv);
    int32_t GetLevelScene() const;
    void SetCurKeyLv();
    int32_t GetCurKeyLv() const;
    void SetLevelUseTime(int levelID, int levelUseTime);
    int32_t GetLevelUseTime(int levelID) const;
    // Keeps the smaller time; 0 stored means none yet.
    void SetLevelMinUseTime(int levelID, int levelUseTime);
    int32_t GetLevelMinUseTime(int levelID) const;

    // Keys and coins change by a signed amount and refresh the top bar.
    int32_t GetKeyNum() const;
    void SetKey(int num);
    void SetKeyNum(int keyNum);
    int32_t GetPlayerCoin() const;
    void SetPlayerCoin(int num);

    // Equipped skins (shop record ids, 0 none) and the owned count.
    void SetPlayerSkin(uint32_t skinId);
    uint32_t GetPlayerSkin() const;
    void SetPinSkin(uint32_t skinId);
    uint32_t GetPinSkin() const;
    void SetPlayerHadSkins(int skins);
    int32_t GetPlayerHadSkins() const;

    // Prize bar of the level-complete screen: reads never exceed 100, the
    // stored value may.
    int32_t GetBoxPercent() const;
    void SetBoxPercent();
    void ReSetBoxPercent();
    void SetBoxItemId(const std::string& param);
    std::string GetBoxItemId() const;

    // Ads bookkeeping.
    void SetDefaultVideoLv();
    int32_t GetDefaultVideoLv() const;
    void SetInterstitialVideoAdTime(float time);
    float GetInterstitialVideoAdTime() const;

    // First-run set-up; the start-up sequence calls it once.
    void LoadData();
    // True exactly once per installation.
    bool isNewPlayer();
    bool GetNewPlayer() const;

    // Chinese for a Chinese system language, otherwise English.
    EAppLanguage CurrentLanguage();
    // Kept until the next read recomputes it.
    void SetCurrentLanguage(EAppLanguage language) { _currenLanguage = language; }

    void SaveData();
    void OnApplicationPause(bool paused) override;

    // Daily coin-video ladder: each video of a day gives more coins and makes
    // the next one wait longer; a new calendar day starts it over.
    int32_t GetCoinAdNeedTime();
    void UpdateNeedTime();
    int32_t GetAdGift();
    int32_t GetCurCoinAdNum();
    int32_t idx_AdCount();
    void idx_AdCount(int32_t value);
    LocalDateTime Last_AdTime();
    void UpdateAdCount();
    void IniCoinAdProgress();
    void SaveCoinAdProgress();

    // The local clock the ladder reads; tests put their own.
    void SetNowSource(std::function<LocalDateTime()> source) { nowSource_ = std::move(source); }
    LocalDateTime Now() const { return nowSource_ ? nowSource_() : LocalDateTime::Now(); }

private:
    static std::string LevelKey(const char* baseKey, int levelID);

    EAppLanguage _currenLanguage = EAppLanguage::Default;
    int32_t _currentLV = 0;
    std::string _last_AdTime;
    int32_t _idx_AdCount = -1;
    int32_t _time_AdNeed = -1;

    std::function<LocalDateTime()> nowSource_;
};
