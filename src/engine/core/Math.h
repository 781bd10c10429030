// Small value types for positions, rotations and colours.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
// Angles are in degrees at the interfaces below and are converted to radians just around the
// trigonometric calls.
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    // Exact comparison of each component, with no tolerance, as in the other types here.
    constexpr bool operator==(const Vector2&) const = default;
    float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;

    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }

    static constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Right × Up gives Forward; swapping the arguments flips the sign.
    static constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vector3 Scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    // t is not clamped: 0 gives a, 1 gives b, and values outside that range extrapolate.
    static Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * t; }
    static float Distance(const Vector3& a, const Vector3& b) { return (a - b).Length(); }
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrLength() const { return x * x + y * y + z * z; }
    Vector3 Normalized() const {
        float l = Length();
        // A vector too short to have a usable direction becomes zero rather than dividing by
        // almost nothing, so the result is not always of unit length.
        return l > 1e-12f ? *this / l : Vector3{};
    }
};

inline constexpr Vector3 operator*(float s, const Vector3& v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    constexpr bool operator==(const Vector4&) const = default;
};

// Linear RGBA, each channel 0..1.
struct Color {
    // The default is opaque white, which leaves a colour unchanged when multiplied by it.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // 0xRRGGBB or 0xRRGGBBAA written as text "#RRGGBB" / "#RRGGBBAA" in content files.
    static constexpr Color FromHex(uint32_t rgb, float alpha = 1.0f) {
        // 0xFF8000 gives r = 1, g = 128 / 255, about 0.502, and b = 0, with alpha taken from the
        // argument.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, alpha};
    }
    static Color Lerp(const Color& a, const Color& b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
};

// A rotation with its vector part in x, y, z and its scalar part in w. Rotating vectors, Slerp and
// the conversion to a matrix expect unit length; q and -q stand for the same rotation, which Slerp
// and Angle take into account.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr bool operator==(const Quaternion&) const = default;

    static constexpr Quaternion Identity() { return {}; }

    // Hamilton product: a * b rotates by b first, then by a, so the order of the factors matters.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y - x * q.z + y * q.w + z * q.x,
                w * q.z + x * q.y - y * q.x + z * q.w, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(u×v) + 2u×(u×v)
        Vector3 u{x, y, z};
        // t holds 2(u×v), shared by both terms of the formula. This is valid for unit quaternions
        // only.
        Vector3 t = Vector3::Cross(u, v) * 2.0f;
        return v + t * w + Vector3::Cross(u, t);
    }
    Quaternion Inverse() const {
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0) return {};
        // Conjugate over squared length, which also inverts quaternions that are not normalized.
        // The zero quaternion has no inverse and gives the identity.
        return {-x / n, -y / n, -z / n, w / n};
    }
    Quaternion Normalized() const {
        float n = std::sqrt(x * x + y * y + z * z + w * w);
        if (n <= 1e-12f) return {};
        return {x / n, y / n, z / n, w / n};
    }
    static float Dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Uses half the angle, as the quaternion acts twice on a vector: 90 degrees about Up gives y
    // and w of about 0.707. The axis may have any length except zero.
    static Quaternion AngleAxis(float degrees, const Vector3& axis) {
        Vector3 n = axis.Normalized();
        float h = degrees * kDeg2Rad * 0.5f;
        float s = std::sin(h);
        return {n.x * s, n.y * s, n.z * s, std::cos(h)};
    }

    // Rotation about Z, then X, then Y (degrees), the usual order for game content.
    static Quaternion Euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, hence Z, X, Y when read from right to left.
        return AngleAxis(ey, Vector3::Up()) * AngleAxis(ex, Vector3::Right()) * AngleAxis(ez, Vector3::Forward());
    }
    static Quaternion Euler(const Vector3& e) { return Euler(e.x, e.y, e.z); }

    // Inverse of Euler(); each angle in [0, 360).
    Vector3 EulerAngles() const {
        Quaternion q = Normalized();
        // Rotation matrix terms for the ZXY order.
        float sinX = 2.0f * (q.w * q.x - q.y * q.z);
        // Rounding can push the sine slightly beyond ±1, where asin would return NaN.
        sinX = std::clamp(sinX, -1.0f, 1.0f);
        float ex, ey, ez;
        // Within about 0.26 degrees of X = ±90, Y and Z turn about the same axis and cannot be
        // told apart. Z is set to 0 and Y takes the whole turn: Euler(90, 30, 10) reads back as
        // about (90, 20, 0).
        if (std::fabs(sinX) > 0.99999f) {
            ex = std::asin(sinX);
            ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
            ez = 0;
        } else {
            ex = std::asin(sinX);
            ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
            ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
        }
        auto wrap = [](float deg) {
            // fmod keeps the sign, so -90 stays negative and becomes 270 on the next line.
            deg = std::fmod(deg, 360.0f);
            if (deg < 0) deg += 360.0f;
            // Values a hair under 360 snap to 0, so rounding noise around zero does not show up as
            // 359.99999.
            if (deg >= 360.0f - 1e-4f) deg = 0;
            return deg;
        };
        return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
    }

    // Turns from a to b at constant angular speed. Both inputs must be of unit length, and t is
    // not clamped.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t) {
        float d = Dot(a, b);
        if (d < 0) {  // shortest path
            // Negating b keeps its rotation but makes the dot product positive, so the path never
            // takes the long way round.
            b = {-b.x, -b.y, -b.z, -b.w};
            d = -d;
        }
        // For nearly equal rotations sin(th) approaches zero and the division below loses
        // precision. A normalized straight blend is almost identical over so small an arc.
        if (d > 0.9995f) {
            Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
            return r.Normalized();
        }
        float th = std::acos(d);
        float s = std::sin(th);
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    }

    static float Angle(const Quaternion& a, const Quaternion& b) {
        // fabs treats q and -q as equal, which keeps the result within 0..180 degrees; min guards
        // acos against rounding above 1.
        float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
        return 2.0f * std::acos(d) * kRad2Deg;
    }
};

// Column-major 4×4 matrix, as GL expects.
struct Matrix4x4 {
    // Starts as the identity, which Ortho, LookAt and the singular case of Inverse depend on.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Elements of a column are adjacent, so (1, 3), the Y translation, is m[13]. Indices are not
    // checked.
    float& operator()(int row, int col) { return m[col * 4 + row]; }
    float operator()(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(const Vector3& t, const Quaternion& r, const Vector3& s);
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
    static Matrix4x4 LookAt(const Vector3& eye, const Vector3& target, const Vector3& up);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(const Vector3& p) const;
    Vector3 MultiplyVector(const Vector3& v) const;
    Vector4 operator*(const Vector4& v) const;
    Matrix4x4 Inverse() const;
};

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// a + b held to the int32 range: a counter stops at its end instead of
// wrapping round to the other sign.
inline constexpr int32_t SaturatingAdd(int32_t a, int64_t b) {
    constexpr int64_t lo = INT32_MIN, hi = INT32_MAX;
    // b beyond twice the range saturates all the same, and a + b cannot overflow.
    b = std::clamp(b, 2 * lo, 2 * hi);
    // The sum is formed in 64 bits and then narrowed: 2000000000 + 500000000 gives 2147483647.
    return static_cast<int32_t>(std::clamp(static_cast<int64_t>(a) + b, lo, hi));
}
// Unclamped, like the vector and colour versions; pass t through Clamp01 where overshoot is
// unwanted.
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger magnitude, but at least 1e-6 so that values near
    // zero can still match. 1000 and 1000.0005 count as equal, 1 and 1.0005 do not.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}

}  // namespace engine
