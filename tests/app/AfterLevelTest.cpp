// After a won level: the level-complete panel with its prize bar, the bonus
// draw that follows it, and the skip button, played through the driver on the
// real game with the desktop SDK simulator answering the videos.
#include "GameScenario.h"

#include "config/ConfigManager.h"
#include "engine/ui/Text.h"
#include "level/GameManager.h"
#include "screens/LevelCompletedUI.h"

using namespace scenario;

namespace {

class AfterLevel : public GameScenario {
protected:
    bool WithSimulator() const override { return true; }

    void SetUp() override {
        GameScenario::SetUp();
        // No interstitials in the way of the presses, and no bonus draw unless a test asks for one.
        Run("sdk config fstVideo 999\n"
            "sdk config key_restarCount 999\n"
            "sdk config fstAwardVideo 999\n"
            "sdk config levelPercent 5\n");
    }

    // Wins a small level and waits for the level-complete panel (1.5 s after the win).
    Json Win() {
        One("level levels/t_win");
        Json s = StepUntilJudged();
        EXPECT_EQ(s["completed"], true);
        One("wait 1.6");
        s = State();
        EXPECT_EQ(s["screens"]["levelCompleted"], true) << s.dump();
        return s;
    }
    Json Panel() { return State()["levelComplete"]; }
    void Tap(const std::string& button) {
        Json r = One("tap /Canvas/LvlCompletedMenu/Panel/" + button);
        EXPECT_EQ(r["reached"], true) << button << ": " << r.dump();
    }
    // An interstitial the game asked for is closed as a player would.
    void CloseInterstitial() {
        if (One("find /SdkSimulator/Interstitial/Panel/btn_close", true)["ok"] == true)
            One("tap /SdkSimulator/Interstitial/Panel/btn_close");
    }
        // A toast with this text is on the screen.
    bool Toast(const std::string& text) {
        for (engine::Text* t : app_->engine().scene().FindObjectsOfType<engine::Text>())
            if (t->text() == text && t->gameObject()->activeInHierarchy()) return true;
        return false;
    }
    int LevelCoins() {
        return Component(Dump("/Canvas/LvlCompletedMenu"), "LevelCompletedUI")["getLvCoin"].get<int>();
    }
};

TEST_F(AfterLevel, AWinShowsThePanelThenContinueCreditsTheCoinsAndStartsTheNextLevel) {
    Json s = Win();
    EXPECT_EQ(s["screens"]["top"], false);
    Json p = s["levelComplete"];
    EXPECT_EQ(p["title"], "关卡 1");
    EXPECT_EQ(p["continue"], false);
    EXPECT_EQ(p["get"], false);
    EXPECT_EQ(s["views"].size(), 1u) << "the panel is entered as a showing screen";

    One("wait 1.1");  // the bar has grown
    EXPECT_EQ(Panel()["percent"], "20%");
    EXPECT_EQ(Panel()["continue"], false) << "the coins are still flying";
    One("wait 1.0");
    EXPECT_EQ(Panel()["continue"], true);

    int coins = State()["coins"];
    Tap("btn_continute");
    s = State();
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_EQ(s["views"].size(), 0u);
    EXPECT_EQ(s["coins"], coins + LevelCoins());
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["boxPercent"], 20);
    EXPECT_EQ(s["screens"]["top"], true);
    EXPECT_EQ(s["completed"], false) << "a new level is running";
    EXPECT_NE(s["template"], "levels/t_win");
}

struct BarCase {
    int levelPercent;
    int step;
    int visitsToFill;  // the visit on which the bar is full and a prize is offered
};

TEST_F(AfterLevel, TheBarGrowsByItsStepAndAFullBarOffersAPrize) {
    const BarCase cases[] = {{5, 20, 5}, {0, 15, 7}};
    for (const BarCase& c : cases) {
        SCOPED_TRACE("levelPercent " + std::to_string(c.levelPercent));
        Run("sdk config levelPercent " + std::to_string(c.levelPercent) + "\npref set key_boxPercen int 0\n" +
            "pref set key_boxItemId string \"\"\n");
        // The visit before the full one leaves the bar one step short.
        Run("pref set key_boxPercen int " + std::to_string(c.step * (c.visitsToFill - 2)) + "\n");
        Win();
        One("wait 2.2");
        Json short_ = Panel();
        EXPECT_EQ(short_["percent"], std::to_string(c.step * (c.visitsToFill - 1)) + "%");
        EXPECT_NEAR(short_["barFill"].get<double>(), c.step * (c.visitsToFill - 1) / 100.0, 0.01)
            << "the drawn bar follows the percent";
        EXPECT_EQ(short_["chestOpen"], false) << "a bar short of full leaves the chest shut";
        Tap("btn_continute");

        Win();
        Json p = Panel();
        EXPECT_EQ(p["get"], false) << "the prize shows 1.5 s after the panel";
        One("wait 1.1");
        p = Panel();
        EXPECT_EQ(p["percent"], "100%");
        EXPECT_EQ(p["burst"], true);
        EXPECT_EQ(p["chestOpen"], true) << "a full bar throws the chest open";
        EXPECT_NEAR(p["barFill"].get<double>(), 1.0, 0.001);
        EXPECT_EQ(p["continue"], false) << "never while a prize is offered";
        One("wait 0.5");
        p = Panel();
        EXPECT_EQ(p["get"], true);
        EXPECT_EQ(p["box"], false);
        EXPECT_TRUE(p["coinPrize"].is_string() || p["skinPrize"].is_string()) << p.dump();
        EXPECT_EQ(p["giveUp"], false);
        One("wait 3.0");
        EXPECT_EQ(Panel()["giveUp"], true);
        EXPECT_NE(State()["boxItem"], "") << "the drawn prize is stored at once";

        int coins = State()["coins"];
        Tap("btn_giveUp");
        Json s = State();
        EXPECT_EQ(s["boxPercent"], 0);
        EXPECT_EQ(s["boxItem"], "");
        EXPECT_EQ(s["coins"], coins + LevelCoins()) << "giving up keeps the level's coins only";
        EXPECT_EQ(s["levelComplete"]["fill"], 0.0) << "the bar is emptied";
        EXPECT_EQ(s["levelComplete"]["chestOpen"], false) << "the next visit starts with the chest shut";
    }
}

TEST_F(AfterLevel, APendingCoinPrizeSurvivesARestartAndAVideoClaimsItOnce) {
    Run("pref set key_boxPercen int 90\npref set key_boxItemId string 250\n");
    Restart();
    Run("sdk config fstVideo 999\nsdk config fstAwardVideo 999\nsdk config levelPercent 5\n");
    Win();
    Json p = Panel();
    EXPECT_EQ(p["get"], true) << "a resumed prize is offered at once";
    EXPECT_EQ(p["giveUp"], true);
    EXPECT_EQ(p["coinPrize"], "250");
    EXPECT_EQ(p["percent"], "110%");
    EXPECT_EQ(p["fill"], 0.0) << "the bar's mask does not move for a resumed prize";
    EXPECT_EQ(p["barFill"], 1.0) << "but a prize on offer is drawn as a full bar";

    int coins = State()["coins"];
    Run("wait 1.2\nsdk video ready\nsdk video complete\n");
    Tap("btn_Get");
    One("wait 0.2");
    // The video covers the panel now; a second press reaching the button within 0.5 s is ignored.
    LevelCompletedUI::Instance()->Btn_GetOnClick();
    One("wait 6");   // the video plays to its end, then the panel closes after 0.5 s
    Json s = State();
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_EQ(s["coins"], coins + 250 + LevelCoins());
    EXPECT_EQ(s["boxPercent"], 0);
    EXPECT_EQ(s["boxItem"], "");
    EXPECT_EQ(s["level"], 1);
    int videos = 0;
    for (const auto& call : SdkRecorder::Instance().calls())
        if (call.method.find("RewardVideoAD") != std::string::npos && call.args == std::vector<std::string>{"result"}) ++videos;
    EXPECT_EQ(videos, 1) << "one video for two presses";

    // A second completion for the prize already claimed pays nothing.
    LevelCompletedUI::Instance()->ResultAwardVideoCallBack("result");
    One("wait 1");
    EXPECT_EQ(State()["coins"], s["coins"]);
}

TEST_F(AfterLevel, GetWithoutAReadyVideoLeavesThePanelAsItWas) {
    Run("pref set key_boxPercen int 100\npref set key_boxItemId string 120\nsdk video not-ready\n");
    Win();
    Tap("btn_Get");
    One("wait 1");
    Json s = State();
    EXPECT_EQ(s["screens"]["levelCompleted"], true);
    EXPECT_EQ(s["levelComplete"]["get"], true);
    EXPECT_EQ(s["boxItem"], "120");
    EXPECT_TRUE(Toast("广告还没准备好"));
}

// A saved prize naming a skin the player has owned since cannot be offered
// again: a full bar draws a new prize and offers its buttons.
TEST_F(AfterLevel, AStalePendingSkinPrizeIsDrawnAnewOnAFullBar) {
    Run("pref set key_boxPercen int 100\npref set key_boxItemId string no_such_skin\n");
    Win();
    One("wait 1.7");
    Json s = State();
    EXPECT_EQ(s["levelComplete"]["get"], true);
    EXPECT_NE(s["boxItem"], "no_such_skin");
    EXPECT_NE(s["boxItem"], "");
}

// A pending prize that names no unowned box skin, met with the bar at exactly
// 100 %: the bar fills, a new prize is drawn and stored but stays hidden, and
// Continue is the only way on (only a percent above 100 draws anew and offers it).
TEST_F(AfterLevel, AStalePendingPrizeMetAtExactlyAFullBarDrawsAHiddenPrizeAndOffersContinue) {
    for (const char* stale : {"no_such_skin", "char_1001"}) {  // no skin at all; a skin the player owns
        SCOPED_TRACE(stale);
        Run(std::string("pref set key_boxPercen int 80\npref set key_boxItemId string ") + stale + "\n");
        Win();
        One("wait 2.2");
        Json p = Panel();
        EXPECT_EQ(p["percent"], "100%");
        EXPECT_EQ(p["continue"], true);
        EXPECT_EQ(p["burst"], false);
        One("wait 3.0");  // past the times a full bar shows its prize and give-up
        p = Panel();
        EXPECT_EQ(p["get"], false);
        EXPECT_EQ(p["giveUp"], false);
        EXPECT_EQ(p["coinPrize"], nullptr);
        EXPECT_EQ(p["skinPrize"], nullptr);
        EXPECT_EQ(p["box"], true);
        const std::string drawn = State()["boxItem"];
        EXPECT_NE(drawn, stale) << "a new prize is drawn";
        EXPECT_NE(drawn, "");

        const int coins = State()["coins"];
        Tap("btn_continute");
        Json s = State();
        EXPECT_EQ(s["screens"]["levelCompleted"], false);
        EXPECT_EQ(s["boxPercent"], 100);
        EXPECT_EQ(s["boxItem"], drawn) << "the drawn prize waits for the next visit";
        EXPECT_EQ(s["coins"], coins + LevelCoins());
    }
}

// A draw with no video ready drops the two video offers from the draw; that
// is how a draw shows itself while the bonus screens are not in the scene.
TEST_F(AfterLevel, TheBonusDrawFollowsItsScheduleAndDropsFailingEntriesForGood) {
    const std::string config =
        "sdk config fstAwardVideo 5\nsdk config awardVideo 2\nsdk config fstVideo 999\nsdk config freeSkinHomeTimes 1\n";
    Run(config + "sdk video not-ready\n");
    auto finishLevel = [&](int counter) {
        SCOPED_TRACE("counter " + std::to_string(counter));
        // An empty bar, so that the panel offers Continue and no prize.
        Run("pref set key_CurCountLevel int " + std::to_string(counter - 1) + "\npref set key_boxPercen int 0\n");
        Win();
        One("wait 2.2");
        Tap("btn_continute");
        Json s = State();
        EXPECT_EQ(s["level"], counter);
        EXPECT_EQ(s["screens"]["levelCompleted"], false);
        // A draw with only the gift left opens the lucky gift; giving it up starts the next level.
        if (s["screens"]["luckySkin"] == true) {
            One("wait 3.6");
            EXPECT_EQ(One("tap /Canvas/LuckySkinUI/Panel/btn_giveUp")["reached"], true);
            CloseInterstitial();
            EXPECT_EQ(State()["screens"]["luckySkin"], false);
        }
        return s["awardScenes"];
    };
    const Json all = Json::array({"luckyGift", "freeSkin", "skinShop"});
    const Json giftOnly = Json::array({"luckyGift"});
    EXPECT_EQ(finishLevel(4), all) << "no draw before the first mark";
    EXPECT_EQ(finishLevel(5), giftOnly) << "the draw at the first mark checked the offers";
    One("sdk video ready");
    EXPECT_EQ(finishLevel(6), giftOnly);
    EXPECT_EQ(finishLevel(7), giftOnly) << "a dropped offer stays out for the rest of the run";

    Restart();  // a new run of the game starts with every offer again
    Run(config + "sdk video not-ready\n");
    EXPECT_EQ(State()["awardScenes"], all);
    EXPECT_EQ(finishLevel(6), all) << "no draw between the marks";
    EXPECT_EQ(finishLevel(7), giftOnly) << "a draw every second level after the first";
}

TEST_F(AfterLevel, WithoutAdsThereIsNeverADraw) {
    Run("sdk config includeAD false\nsdk config fstAwardVideo 1\n");
    Run("sdk video not-ready\n");
    Win();
    One("wait 2.2");
    Tap("btn_continute");
    EXPECT_EQ(State()["awardScenes"].size(), 3u) << "no draw checked the offers";
}

// With three keys the chest room comes first; the level-complete panel
// follows it and leads straight to the next level, with no bonus draw.
TEST_F(AfterLevel, ThreeKeysOpenTheChestRoomThenThePanelThenTheNextLevelWithoutADraw) {
    // A draw with no video ready would drop the video offers: none must happen.
    Run("pref set key_keyNum int 3\nsdk config fstAwardVideo 1\nsdk config awardVideo 1\nsdk video not-ready\n");
    One("level levels/t_win");
    StepUntilJudged();
    One("wait 1.6");
    Json s = State();
    EXPECT_EQ(s["screens"]["chestRoom"], true);
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_TRUE(GameManager::Instance()->gachaShowed);

    One("wait 0.6");  // the room has scaled in
    for (int i = 0; i < 3; ++i) {
        Json tap = One("tap /Canvas/GachaUI/Panel/trans_boxParent/Box" + std::to_string(i));
        EXPECT_EQ(tap["reached"], true) << tap.dump();
        One("wait 1.5");
        // A prize popup may follow an opening; confirming it goes back to the room.
        if (State()["screens"]["reward"] == true) {
            EXPECT_EQ(One("tap /Canvas/RewardUI/root/btn_confim")["reached"], true);
        }
        One("wait 0.5");
    }
    EXPECT_EQ(State()["keys"], 0);
    Json giveUp = One("tap /Canvas/GachaUI/Panel/btn_giveUp");
    EXPECT_EQ(giveUp["reached"], true) << giveUp.dump();
    s = State();
    EXPECT_EQ(s["screens"]["chestRoom"], false);
    EXPECT_EQ(s["screens"]["levelCompleted"], true);
    EXPECT_EQ(s["levelComplete"]["title"], "关卡 1");

    // Leaving the room plays the home interstitial over the panel; the player closes it.
    One("wait 0.5");
    EXPECT_EQ(One("tap /SdkSimulator/Interstitial/Panel/btn_close")["reached"], true);
    One("wait 2.2");
    Tap("btn_continute");
    s = State();
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_FALSE(GameManager::Instance()->gachaShowed);
    EXPECT_EQ(s["awardScenes"].size(), 3u) << "no bonus draw after a chest-room visit";
    EXPECT_NE(s["template"], "levels/t_win") << "the next level started";
}

// The more-games button is there only on the "oppo" channel.
class OnOppo : public AfterLevel {
protected:
    void Configure(GameOptions& o) override {
        std::ifstream in(fs::path(CUPDROP_ASSET_DIR) / "sdk/remote_config.json");
        Json config = Json::parse(in);
        config["channel"] = "oppo";
        fs::path file = root_ / "oppo.json";
        std::ofstream(file) << config.dump();
        o.remoteConfig = file.string();
    }
};

TEST_F(OnOppo, TheMoreGamesButtonOpensTheSdksPage) {
    ASSERT_EQ(One("find /Canvas/Top/Btn_More")["found"], true);
    EXPECT_EQ(One("tap /Canvas/Top/Btn_More")["reached"], true);
    EXPECT_EQ(SdkRecorder::Instance().Count("LeisureGameSubject", {}), 1);
}

// A ball thrown out after the win opens the failed screen over the
// level-complete screen: the retry closes both and the won level counts.
TEST_F(AfterLevel, ARetryOverTheLevelCompleteScreenClosesItAndGoesOnToTheNextLevel) {
    int level = Win()["level"];
    GameManager::Instance()->LevelFailed = true;
    One("step 2");
    One("wait 0.2");
    Json s = State();
    ASSERT_EQ(s["screens"]["levelFailed"], true);
    ASSERT_EQ(s["screens"]["levelCompleted"], true);
    EXPECT_EQ(One("tap /Canvas/LevelFailedMenu/Panel/btn_retry")["reached"], true);
    s = State();
    EXPECT_EQ(s["screens"]["levelFailed"], false);
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_EQ(s["level"], level + 1) << "closing the panel counts the won level once";
    EXPECT_NE(s["template"], "levels/t_win");
    EXPECT_EQ(s["failed"], false);
    EXPECT_EQ(s["completed"], false);
}

// The level controller's own continue, for a scene control that wants it.
TEST_F(AfterLevel, TheControllersContinueClosesThePanelAndStartsTheNextLevel) {
    int level = Win()["level"];
    GameManager::Instance()->BtnEvent_LevelCompletedContinute();
    Json s = State();
    EXPECT_EQ(s["screens"]["levelCompleted"], false);
    EXPECT_EQ(s["screens"]["confetti"], false);
    EXPECT_EQ(s["level"], level + 1);
    EXPECT_EQ(s["resultPending"], false);
    EXPECT_NE(s["template"], "levels/t_win");
}

TEST_F(AfterLevel, OtherChannelsHaveNoMoreGamesButton) {
    EXPECT_EQ(One("find /Canvas/Top/Btn_More")["found"], false);
}

// Skipping is offered on the attempt after a loss.
class Skip : public AfterLevel {
protected:
    void LoseAndRetry() {
        One("level levels/t_boundary");
        StepUntilJudged();
        One("wait 0.2");
        EXPECT_EQ(One("tap /Canvas/LevelFailedMenu/Panel/btn_retry")["reached"], true);
        ASSERT_EQ(State()["screens"]["skipButton"], true);
    }
};

TEST_F(Skip, WithAReadyVideoTheLevelIsSkippedWhenTheVideoEnds) {
    LoseAndRetry();
    int level = State()["level"];
    Run("wait 1.2\nsdk video ready\nsdk video complete\n");
    One("tap /Canvas/btn_skip");
    EXPECT_EQ(State()["level"], level) << "not before the video has finished";
    One("wait 6");
    EXPECT_EQ(State()["level"], level + 1);
    EXPECT_EQ(SdkRecorder::Instance().Count("CustomEvent", {"key_btnOnClick_skip"}), 1);
}

TEST_F(Skip, WithoutAVideoTheLevelIsSkippedAtOnceAndASecondPressSoonAfterIsIgnored) {
    LoseAndRetry();
    int level = State()["level"];
    One("sdk video not-ready");
    // The skip button is pressed like any button; the second press comes 0.2 s later.
    Json first = One("tap /Canvas/btn_skip");
    EXPECT_EQ(first["reached"], true);
    EXPECT_EQ(State()["level"], level + 1);
    GameManager::Instance()->skipLevel();  // the button is hidden now; the handler itself
    EXPECT_EQ(State()["level"], level + 1);
    One("wait 0.6");
    GameManager::Instance()->skipLevel();
    EXPECT_EQ(State()["level"], level + 2) << "half a second later a press counts again";
}

// A loss judged while the skip's video plays marks the next level for the
// skip button; going on to that level must not use the mark up before the
// level start that shows the button.
TEST_F(Skip, ALossJudgedDuringTheSkipVideoOffersTheSkipOnTheNextLevel) {
    LoseAndRetry();
    int level = State()["level"];
    uint64_t shown = SdkRecorder::Instance().Count("CustomEvent", {"key_btnShow_skip"});
    Run("wait 1.2\nsdk video ready\nsdk video complete\n");
    One("tap /Canvas/btn_skip");
    One("wait 6");
    Json s = State();
    ASSERT_EQ(s["level"], level + 1) << "the video ended and the level was skipped";
    EXPECT_EQ(s["screens"]["skipButton"], true) << "the loss during the video is on record";
    EXPECT_EQ(s["screens"]["levelFailed"], false) << "the failed screen does not stand over the next level";
    EXPECT_EQ(s["failed"], false);
    EXPECT_EQ(Pref("levelFail"), 0);
    EXPECT_EQ(SdkRecorder::Instance().Count("CustomEvent", {"key_btnShow_skip"}), shown + 1);
}

TEST_F(Skip, AVisibleSkipTakesPressesAboveTheFailedScreenAndLeavesIt) {
    LoseAndRetry();
    StepUntilJudged();
    One("wait 0.2");
    Json s = State();
    ASSERT_EQ(s["screens"]["levelFailed"], true);
    ASSERT_EQ(s["screens"]["skipButton"], true);
    int level = s["level"];
    One("sdk video not-ready");
    Json tap = One("tap /Canvas/btn_skip");
    EXPECT_EQ(tap["reached"], true) << "the failed screen's backdrop covered the button: " << tap.dump();
    s = State();
    EXPECT_EQ(s["level"], level + 1);
    EXPECT_EQ(s["screens"]["levelFailed"], false);
    EXPECT_EQ(s["failed"], false);
    EXPECT_EQ(s["failHandled"], false);
    EXPECT_EQ(s["screens"]["skipButton"], true) << "the second loss marked this level for the skip";
}

TEST_F(Skip, APressWhileTheWonSequenceIsPendingIsIgnored) {
    One("level levels/t_win");
    StepUntilJudged();
    int level = State()["level"];
    GameManager::Instance()->skipLevel();
    EXPECT_EQ(State()["level"], level);
}

}  // namespace
