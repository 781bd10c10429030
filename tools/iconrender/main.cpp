// iconrender: draws the shop pictures of the skins from their models.
//
//   iconrender [--assets DIR] [--table FILE] [--out DIR] [--size N] [--sheet FILE] [MODEL ...]
//
// Every Type 1 and 2 record of the shop table (default content/tables/ShopData.json)
// names a model (prefab/Model/<Model>.json) and a picture; the picture is
// written to <out>/<Icon>.png (default <assets>/Image/Model/). Naming models
// draws only those. --sheet also writes all the pictures drawn on one page.
// Needs no display: the window is offscreen (SDL_VIDEODRIVER=offscreen).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "IconRender.h"
#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace {

// Hands back 2, the exit code for a wrong call, so main can print the reason and leave in one
// return statement. A null `why` prints the usage text alone.
int Usage(const char* why) {
    if (why) std::fprintf(stderr, "iconrender: %s\n", why);
    std::fprintf(stderr,
                 "usage: iconrender [--assets DIR] [--table FILE] [--out DIR] [--size N] [--sheet FILE] [MODEL ...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    engine::Log::Init(false);
    fs::path assets = CUPDROP_ASSET_DIR;
    fs::path table = fs::path(CUPDROP_TABLE_DIR) / "ShopData.json";
    fs::path out;
    fs::path sheet;
    int size = 256;
    std::set<std::string> only;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Steps `i` onto the word after the option, so the loop won't read that word again as an
        // option or a model name. At the end of the line it gives null and leaves `i` alone.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        // The comma drops Usage's 2: asking for help is no error and exits with 0.
        if (a == "--help" || a == "-h") return Usage(nullptr), 0;
        if (a == "--assets" || a == "--table" || a == "--out" || a == "--size" || a == "--sheet") {
            const char* v = value();
            if (!v) return Usage((a + " needs a value").c_str());
            if (a == "--assets") assets = v;
            if (a == "--table") table = v;
            if (a == "--out") out = v;
            if (a == "--sheet") sheet = v;
            if (a == "--size") {
                char* end = nullptr;
                long n = std::strtol(v, &end, 10);
                // `*end` refuses trailing text such as "256px". An empty word parses as 0 and
                // falls to the lower bound.
                if (!end || *end || n < 16 || n > 2048) return Usage("--size takes a number of pixels from 16 to 2048");
                size = static_cast<int>(n);
            }
        } else if (!a.empty() && a[0] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else {
            only.insert(a);
        }
    }
    // Worked out after the loop, so that --assets counts wherever it stands on the command line.
    if (out.empty()) out = assets / "Image" / "Model";

    std::vector<iconrender::Job> jobs;
    try {
        for (iconrender::Job& j : iconrender::ReadJobs(table))
            if (only.empty() || only.count(j.model)) jobs.push_back(std::move(j));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "iconrender: %s\n", e.what());
        return 1;
    }
    // What stays in `only` matched no job. The set is sorted, so the message names the
    // alphabetically first one, and nothing has been drawn yet.
    for (const iconrender::Job& j : jobs) only.erase(j.model);
    if (!only.empty()) {
        std::fprintf(stderr, "iconrender: %s is not a skin model of %s\n", only.begin()->c_str(), table.c_str());
        return 1;
    }

    iconrender::Renderer renderer({assets, size, 2});
    if (!renderer.ok()) {
        std::fprintf(stderr, "iconrender: no offscreen GL context (try SDL_VIDEODRIVER=offscreen)\n");
        return 1;
    }
    // With an error code the call doesn't throw; a folder that could not be made shows up below as
    // pictures that fail to save.
    std::error_code ec;
    fs::create_directories(out, ec);
    int failed = 0;
    std::vector<engine::Bitmap> drawn;
    for (const iconrender::Job& j : jobs) {
        auto picture = renderer.Draw(j);
        fs::path file = out / (j.icon + ".png");
        // One failed model doesn't stop the others; it is left off the sheet and turns the exit
        // code into 1.
        if (!picture || !picture->SavePng(file.string())) {
            std::fprintf(stderr, "iconrender: %s: no picture written\n", j.model.c_str());
            ++failed;
            continue;
        }
        std::printf("%s\n", file.c_str());
        // Moved only after SavePng has used the pixels, since the contact sheet needs them later.
        drawn.push_back(std::move(*picture));
    }
    if (!sheet.empty() && !drawn.empty()) {
        engine::Bitmap page = iconrender::ContactSheet(drawn, 6, engine::Color::FromHex(0xFFF6E5));
        if (!page.SavePng(sheet.string())) {
            std::fprintf(stderr, "iconrender: cannot write %s\n", sheet.c_str());
            ++failed;
        } else {
            std::printf("%s\n", sheet.c_str());
        }
    }
    return failed ? 1 : 0;
}
