/*
 * Stores player progress as separate preference entries; SetKey() and SetPlayerCoin() also refresh
 * the display. The coin-video ladder is the stateful part: its position, remaining wait and
 * last-save stamp start unloaded (-1 or empty), are filled by IniCoinAdProgress() on first use and
 * go back through SaveCoinAdProgress(). Loading runs the day check first, and GetAdGift() repeats
 * it before paying out. LoadData() has to run before anything else calls isNewPlayer(), which uses
 * up the first-run mark.
 */
#include "progress/PlayerData.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/ResourceUI.h"
#include "engine/core/Math.h"
#include "engine/platform/DeviceServices.h"
#include "engine/platform/PreferencesStore.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/RemoteConfig.h"

namespace {

engine::PreferencesStore& PlayerPrefs() { return engine::PreferencesStore::Instance(); }

void RefreshCoinAndKeyDisplay() {
    if (ResourceUI* ui = ResourceUI::Instance()) ui->UpdateState();
}

}  // namespace

// Level 7 with key_LevelUseTime gives "key_LevelUseTime_7".
std::string PlayerData::LevelKey(const char* baseKey, int levelID) { return fmt::format("{0}_{1}", baseKey, levelID); }

// Level progress

int32_t PlayerData::GetCurLevel() const { return PlayerPrefs().GetInt(key_CurCountLevel); }

void PlayerData::SetLevelData(int levelID) {
    // A replayed lower level is dropped: with 12 stored, 5 changes nothing and 13 is written.
    if (levelID < GetCurLevel()) return;
    PlayerPrefs().SetInt(key_CurCountLevel, levelID);
}

int32_t PlayerData::GetCurLevelID(uint32_t) const { return PlayerPrefs().GetInt(key_CurLevel); }

void PlayerData::SetLevelScene(int lv) { PlayerPrefs().SetInt(key_levelScene, lv); }
int32_t PlayerData::GetLevelScene() const { return PlayerPrefs().GetInt(key_levelScene); }

void PlayerData::SetCurKeyLv() { PlayerPrefs().SetInt(key_curKeyLv, GetCurLevel() + 1); }
int32_t PlayerData::GetCurKeyLv() const { return PlayerPrefs().GetInt(key_curKeyLv); }

void PlayerData::SetLevelUseTime(int levelID, int levelUseTime) {
    PlayerPrefs().SetInt(LevelKey(key_LevelUseTime, levelID), levelUseTime);
}
int32_t PlayerData::GetLevelUseTime(int levelID) const { return PlayerPrefs().GetInt(LevelKey(key_LevelUseTime, levelID)); }

void PlayerData::SetLevelMinUseTime(int levelID, int levelUseTime) {
    const std::string key = LevelKey(key_LevelMinUseTime, levelID);
    int32_t best = PlayerPrefs().GetInt(key);
    // Zero stands for no record: 42 is stored over 0, a later 50 is ignored and 30 replaces it.
    if (best == 0 || levelUseTime < best) PlayerPrefs().SetInt(key, levelUseTime);
}
int32_t PlayerData::GetLevelMinUseTime(int levelID) const {
    return PlayerPrefs().GetInt(LevelKey(key_LevelMinUseTime, levelID));
}

// Keys and coins

int32_t PlayerData::GetKeyNum() const { return PlayerPrefs().GetInt(key_keyNum); }

void PlayerData::SetKey(int num) {
    // The sum is not stopped at zero, so a caller spending keys checks the balance first, as
    // BoxItem::Open() does.
    PlayerPrefs().SetInt(key_keyNum, engine::SaturatingAdd(GetKeyNum(), num));
    RefreshCoinAndKeyDisplay();
}

void PlayerData::SetKeyNum(int keyNum) { PlayerPrefs().SetInt(key_keyNum, keyNum); }

int32_t PlayerData::GetPlayerCoin() const { return PlayerPrefs().GetInt(key_playerCoin); }

void PlayerData::SetPlayerCoin(int num) {
    PlayerPrefs().SetInt(key_playerCoin, engine::SaturatingAdd(GetPlayerCoin(), num));
    RefreshCoinAndKeyDisplay();
}

// Skins

void PlayerData::SetPlayerSkin(uint32_t skinId) { PlayerPrefs().SetInt(key_curPlayerSkin, static_cast<int32_t>(skinId)); }
uint32_t PlayerData::GetPlayerSkin() const { return static_cast<uint32_t>(PlayerPrefs().GetInt(key_curPlayerSkin)); }
void PlayerData::SetPinSkin(uint32_t skinId) { PlayerPrefs().SetInt(key_curPinSkin, static_cast<int32_t>(skinId)); }
uint32_t PlayerData::GetPinSkin() const { return static_cast<uint32_t>(PlayerPrefs().GetInt(key_curPinSkin)); }
void PlayerData::SetPlayerHadSkins(int skins) { PlayerPrefs().SetInt(key_hadSkins, skins); }
int32_t PlayerData::GetPlayerHadSkins() const { return PlayerPrefs().GetInt(key_hadSkins); }

// Prize bar

int32_t PlayerData::GetBoxPercent() const { return std::min(PlayerPrefs().GetInt(key_boxPercent), 100); }

void PlayerData::SetBoxPercent() {
    int p = remote_config::Int(InlandSdkTools::instance(), "levelPercent");
    // 100 is divided by the setting and truncated: 4 gives 25, 3 gives 33. Zero takes the default
    // step, which also avoids dividing by zero.
    int step = p != 0 ? static_cast<int>(100.0 / p) : kDefaultBoxStep;
    // Adds to the capped reading: 90 + 15 stores 105, which reads as 100.
    PlayerPrefs().SetInt(key_boxPercent, GetBoxPercent() + step);
}

void PlayerData::ReSetBoxPercent() { PlayerPrefs().SetInt(key_boxPercent, 0); }
void PlayerData::SetBoxItemId(const std::string& param) { PlayerPrefs().SetString(key_boxItemId, param); }
std::string PlayerData::GetBoxItemId() const { return PlayerPrefs().GetString(key_boxItemId); }

// Ads bookkeeping

void PlayerData::SetDefaultVideoLv() { PlayerPrefs().SetInt(key_defaultVideoLv, GetCurLevel()); }
int32_t PlayerData::GetDefaultVideoLv() const { return PlayerPrefs().GetInt(key_defaultVideoLv); }
void PlayerData::SetInterstitialVideoAdTime(float time) { PlayerPrefs().SetFloat(key_InterstitialVideoAdTime, time); }
float PlayerData::GetInterstitialVideoAdTime() const { return PlayerPrefs().GetFloat(key_InterstitialVideoAdTime); }

// Start-up and misc

void PlayerData::LoadData() {
    if (isNewPlayer()) {
        PlayerPrefs().SetInt(key_fstClickShop, 0);
        SetPlayerSkin(kFirstPlayerSkin);
        SetPinSkin(kFirstPinSkin);
        if (InlandSdkTools* sdk = InlandSdkTools::instance()) sdk->CustomEvent("key_newPlayer");
    }
    // The game clock starts again at 0 with each run.
    SetInterstitialVideoAdTime(0);
}

// Asking also sets the mark, so a second call returns false; GetNewPlayer() looks without setting
// it.
bool PlayerData::isNewPlayer() {
    if (PlayerPrefs().GetInt(key_newPlayer) != 0) return false;
    PlayerPrefs().SetInt(key_newPlayer, 1);
    return true;
}

bool PlayerData::GetNewPlayer() const { return PlayerPrefs().GetInt(key_newPlayer) == 0; }

EAppLanguage PlayerData::CurrentLanguage() {
    _currenLanguage = engine::DeviceServices::Instance().systemLanguage() == engine::SystemLanguage::Chinese
                          ? EAppLanguage::Chinese
                          : EAppLanguage::English;
    return _currenLanguage;
}

void PlayerData::SaveData() {
    if (SaveDataMsg) SaveDataMsg();
}

void PlayerData::OnApplicationPause(bool paused) {
    if (paused) SaveData();
}

// Coin-video ladder

int32_t PlayerData::GetCoinAdNeedTime() {
    if (_time_AdNeed < 0) IniCoinAdProgress();
    return _time_AdNeed;
}

void PlayerData::UpdateNeedTime() {
    // The getter loads the ladder on first use, so the decrement never starts from the unloaded
    // -1, and the wait stops at 0.
    if (GetCoinAdNeedTime() <= 0) return;
    _time_AdNeed -= 1;
    SaveCoinAdProgress();
}

int32_t PlayerData::GetAdGift() {
    // The day check comes first, then the position moves on and the payout is read one behind it.
    // From 0 it becomes 1, pays 40 and sets a wait of 15; at 3 it stays 3 and pays 120 from index
    // 2.
    UpdateAdCount();
    idx_AdCount(idx_AdCount() + 1);
    return CoinAdNum[static_cast<size_t>(_idx_AdCount - 1)];
}

int32_t PlayerData::GetCurCoinAdNum() {
    int32_t pos = std::min(idx_AdCount(), static_cast<int32_t>(CoinAdNum.size()) - 1);
    return CoinAdNum[static_cast<size_t>(pos)];
}

int32_t PlayerData::idx_AdCount() {
    if (_idx_AdCount < 0) IniCoinAdProgress();
    return _idx_AdCount;
}

void PlayerData::idx_AdCount(int32_t value) {
    const int32_t last = static_cast<int32_t>(CoinAdNum.size()) - 1;
    // Setting a position also restarts its full wait: 2 sets 30, and anything above 3 is held at 3
    // with 60.
    _idx_AdCount = std::clamp(value, 0, last);
    _time_AdNeed = CoinAdTime[static_cast<size_t>(_idx_AdCount)];
    SaveCoinAdProgress();
}

LocalDateTime PlayerData::Last_AdTime() {
    if (_last_AdTime.empty()) {
        // The stamp must be filled before the load below: IniCoinAdProgress() comes back here
        // through UpdateAdCount(), and an empty stamp would recurse without end. With none stored,
        // the current time is used.
        _last_AdTime = PlayerPrefs().GetString(key_AdTime, Now().ToText());
        IniCoinAdProgress();
    }
    // Text this device wrote always parses; anything else counts as now, so a
    // damaged value neither resets the ladder nor stops it.
    if (auto t = LocalDateTime::Parse(_last_AdTime)) return *t;
    return Now();
}

void PlayerData::UpdateAdCount() {
    const LocalDateTime last = Last_AdTime();
    const LocalDateTime now = Now();
    // A clock set back is no new day.
    if (last.year > now.year) return;
    // Days are compared only within one year; otherwise 31 December followed by 1 January would
    // look like a clock set back.
    if (last.year == now.year && last.DayOfYear() > now.DayOfYear()) return;
    // From 31 December 2023 to 1 January 2024 the day goes from 365 to 1, so position and wait
    // return to 0.
    if (last.DayOfYear() != now.DayOfYear()) idx_AdCount(0);
}

void PlayerData::IniCoinAdProgress() {
    // This runs before the fields are read, because a reset writes its zeros to the store and the
    // reads below pick them up.
    UpdateAdCount();
    _last_AdTime = PlayerPrefs().GetString(key_AdTime, Now().ToText());
    // Only this class writes these; out-of-range values would index past the
    // ladder or read as "not loaded" forever, so they are brought back in range.
    const int32_t last = static_cast<int32_t>(CoinAdNum.size()) - 1;
    _time_AdNeed = std::max(PlayerPrefs().GetInt(key_GetCoinAdNeedTime, 0), 0);
    _idx_AdCount = std::clamp(PlayerPrefs().GetInt(key_AdCount, 0), 0, last);
}

void PlayerData::SaveCoinAdProgress() {
    // Loads first when either value is still unloaded, so -1 is never stored.
    if (_idx_AdCount < 0 || _time_AdNeed < 0) IniCoinAdProgress();
    _last_AdTime = Now().ToText();
    PlayerPrefs().SetInt(key_AdCount, _idx_AdCount);
    PlayerPrefs().SetInt(key_GetCoinAdNeedTime, _time_AdNeed);
    PlayerPrefs().SetString(key_AdTime, _last_AdTime);
}
