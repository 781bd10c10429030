/*
 * Drives the coin and key display through waking, refreshing and its coin flight, using a top bar
 * built by hand. Balances pass from the preferences store to the labels and key marks, while
 * animation advances only when a test updates the tween manager, which makes every frame
 * repeatable. The store, the current tween manager, the active scene and the SDK recorder are
 * shared by the whole process, so they are put back after each test. A flight has two phases, the
 * coin's travel and then a pulse of the counter, and tests step through them separately. The last
 * test loads the shipped main scene instead and checks its wiring.
 */
#include "core/ResourceUI.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../engine/platform/TempDir.h"
#include "app/GameRegistry.h"
#include "engine/app/PrefabLoader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/PreferencesStore.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "progress/PlayerData.h"
#include "sdk/SdkRecorder.h"

using namespace engine;

namespace {

// At this step the 600-frame limits used below equal ten seconds of animation.
constexpr float kResourceUIFrame = 1.0f / 60.0f;

// The plain transform must be swapped for a RectTransform before the position is set, because the
// anchored position belongs to the latter.
GameObject* MakeTopBarObject(Scene& scene, const char* name, GameObject* parent, Vector2 anchored = {}) {
    GameObject* g = scene.CreateGameObject(name, parent);
    g->ReplaceTransform<RectTransform>()->SetAnchoredPosition(anchored);
    return g;
}

// A top bar like the main scene's: a coin counter with its picture, three key
// marks, a hidden flying coin, and a screen's coin picture to fly from.
class ResourceUITest : public ::testing::Test {
protected:
    // The store, tween manager and active scene are installed before any object is built, so
    // components find them from the moment they wake.
    void SetUp() override {
        RegisterGameTypes();
        PreferencesStore::Open(dir / "prefs.db");
        TweenManager::SetCurrent(&tweens);
        Scene::SetActive(&scene);
        scene.CreateGameObject("Game Manager");

        GameObject* canvas = scene.CreateInactiveGameObject("Canvas");
        canvas->ReplaceTransform<RectTransform>();
        canvas->AddComponent<Canvas>();
        canvas->SetActive(true);

        // Top stays inactive until Wake, which leaves time to fill in the display's references
        // before its waking code uses them.
        top = scene.CreateInactiveGameObject("Top", canvas);
        top->ReplaceTransform<RectTransform>();
        GameObject* coinBox = MakeTopBarObject(scene, "Coin", top, {-32, -46});
        coinPicture = MakeTopBarObject(scene, "img_coin", coinBox, {38, 0});
        coinText = MakeTopBarObject(scene, "txt_coin", coinBox, {34, 0})->AddComponent<Text>();
        keyRoot = MakeTopBarObject(scene, "KeyRoot", top, {0, -130});
        for (int i = 0; i < 3; ++i)
            marks.push_back(MakeTopBarObject(scene, ("key" + std::to_string(i)).c_str(), keyRoot)->AddComponent<Toggle>());
        // The flying coin hangs under the canvas, not under Top. Being inactive means no flight is
        // under way, and StepUntilLanded relies on that.
        pool = MakeTopBarObject(scene, "poolCoin", canvas);
        pool->SetActive(false);
        screenCoin = MakeTopBarObject(scene, "img_prize", canvas, {0, 200});
    }

    // Tweens are dropped before the objects they move are destroyed, and the store closes only
    // after those objects are gone.
    void TearDown() override {
        tweens.Clear();
        TweenManager::SetCurrent(nullptr);
        scene.DestroyAll();
        Scene::SetActive(nullptr);
        PreferencesStore::CloseInstance();
        SdkRecorder::Instance().Reset();
    }

    // Wires the display and wakes it, as loading the scene does.
    ResourceUI* Wake() {
        // Top is still inactive here, so adding the component does not wake it; the SetActive
        // below does, once all fields are set. Call this once per test, since each call adds
        // another display.
        ResourceUI* ui = top->AddComponent<ResourceUI>();
        ui->txt_coin = coinText;
        ui->Obj_keyRoot = keyRoot;
        for (Toggle* m : marks) ui->list_keys.emplace_back(m);
        ui->Obj_poolCoin = pool;
        ui->trans_targetCoin = coinPicture->transform();
        top->SetActive(true);
        return ui;
    }

    std::vector<bool> MarksOn() const {
        std::vector<bool> on;
        for (Toggle* m : marks) on.push_back(m->isOn());
        return on;
    }

    void Step(int frames) {
        for (int i = 0; i < frames; ++i) tweens.Update(kResourceUIFrame);
    }
    // Steps until the flying coin lands (the pulse starts with the next update).
    int StepUntilLanded() {
        // Returns at once with 0 if the coin is not flying. The 600-frame limit ends the loop even
        // if the coin never lands, so callers check the pool object themselves.
        int frames = 0;
        while (pool->activeSelf() && frames < 600) {
            tweens.Update(kResourceUIFrame);
            ++frames;
        }
        return frames;
    }

    test::TempDir dir;
    TweenManager tweens;
    // Declared after the tween manager and the folder, so it is destroyed before either of them.
    Scene scene{"ResourceUITest"};
    GameObject* top = nullptr;
    GameObject* coinPicture = nullptr;
    Text* coinText = nullptr;
    GameObject* keyRoot = nullptr;
    std::vector<Toggle*> marks;
    GameObject* pool = nullptr;
    GameObject* screenCoin = nullptr;
};

TEST_F(ResourceUITest, WakingShiftsTheCounterAndKeyRowDownAndShowsTheStore) {
    // The balances are stored before waking, as the display picks them up at that moment.
    PreferencesStore::Instance().SetInt("key_playerCoin", 250);
    PreferencesStore::Instance().SetInt("key_keyNum", 1);
    Log::Init(true);
    // Drops earlier lines so that only those written by waking are counted.
    Log::ClearCaptured();
    Wake();
    // One safe-area and screen-size pair in the log for each element shifted.
    size_t safe = 0, screen = 0;
    for (const std::string& line : Log::TakeCaptured()) {
        if (line.find("安全区域：") != std::string::npos) ++safe;
        if (line.find("屏幕范围") != std::string::npos) ++screen;
    }
    EXPECT_EQ(safe, 2u);
    EXPECT_EQ(screen, 2u);
    // Both elements move down by the same 20 units: the key row from -130 to -150, the counter
    // text from 0 to -20.
    EXPECT_EQ(static_cast<RectTransform*>(keyRoot->transform())->anchoredPosition().y, -150);
    EXPECT_EQ(static_cast<RectTransform*>(coinText->transform())->anchoredPosition().y, -20);
    EXPECT_EQ(coinText->text(), "250");
    EXPECT_EQ(MarksOn(), (std::vector<bool>{true, false, false}));
}

TEST_F(ResourceUITest, KeyMarksFollowTheKeysHeld) {
    ResourceUI* ui = Wake();
    PlayerData* data = PlayerData::Instance();
    ASSERT_NE(data, nullptr);
    data->SetKey(2);  // refreshes the display itself
    EXPECT_EQ(MarksOn(), (std::vector<bool>{true, true, false}));
    // The argument is a change, not a new total: a second 2 lights the remaining mark, and with
    // only three marks nothing more can show.
    data->SetKey(2);
    EXPECT_EQ(MarksOn(), (std::vector<bool>{true, true, true}));
    data->SetKey(-4);
    EXPECT_EQ(MarksOn(), (std::vector<bool>{false, false, false}));

    data->SetPlayerCoin(35);
    // No tween is stepped in between, so a plain balance change shows at once, without counting
    // up.
    EXPECT_EQ(coinText->text(), "35");

    ui->ChangKeyRootState(false);
    EXPECT_FALSE(keyRoot->activeSelf());
    ui->ChangKeyRootState(true);
    EXPECT_TRUE(keyRoot->activeSelf());
}

TEST_F(ResourceUITest, CoinFliesToTheCounterThenCountsUpWhileThePulseGrows) {
    PreferencesStore::Instance().SetInt("key_playerCoin", 120);
    ResourceUI* ui = Wake();
    int callbacks = 0;
    // Recorded inside the callback, because afterwards it could no longer be told whether the
    // pulse had been set up before or after it.
    bool pulseRunningAtCallback = false;
    ui->TweenGetCoin(screenCoin->transform(), 50, [&] {
        ++callbacks;
        pulseRunningAtCallback = ui->tempTween.IsActive();
    });
    // The call itself swaps the coins: the screen's picture disappears and the pooled coin takes
    // its exact place, before any frame passes.
    EXPECT_FALSE(screenCoin->activeSelf());
    EXPECT_TRUE(pool->activeSelf());
    EXPECT_EQ(pool->transform()->position(), screenCoin->transform()->position());

    StepUntilLanded();
    EXPECT_FALSE(pool->activeSelf());
    EXPECT_EQ(pool->transform()->position(), coinPicture->transform()->position());
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(pulseRunningAtCallback);
    // Landing alone does not change the number; counting belongs to the pulse, which has not been
    // updated yet.
    EXPECT_EQ(coinText->text(), "120");

    struct Sample {
        float scale;
        int shown;
    };
    std::vector<Sample> samples;
    // The sample limit keeps a pulse that never ends from hanging the test.
    while (ui->tempTween.IsActive() && samples.size() < 600) {
        tweens.Update(kResourceUIFrame);
        samples.push_back({coinText->transform()->localScale().x, std::stoi(coinText->text())});
    }
    ASSERT_GT(samples.size(), 10u);
    // The largest scale divides growing from shrinking. The strict comparison keeps the first of
    // equal maxima, so a held peak belongs to the shrinking part.
    size_t peak = 0;
    for (size_t i = 0; i < samples.size(); ++i)
        if (samples[i].scale > samples[peak].scale) peak = i;
    EXPECT_FLOAT_EQ(samples[peak].scale, 1.1f);

    // Growing: the count runs up from the stored 120 to 170, never past it.
    EXPECT_LT(samples.front().shown, 125);
    for (size_t i = 0; i <= peak; ++i) {
        EXPECT_GE(samples[i].shown, 120);
        EXPECT_LE(samples[i].shown, 170);
        if (i > 0) {
            EXPECT_GE(samples[i].shown, samples[i - 1].shown) << i;
        }
    }
    EXPECT_EQ(samples[peak].shown, 170);
    // Halfway to the peak the number must lie strictly between the ends, which rules out a counter
    // that jumps straight to 170.
    EXPECT_GT(samples[peak / 2].shown, 125);
    EXPECT_LT(samples[peak / 2].shown, 170);
    // Shrinking: it holds the new amount.
    for (size_t i = peak + 1; i < samples.size(); ++i) EXPECT_EQ(samples[i].shown, 170) << i;
    EXPECT_FLOAT_EQ(coinText->transform()->localScale().x, 1.0f);
    // The display never pays out: the store still has 120.
    EXPECT_EQ(PreferencesStore::Instance().GetInt("key_playerCoin"), 120);
}

// A balance near the top of the range: the count stops at the largest balance.
TEST_F(ResourceUITest, ThePulseCountsUpToTheLargestBalanceAndNoFurther) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Starting 100 below the limit, 500 would overshoot it by 400, and adding the limit itself
    // would overflow 32-bit arithmetic.
    for (int coinNum : {500, kMax}) {
        PreferencesStore::Instance().SetInt("key_playerCoin", kMax - 100);
        // The second round reuses the display from the first, as waking again would add a second
        // one to Top.
        ResourceUI* ui = top->GetComponent<ResourceUI>() ? top->GetComponent<ResourceUI>() : Wake();
        // The previous flight hid this picture, so it is shown again before the next one.
        screenCoin->SetActive(true);
        ui->TweenGetCoin(screenCoin->transform(), coinNum);
        StepUntilLanded();
        // Held in 64 bits so that a displayed number above the limit can be parsed and reported as
        // a failure, where std::stoi would throw.
        int64_t last = kMax - 100;
        int frames = 0;
        while (ui->tempTween.IsActive() && frames++ < 600) {
            tweens.Update(kResourceUIFrame);
            const int64_t shown = std::stoll(coinText->text());
            EXPECT_GE(shown, last) << coinNum;
            EXPECT_LE(shown, kMax) << coinNum;
            last = shown;
        }
        EXPECT_EQ(coinText->text(), std::to_string(kMax)) << coinNum;
    }
}

TEST_F(ResourceUITest, CoinFlightWithoutCallbackCompletes) {
    ResourceUI* ui = Wake();
    // Trailing coins are siblings of the pooled coin and are recognised by name; the pooled coin
    // itself is not counted.
    auto trailing = [&] {
        int n = 0;
        for (size_t i = 0; i < pool->parent()->childCount(); ++i)
            if (pool->parent()->child(i)->name() == "poolCoinTrail") ++n;
        return n;
    };
    ui->TweenGetCoin(screenCoin->transform(), 30);
    EXPECT_EQ(trailing(), ResourceUI::kTrailingCoins) << "a handful of coins fly";
    StepUntilLanded();
    EXPECT_FALSE(pool->activeSelf());
    // 200 frames, a little over three seconds, let the trailing coins land and the pulse finish.
    Step(200);
    // Queued destroys are carried out before counting, since a landed coin might otherwise still
    // be listed under its parent.
    scene.FlushDestroys();
    EXPECT_EQ(trailing(), 0) << "every coin that flew is gone once it landed";
    EXPECT_FALSE(ui->tempTween.IsActive());
    EXPECT_EQ(coinText->text(), "30");
    EXPECT_FLOAT_EQ(coinText->transform()->localScale().x, 1.0f);
}

TEST_F(ResourceUITest, MissingFlightPiecesStillRunTheCallback) {
    ResourceUI* ui = Wake();
    // Without a coin to fly there is no animation, but a caller waiting on the callback must still
    // be able to go on. It runs inside the call, the screen's picture stays visible and no tween
    // is left behind.
    ui->Obj_poolCoin.Reset();
    int callbacks = 0;
    ui->TweenGetCoin(screenCoin->transform(), 30, [&] { ++callbacks; });
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(screenCoin->activeSelf());
    EXPECT_EQ(tweens.activeCount(), 0u);
}

// The main scene wires the display on its top bar.
TEST(ResourceUIScene, MainSceneWiresTheTopBar) {
    // This test has no fixture, so it opens the store and sets the active scene itself, and undoes
    // both at the end.
    RegisterGameTypes();
    test::TempDir dir;
    PreferencesStore::Open(dir / "prefs.db");
    // Stored before loading, because the display wakes during the load and reads the values then.
    PreferencesStore::Instance().SetInt("key_playerCoin", 77);
    PreferencesStore::Instance().SetInt("key_keyNum", 2);
    Scene live("main");
    Scene templates("templates", false);
    Scene::SetActive(&live);
    PrefabLoader loader(CUPDROP_ASSET_DIR);
    loader.LoadSceneFile(live, templates, std::filesystem::path(CUPDROP_ASSET_DIR) / "scenes/main.json");

    GameObject* top = live.FindByPath("Canvas/Top");
    ASSERT_NE(top, nullptr);
    ResourceUI* ui = top->GetComponent<ResourceUI>();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ResourceUI::Instance(), ui);
    ASSERT_NE(ui->txt_coin.Get(), nullptr);
    // The counter sits over every screen and is hidden during play.
    EXPECT_EQ(ui->txt_coin->gameObject()->name(), "Coin");
    EXPECT_EQ(ui->txt_coin->transform()->parent()->gameObject(), live.FindByPath("Canvas"));
    EXPECT_FALSE(ui->txt_coin->gameObject()->activeSelf());
    EXPECT_EQ(ui->Obj_keyRoot.Get(), live.FindByPath("Canvas/Top/KeyRoot"));
    ASSERT_EQ(ui->list_keys.size(), 3u);
    for (size_t i = 0; i < 3; ++i) ASSERT_NE(ui->list_keys[i].Get(), nullptr) << i;
    ASSERT_NE(ui->Obj_poolCoin.Get(), nullptr);
    // The scene must start with this coin hidden, since an active one stands for a flight in
    // progress.
    EXPECT_FALSE(ui->Obj_poolCoin->activeSelf());
    ASSERT_NE(ui->trans_targetCoin.Get(), nullptr);
    // Here the target picture is a child of the counter, unlike the hand-built bar, where the two
    // are siblings, so it follows the counter when that moves.
    EXPECT_EQ(ui->trans_targetCoin->parent(), ui->txt_coin->transform());

    EXPECT_EQ(ui->txt_coin->text(), "77");
    EXPECT_TRUE(ui->list_keys[0]->isOn());
    EXPECT_TRUE(ui->list_keys[1]->isOn());
    EXPECT_FALSE(ui->list_keys[2]->isOn());

    // Objects are destroyed while their scene is still active and the store still open.
    live.DestroyAll();
    Scene::SetActive(nullptr);
    PreferencesStore::CloseInstance();
    SdkRecorder::Instance().Reset();
}

}  // namespace
