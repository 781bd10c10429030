// crashcheck: kills the game at random moments and checks what survives
// ("kill"), plays many levels in one process ("soak"), and is itself the
// game process the kill check drives ("play").
#include <cstdio>
#include <iostream>
#include <string>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "CrashCheck.h"
#include "Soak.h"

namespace fs = std::filesystem;

// The parser writes straight into the variables bound below, so an option left out keeps the
// default from its struct, and those variables must live until parsing is done. Plain strings
// stand in for the data folders and are copied into the option structs afterwards.
int main(int argc, char** argv) {
    CLI::App cli{"crash consistency and soak checks of the game"};
    // Exactly one subcommand must be given, which is why the code after the play and kill branches
    // can take soak as the one remaining case.
    cli.require_subcommand(1);
    // The folder fixed at build time is the default; --assets belongs to the main command and
    // serves each of the subcommands.
    std::string assets = CUPDROP_ASSET_DIR;
    cli.add_option("--assets", assets, "the game's resource folder");

    crashcheck::CrashOptions crash;
    std::string crashData;
    auto* killCmd = cli.add_subcommand("kill", "kill the game at random moments and check what survives");
    killCmd->add_option("--kills", crash.kills, "how many kills");
    killCmd->add_option("--seed", crash.seed, "random source of the moments and moves");
    killCmd->add_option("--data-dir", crashData, "the player's folder (default: a temporary one)");
    killCmd->add_option("--max-delay-ms", crash.maxDelayMs, "longest time a move runs before the kill");
    killCmd->add_flag("--purchases", crash.purchases,
                      "kill inside purchases only and check the item and its price after each restart");

    crashcheck::SoakOptions soak;
    auto* soakCmd = cli.add_subcommand("soak", "play many levels in one process");
    soakCmd->add_option("--levels", soak.levels, "levels to pass");
    soakCmd->add_option("--early-mark", soak.earlyMark, "level of the first memory reading");
    soakCmd->add_option("--seed", soak.seed, "the game's random source and the player's choices");

    crashcheck::PlayerOptions play;
    std::string playData;
    auto* playCmd = cli.add_subcommand("play", "the game side of the kill check (driven through pipes)");
    playCmd->add_option("--data-dir", playData)->required();
    playCmd->add_option("--seed", play.seed);
    playCmd->add_option("--choices", play.choices);

    // On a parse error or a request for help this macro returns from main with the parser's exit
    // code, so nothing below runs.
    CLI11_PARSE(cli, argc, argv);

    // A subcommand converts to true when it was named on the command line.
    if (*playCmd) {
        play.assets = assets;
        play.dataDir = playData;
        // Rewarded videos on the bonus screens bring skins too: more ownership to lose.
        play.varyBonus = true;
        return crashcheck::PlayForCheck(play, 3);
    }
    if (*killCmd) {
        // Resolves the link to the path of the running program, which also provides the play
        // command. It throws if the link cannot be resolved.
        crash.self = fs::canonical("/proc/self/exe");
        crash.assets = assets;
        crash.dataDir = crashData;
        crashcheck::CrashReport r = crashcheck::RunCrashCheck(crash, std::cout);
        nlohmann::json j{{"kills", r.kills},           {"restarts", r.restarts},         {"checks", r.checks},
                         {"quietKills", r.quietKills}, {"inFlightKills", r.inFlightKills},
                         {"levelCounter", r.levelsPassed}, {"owned", r.owned},
                         {"failures", r.failures.size()}, {"seconds", r.seconds}};
        // The purchase counts join the summary only in that mode, so a reader of the JSON must not
        // expect these keys from a plain kill run.
        if (crash.purchases)
            j.update({{"purchaseKills", r.purchaseKills},
                      {"purchasesKept", r.purchasesKept},
                      {"purchasesUndone", r.purchasesUndone},
                      {"freeItems", r.freeItems},
                      {"paidNotOwned", r.paidNotOwned},
                      {"finishedAtStart", r.finishedAtStart},
                      {"newPlayers", r.newPlayers}});
        // Without an indent argument dump writes a single line. The summary holds just the number
        // of failures; their texts follow one per line.
        std::cout << j.dump() << std::endl;
        for (const std::string& f : r.failures) std::cout << "failure: " << f << "\n";
        // Too few kills is a failure in itself: 49 done of 50 asked gives exit code 1 even when no
        // check failed.
        return r.failures.empty() && r.kills >= crash.kills ? 0 : 1;
    }
    soak.assets = assets;
    crashcheck::SoakReport r = crashcheck::RunSoak(soak, std::cout);
    // Errors and retried levels are given as counts, stuck levels as a list of names. The memory
    // verdict has its own key, so a failed run shows whether memory was a cause. The rate is 0
    // when no time was measured, which avoids a division by zero; 2000 levels in 400 seconds give
    // 5.
    nlohmann::json j{{"levels", r.levels},       {"played", r.played},       {"purchases", r.purchases},
                     {"videos", r.videos},       {"peakRssEarlyKb", r.hwmEarlyKb}, {"peakRssEndKb", r.hwmEndKb},
                     {"sdkCallsRecordedEarly", r.sdkCallsEarly}, {"sdkCallsRecordedEnd", r.sdkCallsEnd},
                     {"analyticsEventsHeldEarly", r.eventsEarly}, {"analyticsEventsHeldEnd", r.eventsEnd},
                     {"memoryFlat", crashcheck::MemoryFlat(r.hwmEarlyKb, r.hwmEndKb)},
                     {"errors", r.errors.size()}, {"retried", r.retried.size()}, {"stuck", r.stuck}, {"seconds", r.seconds},
                     {"levelsPerSecond", r.seconds > 0 ? r.levels / r.seconds : 0}};
    std::cout << j.dump() << std::endl;
    for (const std::string& e : r.errors) std::cout << "error: " << e << "\n";
    // The wanted count is the same number the run was told to reach, so a run that stopped early
    // exits with 1.
    return r.ok(soak.levels) ? 0 : 1;
}
