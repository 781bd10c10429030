// The soak run: one player plays many levels in one game process (the
// designed levels in order, then the random part of the sequence), asking
// for rewarded videos with varied SDK answers, while error log lines and the
// process's peak memory are watched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace crashcheck {

struct SoakOptions {
    std::filesystem::path assets;
    int levels = 2000;   // levels to pass (the level counter)
    int earlyMark = 100;  // where the first memory reading is taken
    uint64_t seed = 1;
};

struct SoakReport {
    int levels = 0;       // the level counter at the end
    int played = 0;       // solutions played (a lost level is played again)
    int purchases = 0;
    int videos = 0;       // rewarded videos asked for
    size_t sdkCallsEarly = 0;  // SDK calls the desktop SDK holds in its record at the early mark
    size_t sdkCallsEnd = 0;    // and at the end
    size_t eventsEarly = 0;    // analytics events it holds at the early mark
    size_t eventsEnd = 0;      // and at the end
    long hwmEarlyKb = 0;  // peak resident memory at the early mark
    long hwmEndKb = 0;    // and at the end
    double seconds = 0;
    std::vector<std::string> retried;  // levels the recorded solution left undecided (skins worn)
    std::vector<std::string> stuck;    // of those, the ones no try decided
    std::vector<std::string> errors;  // error log lines and the reason the run stopped

    bool ok(int wanted) const;
};

// Peak resident memory of this process so far (VmHWM), in kB; 0 when unknown.
long PeakRssKb();

// Memory counts as flat when the end is within 10 % and 8 MB of the early mark.
bool MemoryFlat(long earlyKb, long endKb);

SoakReport RunSoak(const SoakOptions& options, std::ostream& log);

}  // namespace crashcheck
