#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Demo.h"
#include "LevelCheck.h"

using namespace levelcheck;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> ChosenLevels(const Options& o) {
    if (o.levels.empty()) return ReadLevelList(o.assets);
    std::vector<std::string> levels;
    for (const std::string& l : o.levels) levels.push_back(TemplateName(l));
    return levels;
}

int SolveOne(const Options& o) {
    std::string level = TemplateName(o.solve);
    int tries = 0;
    // A designed level must also be won where the demo meets it, after every
    // level before it: the physics world and the screens have been through
    // all of those, and that changes a run as much as any start does.
    std::vector<std::string> designed;
    try {
        designed = ReadLevelList(o.assets);
    } catch (const std::exception&) {
    }
    auto at = std::find(designed.begin(), designed.end(), level);
    std::function<bool(const Program&)> inSequence;
    if (at != designed.end()) {
        int count = static_cast<int>(at - designed.begin()) + 1;
        inSequence = [&, count](const Program& p) {
            std::ostringstream quiet;
            DemoReport report = RunDemo(o.assets, count, quiet, {{level, p.script}});
            // Levels before this one that the demo does not pass are not this program's fault.
            if (static_cast<int>(report.levels.size()) < count) return true;
            return report.ok();
        };
    }
    auto found = Solve(o.assets, level, &tries, inSequence);
    if (!found) {
        Outcome probe = Play(o.assets, level, {"wait 1"});
        std::cout << ShortName(level) << ": no winning program in " << tries << " tries";
        if (!probe.error.empty()) std::cout << " (" << probe.error << ")";
        std::cout << "\n";
        return 1;
    }
    std::string text = SolutionText(found->program.script);
    std::cout << "# " << ShortName(level) << ": " << found->program.what << ", won at " << found->outcome.resultTime
              << " s after " << tries << " tries\n"
              << text;
    if (o.write) {
        fs::path file = SolutionPath(o.assets, level);
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        std::ofstream out(file);
        out << text;
        if (!out.flush()) {
            std::cerr << file.string() << ": cannot be written\n";
            return 1;
        }
        std::cout << "# written to " << file.string() << "\n";
    }
    return 0;
}

// Every level must be won cleanly by its solution from every start, be
// losable by a careless player and, with --skins, never be left undecided.
int CheckAll(const Options& o) {
    std::vector<std::string> levels = ChosenLevels(o);
    auto t0 = std::chrono::steady_clock::now();
    std::vector<LevelReport> reports = CheckLevels(o.assets, levels, o.skins, o.jobs > 0 ? o.jobs : UsableCpus());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    int won = 0, held = 0, losable = 0, jammed = 0;
    for (const LevelReport& r : reports) {
        std::cout << r.line << "\n";
        for (const std::string& jam : r.jams) std::cout << "  jam with skins " << jam << "\n";
        won += r.won;
        held += r.held;
        losable += r.losable;
        jammed += !r.jams.empty();
    }
    std::cout << "\n" << CurveTable(reports, false) << "\n";
    std::printf("%zu level%s: %d won, %d won from every start, %d losable", levels.size(),
                levels.size() == 1 ? "" : "s", won, held, losable);
    if (o.skins) std::printf(", %d jammed with some skin pair", jammed);
    std::printf("; checked in %.1f s\n", wall);
    if (!o.curve.empty()) {
        std::ofstream out(o.curve);
        out << CurveTable(reports, true);
        if (!out.flush()) {
            std::cerr << o.curve.string() << ": cannot be written\n";
            return 1;
        }
    }
    int n = static_cast<int>(levels.size());
    return won == n && held == n && losable == n && jammed == 0 ? 0 : 1;
}

int Shots(const Options& o) {
    std::error_code ec;
    fs::create_directories(o.shots, ec);
    int failed = 0;
    std::vector<std::string> designed;
    try {
        designed = ReadLevelList(o.assets);
    } catch (const std::exception&) {
        // Levels named on the command line can still be pictured.
    }
    for (const std::string& level : ChosenLevels(o)) {
        fs::path file = ShotPath(o.shots, level);
        // As the player meets the level: with the SDK simulator (the banner is
        // part of the screen), at its place in the sequence (its number on the
        // top bar, no first-level guide), and each on its own background.
        PlaySettings as;
        as.sdkSimulator = true;
        auto at = std::find(designed.begin(), designed.end(), level);
        as.levelCounter = at == designed.end() ? 0 : static_cast<int>(at - designed.begin());
        as.seed = static_cast<uint64_t>(as.levelCounter) + 1;
        Outcome out;
        try {
            out = Play(o.assets, level, ShotScript(ReadSolution(o.assets, level), file.string()), as);
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        if (out.error.empty()) {
            std::cout << file.string() << "\n";
        } else {
            std::cout << ShortName(level) << ": " << out.error << "\n";
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    try {
        o = ParseArgs(std::vector<std::string>(argv + 1, argv + argc), CUPDROP_ASSET_DIR);
    } catch (const UsageError& e) {
        std::cerr << "levelcheck: " << e.what() << "\n" << Usage();
        return 2;
    }
    if (o.help) {
        std::cout << Usage();
        return 0;
    }
    try {
        if (o.demo) return RunDemo(o.assets, o.count, std::cout).ok() ? 0 : 1;
        if (!o.shots.empty()) return Shots(o);
        return o.solve.empty() ? CheckAll(o) : SolveOne(o);
    } catch (const std::exception& e) {
        std::cerr << "levelcheck: " << e.what() << "\n";
        return 2;
    }
}
