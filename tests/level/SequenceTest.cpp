// The level sequence: which template a level start builds, the random picks
// of the endless part, retries, and the key rule.
#include <algorithm>
#include <set>

#include <spdlog/sinks/ringbuffer_sink.h>

#include "LevelFixture.h"
#include "config/ConfigManager.h"
#include "engine/core/Log.h"
#include "progress/PlayerData.h"
#include "sdk/SdkRecorder.h"

using namespace leveltest;

namespace {

// Fixture for tests that compare a level start with the calls it sends to the SDK recorder. It can
// also put a second sequence into the same scene, with a list length that the test chooses.
class Sequence : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        // Emptied after the base set-up but before a test calls BuildMain, so the counts include
        // what start-up itself reports.
        SdkRecorder::Instance().Reset();
    }
    // A second sequence with `count` designed levels, created once the player
    // is at `cur` (the recent queue is seeded at creation).
    SceneMangment* Standalone(int count, int cur, int lastScene) {
        PlayerData::Instance()->SetLevelData(cur);
        PlayerData::Instance()->SetLevelScene(lastScene);
        // Inactive while the list is filled, so the component is not activated with an empty or
        // half-filled LevelList.
        GameObject* g = scene().CreateInactiveGameObject("OtherSequence");
        auto* s = g->AddComponent<SceneMangment>();
        for (int i = 0; i < count; ++i) s->LevelList.push_back("levels/l" + std::to_string(i));
        g->SetActive(true);
        return s;
    }
};

// With twelve levels and 6 to 11 in the queue, index 0 being barred as well, the first pick can
// only be 1 to 5. The loop then checks that the rule still holds once the queue has moved on.
TEST_F(Sequence, RandomPicksNeverTakeTheFirstLevelNorARecentOne) {
    BuildMain(true);
    // Created on the last designed level; once past it, the last six are not the first picks.
    SceneMangment* s = Standalone(12, 11, 11);
    // The counter moves past the list only after creation. A sequence created far past its levels
    // starts with an empty queue, as the next test shows, and the first pick would then have
    // nothing to avoid.
    PlayerData::Instance()->SetLevelData(12);
    EXPECT_EQ(s->recentLevel, (std::vector<int32_t>{6, 7, 8, 9, 10, 11}));
    int first = s->GetRandom();
    EXPECT_GE(first, 1);
    EXPECT_LT(first, 6);
    for (int i = 0; i < 300; ++i) {
        // Saves the last pick as the level scene, as if that level had been started, before asking
        // for the next one.
        PlayerData::Instance()->SetLevelScene(s->resultLevel);
        std::vector<int32_t> before = s->recentLevel;
        int r = s->GetRandom();
        ASSERT_NE(r, 0);
        ASSERT_LT(r, 12);
        ASSERT_LE(s->recentLevel.size(), SceneMangment::kRecentCapacity);
        // The new pick must not be in the queue when GetRandom returns, so this search finds only
        // a level that was already recent.
        ASSERT_TRUE(std::find(s->recentLevel.begin(), s->recentLevel.end(), r) == s->recentLevel.end())
            << "pick " << i << " repeats a recent level";
        (void)before;
    }
}

// At index 3 only three levels lie behind the player, yet the queue has six entries, so its length
// is no count of levels played.
TEST_F(Sequence, APlayerInsideTheDesignedLevelsStartsWithAnEmptyQueueOnlyWhenPastThem) {
    BuildMain(true);
    EXPECT_EQ(Standalone(12, 3, 0)->recentLevel.size(), 6u);
    EXPECT_TRUE(Standalone(12, 20, 0)->recentLevel.empty());
}

// Index 0 is barred, so three levels leave only 1 and 2 to pick from. A search that insisted on a
// level outside the queue could run out of candidates and never return.
TEST_F(Sequence, WithFewerLevelsThanTheQueueThePickStillEnds) {
    BuildMain(true);
    SceneMangment* s = Standalone(3, 3, 2);
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        PlayerData::Instance()->SetLevelScene(s->resultLevel);
        int r = s->GetRandom();
        ASSERT_GE(r, 1);
        ASSERT_LT(r, 3);
        seen.insert(r);
    }
    // Both candidates must turn up, so the pick does not settle on a single level when the choice
    // is this small.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Sequence, DesignedLevelsInOrderThenRetriesRebuildTheSameRandomTemplate) {
    BuildMain(true);
    EXPECT_EQ(levels_->currentTemplate(), "levels/sample1") << "start-up builds level 1";
    PlayerData::Instance()->SetLevelData(1);
    levels_->NextLevel();
    EXPECT_EQ(levels_->currentTemplate(), "levels/sample2");
    EXPECT_EQ(PlayerData::Instance()->GetLevelScene(), 1);

    // The counter starts at zero: 0 to 2 are the designed levels and 3 is the first one picked at
    // random.
    PlayerData::Instance()->SetLevelData(3);  // past the three designed levels
    levels_->NextLevel();
    std::string random = levels_->currentTemplate();
    EXPECT_NE(random, "levels/sample1");
    int sceneIndex = PlayerData::Instance()->GetLevelScene();
    // A retry must build the level the player just lost, so a reload leaves the saved scene index
    // alone and does not pick again.
    for (int i = 0; i < 2; ++i) {
        levels_->ReloadLevel(false);
        EXPECT_EQ(levels_->currentTemplate(), random);
        EXPECT_EQ(PlayerData::Instance()->GetLevelScene(), sceneIndex);
    }
    EXPECT_EQ(scene().Find("LevelParent")->childCount(), 1u) << "the old level is gone at once";
}

TEST_F(Sequence, AReloadWaitsForAPendingResultAndTheShopStartSendsNoLevelCount) {
    BuildMain(true);
    auto counts = [] { return SdkRecorder::Instance().Count("CustomEventMap", {"Level", "LevelFinishCount", "1"}); };
    int atStart = counts();
    EXPECT_EQ(atStart, 1) << "the start-up's level start";
    GameObject* before = levels_->CurrentLevel();
    // A running coroutine held in tempCor is what marks a result as pending; clearing the handle
    // below lets the reload through.
    gm_->tempCor = gm_->StartCoroutine(gm_->waitShowPanel());
    levels_->ReloadLevel(false);
    EXPECT_EQ(levels_->CurrentLevel(), before) << "refused while the result sequence is pending";
    gm_->tempCor = {};
    levels_->ReloadLevel(true);
    EXPECT_NE(levels_->CurrentLevel(), before);
    EXPECT_EQ(counts(), atStart) << "the shop's rebuild is not a level played";
    levels_->ReloadLevel(false);
    EXPECT_EQ(counts(), atStart + 1);
}

// One save and configuration state and whether the key survives in it. `cur` counts from zero,
// while keyTakenAtLevel holds the counter plus one: 1 means the key of index 0 was taken.
struct KeyCase {
    int fstKeyLevel, keyLevel, cur, keyTakenAtLevel;
    bool keyStays;
};

// Key levels are counted from the first one. With first 1 and every 2, index 3 is one interval on
// and keeps its key, while index 2 falls between and loses it.
TEST_F(Sequence, TheKeyStaysOnlyOnKeyLevelsNotAlreadyCollected) {
    const KeyCase cases[] = {
        {0, 0, 0, 0, true},   // "keyLevel" unset: every third level from the first
        {0, 0, 1, 0, false},
        {0, 3, 3, 0, true},
        {0, 3, 0, 1, false},  // taken at this level number already (a retry)
        {5, 3, 3, 0, false},  // before the first key level
        {1, 2, 3, 0, true},
        {1, 2, 2, 0, false},
    };
    BuildMain(true);
    for (const KeyCase& c : cases) {
        SdkRecorder::Instance().SetConfigInt("fstKeyLevel", c.fstKeyLevel);
        SdkRecorder::Instance().SetConfigInt("keyLevel", c.keyLevel);
        // Written straight to the store because SetLevelData ignores a lower value, and the cases
        // go from index 3 back to 0.
        prefs().SetInt(PlayerData::key_CurCountLevel, c.cur);
        prefs().SetInt(PlayerData::key_curKeyLv, c.keyTakenAtLevel);
        levels_->StartNamed("levels/sample1");
        EXPECT_EQ(scene().FindWithTag("Key") != nullptr, c.keyStays)
            << "first " << c.fstKeyLevel << " every " << c.keyLevel << " at " << c.cur;
    }
}

TEST_F(Sequence, LevelStartsAndUnlocksAreReportedForDesignedLevelsOnly) {
    BuildMain(true);
    SdkRecorder& sdk = SdkRecorder::Instance();
    auto starts = [&] { return sdk.CallsOf("startLevel").size(); };
    EXPECT_EQ(starts(), 0u) << "the level built at start-up is not reported";
    EXPECT_EQ(sdk.CallsOf("OnUnlockStage").size(), 0u) << "the first level is never reported unlocked";

    PlayerData::Instance()->SetLevelData(1);
    levels_->NextLevel();
    // Reported numbers are one above the counter: index 1 goes out as "level_2" and as stage "2".
    EXPECT_EQ(sdk.Count("startLevel", {"level_2", ""}), 1);
    EXPECT_EQ(sdk.Count("OnUnlockStage", {"2"}), 1);

    levels_->ReloadLevel(false);  // a retry is played again
    EXPECT_EQ(sdk.Count("startLevel", {"level_2", ""}), 2);
    levels_->ReloadLevel(true);  // the shop's preview is not
    EXPECT_EQ(sdk.Count("startLevel", {"level_2", ""}), 2);
    EXPECT_EQ(sdk.Count("OnUnlockStage", {"2"}), 1) << "each level index is reported unlocked once";

    PlayerData::Instance()->SetLevelData(3);  // the endless random part
    // Taken before both the next level and its retry, so neither may add a start. The unlock of
    // index 3 is still sent, as "4".
    size_t before = starts();
    levels_->NextLevel();
    levels_->ReloadLevel(false);
    EXPECT_EQ(starts(), before);
    EXPECT_EQ(sdk.Count("OnUnlockStage", {"4"}), 1);
}

// A save can name a skin that the shop table no longer has: the level keeps
// its own models and the start goes on.
TEST_F(Sequence, ASkinTheShopTableLacksKeepsTheLevelsOwnModels) {
    // Keeps the last 64 log lines in memory, so the test can look for the two messages afterwards.
    auto ring = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    spdlog::default_logger()->sinks().push_back(ring);
    BuildMain(true);
    ASSERT_NE(ConfigManager::Instance().ShopData, nullptr) << "the start-up loads the tables";
    // Makes sure the id really is absent; otherwise the level would take the normal skin path and
    // the test would prove nothing.
    ASSERT_EQ(ConfigManager::Instance().ShopData->GetData(4242), nullptr);
    levels_->PlayerSkinId(4242);
    levels_->PinSkinId(4343);
    GameObject* level = levels_->StartNamed("levels/sample1");
    // Removes the last sink, which is the ring as long as nothing was added after it.
    spdlog::default_logger()->sinks().pop_back();
    ASSERT_NE(level, nullptr);
    EXPECT_NE(level->FindByRelativePath("Bucket"), nullptr);
    EXPECT_GT(scene().CountWithTag("Ball"), 0);
    std::string log;
    for (const std::string& line : ring->last_formatted()) log += line;
    EXPECT_NE(log.find("skin 4242 is not in the shop table"), std::string::npos) << log;
    EXPECT_NE(log.find("skin 4343 is not in the shop table"), std::string::npos) << log;
}

}  // namespace
