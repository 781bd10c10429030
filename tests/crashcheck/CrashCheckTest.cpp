// What counts as surviving a kill, how the player's files are judged, and a
// short run of kills against the real game.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "CrashCheck.h"
#include "PlaySession.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace crashcheck {
namespace {

// Builds a Progress from level counter, coins, keys and owned item ids, in that order, so that a
// table row fits on one line.
Progress P(int level, int coins, int keys, std::vector<uint32_t> owned) {
    Progress p;
    p.level = level;
    p.coins = coins;
    p.keys = keys;
    p.owned = std::move(owned);
    return p;
}

// Checks the two strictness levels. An idle kill (exact) must bring back the same values, so even
// a gain is a complaint. In a move, coins and keys may change and the counter and items may grow,
// but the counter may not fall, owned items may not vanish and coins may not go below zero.
TEST(CompareAfterKill, WhatMayComeBack) {
    const Progress committed = P(7, 120, 1, {1001, 1002, 2001});
    struct Case {
        const char* what;
        Progress loaded;
        bool exact;
        const char* lost;  // a piece of the complaint, "" when it holds
    };
    const Case cases[] = {
        {"the same, idle", P(7, 120, 1, {1001, 1002, 2001}), true, ""},
        {"coins differ, idle", P(7, 90, 1, {1001, 1002, 2001}), true, "coins 90, committed 120"},
        {"a level more, idle", P(8, 120, 1, {1001, 1002, 2001}), true, "level counter 8"},
        {"a key fewer, idle", P(7, 120, 0, {1001, 1002, 2001}), true, "keys 0"},
        {"an item more, idle", P(7, 120, 1, {1001, 1002, 1003, 2001}), true, "owned [1001,1002,1003,2001]"},
        {"moved on, in a move", P(9, 40, 0, {1001, 1002, 1003, 2001}), false, ""},
        {"counter back, in a move", P(6, 120, 1, {1001, 1002, 2001}), false, "went back to 6 from 7"},
        {"an item lost, in a move", P(8, 400, 1, {1001, 2001}), false, "owned items lost: [1002]"},
        {"coins below zero, in a move", P(7, -5, 1, {1001, 1002, 2001}), false, "below zero"},
    };
    for (const Case& c : cases) {
        std::string why = CompareAfterKill(committed, c.loaded, c.exact);
        // An empty string means the comparison must find nothing wrong. Otherwise only a piece of
        // the complaint is looked for, so its remaining wording can change without breaking the
        // test.
        if (*c.lost == 0) {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.lost), std::string::npos) << c.what << ": " << why;
        }
    }
}

TEST(ComparePurchase, TheItemComesBackWithItsPriceOrNotAtAll) {
    const Progress before = P(4, 537, 2, {1001, 1002, 2001});
    struct Case {
        const char* what;
        Progress after;
        PurchaseOutcome outcome;
        const char* complaint;  // a piece of it, "" when it holds
    };
    // Item 1003 costs 500, so a proper purchase leaves 537 - 500 = 37 coins. With the item
    // present, 437 means only 100 was paid and counts as free, while -463 means 1000 was taken and
    // fits no named outcome. The last four rows show that outcome and complaint are judged apart:
    // a purchase can be Kept or Undone and still draw a complaint about another item, the keys or
    // the level counter.
    const Case cases[] = {
        {"bought", P(4, 37, 2, {1001, 1002, 1003, 2001}), PurchaseOutcome::Kept, ""},
        {"not bought", P(4, 537, 2, {1001, 1002, 2001}), PurchaseOutcome::Undone, ""},
        {"the item without its price", P(4, 537, 2, {1001, 1002, 1003, 2001}), PurchaseOutcome::FreeItem,
         "a free item: 1003 owned without its price 500 (coins 537, committed before 537)"},
        {"part of the price", P(4, 437, 2, {1001, 1002, 1003, 2001}), PurchaseOutcome::FreeItem, "a free item"},
        {"the price without the item", P(4, 37, 2, {1001, 1002, 2001}), PurchaseOutcome::PaidNotOwned,
         "paid 500 for item 1003, which is not owned"},
        {"twice the price", P(4, -463, 2, {1001, 1002, 1003, 2001}), PurchaseOutcome::Other, "coins -463"},
        {"another item lost", P(4, 37, 2, {1001, 1003, 2001}), PurchaseOutcome::Kept, "owned [1001,1003,2001]"},
        {"another item won", P(4, 537, 2, {1001, 1002, 2001, 2002}), PurchaseOutcome::Undone, "owned"},
        {"a key lost", P(4, 537, 1, {1001, 1002, 2001}), PurchaseOutcome::Undone, "keys 1"},
        {"the level counter moved", P(3, 37, 2, {1001, 1002, 1003, 2001}), PurchaseOutcome::Kept, "level counter 3"},
    };
    for (const Case& c : cases) {
        // Starts as Other so that a comparison that forgets to set the outcome fails the rows that
        // expect something else.
        PurchaseOutcome outcome = PurchaseOutcome::Other;
        std::string why = ComparePurchase(before, c.after, 1003, 500, outcome);
        EXPECT_EQ(outcome, c.outcome) << c.what;
        if (*c.complaint == 0) {
            EXPECT_EQ(why, "") << c.what;
        } else {
            EXPECT_NE(why.find(c.complaint), std::string::npos) << c.what << ": " << why;
        }
    }
}

// Runs the tool through the shell and appends its standard output to out; error output is thrown
// away. Returns the exit code, or -1 when the tool could not be started or did not exit normally,
// for instance when a signal ended it.
int RunTool(const std::string& args, std::string& out) {
    FILE* p = popen((std::string(CRASHCHECK_EXE) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // The pipe is read to its end first, so the tool cannot block on a full pipe while pclose
    // waits for it. The result is a wait status, which has to be unpacked to get the exit code.
    int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Finds the summary in mixed output: the last line that is a JSON object with a "kills" member.
// Without one it returns a null value, so callers check is_object() before they read fields.
Json LastJson(const std::string& out) {
    Json last;
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        // With exceptions off, a line that is not JSON gives a discarded value, which is_object()
        // turns down, so ordinary log lines are skipped.
        Json j = Json::parse(out.substr(start, end - start), nullptr, false);
        if (j.is_object() && j.contains("kills")) last = j;
        start = end + 1;
    }
    return last;
}

// One short run shared by the tests below: the game killed 15 times on one
// data folder, which then holds a player's real files.
class KilledGame : public ::testing::Test {
protected:
    // Runs once for the whole suite, since the kills are slow to repeat. The exit code and output
    // are only stored here; the first test judges them.
    static void SetUpTestSuite() {
        folder_ = new levelcheck::TempFolder();
        exit_ = RunTool("kill --kills 15 --seed 3 --data-dir " + (folder_->path() / "data").string(), *out_);
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }
    static fs::path Data() { return folder_->path() / "data"; }

    static inline levelcheck::TempFolder* folder_ = nullptr;
    static inline std::string* out_ = new std::string;
    static inline int exit_ = -1;
};

TEST_F(KilledGame, EveryKillIsFollowedByARestartThatFindsTheCommittedProgress) {
    Json r = LastJson(*out_);
    ASSERT_TRUE(r.is_object()) << *out_;
    EXPECT_EQ(exit_, 0) << *out_;
    EXPECT_EQ(r["kills"], 15);
    // The run ends with a kill, so 15 kills have 14 restarts between them, and 14 × 3 = 42 checks.
    EXPECT_EQ(r["restarts"], 14);
    EXPECT_EQ(r["failures"], 0) << *out_;
    // Each restart checks the files twice and the progress once.
    EXPECT_EQ(r["checks"], 14 * 3);
    // Both counts must be above zero, or this seed would have left one of the two kinds of kill
    // untried.
    EXPECT_GT(r["quietKills"].get<int>(), 0);
    EXPECT_GT(r["inFlightKills"].get<int>(), 0);
    EXPECT_GT(r["levelCounter"].get<int>(), 0) << "the player got somewhere between the kills";
}

TEST_F(KilledGame, TheFilesLeftBehindLoadAndDamagedOnesAreReported) {
    std::vector<uint32_t> owned;
    // The untouched files must pass first; otherwise the complaints below would not show that the
    // damage caused them.
    ASSERT_EQ(CheckFiles(Data(), owned), "");
    EXPECT_GE(owned.size(), 2u) << "the packaged shop owns the first item of each kind";

    // The damage is done to a copy, because the suite's folder is shared with the other test.
    levelcheck::TempFolder copy;
    fs::copy(Data(), copy.path(), fs::copy_options::recursive);
    const fs::path shop = copy.path() / "ShopData.bytes";
    // Half a file stands for a write that was cut short.
    fs::resize_file(shop, fs::file_size(shop) / 2);
    EXPECT_NE(CheckFiles(copy.path(), owned).find("the shop file does not load"), std::string::npos);

    // Now the shop file is gone and the preferences are damaged as well. Both must be named in one
    // answer, so the check may not stop at its first finding.
    fs::remove(shop);
    {
        // The inner block closes the stream, so the bytes are on disk before the files are
        // checked.
        std::ofstream bad(copy.path() / "prefs.db", std::ios::binary | std::ios::trunc);
        // Begins like an SQLite file but goes on with filler, so looking at the opening text alone
        // would not reveal the damage.
        bad << "SQLite format 3" << std::string(200, '\x7f');
    }
    std::string why = CheckFiles(copy.path(), owned);
    EXPECT_NE(why.find("the shop file"), std::string::npos) << why;
    EXPECT_NE(why.find("the preferences do not load"), std::string::npos) << why;
}

// Kills inside purchases in the shop: after each restart the item and its
// price are there together or not at all.
TEST(PurchaseKills, NoItemComesFreeAndNoPriceIsPaidForNothing) {
    // This run needs a folder of its own, so that its purchases do not mix with the progress of
    // the suite above.
    levelcheck::TempFolder folder;
    std::string out;
    const int exit = RunTool("kill --purchases --kills 20 --seed 5 --data-dir " + (folder.path() / "data").string(),
                             out);
    Json r = LastJson(out);
    ASSERT_TRUE(r.is_object()) << out;
    EXPECT_EQ(exit, 0) << out;
    EXPECT_EQ(r["failures"], 0) << out;
    EXPECT_EQ(r["purchaseKills"], 20);
    EXPECT_EQ(r["freeItems"], 0) << out;
    EXPECT_EQ(r["paidNotOwned"], 0) << out;
    // Every kill was judged once after its restart.
    EXPECT_EQ(r["purchasesKept"].get<int>() + r["purchasesUndone"].get<int>(), 20) << out;
    // Purchases finished at start may not outnumber those kept: 3 finished with 2 kept would fail.
    EXPECT_LE(r["finishedAtStart"].get<int>(), r["purchasesKept"].get<int>());
}

}  // namespace
}  // namespace crashcheck
