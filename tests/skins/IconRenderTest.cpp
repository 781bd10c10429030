// The icon renderer's picture arithmetic, without a GL context.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IconRender.h"

using engine::Bitmap;
using engine::Vector3;

namespace {

// Repeats one four-channel colour for each of the w * h pixels, so rgba must hold exactly four
// values for the buffer to match the size.
Bitmap Solid(int w, int h, std::vector<uint8_t> rgba) {
    Bitmap b;
    b.width = w;
    b.height = h;
    for (int i = 0; i < w * h; ++i) b.rgba.insert(b.rgba.end(), rgba.begin(), rgba.end());
    return b;
}

TEST(IconMatte, ReadsCoverageAndColourFromTheTwoBackgrounds) {
    struct Case {
        std::vector<uint8_t> overBlack, overWhite, expected;
    };
    // In the half covered row each channel rises by 128 from black to white, so coverage is 255 -
    // 128 = 127, and red 100 * 255 / 127 gives back about 200.
    const Case cases[] = {
        {{200, 100, 0, 255}, {200, 100, 0, 255}, {200, 100, 0, 255}},    // solid model
        {{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 0}},            // background only
        {{100, 50, 0, 255}, {228, 178, 128, 255}, {200, 100, 0, 127}},   // an edge, half covered
        {{20, 20, 20, 255}, {20, 20, 20, 255}, {20, 20, 20, 255}},       // a dark model stays opaque
    };
    for (const Case& c : cases) {
        Bitmap out = iconrender::Matte(Solid(1, 1, c.overBlack), Solid(1, 1, c.overWhite));
        // One step of slack absorbs the rounding of that division.
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out.rgba[i], c.expected[i], 1) << "channel " << i;
    }
    EXPECT_THROW(iconrender::Matte(Solid(1, 1, {0, 0, 0, 255}), Solid(2, 1, {0, 0, 0, 255})), std::invalid_argument);
}

TEST(IconMatte, DownsamplingKeepsTheColourOfHalfCoveredEdges) {
    Bitmap b = Solid(2, 2, {0, 0, 0, 0});
    // Pixels 0 and 1 are the top row; the bottom row stays transparent black.
    for (int i = 0; i < 2; ++i) b.rgba[i * 4 + 0] = 240, b.rgba[i * 4 + 3] = 255;  // top row red
    Bitmap out = iconrender::Downsample(b, 2);
    ASSERT_EQ(out.width, 1);
    // A plain average of red would be (240 + 240 + 0 + 0) / 4 = 120, so colour has to be weighted
    // by alpha. Alpha itself averages to 127.5, hence the tolerance below.
    EXPECT_EQ(out.rgba[0], 240) << "transparent texels do not darken the edge";
    EXPECT_NEAR(out.rgba[3], 128, 1);
}

TEST(IconFrame, FitsThePointsInsideTheMarginAndCentresThem) {
    // The corners of a wide, shallow box off the origin, seen from the front and turned.
    std::vector<Vector3> pts;
    for (float x : {1.0f, 4.0f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.3f, 0.3f}) pts.push_back({x, y, z});
    for (float yaw : {0.0f, -16.0f, 30.0f}) {
        const float margin = 0.05f;
        iconrender::View v = iconrender::Frame(pts, yaw, 10.0f, 25.0f, margin);
        const engine::Quaternion inv = v.rotation.Inverse();
        // Half the view's extent at depth 1; the same value serves x and y, so the view is taken
        // as square.
        const float t = std::tan(v.fieldOfView * 0.5f * engine::kDeg2Rad);
        float minX = 9, maxX = -9, minY = 9, maxY = -9;
        for (const Vector3& p : pts) {
            Vector3 c = inv * (p - v.position);
            ASSERT_GT(c.z, 0) << "in front of the camera";
            float x = c.x / (c.z * t), y = c.y / (c.z * t);  // -1..1 across the view
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
        // The margin is a share of the full width of 2: 0.05 leaves 0.1 free at each side, a limit
        // of 0.9.
        const float limit = 1 - 2 * margin;
        EXPECT_LE(std::max({-minX, maxX, -minY, maxY}), limit + 1e-3f) << "yaw " << yaw;
        // Only the larger span must reach 1.8; the other may be smaller.
        EXPECT_NEAR(std::max(maxX - minX, maxY - minY), 2 * limit, 0.02f) << "fills the view, yaw " << yaw;
        EXPECT_NEAR(minX + maxX, 0, 0.02f) << "centred, yaw " << yaw;
        EXPECT_NEAR(minY + maxY, 0, 0.02f) << "centred, yaw " << yaw;
    }
}

}  // namespace
