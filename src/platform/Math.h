/*
 * Does the arithmetic for positions, colours, areas and transforms on small values that are passed
 * by copy and share no state. A Vec2 converts to a Vec3 by itself, while the way back needs xy().
 * Mat3 works on Vec2 alone: TRS() builds a matrix, the product chains two of them, Inverse()
 * undoes one, and RotationDeg() and Scale() read the parts back for drawing.
 */
#pragma once
// Small value types shared by the whole engine: vectors, colours, rectangles, 2D affine matrices.
// World space is y-up; screen space is y-down pixels.

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
// Multiply degrees by this to get radians: 90 becomes about 1.5708.
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // There is no check for zero: as usual for floats, the result is then infinite or NaN.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Compares the components exactly, without tolerance, so results of different calculations may
    // differ by rounding.
    constexpr bool operator==(const Vec2&) const = default;
    constexpr float Dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Saves the square root when lengths are only compared; the other side must then be squared
    // too. {3, 4} gives 25, where Length() gives 5.
    constexpr float SqrLength() const { return x * x + y * y; }
    float Length() const { return std::sqrt(SqrLength()); }
    Vec2 Normalized() const {
        float l = Length();
        // A vector of almost no length has no usable direction and yields zero instead of huge or
        // NaN values. {3, 4} becomes {0.6, 0.8}.
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr Vec2 Zero() { return {0, 0}; }
    static constexpr Vec2 One() { return {1, 1}; }
    static constexpr Vec2 Up() { return {0, 1}; }
    static constexpr Vec2 Right() { return {1, 0}; }
};
constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 can be passed where a Vec3 is expected and lands at z 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
    constexpr float SqrLength() const { return x * x + y * y + z * z; }
    float Length() const { return std::sqrt(SqrLength()); }
    Vec3 Normalized() const {
        float l = Length();
        // Uses the same cut-off as Vec2, with z counted in the length.
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
    static constexpr Vec3 Zero() { return {0, 0, 0}; }
    static constexpr Vec3 One() { return {1, 1, 1}; }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }

// Counts z as well: two points with equal x and y but z 0 and 5 are 5 apart. Pass xy() of both to
// measure in the plane.
inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
// t is not clamped, so values outside 0..1 extrapolate: Lerp(10, 20, 1.5f) is 25. Pass t through
// Clamp01() where that is unwanted.
constexpr float Lerp(float a, float b, float t) { return a + (b - a) * t; }
constexpr Vec2 Lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
constexpr Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
// NaN fails both comparisons and comes back unchanged.
constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Colour with float channels in 0..1 (straight, not premultiplied alpha).
struct Color {
    // The default is opaque white, which leaves another colour unchanged when multiplied with it.
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    // Tints channel by channel, alpha included, so two half-transparent colours give an alpha of
    // 0.25. Nothing is clamped to 0..1.
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    // 0xRRGGBB or 0xRRGGBBAA style construction from bytes.
    static constexpr Color FromBytes(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
        // Dividing by 255 rather than 256 makes the full byte exactly 1.
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    // Transparent black, not transparent white: as alpha is straight, a Lerp from here to White()
    // passes through half-transparent grey.
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
};
constexpr Color Lerp(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// Axis-aligned rectangle: x, y is the minimum corner.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // All four edges belong to the rectangle, so a point on the border shared by two neighbours is
    // in both. A zero size still contains its corner, while a negative width or height contains
    // nothing.
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 Min() const { return {x, y}; }
    // The upper right corner in y-up world space, but the lower right one in y-down screen space.
    constexpr Vec2 Max() const { return {x + w, y + h}; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

// 2D affine transform: [a c tx; b d ty; 0 0 1]. Composes translation, rotation (degrees, CCW) and scale.
struct Mat3 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Mat3 Identity() { return {}; }
    static Mat3 TRS(Vec2 t, float rotDeg, Vec2 s) {
        float r = rotDeg * kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
        // Scales first, then rotates, then moves. TRS({5, 0}, 90, {2, 1}) takes the point {1, 0}
        // to {2, 0}, then {0, 2}, then {5, 2}, apart from rounding.
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    // The right-hand matrix acts first: (m * o).Apply(p) equals m.Apply(o.Apply(p)), so a parent
    // goes on the left of its child.
    Mat3 operator*(const Mat3& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out the translation, for directions and offsets that must not move with the origin.
    Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The factor by which areas grow; negative when the transform mirrors, 0 when it flattens the
    // plane.
    float Determinant() const { return a * d - b * c; }
    Mat3 Inverse() const {
        float det = Determinant();
        // A matrix that flattens the plane cannot be undone. The caller gets the identity, with no
        // other sign of failure.
        if (std::fabs(det) < 1e-12f) return Identity();
        float id = 1.0f / det;
        Mat3 m{d * id, -b * id, -c * id, a * id, 0, 0};
        // Needs the four inverted factors set above. For scale 2 and tx 10, m.a is 0.5 and m.tx is
        // -5, so 16, the image of 3, goes back to 8 - 5 = 3.
        m.tx = -(m.a * tx + m.c * ty);
        m.ty = -(m.b * tx + m.d * ty);
        return m;
    }
    // Decomposition for drawing: rotation of the x axis, and the scale along each axis.
    float RotationDeg() const { return std::atan2(b, a) * kRad2Deg; }
    Vec2 Scale() const {
        float sx = std::sqrt(a * a + b * b);
        float sy = std::sqrt(c * c + d * d);
        // A mirrored matrix does not tell which axis was flipped, so the sign goes to y. A scale
        // of {-1, 1} without rotation reads back as {1, -1} with a half turn, which is the same
        // matrix.
        return {sx, Determinant() < 0 ? -sy : sy};
    }
};

}  // namespace engine
