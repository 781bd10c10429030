// cupdrop: the command line.
#include <cstdio>
#include <regex>

#include <CLI/CLI.hpp>

#include "app/GameApp.h"
#include "engine/core/Log.h"

#ifndef CUPDROP_VERSION
#define CUPDROP_VERSION "0.0.0"
#endif

int main(int argc, char** argv) {
    CLI::App cli{"cupdrop: tilt the container, drop the balls into the cups."};
    GameOptions opt;
    std::string window;
    uint64_t seed = 0;
    bool show = false;
    cli.add_flag("--headless", opt.headless, "Run without a window (no drawing, no sound)");
    cli.add_flag("--show", show, "With --script: keep the window and draw every frame");
    cli.add_option("--script", opt.script, "Run an automation script (FILE, or - for standard input); implies --headless");
    cli.add_option("--data-dir", opt.dataDir, "Folder for saved progress (default: $XDG_DATA_HOME/cupdrop)");
    cli.add_option("--assets", opt.assetDir, "Folder of packaged assets");
    auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source (default: random)");
    cli.add_option("--window", window, "Window size WxH (default 540x960)");
    cli.add_option("--scene", opt.scene, "Scene file under the assets (default scenes/main.json)");
    cli.add_option("--run-seconds", opt.runSeconds, "Headless run without a script: seconds of game time");
    cli.add_option("--remote-config", opt.remoteConfig, "Remote configuration JSON for the desktop SDK (default: sdk/remote_config.json)")
        ->check(CLI::ExistingFile);
    cli.add_flag("--no-ads", opt.noAds, "Run as a build without ads (\"includeAD\" false)");
    cli.add_option("--language", opt.language, "Language of the texts: zh (default) or en")
        ->check(CLI::IsMember({"zh", "en"}));
    cli.set_version_flag("--version", std::string("cupdrop ") + CUPDROP_VERSION);
    try {
        cli.parse(argc, argv);
        if (!window.empty()) {
            std::smatch m;
            static const std::regex re(R"((\d{2,5})x(\d{2,5}))");
            if (!std::regex_match(window, m, re)) throw CLI::ValidationError("--window", "expected WxH, e.g. 540x960");
            opt.windowWidth = std::stoi(m[1]);
            opt.windowHeight = std::stoi(m[2]);
        }
    } catch (const CLI::ParseError& e) {
        return cli.exit(e);
    }
    if (*seedOpt) opt.seed = seed;
    // The desktop game talks to the SDK simulator, as a phone talks to the SDK.
    opt.sdkSimulator = true;
    if (!opt.script.empty() && !show) opt.headless = true;

    // Scripts answer on standard output; keep the console log off it.
    engine::Log::Init(!opt.script.empty());
#ifdef __EMSCRIPTEN__
    // The browser runs the frames after main has returned: the game outlives it.
    static GameApp app(opt);
#else
    GameApp app(opt);
#endif
    return app.Run();
}
