// A player that plays the real game in this process: the level on screen by
// its recorded solution, the screens after it by their buttons, and now and
// then a purchase in the shop. Used by the crash check (as the process that
// is killed) and by the soak run.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class GameApp;
namespace engine {
class AutomationDriver;
}
namespace levelcheck {
class LineRunner;
}

namespace crashcheck {

// What the player has, as the game holds it.
struct Progress {
    int level = 0;  // the level counter: levels passed
    int coins = 0;
    int keys = 0;
    std::vector<uint32_t> owned;  // shop records owned, ascending
    std::string level_template;

    nlohmann::json ToJson() const;
    static Progress FromJson(const nlohmann::json& j);
};

struct PlayerOptions {
    std::filesystem::path assets;
    std::filesystem::path dataDir;
    uint64_t seed = 1;        // the game's random source
    uint64_t choices = 1;     // the player's own choices (buying, bonus screens, SDK answers)
    bool shop = true;         // buy an affordable item now and then
    bool varyBonus = false;   // ask for rewarded videos on the bonus screens, with varied SDK answers
};

class Player {
public:
    explicit Player(PlayerOptions options);
    ~Player();

    // Sets the game up on the data folder; false (with error()) when it does not start.
    bool Start();
    // One move: a level played, a purchase, a button pressed or a short wait.
    // False with error() when the game failed a command or made no progress
    // for a long time.
    bool Step();
    Progress Now() const;

    // For kills inside purchases. Moves on from any screen to a free level,
    // then gives the player the coins for the cheapest coin item of the
    // characters tab still to buy, and commits. `want` is that item (0 when
    // every one is owned) and `price` its price.
    bool PrepareToBuy(uint32_t& want, int& price);
    // Buys `want` in the shop as a player does; `beforeUnlock` runs just
    // before the item is tapped and the unlock button pressed, `afterUnlock`
    // with the seconds from then to the end of the frames after the press.
    // `bought` says whether coins went.
    bool Buy(uint32_t want, const std::function<void()>& beforeUnlock,
             const std::function<void(double)>& afterUnlock, bool& bought);
    // Log lines at error level since the last call.
    std::vector<std::string> TakeErrors();
    // Items the start-up marked owned from the journal of items obtained
    // (killed after their commit, before the shop file was written).
    int finishedAtStart() const { return finishedAtStart_; }

    int levelsPlayed() const { return levelsPlayed_; }
    int purchases() const { return purchases_; }
    int videos() const { return videos_; }
    const std::string& error() const { return error_; }
    // Levels whose recorded solution left them undecided, with the skins worn.
    const std::vector<std::string>& retried() const { return retried_; }
    // Of those, the ones no try decided; the player left them through the shop.
    const std::vector<std::string>& stuck() const { return stuck_; }

private:
    bool Run(const std::string& line);
    bool LevelFree() const;
    std::string InTheWay() const;
    bool PlayLevel();
    bool TryBuy(bool& bought);
    uint32_t CheapestToBuy() const;
    bool PressOn();

    PlayerOptions options_;
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<engine::AutomationDriver> driver_;
    std::unique_ptr<levelcheck::LineRunner> lines_;
    std::mt19937_64 rng_;
    std::string error_;
    std::vector<std::string> retried_;
    std::vector<std::string> stuck_;
    int levelsPlayed_ = 0;
    int purchases_ = 0;
    int videos_ = 0;
    int videoTries_ = 0;      // rewarded videos asked for on the screens since the last level
    int lastCounter_ = -1;
    double lastProgressAt_ = 0;
    int finishedAtStart_ = 0;
};

}  // namespace crashcheck
