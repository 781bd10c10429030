// Hostile remote configuration on the real game: every integer key the game
// reads, with zero, negative, huge, fractional and wrong-typed values, through
// level starts (the key rule and the default interstitial), the restart
// interstitials, the bonus schedule and the prize bar. Each must play exactly
// as the value the game clamps it to, and say once in the log what it did.
#include "GameScenario.h"

#include <limits>
#include <map>
#include <utility>

#include "engine/core/Scene.h"
#include "engine/platform/PreferencesStore.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "screens/LevelCompletedUI.h"
#include "sdk/GameADManager.h"
#include "sdk/InlandSdkTools.h"
#include "sdk/RemoteConfig.h"

using namespace scenario;

// Named: the test sources are built as one unit.
namespace hostile_config {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// What the rules decided over a few levels.
struct Outcome {
    std::vector<bool> keys;  // the level kept its key, at level counter 0, 1, ...
    int defaultVideos = 0;
    int restartVideos = 0;
    std::vector<bool> bonus;  // a bonus screen may follow, at level counter 0, 1, ...
    int boxPercent = 0;
    int step = 0;
    int32_t read = 0;  // the key as the game reads it

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    os << "keys";
    for (bool k : o.keys) os << ' ' << k;
    os << ", default videos " << o.defaultVideos << ", restart videos " << o.restartVideos << ", bonus";
    for (bool b : o.bonus) os << ' ' << b;
    return os << ", box " << o.boxPercent << ", step " << o.step << ", read " << o.read;
}

class HostileRemoteConfig : public GameScenario {
protected:
    bool WithSimulator() const override { return true; }

    engine::Scene& scene() { return app_->engine().scene(); }
    engine::PreferencesStore& prefs() { return engine::PreferencesStore::Instance(); }

    void AtLevel(int cur) {
        prefs().SetInt(PlayerData::key_CurCountLevel, cur);
        prefs().SetInt(PlayerData::key_curKeyLv, 0);
    }

    // Plays the rules that read remote integers, from the same stored state each time.
    Outcome Play(const std::string& key) {
        Outcome o;
        SdkRecorder& rec = SdkRecorder::Instance();
        rec.Reset();  // a long table would outgrow the bounded record
        auto videos = [&](const char* reason) { return rec.Count("loadAndShowInterstitialVideoAd", {reason}); };

        prefs().SetInt(PlayerData::key_defaultVideoLv, 0);
        for (int cur = 0; cur < 7; ++cur) {
            AtLevel(cur);
            SceneMangment::Instance()->NextLevel();
            o.keys.push_back(scene().FindWithTag("Key") != nullptr);
        }
        o.defaultVideos = videos("defaultVideo");

        GameADManager* ads = GameADManager::instance();
        ads->failCount = 0;
        for (int i = 0; i < 7; ++i) ads->ShowInterstitialVideoAd(InterstitialVideoAdType::restarGame);
        o.restartVideos = videos("restarGame");

        for (int cur = 0; cur < 8; ++cur) {
            AtLevel(cur);
            engine::Log::ClearCaptured();
            GameManager::Instance()->ShowPanel();
            bool drawn = false;
            for (const std::string& line : engine::Log::TakeCaptured())
                if (line.find("RandomAward") != std::string::npos && line.find("DontRandomAward") == std::string::npos)
                    drawn = true;
            o.bonus.push_back(drawn);
        }

        prefs().SetInt(PlayerData::key_boxPercent, 0);
        PlayerData::Instance()->SetBoxPercent();
        o.boxPercent = PlayerData::Instance()->GetBoxPercent();
        o.step = LevelCompletedUI::Step();
        o.read = remote_config::Int(InlandSdkTools::instance(), key);
        return o;
    }
};

// The integer keys of the remote configuration that the game reads.
const char* const kIntKeys[] = {"fstVideo",      "interstialVideo", "key_restarCount",   "levelPercent", "fstAwardVideo",
                                "awardVideo",    "skinShopCoinNum", "freeSkinHomeTimes", "keyLevel",     "fstKeyLevel"};

TEST_F(HostileRemoteConfig, EveryIntegerKeyPlaysAsTheValueItIsClampedTo) {
    struct Value {
        Json raw;
        int32_t used;  // what the game's rules see
        bool logged;
    };
    const Value values[] = {
        {0, 0, false},
        {-1, 0, true},
        {-3, 0, true},
        {std::numeric_limits<int32_t>::min(), 0, true},
        {-1e10, 0, true},
        {1e10, kIntMax, true},
        {2147483648.0, kIntMax, true},
        {kIntMax, kIntMax, false},
        {0.5, 0, true},
        {2.5, 2, true},
        {-2.5, 0, true},
        {"abc", 0, true},
        {"4", 4, false},
        {true, 1, false},
        {nullptr, 0, false},
        {Json::array({3}), 0, true},
        {Json{{"a", 3}}, 0, true},
    };
    const Json packaged = SdkSimulator::Instance().config();
    std::map<std::pair<std::string, int32_t>, Outcome> plain;
    for (const char* key : kIntKeys) {
        for (const Value& v : values) {
            SCOPED_TRACE(std::string(key) + " = " + v.raw.dump());
            auto it = plain.find({key, v.used});
            if (it == plain.end()) {
                SdkSimulator::Instance().SetConfig(key, v.used);
                it = plain.emplace(std::make_pair(key, v.used), Play(key)).first;
            }
            SdkSimulator::Instance().SetConfig(key, v.raw);
            remote_config::ResetLog();
            engine::Log::ClearCaptured();
            int32_t first = remote_config::Int(InlandSdkTools::instance(), key);
            std::vector<std::string> lines = engine::Log::TakeCaptured();
            Outcome hostile = Play(key);
            EXPECT_EQ(first, v.used);
            EXPECT_EQ(hostile, it->second);
            // Said when first read, not again at every level start.
            const std::string quoted = std::string("\"") + key + "\"";
            int said = 0;
            for (const std::string& l : lines) said += l.find(quoted) != std::string::npos;
            if (v.logged) {
                EXPECT_GE(said, 1);
                EXPECT_LE(said, 2) << "one line from the SDK's conversion, one from the game's clamp";
            } else {
                EXPECT_EQ(said, 0);
            }
            for (const std::string& l : engine::Log::TakeCaptured())
                EXPECT_EQ(l.find(quoted), std::string::npos) << l;
            SdkSimulator::Instance().SetConfig(key, packaged[key]);
        }
    }
    // The substitutes the rules give for an unset value.
    for (auto [key, value] : {std::pair{"keyLevel", 3}, {"awardVideo", 1}, {"levelPercent", 2}}) {
        SdkSimulator::Instance().SetConfig(key, value);
        plain.emplace(std::make_pair(key, value), Play(key));
        SdkSimulator::Instance().SetConfig(key, packaged[key]);
    }
    using Levels = std::vector<bool>;
    EXPECT_EQ(plain.at({"fstKeyLevel", 0}).keys, (Levels{true, false, false, true, false, false, true}));
    EXPECT_EQ(plain.at({"keyLevel", 0}).keys, plain.at({"keyLevel", 3}).keys);
    EXPECT_EQ(plain.at({"fstAwardVideo", 0}).bonus, (Levels{false, true, false, false, true, false, false, true}));
    EXPECT_EQ(plain.at({"key_restarCount", 0}).restartVideos, 7);
    EXPECT_EQ(plain.at({"key_restarCount", 4}).restartVideos, 1);
    // Six level starts after the first, each testing the mark it found (0 to 5) against "fstVideo" 2.
    EXPECT_EQ(plain.at({"interstialVideo", 0}).defaultVideos, 1) << "only at the first mark";
    EXPECT_EQ(plain.at({"interstialVideo", 1}).defaultVideos, 6);
    EXPECT_EQ(plain.at({"awardVideo", 0}).bonus, plain.at({"awardVideo", 1}).bonus);
    EXPECT_EQ(plain.at({"levelPercent", 0}).boxPercent, 15);
    EXPECT_EQ(plain.at({"levelPercent", 2}).boxPercent, 50);
    EXPECT_EQ(plain.at({"levelPercent", kIntMax}).boxPercent, 0);
}

// The configuration that killed the game at every start with a division of
// INT_MIN by -1 in the key rule: it starts, and keys sit where they would with
// both keys unset (every third level from the first).
class KeyRuleFromTheServer : public HostileRemoteConfig {
protected:
    void Configure(GameOptions& o) override {
        std::ifstream in(fs::path(CUPDROP_ASSET_DIR) / "sdk/remote_config.json");
        Json config = Json::parse(in);
        config["fstKeyLevel"] = -1e10;
        config["keyLevel"] = -1;
        fs::path file = root_ / "hostile.json";
        std::ofstream(file) << config.dump();
        o.remoteConfig = file.string();
    }
};

TEST_F(KeyRuleFromTheServer, TheGameStartsAndKeysFollowTheDefaults) {
    EXPECT_EQ(State()["level"], 0);
    EXPECT_NE(scene().FindWithTag("Key"), nullptr) << "the first level carries its key";
    EXPECT_EQ(Play("keyLevel").keys, (std::vector<bool>{true, false, false, true, false, false, true}));

    // Sent in the middle of a session, the same values reach the next level start.
    Run("sdk config fstKeyLevel -2147483648\nsdk config keyLevel -1\n");
    EXPECT_EQ(Play("keyLevel").keys, (std::vector<bool>{true, false, false, true, false, false, true}));
}

}  // namespace hostile_config
