// What a level start costs and how long the whole level check takes.
//
// BM_StartLevel: SceneMangment::StartLv on the running game, as every level
// start does it: the old level destroyed, the template copied under the level
// parent, the equipped skins swapped in (ChangeModel), the key rule, the
// background and the SDK reports. Goal: under 2 ms for every designed level.
// BM_ChangeModel: the skin swap alone, on a built level.
// BM_CheckAllLevels: the level checker's full run (each solution from every
// start and every forgiveness variant, the careless programs), as
// `levelcheck` does it: a level per process, one process per usable CPU.
// Goal: under 60 s for the sixty designed levels on four CPUs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "LevelCheck.h"
#include "PlaySession.h"
#include "app/GameApp.h"
#include "engine/app/AutomationDriver.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "level/BallsController.h"
#include "level/BucketsManager.h"
#include "level/SceneMangment.h"
#include "progress/PlayerData.h"

namespace {

const std::vector<std::string>& Levels() {
    static const std::vector<std::string> levels = levelcheck::ReadLevelList(CUPDROP_ASSET_DIR);
    return levels;
}

// The game as it runs (SDK simulator, a new player's default skins), with the
// level counter on `index`, so that StartLv builds that designed level.
class Game {
public:
    explicit Game(int index) {
        engine::Log::Init(true);
        levelcheck::ResetProcessState();
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = (data_.path() / "data").string();
        o.assetDir = CUPDROP_ASSET_DIR;
        o.sdkSimulator = true;
        app_ = std::make_unique<GameApp>(o);
        if (!app_->Setup()) return;
        driver_ = app_->MakeDriver();
        levelcheck::LineRunner lines(*driver_);
        lines.Run("frames 1");
        if (PlayerData* data = PlayerData::Instance()) data->SetLevelData(index);
        levels_ = SceneMangment::Instance();
    }
    ~Game() {
        driver_.reset();
        app_.reset();
    }
    SceneMangment* levels() const { return levels_; }

private:
    levelcheck::TempFolder data_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
    SceneMangment* levels_ = nullptr;
};

// How many of the level's containers and balls wear a skin model.
int Swapped(engine::GameObject& level) {
    int n = 0;
    for (auto* c : level.GetComponentsInChildren<BucketsManager>()) n += c->gameObject()->name().rfind("Bucket", 0) != 0;
    for (auto* b : level.GetComponentsInChildren<BallsController>()) n += b->gameObject()->name().rfind("Ball", 0) != 0;
    return n;
}

void BM_StartLevel(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    Game game(index);
    SceneMangment* levels = game.levels();
    if (!levels) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    levels->StartLv(false);  // the template is loaded once, then copied
    if (levels->currentTemplate() != Levels()[static_cast<size_t>(index)]) {
        state.SkipWithError("the level sequence built another level");
        return;
    }
    for (auto _ : state) levels->StartLv(false);
    engine::GameObject* level = levels->CurrentLevel();
    state.SetLabel(levelcheck::ShortName(levels->currentTemplate()));
    state.counters["skinned"] = level ? Swapped(*level) : 0;
}
// Every designed level of list.json.
BENCHMARK(BM_StartLevel)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (size_t i = 0; i < Levels().size(); ++i) b->Arg(static_cast<int64_t>(i));
    })
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(0.2);

void BM_ChangeModel(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    Game game(index);
    SceneMangment* levels = game.levels();
    if (!levels) {
        state.SkipWithError("the main scene did not load");
        return;
    }
    levels->StartLv(false);
    for (auto _ : state) levels->ChangeModel();
    engine::GameObject* level = levels->CurrentLevel();
    state.SetLabel(levelcheck::ShortName(levels->currentTemplate()));
    state.counters["skinned"] = level ? Swapped(*level) : 0;
}
// A plain level, a group of two, a group of three, the most balls in three containers, the finale.
BENCHMARK(BM_ChangeModel)->Arg(0)->Arg(13)->Arg(40)->Arg(56)->Arg(59)->Unit(benchmark::kMicrosecond)->MinTime(0.2);

void BM_CheckAllLevels(benchmark::State& state) {
    namespace lc = levelcheck;
    int won = 0, held = 0, losable = 0;
    const int jobs = lc::UsableCpus();
    for (auto _ : state) {
        won = held = losable = 0;
        for (const lc::LevelReport& r : lc::CheckLevels(CUPDROP_ASSET_DIR, Levels(), false, jobs)) {
            won += r.won;
            held += r.held;
            losable += r.losable;
        }
    }
    state.counters["levels"] = static_cast<double>(Levels().size());
    state.counters["jobs"] = jobs;
    state.counters["won"] = won;
    state.counters["held"] = held;
    state.counters["losable"] = losable;
}
BENCHMARK(BM_CheckAllLevels)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
