#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "LevelCheck.h"

using namespace levelcheck;
namespace fs = std::filesystem;

namespace {

int SolveOne(const Options& o) {
    std::string level = TemplateName(o.solve);
    int tries = 0;
    auto found = Solve(o.assets, level, &tries);
    if (!found) {
        Outcome probe = Play(o.assets, level, {"wait 1"});
        std::cout << ShortName(level) << ": no winning program in " << tries << " tries";
        if (!probe.error.empty()) std::cout << " (" << probe.error << ")";
        std::cout << "\n";
        return 1;
    }
    std::cout << "# " << ShortName(level) << ": " << found->program.what << ", won at " << found->outcome.resultTime
              << " s after " << tries << " tries\n"
              << SolutionText(found->outcome.script);
    if (o.write) {
        fs::path file = SolutionPath(o.assets, level);
        fs::create_directories(file.parent_path());
        std::ofstream out(file);
        out << SolutionText(found->outcome.script);
        if (!out.flush()) {
            std::cerr << file.string() << ": cannot be written\n";
            return 1;
        }
        std::cout << "# written to " << file.string() << "\n";
    }
    return 0;
}

int CheckAll(const Options& o) {
    std::vector<std::string> levels;
    if (o.levels.empty()) {
        levels = ReadLevelList(o.assets);
    } else {
        for (const std::string& l : o.levels) levels.push_back(TemplateName(l));
    }
    auto t0 = std::chrono::steady_clock::now();
    int won = 0, losable = 0;
    for (const std::string& level : levels) {
        Outcome out;
        try {
            out = Play(o.assets, level, ReadSolution(o.assets, level));
        } catch (const std::exception& e) {
            out.error = e.what();
        }
        std::optional<bool> canLose;
        if (out.error.empty()) {
            auto losing = FirstLosing(o.assets, level);
            canLose = losing.has_value();
            if (losing) ++losable;
        }
        if (out.result == Result::Won && out.error.empty()) ++won;
        std::cout << FormatLine(level, out, canLose) << std::endl;
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("%zu levels: %d won, %d losable; checked in %.1f s\n", levels.size(), won, losable, wall);
    return won == static_cast<int>(levels.size()) ? 0 : 1;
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
        return o.solve.empty() ? CheckAll(o) : SolveOne(o);
    } catch (const std::exception& e) {
        std::cerr << "levelcheck: " << e.what() << "\n";
        return 2;
    }
}
