/*
 * Runs the game as a child process, kills it with SIGKILL and judges the data folder it leaves
 * behind. GameChild starts the game and exchanges one-byte commands and JSON lines with it over
 * two pipes; PlayForCheck is the other end of that talk, inside the game process. RunCrashCheck
 * loops over lives: check the files, start the game, compare its first answer with the state
 * remembered from the previous life, let it move, kill it. RunPurchaseKills does the same with
 * each kill timed around a purchase. Because a kill is judged in the next life, the remembered
 * state must outlive the child that reported it.
 */
#include "CrashCheck.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <poll.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <sqlite3.h>

#include "PlaySession.h"
#include "config/ShopData.h"
#include "config/TableStream.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace crashcheck {

namespace {

// Gives "[3,7]" for 3 and 7, and "[]" for an empty list.
std::string Ids(const std::vector<uint32_t>& ids) {
    std::string s;
    for (uint32_t id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
    return "[" + s + "]";
}

// Loops because write may take a part of the text, and a signal may interrupt it before anything
// is written. False means the rest could not be delivered.
bool WriteAll(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = write(fd, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The game process, its moves asked for on one pipe and its progress read from another.
class GameChild {
public:
    // The parent keeps the write end of the command pipe and the read end of the answer pipe; the
    // child becomes the game through execl. A failed exec is not noticed here but at the first
    // ReadLine, which then meets the end of the stream.
    GameChild(const CrashOptions& o, uint64_t seed, uint64_t choices, const fs::path& errLog) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Commands arrive on descriptor 0 and answers leave on 3. Standard output and standard
            // error go to the log file, so ordinary printing cannot mix with the JSON lines.
            dup2(in[0], 0);
            dup2(out[1], 3);
            int err = open(errLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) {
                dup2(err, 1);
                dup2(err, 2);
            }
            // The child must not keep a write end of its own input, or it would not see the end of
            // that input when the parent goes away. Numbers up to 3 are skipped because 3 is now
            // the answer pipe, even if an original pipe end had that number.
            for (int fd : {in[0], in[1], out[0], out[1], err})
                if (fd > 3) close(fd);
            std::string s = std::to_string(seed), c = std::to_string(choices);
            execl(o.self.c_str(), o.self.c_str(), "--assets", o.assets.c_str(), "play", "--data-dir",
                  o.dataDir.c_str(), "--seed", s.c_str(), "--choices", c.c_str(), static_cast<char*>(nullptr));
            // Reached when execl fails. _exit leaves without running the exit handlers or flushing
            // the stream buffers copied from the parent.
            _exit(127);
        }
        // With its own copy of the child's write end still open, the parent would not get an end
        // of stream after the child dies and would wait out the whole timeout.
        close(in[0]);
        close(out[1]);
        toGame_ = in[1];
        fromGame_ = out[0];
    }
    // Ends a game that is still running when the scope is left early. Kill sets pid_ to -1, so a
    // child that was already reaped is not signalled again.
    ~GameChild() {
        if (pid_ > 0) Kill();
        if (toGame_ >= 0) close(toGame_);
        if (fromGame_ >= 0) close(fromGame_);
    }

    // The next line, or null after `timeout` seconds or at the end of the stream.
    Json ReadLine(double timeout) {
        // The deadline is fixed once, so an answer arriving in small pieces does not renew the
        // timeout.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
        for (;;) {
            // One read can bring several lines. The buffer is searched before the clock is looked
            // at, so a line that has already arrived is returned even when the time is up.
            if (size_t nl = buf_.find('\n'); nl != std::string::npos) {
                std::string line = buf_.substr(0, nl);
                buf_.erase(0, nl + 1);
                // Exceptions are switched off: a malformed line gives a discarded value, which is
                // not an object, and the callers treat it like a missing answer.
                return Json::parse(line, nullptr, false);
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return nullptr;
            pollfd p{fromGame_, POLLIN, 0};
            int r = poll(&p, 1, static_cast<int>(left.count()));
            // The next round computes the remaining time anew.
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return nullptr;
            char chunk[4096];
            ssize_t n = read(fromGame_, chunk, sizeof chunk);
            // End of stream or a read error. A last line cut off before its newline stays in buf_
            // and is not returned.
            if (n <= 0) return nullptr;
            buf_.append(chunk, static_cast<size_t>(n));
        }
    }
    bool Go() { return Send('g'); }
    bool Send(char c) { return WriteAll(toGame_, std::string(1, c)); }
    void Kill() {
        // SIGKILL cannot be caught, so the game gets no chance to flush or clean up. Waiting for
        // the process means that it is gone before the caller touches the data folder or starts
        // the next game. The pipes stay open, so answers written before the death can still be
        // read. Call this once per child: pid_ is -1 afterwards, which kill takes as a broadcast.
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int toGame_ = -1;
    int fromGame_ = -1;
    // Bytes received after the last line returned, kept for the next ReadLine.
    std::string buf_;
};

}  // namespace

// Collects the differences into one text, separated by "; ", instead of stopping at the first.
// Both owned lists must be sorted, as Player::Now delivers them.
std::string CompareAfterKill(const Progress& committed, const Progress& loaded, bool exact) {
    std::string why;
    auto add = [&](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
    if (exact) {
        if (loaded.level != committed.level)
            add("level counter " + std::to_string(loaded.level) + ", committed " + std::to_string(committed.level));
        if (loaded.coins != committed.coins)
            add("coins " + std::to_string(loaded.coins) + ", committed " + std::to_string(committed.coins));
        if (loaded.keys != committed.keys)
            add("keys " + std::to_string(loaded.keys) + ", committed " + std::to_string(committed.keys));
        if (loaded.owned != committed.owned) add("owned " + Ids(loaded.owned) + ", committed " + Ids(committed.owned));
        return why;
    }
    // The move may have gone on past the committed state, so more levels and more items are fine.
    // Coins may fall because a move can be a purchase, so they are tested just for being negative,
    // and keys are not compared.
    if (loaded.level < committed.level)
        add("level counter went back to " + std::to_string(loaded.level) + " from " + std::to_string(committed.level));
    std::vector<uint32_t> lost;
    // Finds what was committed and is now absent: committed {1,3} against loaded {1,4} gives {3},
    // while the new item 4 is no loss.
    std::set_difference(committed.owned.begin(), committed.owned.end(), loaded.owned.begin(), loaded.owned.end(),
                        std::back_inserter(lost));
    if (!lost.empty()) add("owned items lost: " + Ids(lost));
    if (loaded.coins < 0) add("coins below zero: " + std::to_string(loaded.coins));
    return why;
}

std::string ComparePurchase(const Progress& before, const Progress& after, uint32_t want, int price,
                            PurchaseOutcome& outcome) {
    // The search needs after.owned in ascending order.
    const bool owned = std::binary_search(after.owned.begin(), after.owned.end(), want);
    // Negative when the coins have risen, which counts as less than the price below.
    const int paid = before.coins - after.coins;
    std::string why;
    auto add = [&](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
    const std::string coins =
        "coins " + std::to_string(after.coins) + ", committed before " + std::to_string(before.coins);
    // With 137 coins before and a price of 100: 37 left and the item owned is Kept, 137 and not
    // owned is Undone, 137 and owned is FreeItem, 37 and not owned is PaidNotOwned. Owned with 20
    // left, 117 paid, falls through to Other. Part of the price paid for an owned item also counts
    // as FreeItem.
    if (owned && paid == price) {
        outcome = PurchaseOutcome::Kept;
    } else if (!owned && paid == 0) {
        outcome = PurchaseOutcome::Undone;
    } else if (owned && paid < price) {
        outcome = PurchaseOutcome::FreeItem;
        add("a free item: " + std::to_string(want) + " owned without its price " + std::to_string(price) + " (" +
            coins + ")");
    } else if (!owned && paid == price) {
        outcome = PurchaseOutcome::PaidNotOwned;
        add("paid " + std::to_string(price) + " for item " + std::to_string(want) + ", which is not owned");
    } else {
        outcome = PurchaseOutcome::Other;
        add(std::string("item ") + (owned ? "" : "not ") + "owned, " + coins + ", price " + std::to_string(price));
    }
    // The list from before, with the wanted item put in its sorted place if it came back owned,
    // must match exactly. This also catches another item gained or lost along the way.
    std::vector<uint32_t> expected = before.owned;
    if (owned) expected.insert(std::upper_bound(expected.begin(), expected.end(), want), want);
    if (after.owned != expected) add("owned " + Ids(after.owned) + ", committed before " + Ids(before.owned));
    // These checks leave `outcome` alone, so a purchase can be Kept and still return a complaint.
    if (after.level != before.level)
        add("level counter " + std::to_string(after.level) + ", committed before " + std::to_string(before.level));
    if (after.keys != before.keys)
        add("keys " + std::to_string(after.keys) + ", committed before " + std::to_string(before.keys));
    return why;
}

// Goes on after the first problem, so one call reports on both files. `owned` stays empty when the
// shop file is missing or does not load. The callers run it while no game is running on the
// folder.
std::string CheckFiles(const fs::path& dataDir, std::vector<uint32_t>& owned) {
    owned.clear();
    std::string why;
    const fs::path shop = dataDir / "ShopData.bytes";
    std::ifstream in(shop, std::ios::binary);
    if (!in) {
        why = "the shop file " + shop.string() + " is missing";
    } else {
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        try {
            auto table = TableStream::Read<Assets::Config::ShopDataConfig>(bytes);
            for (const auto& r : table->GetDataList())
                if (r->Had) owned.push_back(r->ID);
            // Sorted for the set_difference in RunCrashCheck.
            std::sort(owned.begin(), owned.end());
        } catch (const std::exception& e) {
            why = "the shop file does not load: " + std::string(e.what());
        }
    }
    const fs::path prefs = dataDir / "prefs.db";
    sqlite3* db = nullptr;
    std::string result;
    // Without the CREATE flag a missing database is an error instead of being made anew and
    // passing as good. Write access matters after a kill, since SQLite may have to roll back a
    // leftover journal before it can read.
    if (sqlite3_open_v2(prefs.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it carries the message;
        // the handle is null when there was no memory for it.
        result = db ? sqlite3_errmsg(db) : "cannot open";
    } else {
        sqlite3_stmt* st = nullptr;
        // A sound database answers with the single row "ok". Otherwise the first row describes a
        // problem, and one is enough to fail.
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        else
            result = sqlite3_errmsg(db);
        // The statement has to go before the connection, because sqlite3_close refuses while one
        // is open. Both calls accept null, and the text was copied into `result` beforehand.
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    if (result != "ok") why += (why.empty() ? "" : "; ") + ("the preferences do not load: " + result);
    // Such a file counts as a failure even when the shop file and the preferences load.
    for (const auto& e : fs::directory_iterator(dataDir))
        if (e.path().filename().string().find(".corrupt") != std::string::npos)
            why += (why.empty() ? "" : "; ") + ("a file was set aside as corrupt: " + e.path().filename().string());
    return why;
}

namespace {

// Each life: the game starts on the folder (the restart after the last kill,
// checked against what was committed just before the purchase), gets ready
// to buy, and is killed a random moment after it says it presses unlock,
// within about as long as an unlock press takes.
CrashReport RunPurchaseKills(const CrashOptions& o, const fs::path& errLog, std::ostream& log) {
    const auto began = std::chrono::steady_clock::now();
    // The seed fixes the sequence of random numbers, but where a kill lands still depends on real
    // timing, so two runs with one seed can end differently.
    std::mt19937_64 rng(o.seed);
    CrashReport report;
    // True from a kill until its result has been compared; `before`, `want` and `price` describe
    // that kill's purchase.
    bool pending = false;
    Progress before;
    uint32_t want = 0;
    int price = 0;
    double pressSeconds = 0.005;  // how long the last unlock press took
    auto fail = [&](const std::string& what) {
        report.failures.push_back("kill " + std::to_string(report.kills) + ": " + what);
        log << "FAIL " << report.failures.back() << std::endl;
    };
    // A game that fails sends an object with "error" and no "progress". It counts as unanswered
    // here, and `shown` then puts its text into the failure.
    auto answered = [](const Json& j) { return j.is_object() && j.contains("progress"); };
    auto shown = [](const Json& j) { return j.is_null() ? std::string("no answer") : j.dump(); };
    bool broken = false;  // the game stopped answering: the run ends

    // `life` counts starts and `kills` counts interrupted purchases. A life that finds nothing
    // left to buy adds to the first alone, and the next game still gets a new seed.
    for (uint64_t life = 0; report.kills < o.kills; ++life) {
        // The files are looked at before the next game starts and can write to them.
        if (pending) {
            std::vector<uint32_t> onDisk;
            ++report.checks;
            if (std::string why = CheckFiles(o.dataDir, onDisk); !why.empty()) fail(why);
        }
        GameChild game(o, o.seed + life, rng(), errLog);
        if (pending) ++report.restarts;
        Json first = game.ReadLine(o.answerTimeout);
        if (!answered(first)) {
            fail("the game did not start (" + shown(first) + "), see " + errLog.string());
            broken = true;
            break;
        }
        report.finishedAtStart += first.value("finishedAtStart", 0);
        if (pending) {
            ++report.checks;
            // Stays Other unless ComparePurchase sets it, and each sum below adds one when its
            // comparison is true.
            PurchaseOutcome outcome = PurchaseOutcome::Other;
            std::string why = ComparePurchase(before, Progress::FromJson(first["progress"]), want, price, outcome);
            if (!why.empty()) fail("killed in the purchase of item " + std::to_string(want) + ": " + why);
            report.purchasesKept += outcome == PurchaseOutcome::Kept;
            report.purchasesUndone += outcome == PurchaseOutcome::Undone;
            report.freeItems += outcome == PurchaseOutcome::FreeItem;
            report.paidNotOwned += outcome == PurchaseOutcome::PaidNotOwned;
            // Cleared so that a life ending in a new player leaves no old purchase to compare.
            pending = false;
        }

        // A failed send gives null, which is reported as "no answer" like a timeout.
        Json ready = game.Send('p') ? game.ReadLine(o.answerTimeout) : Json();
        if (!answered(ready) || !ready.contains("want")) {
            fail("the game did not get ready to buy (" + shown(ready) + "), see " + errLog.string());
            broken = true;
            break;
        }
        want = ready["want"].get<uint32_t>();
        price = ready["price"].get<int>();
        if (want == 0) {
            // Everything is bought: a new player on an empty folder.
            game.Kill();
            // The game has been killed and reaped by now, so nothing writes into the folder while
            // it is emptied. `pending` is false, so the new player's first answer is not compared
            // with the old progress.
            fs::remove_all(o.dataDir);
            fs::create_directories(o.dataDir);
            ++report.newPlayers;
            continue;
        }
        // The game answers 'p' after committing the coins it set, so this is the state on disk to
        // which an undone purchase must return.
        before = Progress::FromJson(ready["progress"]);

        // This line is the starting signal for the delay below, so it has to be read before the
        // sleep.
        Json unlocking = game.Send('b') ? game.ReadLine(o.answerTimeout) : Json();
        if (!unlocking.is_object() || !unlocking.value("unlocking", false)) {
            fail("the game did not reach the unlock button (" + shown(unlocking) + "), see " + errLog.string());
            broken = true;
            break;
        }
        // The range reaches a quarter past the last measured press. The starting value of 0.005 s
        // gives delays of up to 6.25 ms, and a press of 0.008 s makes that 10 ms.
        const double delay = std::uniform_real_distribution<double>(0, pressSeconds * 1.25)(rng);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        game.Kill();
        // A press that ended before the kill said how long it took: the
        // kills spread over about that long, so they land before, inside and
        // after the commit and the shop file's write.
        for (Json after = game.ReadLine(0.05); after.is_object(); after = game.ReadLine(0.05)) {
            // The pipe keeps what the game wrote before it died, and the loop stops at the end of
            // the stream. If the kill came before the press ended there is no such line, and the
            // earlier estimate stays.
            if (after.contains("unlocked")) pressSeconds = after["unlocked"].get<double>();
            if (after.contains("bought") && !after["bought"].get<bool>())
                fail("the unlock press bought nothing: " + after.dump());
        }
        // Counted before the result is checked, so a failure found in the next life carries the
        // number of the kill that caused it.
        ++report.kills;
        ++report.purchaseKills;
        pending = true;
        report.levelsPassed = before.level;
        report.owned = static_cast<int>(before.owned.size());
        if (report.kills % 50 == 0)
            log << "kill " << report.kills << ": " << report.purchasesKept << " purchases kept, "
                << report.purchasesUndone << " undone, " << report.freeItems << " free items, "
                << report.paidNotOwned << " paid and not owned (the last press took "
                << static_cast<int>(pressSeconds * 1e6) << " us)" << std::endl;
    }
    // The last kill is checked too.
    if (pending && !broken) {
        // The offset keeps this seed apart from those of the loop as long as there are fewer than
        // 1000003 lives. This game makes no move and is ended by its destructor.
        GameChild game(o, o.seed + 1000003, rng(), errLog);
        ++report.restarts;
        Json first = game.ReadLine(o.answerTimeout);
        ++report.checks;
        if (first.is_object()) report.finishedAtStart += first.value("finishedAtStart", 0);
        // If the game does not start, this stays Other and none of the four sums grows.
        PurchaseOutcome outcome = PurchaseOutcome::Other;
        std::string why = answered(first) ? ComparePurchase(before, Progress::FromJson(first["progress"]), want,
                                                            price, outcome)
                                          : "the game did not start (" + shown(first) + ")";
        if (!why.empty()) fail("killed in the purchase of item " + std::to_string(want) + ": " + why);
        report.purchasesKept += outcome == PurchaseOutcome::Kept;
        report.purchasesUndone += outcome == PurchaseOutcome::Undone;
        report.freeItems += outcome == PurchaseOutcome::FreeItem;
        report.paidNotOwned += outcome == PurchaseOutcome::PaidNotOwned;
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return report;
}

}  // namespace

CrashReport RunCrashCheck(const CrashOptions& given, std::ostream& log) {
    CrashOptions o = given;
    // Held at function scope because the folder must last until the run ends, including the
    // purchase run that returns early.
    std::unique_ptr<levelcheck::TempFolder> temp;
    if (o.dataDir.empty()) {
        temp = std::make_unique<levelcheck::TempFolder>();
        o.dataDir = temp->path() / "data";
    }
    fs::create_directories(o.dataDir);
    // Placed beside the data folder, "/x/data-game.log" for "/x/data", because a new player in the
    // purchase run empties the folder. The games append to it one after another.
    const fs::path errLog = o.dataDir.parent_path() / (o.dataDir.filename().string() + "-game.log");
    if (o.purchases) return RunPurchaseKills(o, errLog, log);
    const auto began = std::chrono::steady_clock::now();
    std::mt19937_64 rng(o.seed);
    CrashReport report;
    // The last progress the game reported. `exact` records how the latest kill was made and so
    // chooses the comparison in the next life.
    Progress committed;
    bool haveCommitted = false;
    bool exact = true;
    auto fail = [&](const std::string& what) {
        report.failures.push_back("kill " + std::to_string(report.kills) + ": " + what);
        log << "FAIL " << report.failures.back() << std::endl;
    };

    // Ten failures end the run early.
    for (int life = 0; report.kills < o.kills && report.failures.size() < 10; ++life) {
        if (haveCommitted) {
            std::vector<uint32_t> onDisk;
            ++report.checks;
            if (std::string why = CheckFiles(o.dataDir, onDisk); !why.empty()) fail(why);
            // Ownership is saved at once, so the file must hold it whether or not the kill hit a move.
            std::vector<uint32_t> lost;
            // When the shop file did not load, `onDisk` is empty, so committed items are reported
            // as lost in addition to the load failure.
            std::set_difference(committed.owned.begin(), committed.owned.end(), onDisk.begin(), onDisk.end(),
                                std::back_inserter(lost));
            ++report.checks;
            if (!lost.empty()) fail("the shop file lost owned items " + Ids(lost));
        }
        GameChild game(o, o.seed + static_cast<uint64_t>(life), rng(), errLog);
        if (haveCommitted) ++report.restarts;
        Json first = game.ReadLine(o.answerTimeout);
        if (!first.is_object() || !first.contains("progress")) {
            fail("the game did not start (" + (first.is_null() ? std::string("no answer") : first.dump()) +
                 "), see " + errLog.string());
            break;
        }
        Progress loaded = Progress::FromJson(first["progress"]);
        if (haveCommitted) {
            ++report.checks;
            if (std::string why = CompareAfterKill(committed, loaded, exact); !why.empty())
                fail(std::string(exact ? "killed idle: " : "killed during a move: ") + why);
        }
        // What came back is the new baseline even after a failure, so one loss is not reported
        // again in each later life.
        committed = loaded;
        haveCommitted = true;

        // A few moves, each answered with what the game then holds (committed
        // at the end of the move's last frame).
        const int moves = std::uniform_int_distribution<int>(0, 6)(rng);
        bool alive = true;
        for (int i = 0; i < moves && alive; ++i) {
            Json answer = game.Go() ? game.ReadLine(o.answerTimeout) : Json();
            if (!answer.is_object() || !answer.contains("progress")) {
                fail("the game stopped answering (" + (answer.is_null() ? std::string("no answer") : answer.dump()) +
                     "), see " + errLog.string());
                alive = false;
                break;
            }
            committed = Progress::FromJson(answer["progress"]);
        }
        if (!alive) break;
        // One kill in three is made idle, with the last move answered and no other asked for.
        exact = std::uniform_int_distribution<int>(0, 2)(rng) == 0;
        // The answers to these moves are not read, so `committed` stays at the last answered
        // state. The next life therefore accepts progress beyond it.
        if (!exact) {
            // A few moves asked for at once, so that the kill lands inside one
            // of them rather than after the first has ended.
            for (int n = std::uniform_int_distribution<int>(1, 4)(rng); n > 0; --n) game.Go();
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, o.maxDelayMs)(rng)));
        }
        game.Kill();
        ++report.kills;
        ++(exact ? report.quietKills : report.inFlightKills);
        report.levelsPassed = committed.level;
        report.owned = static_cast<int>(committed.owned.size());
        if (report.kills % 10 == 0)
            log << "kill " << report.kills << ": level counter " << committed.level << ", " << committed.coins
                << " coins, " << committed.owned.size() << " owned" << std::endl;
    }
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return report;
}

int PlayForCheck(const PlayerOptions& options, int protocolFd) {
    // Writing to a pipe whose reader has gone then returns an error, which `say` reports as false,
    // instead of ending the process by signal.
    signal(SIGPIPE, SIG_IGN);
    Player player(options);
    // dump without indentation escapes newlines inside strings, so the one added here is a
    // reliable end of line for ReadLine.
    auto say = [&](Json j) { return WriteAll(protocolFd, j.dump() + "\n"); };
    if (!player.Start()) {
        say(Json{{"error", player.error()}});
        return 1;
    }
    if (!say(Json{{"progress", player.Now().ToJson()}, {"finishedAtStart", player.finishedAtStart()}})) return 1;
    // Carried from 'p' to 'b': a purchase takes the item of the last preparation, so 'p' has to
    // come first.
    uint32_t want = 0;
    // The loop and the game end normally when the other side closes the pipe.
    for (char c; read(0, &c, 1) == 1;) {
        if (c == 'p') {
            int price = 0;
            if (!player.PrepareToBuy(want, price)) {
                say(Json{{"error", player.error()}});
                return 1;
            }
            if (!say(Json{{"progress", player.Now().ToJson()}, {"want", want}, {"price", price}})) return 1;
            continue;
        }
        if (c == 'b') {
            bool bought = false;
            // The results of these two writes are ignored; if the reader has gone, the next
            // checked `say` ends the game.
            auto before = [&] { say(Json{{"unlocking", true}}); };
            auto after = [&](double seconds) { say(Json{{"unlocked", seconds}}); };
            if (!player.Buy(want, before, after, bought)) {
                say(Json{{"error", player.error()}});
                return 1;
            }
            if (!say(Json{{"progress", player.Now().ToJson()}, {"bought", bought}})) return 1;
            continue;
        }
        // Bytes other than 'p' and 'b' land here, 'g' among them.
        if (!player.Step()) {
            say(Json{{"error", player.error()}});
            return 1;
        }
        if (!say(Json{{"progress", player.Now().ToJson()}})) return 1;
    }
    return 0;
}

}  // namespace crashcheck
