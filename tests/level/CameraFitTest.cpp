// The camera placement behind the level camera: boxes land inside their
// screen rectangles as large as they can be, and off the obstacles.
#include <gtest/gtest.h>

#include "level/CameraFit.h"

namespace {

using engine::Bounds;
using engine::Rect;
using engine::Vector3;

CameraFit::View Portrait(float pitch) {
    return {engine::Quaternion::Euler(pitch, 0, 0), 50, 0.3f, 540, 960};
}

bool Inside(const Rect& r, const Rect& in, float slack = 0.05f) {
    return r.x >= in.x - slack && r.y >= in.y - slack && r.x + r.width <= in.x + in.width + slack &&
           r.y + r.height <= in.y + in.height + slack;
}

struct FitCase {
    const char* name;
    Bounds box;
    Rect region;
    bool byWidth;  // which pair of edges the box should meet
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class CameraFitSolve : public ::testing::TestWithParam<FitCase> {};

// Tight on one axis, centred on the other, for a level camera pitched down
// as the game's is and for a straight one.
TEST_P(CameraFitSolve, MeetsTheLimitingEdgesAndCentresTheOtherAxis) {
    for (float pitch : {0.0f, 12.0f}) {
        CameraFit::View view = Portrait(pitch);
        const FitCase& c = GetParam();
        auto at = CameraFit::Solve(view, {{c.box, c.region}});
        ASSERT_TRUE(at.has_value());
        Rect r = CameraFit::Project(view, *at, c.box);
        EXPECT_TRUE(Inside(r, c.region)) << pitch;
        if (c.byWidth) {
            EXPECT_NEAR(r.width, c.region.width, 0.5f) << pitch;
            // Centred by the camera's position: a pitched view of a deep box
            // leaves the two gaps a little unequal.
            float low = r.y - c.region.y, high = c.region.y + c.region.height - (r.y + r.height);
            EXPECT_NEAR(low, high, 0.1f * (low + high)) << pitch;
        } else {
            EXPECT_NEAR(r.height, c.region.height, 0.5f) << pitch;
            float low = r.x - c.region.x, high = c.region.x + c.region.width - (r.x + r.width);
            EXPECT_NEAR(low, high, 0.1f * (low + high)) << pitch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Level, CameraFitSolve,
    ::testing::Values(FitCase{"wide_level_tall_room", {{-3.4f, -4, -0.5f}, {3.4f, 4, 0.5f}}, {20, 20, 500, 920}, true},
                      FitCase{"tall_level_wide_room", {{-1, -4, -0.5f}, {1, 4, 0.5f}}, {20, 20, 500, 920}, false},
                      FitCase{"off_centre_room", {{-3, -3, -0.5f}, {3, 3, 0.5f}}, {200, 100, 300, 800}, true}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(CameraFit, NoRoomNoFit) {
    CameraFit::View view = Portrait(12);
    Bounds box{{-1, -1, -1}, {1, 1, 1}};
    EXPECT_FALSE(CameraFit::Solve(view, {{box, {100, 100, 0, 300}}}).has_value());
    EXPECT_FALSE(CameraFit::Solve(view, {}).has_value());
    // Two pieces that must show on opposite sides of a gap wider than the
    // screen can hold at any distance.
    Bounds a{{-0.1f, 0, 0}, {0, 1, 0}}, b{{0, 0, 0}, {0.1f, 1, 0}};
    EXPECT_FALSE(CameraFit::Solve(view, {{a, {400, 0, 140, 960}}, {b, {0, 0, 100, 960}}}).has_value());
}

// A piece over the top-left corner moves out of it, below or to the right,
// and the rest of the level stays in the room.
TEST(CameraFit, PiecesLeaveTheCornerButtons) {
    CameraFit::View view = Portrait(12);
    Rect room{20, 20, 500, 920}, corner{0, 640, 200, 320};
    std::vector<Bounds> level = {{{-3.4f, -4, -0.5f}, {3.4f, -3.7f, 0.5f}},  // floor
                                 {{-3.4f, 2.5f, -0.5f}, {-1.5f, 4, 0.5f}},   // container top left
                                 {{1, 0, -0.5f}, {2, 1, 0.5f}}};
    auto plain = CameraFit::Solve(view, {{level[1], room}});
    ASSERT_TRUE(plain.has_value());
    auto at = CameraFit::Fit(view, level, room, {corner});
    ASSERT_TRUE(at.has_value());
    for (const Bounds& b : level) {
        Rect r = CameraFit::Project(view, *at, b);
        EXPECT_TRUE(Inside(r, room));
        engine::Vector2 o = CameraFit::Overlap(r, corner);
        EXPECT_TRUE(o.x <= 0.5f || o.y <= 0.5f) << "still under the corner";
    }
    // A band along the bottom: the level rises above it.
    Rect band{0, 0, 540, 200};
    at = CameraFit::Fit(view, level, room, {band});
    ASSERT_TRUE(at.has_value());
    for (const Bounds& b : level) EXPECT_GE(CameraFit::Project(view, *at, b).y, 199.5f);
}

}  // namespace
