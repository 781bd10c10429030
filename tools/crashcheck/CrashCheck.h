// The crash check: the game is killed with SIGKILL at random moments while a
// player buys, collects and wins, and is started again on the same data
// folder. After every kill the shop file and the preferences must load, and
// everything the game had committed before the kill must be there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "Player.h"

namespace crashcheck {

struct CrashOptions {
    std::filesystem::path self;     // this executable, run as the game ("play")
    std::filesystem::path assets;
    std::filesystem::path dataDir;  // empty: a temporary folder, removed afterwards
    int kills = 20;
    uint64_t seed = 1;
    int maxDelayMs = 80;            // longest wait between the moves' start and the kill (a level takes ~35 ms)
    double answerTimeout = 120;     // seconds to wait for one answer of the game
    // Every kill inside a purchase in the shop, timed around the unlock press,
    // and each restart checked for the item and its price together.
    bool purchases = false;
};

struct CrashReport {
    int kills = 0;
    int restarts = 0;
    int checks = 0;
    int quietKills = 0;     // killed between moves: the committed state must come back exactly
    int inFlightKills = 0;  // killed during a move: nothing committed may be lost
    int levelsPassed = 0;   // the level counter at the end
    int owned = 0;
    // Kills inside purchases: what came back after each.
    int purchaseKills = 0;
    int purchasesKept = 0;    // the item owned and its price paid
    int purchasesUndone = 0;  // neither
    int freeItems = 0;        // the item owned, its price not paid
    int paidNotOwned = 0;     // the price paid, the item not owned
    int newPlayers = 0;       // every item bought: the folder started again
    int finishedAtStart = 0;  // of the kept: killed after the commit, owned by the next start
    double seconds = 0;
    std::vector<std::string> failures;
};

enum class PurchaseOutcome { Undone, Kept, FreeItem, PaidNotOwned, Other };

// What may come back after a kill inside the purchase of `want` at `price`
// (`before` is what was committed just before it): nothing of it, or the
// item owned with exactly its price paid; everything else as it was. Empty
// when it holds, else what went wrong.
std::string ComparePurchase(const Progress& before, const Progress& after, uint32_t want, int price,
                            PurchaseOutcome& outcome);

// What may come back after a kill: `exact` when the game was idle, else at
// least the committed state (the level counter only goes up, owned items stay
// owned). Empty when it holds, else what was lost.
std::string CompareAfterKill(const Progress& committed, const Progress& loaded, bool exact);

// The player's files as they are on disk: the shop file read as a table
// stream and the preferences database's own integrity check. Fills `owned`
// from the shop file. Empty when both load, else why not.
std::string CheckFiles(const std::filesystem::path& dataDir, std::vector<uint32_t>& owned);

CrashReport RunCrashCheck(const CrashOptions& options, std::ostream& log);

// The game side: plays on `options.dataDir`, writing one line of its
// progress (JSON) to `protocolFd` at the start and after every move, and
// making the next move only when a byte arrives on standard input: "g" a
// move, "p" getting ready to buy (answered with the item and its price), "b"
// the purchase (a line {"unlocking": true} just before the unlock press).
// Returns the exit code.
int PlayForCheck(const PlayerOptions& options, int protocolFd);

}  // namespace crashcheck
