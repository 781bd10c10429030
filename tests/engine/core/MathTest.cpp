/*
 * Tests the engine's rotation, matrix and random-number helpers by the properties they must keep
 * rather than by recorded outputs. Rotations go from angles to a quaternion and back, and a
 * rotated vector is compared with the same rotation done by a matrix. The random tests call
 * InitState before drawing, so a run repeats the same sequence and cannot fail by chance.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Math.h"
#include "engine/core/Random.h"

using namespace engine;

namespace {

struct EulerCase {
    Vector3 euler;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EulerCase.
void PrintTo(const EulerCase& c, std::ostream* os) { *os << c.euler.x << "_" << c.euler.y << "_" << c.euler.z; }

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, QuaternionFromEulerAndBack) {
    Vector3 e = GetParam().euler;
    Quaternion q = Quaternion::Euler(e);
    Quaternion back = Quaternion::Euler(q.EulerAngles());
    // Angles are not compared directly because one orientation has many Euler triples: -30 comes
    // back as 330. The angle between the two quaternions ignores that.
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << "," << e.y << "," << e.z;
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(EulerCase{{0, 0, 0}}, EulerCase{{0, 0, 30}}, EulerCase{{45, 0, 0}},
                                           EulerCase{{0, 270, 0}}, EulerCase{{10, 20, 30}},
                                           EulerCase{{89.9f, 10, 0}}, EulerCase{{90, 45, 0}},
                                           EulerCase{{-30, 200, -75}}));

TEST(Math, EulerOfSimpleRotationsIsReadable) {
    Vector3 e = Quaternion::Euler(0, 0, 30).EulerAngles();
    EXPECT_NEAR(e.z, 30, 1e-3);
    e = Quaternion::Euler(0, 0, -30).EulerAngles();
    EXPECT_NEAR(e.z, 330, 1e-3) << "angles come back in [0, 360)";
}

TEST(Math, RotateVectorAndMatrixAgree) {
    Quaternion q = Quaternion::Euler(10, 20, 30);
    Vector3 v{1, 2, 3};
    Vector3 a = q * v;
    Vector3 b = Matrix4x4::TRS({}, q, Vector3::One()).MultiplyPoint(v);
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
    // Uneven scale makes the inverse undo translation, rotation and three different factors.
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, q, {2, 3, 4});
    Vector3 back = m.Inverse().MultiplyPoint(m.MultiplyPoint(v));
    EXPECT_NEAR(back.x, v.x, 1e-4);
    EXPECT_NEAR(back.y, v.y, 1e-4);
    EXPECT_NEAR(back.z, v.z, 1e-4);
}

TEST(Random, IntegerRangeExcludesMaximumAndCoversTheRest) {
    Random::InitState(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(3, 7);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 7);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    // An empty or reversed range returns its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(-2, -1), -2);
}

TEST(Random, FloatRangeIsInclusiveAndSeedRepeats) {
    Random::InitState(7);
    std::vector<float> first;
    for (int i = 0; i < 100; ++i) {
        float f = Random::Range(0.5f, 1.5f);
        ASSERT_GE(f, 0.5f);
        ASSERT_LE(f, 1.5f);
        first.push_back(f);
    }
    Random::InitState(7);
    // Exact equality is right here, since the same seed must give the same floats.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Random::Range(0.5f, 1.5f), first[i]);
}

}  // namespace
