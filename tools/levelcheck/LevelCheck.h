// Plays level templates headless on a fresh game each time: replays recorded
// solutions, tries careless programs to show a level can be lost, and searches
// simple drag programs for a winning one.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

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
    bool help = false;
};

// levelcheck [--assets DIR] [LEVEL ...] | levelcheck [--assets DIR] --solve LEVEL [--write]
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
    int cupEntries = 0;
    int balls = 0;
    double endTime = 0;       // game seconds from the level start to the end of the script
    std::vector<float> ballPositions;  // x, y, z of every ball at the end, in scene order
    std::vector<std::string> script;   // the lines run, "{press}" filled in
    std::string error;        // a driver line that failed, or the level that did not build; empty when fine

    bool operator==(const Outcome&) const = default;
};

// Plays `script` (driver lines) on a fresh game with level `templateName`.
// "{press}" in a line stands for the level's own drag target: the bottom of its
// container, or the pad that turns the group.
Outcome Play(const std::filesystem::path& assets, const std::string& templateName,
             const std::vector<std::string>& script);

// One report line: name, result, time to the result, cup entries and balls,
// and, when given, whether a careless program lost the level.
std::string FormatLine(const std::string& templateName, const Outcome& o, std::optional<bool> losable);

// Careless programs (fast full turns each way, a slow full turn); the first
// one that loses, or none.
struct Program {
    std::string what;
    std::vector<std::string> script;
};
std::vector<Program> CarelessPrograms();
std::optional<Program> FirstLosing(const std::filesystem::path& assets, const std::string& templateName);

// The bounded grid of simple drag programs the solver tries, in order.
std::vector<Program> SearchPrograms();
struct Found {
    Program program;
    Outcome outcome;
    int tries = 0;
};
// The first winning program of SearchPrograms(), or none; `tries` counts the runs.
std::optional<Found> Solve(const std::filesystem::path& assets, const std::string& templateName, int* tries = nullptr);
// The solution file text for a program's played lines.
std::string SolutionText(const std::vector<std::string>& lines);

}  // namespace levelcheck
