// A new player's first fifteen designed levels, played through the real game
// with the desktop SDK answering, as a player who looks at everything: every
// screen of the game is opened at least once on the way, and the run ends
// with the progress it must.
//
// Each level is played by its recorded solution; the screens after a win are
// answered by a fixed policy (claim the first offer of each kind by video,
// give the later ones up), so the run is the same every time.
#include <set>

#include "GameScenario.h"
#include "LevelCheck.h"
#include "config/ConfigManager.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"

using namespace scenario;

namespace {

class Playthrough : public GameScenario {
protected:
    bool WithSimulator() const override { return true; }
    bool WithSkins() const override { return true; }

    void SetUp() override {
        GameScenario::SetUp();
        // The economy as shipped, but with the periodic interstitials spaced
        // out of the way and a bonus draw after levels 3, 7, 11 and 15.
        Run("sdk config fstVideo 999\n"
            "sdk config key_restarCount 999\n"
            "sdk config fstAwardVideo 3\n"
            "sdk config awardVideo 4\n"
            "sdk config freeSkinHomeTimes 1\n"
            "sdk video complete\n");
    }

    bool Up(const Json& s, const char* screen) { return s["screens"].value(screen, false) == true; }
    // Shown now (lookups by path see only active objects).
    bool Exists(const std::string& path) { return One("find " + path)["found"] == true; }
    bool Reached(const std::string& path) {
        Json r = One("tap " + path, true);
        return r["ok"] == true && r["reached"] == true;
    }
    void Press(const std::string& path) { EXPECT_TRUE(Reached(path)) << path; }
    void Seen(const std::string& screen) { seen_.insert(screen); }

    // Closes an SDK overlay that covers the game, as a player would.
    bool CloseOverlay() {
        if (Exists("/SdkSimulator/Interstitial/Panel/btn_close")) {
            Press("/SdkSimulator/Interstitial/Panel/btn_close");
            Seen("interstitial");
            return true;
        }
        return false;
    }

    void PlaySolution(const std::string& level) {
        engine::GameObject* root = SceneMangment::Instance()->CurrentLevel();
        ASSERT_NE(root, nullptr);
        std::string press = levelcheck::PressPath(*root);
        for (const std::string& line : levelcheck::ReadSolution(CUPDROP_ASSET_DIR, level))
            One(levelcheck::FillPress(line, press));
    }

    // Presses the button when it is up; otherwise lets half a second pass
    // (buttons of the offer screens come up after their own delays).
    bool Try(const std::string& path) {
        if (Reached(path)) return true;
        One("wait 0.5");
        return false;
    }
    // A rewarded video asked for by the button at `path`, watched to the end.
    bool TryVideo(const std::string& path) {
        Run("sdk video ready\nsdk video complete\n");
        if (!Try(path)) return false;
        Seen("rewardedVideo");
        One("wait 6");
        return true;
    }

    // Answers the screens after a won (or lost) level until the next level is
    // being played on a free screen.
    void AnswerScreens(int levelBefore) {
        for (int guard = 0; guard < 300; ++guard) {
            if (CloseOverlay()) continue;
            Json s = State();
            if (Up(s, "reward")) {
                Seen("reward");
                Try("/Canvas/RewardUI/root/btn_confim");
            } else if (Exists("/Canvas/HintMessageBoxUI")) {
                Seen("coinBox");
                TryVideo("/Canvas/HintMessageBoxUI/Panel/btn_GetCoin");
            } else if (Up(s, "levelCompleted")) {
                Seen("levelCompleted");
                Json p = s["levelComplete"];
                if (p["get"] == true && !claimedBar_) {
                    claimedBar_ = TryVideo("/Canvas/LvlCompletedMenu/Panel/btn_Get");
                } else if (p["giveUp"] == true) {
                    Try("/Canvas/LvlCompletedMenu/Panel/btn_giveUp");
                } else {
                    Try("/Canvas/LvlCompletedMenu/Panel/btn_continute");
                }
            } else if (Up(s, "chestRoom")) {
                Seen("chestRoom");
                if (s["keys"].get<int>() > 0) {
                    bool opened = false;
                    // The first chest still closed.
                    for (int i = 0; i < 9 && !opened; ++i) {
                        std::string chest = "/Canvas/GachaUI/Panel/trans_boxParent/Box" + std::to_string(i);
                        if (Exists(chest + "/box")) opened = Reached(chest);
                    }
                    One(opened ? "wait 1.5" : "wait 0.5");
                } else if (!keyVideo_ && Exists("/Canvas/GachaUI/Panel/btn_Ad")) {
                    keyVideo_ = TryVideo("/Canvas/GachaUI/Panel/btn_Ad");
                } else if (!Reached("/Canvas/GachaUI/Panel/btn_giveUp")) {
                    Try("/Canvas/GachaUI/Panel/btn_continute");
                }
            } else if (Up(s, "luckySkin")) {
                Seen("luckySkin");
                if (!luckyClaimed_) {
                    luckyClaimed_ = TryVideo("/Canvas/LuckySkinUI/Panel/btn_confim");
                    if (luckyClaimed_) One("wait 3.5");  // a gift opens before its prize shows
                } else {
                    Try("/Canvas/LuckySkinUI/Panel/btn_giveUp");
                }
            } else if (Up(s, "skinOffer")) {
                Seen("skinOffer");
                // A coin offer the player cannot afford yet opens the coin offer box.
                if (!coinBoxTried_)
                    coinBoxTried_ = Try("/Canvas/SkinShopUI/Panel/rightChild/btn_buy");
                else
                    Try("/Canvas/SkinShopUI/Panel/btn_giveUp");
            } else if (Up(s, "levelFailed")) {
                Seen("levelFailed");
                if (Try("/Canvas/LevelFailedMenu/Panel/btn_retry")) return;
            } else if (s["level"].get<int>() > levelBefore && s["completed"] == false && s["views"].empty()) {
                return;  // the next level is being played on a free screen
            } else {
                One("wait 0.5");
            }
        }
        ADD_FAILURE() << "the screens after level " << levelBefore + 1 << " never let the player on: " << State().dump();
    }

    // The screens the play screen's own buttons open.
    void VisitPlayScreenButtons() {
        Press("/Canvas/Top/btn_setting");  // the drawer slides out
        One("wait 1.1");
        Press("/Canvas/Top/Setting/settingPanel/VibrationButton");
        Press("/Canvas/Top/Setting/settingPanel/VibrationButton");
        Press("/Canvas/Top/btn_setting");
        One("wait 1.1");
        Seen("settings");

        Press("/Canvas/Top/AgeTip");
        EXPECT_TRUE(Exists("/Canvas/AgeTipUI/root/Btn_BtnClose"));
        Seen("ageNotice");
        Press("/Canvas/AgeTipUI/root/Btn_BtnClose");

        Press("/Canvas/Top/btn_shop");
        One("wait 0.6");
        EXPECT_TRUE(Up(State(), "shop"));
        Seen("shop");
        Press("/Canvas/ShopUI/Panel/tab_pin");
        Press("/Canvas/ShopUI/btn_back");
        One("wait 0.6");
    }

    void VisitRating() {
        if (!Exists("/Canvas/Top/Btn_Rate")) return;
        Press("/Canvas/Top/Btn_Rate");
        One("wait 3.6");
        Seen("rate");
        Press("/Canvas/RateUI/root/btn_GetCoin");
        One("frames 2");
        // The store's answer: the player rated and comes back.
        if (Exists("/SdkSimulator/Dialog/Panel/btn_0")) Press("/SdkSimulator/Dialog/Panel/btn_0");
        One("frames 2");
        One("wait 1");
        CloseOverlay();
        // The rating reward comes as a popup.
        for (int i = 0; i < 10 && Up(State(), "reward"); ++i) {
            Seen("reward");
            Try("/Canvas/RewardUI/root/btn_confim");
        }
        if (Exists("/Canvas/RateUI/root/btn_giveUp")) Press("/Canvas/RateUI/root/btn_giveUp");
        One("wait 0.6");
        EXPECT_TRUE(State()["views"].empty()) << State()["views"].dump();
    }

    std::set<std::string> seen_;
    bool claimedBar_ = false, keyVideo_ = false, luckyClaimed_ = false, coinBoxTried_ = false;
};

TEST_F(Playthrough, TheFirstFifteenLevelsVisitEveryScreenAndKeepTheProgress) {
    const std::vector<std::string> levels = levelcheck::ReadLevelList(CUPDROP_ASSET_DIR);
    ASSERT_GE(levels.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE("level " + std::to_string(i + 1));
        Json s = State();
        ASSERT_EQ(s["level"], i);
        ASSERT_EQ(s["template"], levels[static_cast<size_t>(i)]);
        if (i == 1) VisitPlayScreenButtons();
        if (i == 3) VisitRating();
        if (i == 2) {
            // A loss on the way: the container turned over at once.
            engine::GameObject* root = SceneMangment::Instance()->CurrentLevel();
            ASSERT_NE(root, nullptr);
            std::string press = levelcheck::PressPath(*root);
            bool lost = false;
            for (const levelcheck::Program& p : levelcheck::CarelessPrograms()) {
                for (const std::string& line : p.script) One(levelcheck::FillPress(line, press));
                if (State()["failHandled"] == true || State()["failed"] == true) {
                    lost = true;
                    break;
                }
            }
            ASSERT_TRUE(lost) << "no careless program lost level 3";
            One("wait 0.5");
            ASSERT_EQ(State()["screens"]["levelFailed"], true);
            Seen("levelFailed");
            Press("/Canvas/LevelFailedMenu/Panel/btn_retry");
            EXPECT_EQ(State()["screens"]["skipButton"], true) << "the skip is offered on the retry";
        }
        Json before = State();
        PlaySolution(levels[static_cast<size_t>(i)]);
        ASSERT_EQ(State()["completed"], true) << "the solution did not win; before it: " << before.dump();
        AnswerScreens(i);
    }

    Json s = State();
    EXPECT_EQ(s["level"], 15);
    for (const char* screen : {"levelCompleted", "levelFailed", "chestRoom", "reward", "luckySkin", "skinOffer",
                               "coinBox", "shop", "settings", "ageNotice", "rate", "rewardedVideo"})
        EXPECT_TRUE(seen_.count(screen)) << screen << " was never opened";

    // What the player holds after this run, which plays the same every time:
    // fifteen levels' coins, the bar's claimed prize, the rating reward, the
    // coin offer box, the chest room and the gift, less nothing spent; the
    // keys left from the key levels after one chest-room visit; the two
    // starting skins and the two won on the way.
    PlayerData* data = PlayerData::Instance();
    int owned = 0;
    for (const auto& r : ConfigManager::Instance().ShopData->GetDataList()) owned += r->Had == 1;
    EXPECT_EQ(data->GetCurLevel(), 15);
    EXPECT_EQ(data->GetPlayerCoin(), 2350);
    EXPECT_EQ(data->GetKeyNum(), 2);
    EXPECT_EQ(owned, 4);
    EXPECT_EQ(data->GetPlayerHadSkins(), owned) << "the stored count of owned items follows the table";
}

}  // namespace
