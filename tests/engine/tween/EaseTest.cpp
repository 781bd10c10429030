/*
 * Checks the easing curves as plain functions of progress, with no tween involved. A table pins
 * each listed curve at its start, middle and end, and a second test ties the In curves to their
 * Out partners, which also covers points between those three.
 */
#include <gtest/gtest.h>

#include "engine/tween/Ease.h"

using namespace engine;

namespace {

// The Back and Elastic curves leave the range 0 to 1 on purpose, so mid may be negative or above
// 1.
struct EaseCase {
    Ease ease;
    float mid;  // value at t = 0.5
};

TEST(Ease, EndpointsAndMidpoints) {
    const EaseCase cases[] = {
        {Ease::Linear, 0.5f},         {Ease::InSine, 0.2928932f},    {Ease::OutSine, 0.7071068f},
        {Ease::InOutSine, 0.5f},      {Ease::InQuad, 0.25f},         {Ease::OutQuad, 0.75f},
        {Ease::InOutQuad, 0.5f},      {Ease::InCubic, 0.125f},       {Ease::OutCubic, 0.875f},
        {Ease::InOutCubic, 0.5f},     {Ease::InQuart, 0.0625f},      {Ease::OutQuart, 0.9375f},
        {Ease::InOutQuart, 0.5f},     {Ease::InQuint, 0.03125f},     {Ease::OutQuint, 0.96875f},
        {Ease::InOutQuint, 0.5f},     {Ease::InExpo, 0.03125f},      {Ease::OutExpo, 0.96875f},
        {Ease::InOutExpo, 0.5f},      {Ease::InCirc, 0.1339746f},    {Ease::OutCirc, 0.8660254f},
        {Ease::InOutCirc, 0.5f},      {Ease::InBack, -0.0876975f},   {Ease::OutBack, 1.0876975f},
        {Ease::InOutBack, 0.5f},      {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f},
        {Ease::InOutElastic, 0.5f},   {Ease::InBounce, 0.234375f},   {Ease::OutBounce, 0.765625f},
        {Ease::InOutBounce, 0.5f},
    };
    for (const EaseCase& c : cases) {
        // Names the curve in any failure, since all cases share the same lines.
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 1), 1, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.mid, 1e-5f);
        // Outside 0..1 the progress is clamped.
        EXPECT_NEAR(EaseValue(c.ease, -1), 0, 1e-5f);
        EXPECT_NEAR(EaseValue(c.ease, 2), 1, 1e-5f);
    }
}

// An In curve is its Out curve turned by half a turn: InQuad(0.3) = 0.09 and 1 - OutQuad(0.7) = 1
// - 0.91 = 0.09.
TEST(Ease, InIsTheMirrorOfOut) {
    const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad},     {Ease::InCubic, Ease::OutCubic},
                                           {Ease::InSine, Ease::OutSine},     {Ease::InBack, Ease::OutBack},
                                           {Ease::InBounce, Ease::OutBounce}, {Ease::InElastic, Ease::OutElastic}};
    for (auto [in, out] : pairs)
        for (float t : {0.1f, 0.3f, 0.7f, 0.9f})
            EXPECT_NEAR(EaseValue(in, t), 1 - EaseValue(out, 1 - t), 1e-5f) << EaseName(in) << " " << t;
}

}  // namespace
