#include "Demo.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

#include "PlaySession.h"
#include "app/GameApp.h"
#include "core/UIManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceServices.h"
#include "engine/ui/Button.h"
#include "level/GameManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimOverlay.h"
#include "sdksim/SdkSimulator.h"

namespace fs = std::filesystem;

namespace levelcheck {

bool DemoReport::ok() const {
    if (levels.empty()) return false;
    for (const DemoLevel& l : levels)
        if (!l.error.empty() || !CleanWin(l.outcome)) return false;
    return true;
}

namespace {

// How often the demo looks at the screen while it waits, and how long it
// waits at most (game seconds): a level start may be covered by an
// interstitial for a few seconds, and the screens after a win open one after
// another with their own delays.
constexpr double kLook = 0.25;
constexpr double kStartLimit = 30;
constexpr double kLeaveLimit = 90;

// The buttons a player presses to get from a won level to the next one, the
// most wanted first: continue, next, give an offer up, confirm a reward. No
// rewarded video is asked for; the demo plays as a player who skips them.
constexpr const char* kWayOn[] = {"btn_continute", "btn_next", "btn_giveUp", "btn_confim"};
// A chest of the chest room (a button on a BoxItem); the room lets the player
// out only once the keys are spent.
constexpr const char* kChest = "BoxItem";

bool Carries(const engine::GameObject& g, const char* componentType) {
    for (size_t i = 0; i < g.componentCount(); ++i)
        if (const engine::TypeInfo* t = g.componentAt(i)->Type(); t && t->name == componentType) return true;
    return false;
}

// The screen of the main scene that is up, or null when the play screen is free.
engine::GameObject* ScreenUp(GameManager& gm) {
    for (auto* ref : {&gm.LvlCompletedMenu, &gm.LevelFailedMenu, &gm.Obj_gachaUI, &gm.Obj_RewardUI,
                      &gm.Obj_luckySkinUI, &gm.Obj_skinShopUI, &gm.Obj_shopUI, &gm.Obj_hintMessage, &gm.Obj_RateUI,
                      &gm.Obj_AgeTipUI})
        if (engine::GameObject* g = ref->Get(); g && g->activeInHierarchy()) return g;
    return nullptr;
}

bool SdkCovers() {
    SdkSimulator& sim = SdkSimulator::Instance();
    return sim.VideoShowing() || sim.overlay().interstitialShowing() || sim.overlay().dialogShowing();
}

// What covers the level, for an error line.
std::string Covering(GameManager& gm) {
    if (engine::GameObject* screen = ScreenUp(gm)) return screen->Path();
    if (SdkCovers()) return "an SDK overlay";
    if (UIManager::Instance().ShowingViewCount() > 0) return UIManager::Instance().showingViews().front();
    return "nothing";
}

// The button a player would press now to move on from the screens after a
// win, or null when none is offered (yet).
engine::Button* WayOn(GameManager& gm) {
    engine::GameObject* screen = ScreenUp(gm);
    if (!screen) return nullptr;
    auto buttons = screen->GetComponentsInChildren<engine::Button>();
    PlayerData* data = PlayerData::Instance();
    if (data && data->GetKeyNum() > 0)
        for (engine::Button* b : buttons)
            if (b->IsInteractable() && Carries(*b->gameObject(), kChest)) return b;
    for (const char* name : kWayOn)
        for (engine::Button* b : buttons)
            if (b->IsInteractable() && b->gameObject()->name() == name) return b;
    return nullptr;
}

class DemoRun {
public:
    DemoRun(const fs::path& assets, std::ostream& out, const std::map<std::string, std::vector<std::string>>& instead)
        : assets_(assets), out_(out), instead_(instead) {}

    DemoReport Play(int count) {
        DemoReport report;
        std::vector<std::string> list = ReadLevelList(assets_);
        int n = count > 0 && count < static_cast<int>(list.size()) ? count : static_cast<int>(list.size());
        out_ << "Playing " << n << " designed level" << (n == 1 ? "" : "s")
             << " in order, each by its recorded solution, as a new player (progress kept in a temporary folder).\n";

        engine::Log::Init(true);
        ResetProcessState();
        GameOptions opts;
        opts.headless = true;
        opts.seed = 1;
        opts.dataDir = (data_.path() / "data").string();
        opts.assetDir = assets_.string();
        opts.sdkSimulator = true;
        GameApp app(opts);
        if (!app.Setup()) {
            DemoLevel failed;
            failed.number = 1;
            failed.error = "the main scene did not load";
            out_ << "the main scene did not load\n";
            report.levels.push_back(failed);
            return report;
        }
        auto driver = app.MakeDriver();
        watch_ = app.engine().AddSystem(std::make_unique<ResultWatch>());
        lines_ = std::make_unique<LineRunner>(*driver);
        scene_ = &app.engine().scene();
        lines_->Run("frames 1");

        int totalEarned = 0;
        for (int i = 0; i < n; ++i) {
            report.levels.push_back(PlayLevel(i, list[static_cast<size_t>(i)]));
            const DemoLevel& l = report.levels.back();
            out_ << Line(l) << std::endl;
            totalEarned += l.coinsEarned;
            if (!l.error.empty() || !CleanWin(l.outcome)) break;
        }
        int won = 0;
        for (const DemoLevel& l : report.levels) won += CleanWin(l.outcome) && l.error.empty();
        PlayerData* data = PlayerData::Instance();
        char buf[200];
        int keys = data ? data->GetKeyNum() : 0;
        std::snprintf(buf, sizeof buf, "%d of %d levels won; %d coins earned, %d key%s held at the end.\n", won, n,
                      totalEarned, keys, keys == 1 ? "" : "s");
        out_ << buf;
        // The driver and the watch go with the game.
        lines_.reset();
        watch_ = nullptr;
        scene_ = nullptr;
        return report;
    }

private:
    // Runs the game in steps of kLook until `done`, pressing the way on
    // whenever the screens offer one; false when `limit` game seconds passed.
    bool Until(const std::function<bool()>& done, double limit, bool pressOn) {
        double end = engine::Time::time() + limit;
        while (!done()) {
            if (engine::Time::time() > end) return false;
            GameManager* gm = GameManager::Instance();
            engine::Button* b = pressOn && gm ? WayOn(*gm) : nullptr;
            // A tap through the driver goes where a finger would, so a button
            // still covered by a tween or an overlay is simply tried again.
            if (!(b ? lines_->Run("tap \"" + b->gameObject()->Path() + "\"") : lines_->Run("wait 0.25"))) return false;
        }
        return true;
    }

    DemoLevel PlayLevel(int index, const std::string& templateName) {
        DemoLevel l;
        l.number = index + 1;
        l.templateName = templateName;
        PlayerData* data = PlayerData::Instance();
        SceneMangment* levels = SceneMangment::Instance();
        GameManager* gm = GameManager::Instance();
        if (!data || !levels || !gm) {
            l.error = "the main scene has no progress store, level sequence or game manager";
            return l;
        }
        // The level is up and free to play: the sequence built it, and no
        // screen, ad or result is in the way.
        auto ready = [&] {
            return data->GetCurLevel() == index && levels->currentTemplate() == templateName &&
                   levels->CurrentLevel() && !gm->tempCor && !ScreenUp(*gm) && !SdkCovers() &&
                   UIManager::Instance().ShowingViewCount() == 0;
        };
        if (!Until(ready, kStartLimit, false)) {
            l.error = lines_->error.empty() ? "the level did not come up (in the way: " + Covering(*gm) + ")"
                                            : lines_->error;
            return l;
        }
        int coinsBefore = data->GetPlayerCoin();

        std::vector<std::string> solution;
        try {
            auto other = instead_.find(templateName);
            solution = other != instead_.end() ? other->second : ReadSolution(assets_, templateName);
        } catch (const std::exception& e) {
            l.error = e.what();
            return l;
        }
        double start = engine::Time::time();
        watch_->Arm(start);
        std::string press = PressPath(*levels->CurrentLevel());
        for (const std::string& raw : solution) {
            std::string line = FillPress(raw, press);
            l.outcome.script.push_back(line);
            if (!lines_->Run(line)) break;
        }
        l.outcome.error = lines_->error;
        l.outcome.result = watch_->result();
        l.outcome.resultTime = watch_->at();
        l.outcome.lostAfterWin = watch_->lostAfterWin();
        l.outcome.endTime = engine::Time::time() - start;
        l.outcome.cupEntries = gm->TargetCupsAmount;
        l.outcome.balls = scene_->CountWithTag("Ball");
        if (!CleanWin(l.outcome)) {
            // Say what may have stopped the container from turning.
            if (l.outcome.result == Result::Undecided && l.outcome.error.empty())
                l.error = "not decided by the end of the solution (in the way: " + Covering(*gm) + ")";
            return Finish(l, *data);
        }

        // The screens after the win, until the next level is up.
        auto next = [&] {
            return data->GetCurLevel() == index + 1 && levels->CurrentLevel() && !gm->tempCor && !ScreenUp(*gm) &&
                   !SdkCovers() && UIManager::Instance().ShowingViewCount() == 0;
        };
        if (!Until(next, kLeaveLimit, true))
            l.error = lines_->error.empty() ? "stuck after the win (in the way: " + Covering(*gm) + ")" : lines_->error;
        l.coinsEarned = data->GetPlayerCoin() - coinsBefore;
        return Finish(l, *data);
    }

    static DemoLevel& Finish(DemoLevel& l, PlayerData& data) {
        l.coins = data.GetPlayerCoin();
        l.keys = data.GetKeyNum();
        return l;
    }

    static std::string Line(const DemoLevel& l) {
        char buf[256];
        const Outcome& o = l.outcome;
        std::string what = Verdict(o);
        char at[32] = "";
        if (o.result != Result::Undecided) std::snprintf(at, sizeof at, " at %5.2f s", o.resultTime);
        std::snprintf(buf, sizeof buf, "level %2d  %-10s %-6s%-10s  %+5d coins (%d in all), %d key%s", l.number,
                      ShortName(l.templateName).c_str(), what.c_str(), at, l.coinsEarned, l.coins, l.keys,
                      l.keys == 1 ? "" : "s");
        std::string line = buf;
        if (!l.error.empty()) line += "  error: " + l.error;
        else if (!o.error.empty()) line += "  error: " + o.error;
        return line;
    }

    fs::path assets_;
    std::ostream& out_;
    const std::map<std::string, std::vector<std::string>>& instead_;
    TempFolder data_;
    ResultWatch* watch_ = nullptr;
    std::unique_ptr<LineRunner> lines_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace

DemoReport RunDemo(const fs::path& assets, int count, std::ostream& out,
                   const std::map<std::string, std::vector<std::string>>& instead) {
    DemoRun run(assets, out, instead);
    return run.Play(count);
}

}  // namespace levelcheck
