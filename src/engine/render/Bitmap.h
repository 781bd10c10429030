// Bitmap: RGBA8 pixels, top row first, read from and written to picture files.
// Screenshots, golden-picture tests and the icon renderer use it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    // The pixel at (x, y), y counted from the top.
    Color At(int x, int y) const;
    const uint8_t* Pixel(int x, int y) const { return rgba.data() + (static_cast<size_t>(y) * width + x) * 4; }

    // PNG, JPEG, ... (what stb_image reads); nullopt when unreadable.
    static std::optional<Bitmap> Load(const std::string& path);
    bool SavePng(const std::string& path) const;
};

}  // namespace engine
