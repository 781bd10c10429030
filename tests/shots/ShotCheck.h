// Screenshots checked against reference pictures kept in the repository, so
// a blank, cut-off or wrong screen fails. References are small: each is the
// screenshot averaged over 8×8 blocks, which also makes the comparison blind
// to the odd edge pixel a rasteriser build draws differently.
//   CUPDROP_UPDATE_SHOTS=1   writes the references instead of comparing
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/render/Bitmap.h"

namespace shots {

constexpr int kBlock = 8;
// A block counts as different when a channel's average moved this much...
constexpr int kBlockTolerance = 24;
// ...and the picture when more than this share of its blocks did.
constexpr double kMaxDifferentShare = 0.01;

inline engine::Bitmap Thumbnail(const engine::Bitmap& img) {
    engine::Bitmap t;
    t.width = img.width / kBlock;
    t.height = img.height / kBlock;
    t.rgba.assign(static_cast<size_t>(t.width) * t.height * 4, 255);
    for (int by = 0; by < t.height; ++by)
        for (int bx = 0; bx < t.width; ++bx)
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int y = 0; y < kBlock; ++y)
                    for (int x = 0; x < kBlock; ++x) sum += img.Pixel(bx * kBlock + x, by * kBlock + y)[c];
                t.rgba[(static_cast<size_t>(by) * t.width + bx) * 4 + c] = static_cast<uint8_t>(sum / (kBlock * kBlock));
            }
    return t;
}

inline std::filesystem::path ReferenceFor(const std::string& name) {
    return std::filesystem::path(CUPDROP_SHOT_REFERENCE_DIR) / name;
}

// The screenshot at png against the reference of that name.
inline ::testing::AssertionResult MatchesReference(const std::filesystem::path& png, const std::string& name) {
    std::optional<engine::Bitmap> shot = engine::Bitmap::Load(png.string());
    if (!shot || shot->empty()) return ::testing::AssertionFailure() << png << " is not a picture";
    engine::Bitmap thumb = Thumbnail(*shot);
    std::filesystem::path ref = ReferenceFor(name);
    const char* update = std::getenv("CUPDROP_UPDATE_SHOTS");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(ref.parent_path());
        if (!thumb.SavePng(ref.string())) return ::testing::AssertionFailure() << "cannot write " << ref;
        return ::testing::AssertionSuccess();
    }
    std::optional<engine::Bitmap> want = engine::Bitmap::Load(ref.string());
    if (!want)
        return ::testing::AssertionFailure() << "no reference picture " << ref
                                             << " (CUPDROP_UPDATE_SHOTS=1 writes it from this run)";
    if (want->width != thumb.width || want->height != thumb.height)
        return ::testing::AssertionFailure() << png << " is " << shot->width << "x" << shot->height
                                             << ", its reference is for " << want->width * kBlock << "x"
                                             << want->height * kBlock;
    int different = 0;
    for (size_t i = 0; i < thumb.rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(thumb.rgba[i + c]) - int(want->rgba[i + c])) > kBlockTolerance) {
                ++different;
                break;
            }
    int blocks = thumb.width * thumb.height;
    if (different > blocks * kMaxDifferentShare) {
        std::filesystem::path actual = png;
        actual.replace_extension(".thumb.png");
        thumb.SavePng(actual.string());
        return ::testing::AssertionFailure() << png << " differs from " << ref << " in " << different << " of "
                                             << blocks << " blocks (this run's thumbnail: " << actual << ")";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace shots
