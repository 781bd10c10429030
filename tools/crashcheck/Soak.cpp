/*
 * Steps one player until its level counter reaches the wanted count, then judges the run by its
 * error lines and by how far peak memory grew. RunSoak gathers the player's log errors after each
 * successful step and takes one early reading of memory, SDK calls and events. The closing
 * readings are taken even when the loop stops early. SoakReport::ok turns the result into a
 * verdict.
 */
#include "Soak.h"

#include <chrono>
#include <fstream>
#include <ostream>
#include <sstream>

#include "PlaySession.h"
#include "Player.h"
#include "sdk/SdkRecorder.h"
#include "sdksim/SdkSimulator.h"

namespace crashcheck {

namespace {

// Error lines the game writes by design: every interstitial shown is logged
// at error level with its reason.
bool Expected(const std::string& line) {
    // Anchored at the start of the line, so the same words further along do not excuse an error.
    return line.rfind("error: ShowInterstitialVideoAd\xef\xbc\x9a", 0) == 0;
}

}  // namespace

namespace {

// Scans for the line that starts with the field name and its colon; an unreadable file or absent
// field gives 0.
long StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) {
            std::istringstream s(line.substr(prefix.size()));
            long kb = 0;
            s >> kb;
            return kb;
        }
    return 0;
}

}  // namespace

long PeakRssKb() { return StatusKb("VmHWM"); }

// The larger allowance wins: 200000 kB early may grow by 20000, while 50000 kB early may grow by
// 8192 rather than 5000. An early reading of 0 means none was taken and fails.
bool MemoryFlat(long earlyKb, long endKb) {
    return earlyKb > 0 && endKb - earlyKb <= std::max(earlyKb / 10, 8L * 1024);
}

// Retried and stuck levels do not fail a run, but one that never reached the early mark does.
bool SoakReport::ok(int wanted) const {
    return errors.empty() && levels >= wanted && MemoryFlat(hwmEarlyKb, hwmEndKb);
}

SoakReport RunSoak(const SoakOptions& o, std::ostream& log) {
    // Declared before the player, so it is destroyed after it; the player's data folder lies
    // inside.
    levelcheck::TempFolder temp;
    PlayerOptions po;
    po.assets = o.assets;
    po.dataDir = temp.path() / "data";
    po.seed = o.seed;
    // One seed fixes both random streams: seed 1 gives choices 7920.
    po.choices = o.seed * 7919 + 1;
    po.varyBonus = true;
    const auto began = std::chrono::steady_clock::now();
    SoakReport report;
    Player player(po);
    if (!player.Start()) {
        report.errors.push_back(player.error());
        return report;
    }
    int lastLogged = 0;
    while (player.Now().level < o.levels) {
        if (!player.Step()) {
            report.errors.push_back("stopped at level counter " + std::to_string(player.Now().level) + ": " +
                                    player.error());
            break;
        }
        for (const std::string& e : player.TakeErrors()) {
            if (Expected(e)) continue;
            report.errors.push_back("level counter " + std::to_string(player.Now().level) + ": " + e);
            log << report.errors.back() << std::endl;
        }
        if (report.errors.size() > 1000) break;  // a flood says enough
        const int level = player.Now().level;
        // Zero doubles as "not taken yet", so the early reading is taken once.
        if (level >= o.earlyMark && report.hwmEarlyKb == 0) {
            report.hwmEarlyKb = PeakRssKb();
            report.sdkCallsEarly = SdkRecorder::Instance().calls().size();
            report.eventsEarly = SdkSimulator::Instance().events().size();
        }
        if (level >= lastLogged + 100) {
            // Rounded down to keep to the hundreds: a line logged at 205 puts the next at 300 or
            // later.
            lastLogged = level - level % 100;
            double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            log << "level counter " << level << " (" << player.Now().level_template << "), peak RSS "
                << PeakRssKb() / 1024 << " MB, now " << StatusKb("VmRSS") / 1024 << " MB, " << static_cast<int>(s) << " s" << std::endl;
        }
    }
    report.levels = player.Now().level;
    report.played = player.levelsPlayed();
    report.purchases = player.purchases();
    report.videos = player.videos();
    report.retried = player.retried();
    report.stuck = player.stuck();
    report.hwmEndKb = PeakRssKb();
    report.sdkCallsEnd = SdkRecorder::Instance().calls().size();
    report.eventsEnd = SdkSimulator::Instance().events().size();
    report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    return report;
}

}  // namespace crashcheck
