// The real game, headless, for the toast and reward popup tests: the main
// scene on a copy of the packaged assets (linked, with a few test pictures
// added), a temporary data folder and the automation driver.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/render/Bitmap.h"
#include "screens/ScreenGame.h"

namespace hintreward {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A plain picture of w × h pixels in one colour with a darker border.
inline void WritePicture(const fs::path& file, int w, int h, engine::Color c) {
    engine::Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
            float k = edge ? 0.6f : 1.0f;
            uint8_t* p = b.rgba.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(c.r * k * 255);
            p[1] = static_cast<uint8_t>(c.g * k * 255);
            p[2] = static_cast<uint8_t>(c.b * k * 255);
            p[3] = 255;
        }
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(b.SavePng(file.string())) << file;
}

// Links every packaged entry into dst, going one level deeper into the
// picture folders so that test pictures can sit beside packaged ones.
inline void LinkTree(const fs::path& src, const fs::path& dst, const fs::path& rel = {}) {
    fs::create_directories(dst / rel);
    if (!fs::exists(src / rel)) return;
    for (const auto& e : fs::directory_iterator(src / rel)) {
        fs::path name = rel / e.path().filename();
        bool open = name == "sprite" || name == "Image" || name == "Image/Model";
        if (open && e.is_directory())
            LinkTree(src, dst, name);
        else
            fs::create_symlink(e.path(), dst / name);
    }
}

class HintRewardGame : public screengame::ScreenGame {
protected:
    std::string FolderName() const override { return "hintreward"; }
    uint64_t Seed() const override { return 1; }
    bool WithSimulator() const override { return false; }
    fs::path MakeAssets() override {
        fs::path assets = root_ / "assets";
        LinkTree(CUPDROP_ASSET_DIR, assets);
        // A toast icon, and skin pictures for the items the tests show (only
        // where the packaged pictures are not there yet).
        WritePicture(assets / "sprite/hint_star.png", 64, 48, {1.0f, 0.78f, 0.24f, 1});
        for (const auto& [icon, colour] : {std::pair{"char_1002", engine::Color{0.95f, 0.55f, 0.3f, 1}},
                                           std::pair{"char_1008", engine::Color{0.45f, 0.8f, 0.4f, 1}},
                                           std::pair{"pin_2003", engine::Color{0.4f, 0.6f, 0.95f, 1}}}) {
            fs::path pic = assets / "Image/Model" / (std::string(icon) + ".png");
            if (!fs::exists(pic)) WritePicture(pic, 200, 180, colour);
        }
        return assets;
    }
};

}  // namespace hintreward
