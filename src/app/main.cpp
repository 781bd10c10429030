// cupdrop: the command line.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>

#include <CLI/CLI.hpp>

#include "app/GameApp.h"
#include "engine/core/CharConv.h"
#include "engine/core/Log.h"

#ifndef CUPDROP_VERSION
// Stands in when the build defines no version; it must stay a string, as --version appends it to
// the program name.
#define CUPDROP_VERSION "0.0.0"
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page says why a game that ended before its first frame did.
static int Ended(int code) {
    // A page that sets no onGameExit hook is left alone; the code is still returned.
    EM_ASM({ if (Module.onGameExit) Module.onGameExit($0); }, code);
    return code;
}
#else
static int Ended(int code) { return code; }
#endif

int main(int argc, char** argv) {
    CLI::App cli{"cupdrop: tilt the container, drop the balls into the cups."};
    GameOptions opt;
    std::string window;
    std::string seed;
    bool show = false;
    cli.add_flag("--headless", opt.headless, "Run without a window (no drawing, no sound)");
    cli.add_flag("--show", show, "With --script: keep the window and draw every frame");
    cli.add_option("--script", opt.script, "Run an automation script (FILE, or - for standard input); implies --headless");
    cli.add_option("--data-dir", opt.dataDir, "Folder for saved progress (default: $XDG_DATA_HOME/cupdrop)");
    cli.add_option("--assets", opt.assetDir, "Folder of packaged assets");
    // Taken as text: the number parser would wrap -1 and cap an overflow without a word.
    cli.add_option("--seed", seed, "Seed of the random source, 0 to 18446744073709551615 (default: random)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                uint64_t v = 0;
                const char* end = text.data() + text.size();
                // from_chars takes no sign or leading blank for an unsigned type and stops at the
                // first other character: "12x" leaves p on the x, and 18446744073709551616 sets ec
                // to out of range. An empty error text tells CLI11 that the value is good.
                auto [p, ec] = std::from_chars(text.data(), end, v);
                if (text.empty() || ec != std::errc() || p != end)
                    return "expected a whole number from 0 to 18446744073709551615";
                return {};
            },
            "UINT64"));
    cli.add_option("--window", window, "Window size WxH (default 540x960)");
    cli.add_option("--scene", opt.scene, "Scene file under the assets (default scenes/main.json)");
    cli.add_option("--run-seconds", opt.runSeconds, "Headless run without a script: seconds of game time (default 10)")
        ->check(CLI::Validator(
            [](std::string& text) -> std::string {
                double v = 0;
                const char* end = text.data() + text.size();
                // The finite test is needed because text such as "inf" can parse as a number. Zero
                // is refused too, although GameOptions uses 0 for the default length; leaving the
                // option out gives that.
                auto [p, ec] = engine::FromChars(text.data(), end, v);
                if (text.empty() || ec != std::errc() || p != end || !std::isfinite(v) || v <= 0)
                    return "expected a number of seconds greater than 0";
                return {};
            },
            "SECONDS"));
    cli.add_option("--remote-config", opt.remoteConfig, "Remote configuration JSON for the desktop SDK (default: sdk/remote_config.json)")
        ->check(CLI::ExistingFile);
    cli.add_flag("--no-ads", opt.noAds, "Run as a build without ads (\"includeAD\" false; the banner still cycles)");
    cli.add_option("--language", opt.language, "Language of the texts: zh (default) or en")
        ->check(CLI::IsMember({"zh", "en"}));
    cli.set_version_flag("--version", std::string("cupdrop ") + CUPDROP_VERSION);
    try {
        cli.parse(argc, argv);
        if (!window.empty()) {
            std::smatch m;
            // Two to five digits a side keep stoi within int, 99999 at most, and regex_match needs
            // the whole text to fit: "540x960" passes, "540x960px" does not.
            static const std::regex re(R"((\d{2,5})x(\d{2,5}))");
            if (!std::regex_match(window, m, re)) throw CLI::ValidationError("--window", "expected WxH, e.g. 540x960");
            opt.windowWidth = std::stoi(m[1]);
            opt.windowHeight = std::stoi(m[2]);
        }
    } catch (const CLI::ParseError& e) {
        // Help and version requests arrive here as exceptions, as bad options do; cli.exit prints
        // the text and gives 0 for those two. The ValidationError above derives from ParseError
        // and so takes the same way out.
        return Ended(cli.exit(e));
    }
    // An empty text means the option was not given and leaves opt.seed unset, whereas "0" is a
    // real seed.
    if (!seed.empty()) {
        uint64_t v = 0;
        std::from_chars(seed.data(), seed.data() + seed.size(), v);  // checked above
        opt.seed = v;
    }
    // The desktop game talks to the SDK simulator, as a phone talks to the SDK.
    opt.sdkSimulator = true;
    if (!opt.script.empty() && !show) opt.headless = true;

    // Scripts answer on standard output; keep the console log off it.
    engine::Log::Init(!opt.script.empty());
#ifdef __EMSCRIPTEN__
    // The browser runs the frames after main has returned: the game outlives it.
    static GameApp app(opt);
#else
    // Built after Log::Init, so its messages already follow that setting, and destroyed once Run
    // has returned.
    GameApp app(opt);
#endif
    return Ended(app.Run());
}
