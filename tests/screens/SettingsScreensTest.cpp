// The small panels of the play screen through the real game with the SDK
// simulator: the rating prompt and its one-time reward, the settings drawer
// with its two stored switches, and the age notice.
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/GameScenario.h"
#include "core/UIManager.h"
#include "engine/core/Scene.h"
#include "engine/platform/JavaBridge.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "level/BackgroundColor.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "screens/RateUI.h"
#include "core/RewardUI.h"
#include "shots/ShotCheck.h"

namespace settings_screens {
namespace {

using scenario::Json;
namespace fs = std::filesystem;

// The constants built from another one rely on the order of this list: kRate and kDrawer must
// stand above the paths that extend them, because strings in one file are initialised from top to
// bottom. kStoreBack lies under the SDK simulator's own root, not under the game's Canvas.
const std::string kRate = "/Canvas/RateUI";
const std::string kRateGiveUp = kRate + "/root/btn_giveUp";
const std::string kRateGet = kRate + "/root/btn_GetCoin";
const std::string kRateButton = "/Canvas/Top/Btn_Rate";
const std::string kStoreBack = "/SdkSimulator/Dialog/Panel/btn_0";
const std::string kReward = "/Canvas/RewardUI";
const std::string kDrawer = "/Canvas/Top/Setting/settingPanel";
const std::string kSound = kDrawer + "/SfxButton";
const std::string kVibration = kDrawer + "/VibrationButton";
const std::string kNotice = "/Canvas/AgeTipUI";

// Shared ground for the panel tests: taps and waits go through the scenario's One(), while results
// are read straight from the live scene, the singletons and the stored preferences. The age notice
// test uses it directly, the rating and settings tests through their own subclasses.
class SettingsScreens : public scenario::GameScenario {
protected:
    // The rating tests need the simulator, since the button that brings the player back from the
    // store belongs to its dialog.
    bool WithSimulator() const override { return true; }
    void TearDown() override {
        // The UI manager outlives the game; nothing stays listed for the next test.
        const std::vector<std::string> views = UIManager::Instance().showingViews();
        // The loop walks a copy of the list, because closing a view takes it off the manager's own
        // list.
        for (const std::string& view : views) UIManager::Instance().CloseUI(view);
        GameScenario::TearDown();
    }

    engine::GameObject* Find(const std::string& path) {
        return app_->engine().scene().FindByPathIncludingInactive(path);
    }
    // A missing object counts as not shown, just like an inactive one or one under an inactive
    // parent. A false result therefore does not prove that the path exists.
    bool Shown(const std::string& path) {
        engine::GameObject* g = Find(path);
        return g && g->activeInHierarchy();
    }
    // A tap that must land on the control, as a finger would.
    void Tap(const std::string& path) {
        Json j = One("tap " + path);
        EXPECT_EQ(j["reached"], true) << path << ": " << j.dump();
    }
    bool Listed(const std::string& type) {
        // The brackets make the whole type name match: "RateUI" looks for "(RateUI)", so a longer
        // name that merely ends in RateUI is not taken for it.
        for (const auto& v : UIManager::Instance().showingViews())
            if (v.find("(" + type + ")") != std::string::npos) return true;
        return false;
    }
    int Coins() { return PlayerData::Instance()->GetPlayerCoin(); }
    // A stored preference, 0 while never written.
    static int Stored(const char* key) { return engine::PreferencesStore::Instance().GetInt(key); }
    std::string TextAt(const std::string& path) {
        engine::GameObject* g = Find(path);
        engine::Text* t = g ? g->GetComponent<engine::Text>() : nullptr;
        // The placeholder turns a missing object or label into a readable mismatch instead of a
        // null access.
        return t ? t->text() : "<no text>";
    }
    int SdkCount(const std::string& method) { return SdkRecorder::Instance().Count(method, {}); }
    void Shot(const std::string& name) {
        const char* dir = std::getenv("CUPDROP_SHOTS_DIR");
        // Without CUPDROP_SHOTS_DIR the picture goes into the test's own folder. The name serves
        // both as the file name and as the key of the reference picture.
        fs::path png = (dir ? fs::path(dir) : root_) / name;
        fs::create_directories(png.parent_path());
        One("screenshot " + png.string());
        EXPECT_TRUE(shots::MatchesReference(png, name));
    }
};

// ---------------------------------------------------------------- rating

class RatingPrompt : public SettingsScreens {
protected:
    // The store trip as the player makes it: out through the popup's button,
    // back through the store dialog.
    void RateAndComeBack() {
        Tap(kRateGet);
        One("frames 2");
        // A failed ASSERT here leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_TRUE(Shown(kStoreBack)) << "the store page opens";
        Tap(kStoreBack);
        One("frames 2");
    }
};

// The play screen's top strip takes the background's colour at every level
// start, and the prompt's backdrop takes the strip's when it opens.
TEST_F(RatingPrompt, ItsBackdropTakesTheColourOfTheTopStripThatFollowsTheBackground) {
    engine::GameObject* strip = Find("/Canvas/img_topMask");
    ASSERT_NE(strip, nullptr) << "the play screen has its top strip";
    EXPECT_TRUE(strip->activeInHierarchy());
    BackgroundColor* background = BackgroundColor::Instance();
    ASSERT_NE(background, nullptr);
    auto* stripImage = strip->GetComponent<engine::Image>();
    // The strip found by path must be the very image the background component holds, or the colour
    // comparisons below would watch the wrong object.
    ASSERT_EQ(background->img_topMask.Get(), stripImage);
    auto* renderer = background->gameObject()->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    // Colours are compared as text rounded to three decimals, so tiny float differences do not
    // count, the set can hold them and a failure prints them readably.
    auto rgba = [](const engine::Color& c) {
        return fmt::format("{:.3f} {:.3f} {:.3f} {:.3f}", c.r, c.g, c.b, c.a);
    };
    std::set<std::string> seen;
    // Pass 0 checks the level that is already running; the other seven start it again and give it
    // a frame first.
    for (int start = 0; start < 8; ++start) {
        if (start > 0) {
            SceneMangment::Instance()->StartLv();
            One("frames 1");
        }
        const engine::Color drawn = renderer->sharedMaterial()->color;
        EXPECT_EQ(rgba(stripImage->color()), rgba(drawn)) << "level start " << start;
        seen.insert(rgba(drawn));
    }
    // With one constant colour the comparisons above would pass without showing that the strip
    // follows the background.
    EXPECT_GT(seen.size(), 1u) << "the level starts drew more than one background colour";

    Tap(kRateButton);
    One("frames 2");
    ASSERT_TRUE(Shown(kRate));
    auto* backdrop = Find(kRate + "/root/bg")->GetComponent<engine::Image>();
    EXPECT_EQ(rgba(backdrop->color()), rgba(stripImage->color()));
}

TEST_F(RatingPrompt, TheRewardIsPaidOnceWhateverTheSdkSendsAndTheButtonStaysGoneAfterARestart) {
    // The scene's amount is the one shown, paid and shown again in the reward popup.
    RateUI::Instance()->getCoin = 800;
    ASSERT_TRUE(Shown(kRateButton)) << "remote showMarket is on and nothing was granted yet";
    Tap(kRateButton);
    // Long enough for the give-up button, which comes 3.5 s after opening, to be in the picture.
    One("wait 3.6");
    ASSERT_TRUE(Shown(kRate));
    EXPECT_TRUE(Listed("RateUI"));
    EXPECT_EQ(TextAt(kRate + "/root/Reward/txt_coin"), "+800");
    Shot("rate_prompt.png");

    // Taken before the trip, so that every later check is relative to the balance the game started
    // with.
    const int coins = Coins();
    Tap(kRateGet);
    One("frames 2");
    EXPECT_EQ(SdkCount("gotoMarket"), 1);
    EXPECT_EQ(Coins(), coins) << "nothing is paid before the player comes back";
    EXPECT_TRUE(Shown(kRate));
    Tap(kStoreBack);
    One("frames 2");

    EXPECT_EQ(Coins(), coins + 800);
    EXPECT_EQ(Stored("MarkerCallBack"), 1);
    EXPECT_FALSE(Shown(kRate));
    EXPECT_FALSE(Listed("RateUI"));
    EXPECT_FALSE(Shown(kRateButton));
    ASSERT_TRUE(Shown(kReward));
    EXPECT_EQ(TextAt(kReward + "/root/Obj_coinRoot/txt_coin"), "+800");
    One("wait 0.6");
    Shot("rate_reward.png");

    // A second return message for the same trip pays nothing.
    engine::JavaBridge::SendMessage("InlandSdk", "GotoMarketCallBack", "again");
    // The message went straight over the bridge, without the store dialog; the frames give the
    // game time to react before the balance is read.
    One("frames 2");
    EXPECT_EQ(Coins(), coins + 800);
    // The reward popup has to be closed here, or the check after the later trip could not tell a
    // new popup from this one.
    Tap(kReward + "/root/btn_confim");

    // Nor does a later trip, even one started from the popup.
    GameManager::Instance()->BtnEvent_RateOnClick();
    // The prompt was opened through its handler because the play screen's button is already gone.
    One("wait 0.6");
    RateAndComeBack();
    EXPECT_EQ(Coins(), coins + 800);
    EXPECT_TRUE(Shown(kRate)) << "nothing to pay, so the popup stays for the give-up button";
    EXPECT_FALSE(Shown(kReward));

    Restart();
    EXPECT_FALSE(Shown(kRateButton));
    EXPECT_EQ(Coins(), coins + 800);
}

TEST_F(RatingPrompt, TheGiveUpButtonWaitsThreeAndAHalfSecondsOnEveryOpening) {
    // Opened fresh; opened again while the last closing is still shrinking it;
    // opened again after the closing has finished.
    const float reopenAfter[] = {0, 0.1f, 1.0f};
    for (float pause : reopenAfter) {
        SCOPED_TRACE(pause);
        if (pause > 0) One("wait " + std::to_string(pause));
        GameManager::Instance()->BtnEvent_RateOnClick();
        One("frames 1");
        EXPECT_FALSE(Shown(kRateGiveUp));
        // The two waits straddle the 3.5 s mark: at about 3.3 s the button must still be hidden,
        // at about 3.6 s it must be there. A delay left running from the previous opening would
        // show it too early.
        One("wait 3.3");
        EXPECT_FALSE(Shown(kRateGiveUp)) << "0.5 s growing in, then 3 s";
        One("wait 0.3");
        EXPECT_TRUE(Shown(kRateGiveUp));
        Tap(kRateGiveUp);
        EXPECT_FALSE(Shown(kRate));
        EXPECT_FALSE(Listed("RateUI"));
    }
    EXPECT_EQ(Stored("MarkerCallBack"), 0);
    EXPECT_EQ(SdkCount("gotoMarket"), 0);
    EXPECT_TRUE(Shown(kRateButton)) << "giving up leaves the offer for later";
}

TEST_F(RatingPrompt, ClosedBeforeTheDelayTheGiveUpButtonDoesNotAppearLater) {
    GameManager::Instance()->BtnEvent_RateOnClick();
    One("wait 1");
    // One second in, the delay is still running. The panel is switched off directly, not through
    // its button, and the next wait runs to about 5 s, well past the 3.5 s mark.
    Find(kRate)->SetActive(false);
    One("wait 4");
    // activeSelf is read because the closed panel would make Shown() false whatever state the
    // button itself is in.
    EXPECT_FALSE(Find(kRateGiveUp)->activeSelf());
}

// ---------------------------------------------------------------- settings

class SettingsDrawer : public SettingsScreens {
protected:
    // The mark can be read with the drawer tucked away too, since the drawer moves aside and stays
    // active.
    bool OffMark(const std::string& button) { return Shown(button + "/Off"); }
    bool MusicMuted() {
        engine::GameObject* bgm = Find("/Game Manager/BGM");
        engine::AudioSource* music = bgm ? bgm->GetComponent<engine::AudioSource>() : nullptr;
        EXPECT_NE(music, nullptr);
        return music && music->mute;
    }
    float DrawerX() { return Find(kDrawer)->transform()->localPosition().x; }
    void ToggleDrawer() {
        Tap("/Canvas/Top/btn_setting");
        One("wait 1.1");
    }
};

TEST_F(SettingsDrawer, TheSwitchesAreStoredKeptAcrossARestartAndTheSoundSwitchMutesTheMusic) {
    EXPECT_FALSE(OffMark(kSound));
    EXPECT_FALSE(OffMark(kVibration));
    EXPECT_FALSE(MusicMuted());
    EXPECT_FLOAT_EQ(DrawerX(), 0.0f) << "tucked away off the left edge";
    Shot("play_screen_buttons.png");

    ToggleDrawer();
    EXPECT_FLOAT_EQ(DrawerX(), 210.0f);
    Shot("settings_open.png");
    Tap(kSound);
    Tap(kVibration);
    // The stored values mean "off": 1 is switched off, while 0 is switched on and also what a key
    // never written reads as.
    EXPECT_EQ(Stored("sfxindex"), 1);
    EXPECT_EQ(Stored("vib"), 1);
    EXPECT_TRUE(OffMark(kSound));
    EXPECT_TRUE(OffMark(kVibration));
    EXPECT_TRUE(MusicMuted());
    Shot("settings_off.png");

    Restart();
    EXPECT_TRUE(OffMark(kSound));
    EXPECT_TRUE(OffMark(kVibration));
    EXPECT_TRUE(MusicMuted()) << "silent from the start";
    EXPECT_FLOAT_EQ(DrawerX(), 0.0f);

    // Each switch pressed twice comes back to where it was.
    ToggleDrawer();
    // One tap and the complete state expected after it, so that a switch which disturbs the other
    // one is noticed.
    struct Press {
        std::string button;
        int sfx, vib;
        bool muted;
    };
    // The presses start from both switches off (1, 1). The vibration switch is pressed while the
    // sound is off, and the music must stay muted. The last two rows leave both on (0, 0), which
    // the final restart then checks.
    const Press presses[] = {{kSound, 0, 1, false}, {kSound, 1, 1, true}, {kVibration, 1, 0, true},
                             {kVibration, 1, 1, true}, {kSound, 0, 1, false}, {kVibration, 0, 0, false}};
    for (const Press& p : presses) {
        Tap(p.button);
        SCOPED_TRACE(p.button + " -> sfx " + std::to_string(p.sfx) + ", vib " + std::to_string(p.vib));
        EXPECT_EQ(Stored("sfxindex"), p.sfx);
        EXPECT_EQ(Stored("vib"), p.vib);
        EXPECT_EQ(OffMark(kSound), p.sfx == 1);
        EXPECT_EQ(OffMark(kVibration), p.vib == 1);
        EXPECT_EQ(MusicMuted(), p.muted);
    }

    // Tapped while the drawer is still open, as the tap has to reach the button.
    Tap(kDrawer + "/UserCenterButton");
    EXPECT_EQ(SdkCount("showUserCenter"), 1);
    ToggleDrawer();
    EXPECT_FLOAT_EQ(DrawerX(), 0.0f);

    Restart();
    EXPECT_FALSE(OffMark(kSound));
    EXPECT_FALSE(OffMark(kVibration));
    EXPECT_FALSE(MusicMuted());
}

// ---------------------------------------------------------------- age notice

TEST_F(SettingsScreens, TheAgeNoticeStopsTheContainerTurningUntilItIsClosed) {
    One("level levels/t_cap");
    const std::string cap = "/LevelParent/t_cap/Shelf/Cap";
    // Takes a new dump on each call and reads the third rotation component, so it gives the
    // shelf's turn at that moment.
    auto shelfTurn = [&] { return Component(Dump("/LevelParent/t_cap/Shelf"), "Transform")["rotation"][2].get<double>(); };
    One("wait 1");

    Tap("/Canvas/Top/AgeTip");
    ASSERT_TRUE(Shown(kNotice));
    EXPECT_TRUE(Listed("AgeTipUI"));
    One("wait 0.4");  // the notice has popped in
    Shot("age_notice.png");
    // The same drag is made again after closing. Its turning the shelf then shows that it was the
    // notice that stopped it here, not a drag that missed the cap.
    One("drag " + cap + " -0.3 0 0.5");
    EXPECT_DOUBLE_EQ(shelfTurn(), 0.0);

    Tap(kNotice + "/root/Btn_BtnClose");
    EXPECT_FALSE(Shown(kNotice));
    EXPECT_FALSE(Listed("AgeTipUI"));
    One("drag " + cap + " -0.3 0 0.5");
    EXPECT_NE(shelfTurn(), 0.0);
}

}  // namespace
}  // namespace settings_screens
