// Plays level templates headless on a fresh game each time: replays recorded
// solutions, tries careless programs to show a level can be lost, and searches
// simple drag programs for a winning one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace levelcheck {

// A bad command line; the message says what is wrong.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Options {
    std::filesystem::path assets;     // the asset folder (levels/ and solutions under it)
    std::vector<std::string> levels;  // empty: every level of list.json
    std::string solve;                // a level to search a solution for
    bool write = false;               // store the found solution
    bool demo = false;                // play the designed levels through the game's own sequence
    int count = 0;                    // --demo: how many designed levels (0: all)
    std::filesystem::path shots;      // a folder for one picture of each level in play
    bool skins = false;               // the check also plays every skin pair, failing on a jam
    int jobs = 0;                     // levels checked at once (0: one per usable CPU)
    std::filesystem::path curve;      // a Markdown file for the forgiveness curve
    bool help = false;
};

// levelcheck [--assets DIR] [--jobs N] [--skins] [--curve FILE] [LEVEL ...]
// levelcheck [--assets DIR] --solve LEVEL [--write]
// levelcheck [--assets DIR] --demo [--count N]
// levelcheck [--assets DIR] --shots DIR [LEVEL ...]
Options ParseArgs(const std::vector<std::string>& args, const std::filesystem::path& defaultAssets);
const char* Usage();

// "level01", "levels/level01" and "levels/level01.json" all name levels/level01.
std::string TemplateName(const std::string& level);
// The short name: "levels/level01" -> "level01".
std::string ShortName(const std::string& templateName);

// The template names of levels/list.json, in order. Throws std::runtime_error
// naming the file when it is missing or malformed.
std::vector<std::string> ReadLevelList(const std::filesystem::path& assets);
std::filesystem::path SolutionPath(const std::filesystem::path& assets, const std::string& templateName);
// The driver lines of a recorded solution, blank lines and # comments left out.
// Throws std::runtime_error when the file cannot be read or holds no command.
std::vector<std::string> ReadSolution(const std::filesystem::path& assets, const std::string& templateName);

enum class Result { Won, Lost, Undecided };
const char* ResultName(Result r);

struct Outcome {
    Result result = Result::Undecided;
    double resultTime = -1;   // game seconds from the level start to the result; -1 when undecided
    bool lostAfterWin = false;  // won, then a ball bounced out or over-filled a cup: not a clean win
    int cupEntries = 0;
    int balls = 0;
    bool hadKey = false;      // the level kept its key at the start
    int keys = 0;             // keys the player holds at the end (a new player starts with none)
    double endTime = 0;       // game seconds from the level start to the end of the script
    std::vector<float> ballPositions;  // x, y, z of every ball at the end, in scene order
    bool atRest = false;      // every ball stood still at the end
    std::vector<std::string> script;   // the lines run, "{press}" filled in
    std::string error;        // a driver line that failed, or the level that did not build; empty when fine

    bool operator==(const Outcome&) const = default;
};

// How a level is played: by default as the tests play, with the SDK calls only
// recorded; `sdkSimulator` puts the desktop SDK in (banner, ads), as the game runs.
struct PlaySettings {
    bool sdkSimulator = false;
    bool withoutKey = false;  // the level's key is taken away before the script
    int buildAfterFrames = 0;  // frames run before the level is built
    int levelCounter = 0;      // levels the player has passed: the label, the guide and the key rule follow it
    uint64_t seed = 1;         // the game's random source (the background colour, among others)
    // The skins worn (shop ids); 0 leaves a new player's own. Skin models
    // stand in for the containers and balls, so a run with another skin
    // differs from the first trigger on.
    uint32_t playerSkin = 0;
    uint32_t pinSkin = 0;
};

// Plays `script` (driver lines) on a fresh game with level `templateName`.
// "{press}" in a line stands for the level's own drag target (see PressPath).
Outcome Play(const std::filesystem::path& assets, const std::string& templateName,
             const std::vector<std::string>& script, const PlaySettings& settings = {});

// True for a clean win: won, not lost after it, and played on until the
// result screen opened (1.5 s after the win).
bool CleanWin(const Outcome& o);
// How a run ended, in words: "won", "won, then lost", "won too late" (the
// script ended before the result screen), "lost" or "undecided".
std::string Verdict(const Outcome& o);

// The object a player presses to turn a built level: a collider of its first
// container (the bottom when it has one), else the pad that turns a group;
// empty when the level has neither. Skins replace containers, so this is
// looked up afresh on every level and never stored in a solution.
std::string PressPath(engine::GameObject& level);
// `line` with every "{press}" replaced by `press`.
std::string FillPress(std::string line, const std::string& press);

// One report line: name, result, time to the result, cup entries and balls,
// and, when given, whether a careless program lost the level and from which
// start the solution failed ("" when it held from all).
std::string FormatLine(const std::string& templateName, const Outcome& o, std::optional<bool> losable,
                       std::optional<std::string> missedFrom = std::nullopt);

// Careless programs (fast full turns each way, a slow full turn); the first
// one that loses, or none.
struct Program {
    std::string what;
    std::vector<std::string> script;
};
std::vector<Program> CarelessPrograms();
std::optional<Program> FirstLosing(const std::filesystem::path& assets, const std::string& templateName);

// The starts a solution must win from, standing for what no two plays share:
// each of the six ways the frames (1/60 s) can fall against the physics
// steps (1/50 s), both when the level is built and when the first drag
// begins, a wait of a second with the balls settled, the level
// without its key (the key rule takes it away on most levels), and drags a
// little shorter, longer, quicker or slower, as a finger makes them. The
// physics is chaotic enough that even a trigger more or less changes a run:
// a solution that wins from one start only is luck, not a way through the
// level, and it fails as soon as the level is played inside the game.
struct Start {
    std::string what;
    std::vector<std::string> lines;  // run before the solution
    bool withoutKey = false;
    double travel = 1;    // every drag's offset is scaled by this
    double duration = 1;  // and its time by this
    int buildAfterFrames = 0;  // the level is built this many frames later
};
std::vector<Start> StartVariants();
// `solution` with every "drag PATH DX DY SECONDS" line's offset scaled by
// `travel` and its time by `duration`.
std::vector<std::string> Perturbed(const std::vector<std::string>& solution, double travel, double duration);
// The first start of StartVariants() from which `solution` does not win
// cleanly, with that run; none when it wins from all of them.
struct Miss {
    Start start;
    Outcome outcome;
};
std::optional<Miss> FirstMiss(const std::filesystem::path& assets, const std::string& templateName,
                              const std::vector<std::string>& solution);

// The bounded grid of simple drag programs the solver tries, in order.
std::vector<Program> SearchPrograms();
struct Found {
    Program program;
    Outcome outcome;
    int tries = 0;
};
// The first program of SearchPrograms() that wins from every start of
// StartVariants() and that `accept` (when given) takes, or none; `tries`
// counts the programs tried.
std::optional<Found> Solve(const std::filesystem::path& assets, const std::string& templateName, int* tries = nullptr,
                           const std::function<bool(const Program&)>& accept = {});
// The lines that picture a level in play: the solution up to its first drag,
// a moment for the balls to move, then a screenshot to `file`.
std::vector<std::string> ShotScript(const std::vector<std::string>& solution, const std::string& file);
// DIR/level_NN.png for levels/levelNN, DIR/NAME.png for any other level.
std::filesystem::path ShotPath(const std::filesystem::path& dir, const std::string& templateName);

// How forgiving a solution is: the share of the variants of a play (the
// starts above, and drags a good deal shorter, longer, quicker and slower
// than recorded, alone and together) that still win cleanly, and when.
struct Forgiveness {
    int tried = 0;
    int won = 0;
    bool held = false;     // won from every start of StartVariants()
    std::string missedFrom;  // the first of those starts that did not win, with its verdict
    double winTime = -1;   // the recorded solution's own time to the win
    double latestWin = -1;  // the latest win among the variants
    double share() const { return tried > 0 ? static_cast<double>(won) / tried : 0; }
};
// StartVariants() followed by the wider drags.
std::vector<Start> ForgivenessVariants();
Forgiveness Measure(const std::filesystem::path& assets, const std::string& templateName,
                    const std::vector<std::string>& solution);

// Every pair of a character skin and a pin skin in the shop table (shop ids), in table order.
std::vector<std::pair<uint32_t, uint32_t>> SkinPairs(const std::filesystem::path& assets);
// What a stuck player tries after the solution: the container turned right
// over and back, then left; a run still undecided after that is a jam.
std::vector<std::string> RescueLines();
// A jam: with this skin pair the solution (and the rescue) left the level
// with nothing decided.
struct Jam {
    uint32_t playerSkin = 0;
    uint32_t pinSkin = 0;
    Outcome outcome;
};
// Plays `solution` then RescueLines() wearing each skin pair; every pair whose run ends undecided.
std::vector<Jam> Jams(const std::filesystem::path& assets, const std::string& templateName,
                      const std::vector<std::string>& solution,
                      const std::vector<std::pair<uint32_t, uint32_t>>& pairs);

// Everything the checker finds out about one level.
struct LevelReport {
    std::string level;    // template name
    std::string line;     // the report line (FormatLine)
    bool won = false;
    bool held = false;
    bool losable = false;
    Forgiveness forgiveness;
    int balls = 0;
    int containers = 0;   // turned by a drag: containers and "Player" objects
    int cups = 0;         // counting cups
    std::string pieces;   // the other piece kinds it has: "teleport cap chime"
    int skinPairs = 0;             // skin pairs played (0: not asked for)
    std::vector<std::string> jams;  // "1010/2009: undecided, balls at rest" for each jam
    bool ok() const { return won && held && losable && jams.empty(); }
};
LevelReport CheckLevel(const std::filesystem::path& assets, const std::string& templateName, bool withSkins);
// CheckLevel for each level, `jobs` at a time (each in a process of its
// own: a game is one per process), in the order given.
std::vector<LevelReport> CheckLevels(const std::filesystem::path& assets, const std::vector<std::string>& levels,
                                     bool withSkins, int jobs);
// The CPUs this process may run on.
int UsableCpus();
// The curve: one row per level with its balls, containers, cups, time to
// win and forgiveness, and a bar of the share; Markdown when `markdown`.
std::string CurveTable(const std::vector<LevelReport>& reports, bool markdown);

// The solution file text for a program's lines ("{press}" kept, so that the
// solution still holds when a skin replaces the container).
std::string SolutionText(const std::vector<std::string>& lines);

}  // namespace levelcheck
