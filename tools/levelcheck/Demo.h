// The headless demonstration: a new player plays the designed levels in
// order through the whole game (its own level sequence, result screens, SDK
// simulator), each by its recorded solution, and the coins it earns are read
// from the player's progress.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "LevelCheck.h"

namespace levelcheck {

struct DemoLevel {
    int number = 0;            // the level as the player sees it, from 1
    std::string templateName;  // the designed level that was on screen
    Outcome outcome;           // the solution's run
    int coinsEarned = 0;       // coins gained from the level start until the next level was on screen
    int coins = 0;             // coins held then
    int keys = 0;              // keys held then
    std::string error;         // why the demo stopped at this level; empty when it went on
};

struct DemoReport {
    std::vector<DemoLevel> levels;  // in playing order; the last one may carry the error
    bool ok() const;                // every level won cleanly and passed
};

// Plays the first `count` designed levels (0: all of levels/list.json) with
// progress in a temporary folder, writing one line per level to `out` as it
// goes and a summary at the end. `instead` gives other solutions for some
// levels (by template name) than their recorded ones. Throws
// std::runtime_error when the level list cannot be read.
DemoReport RunDemo(const std::filesystem::path& assets, int count, std::ostream& out,
                   const std::map<std::string, std::vector<std::string>>& instead = {});

}  // namespace levelcheck
