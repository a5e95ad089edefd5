#pragma once
// Vector helpers of the game core.

#include <cmath>

#include "platform/Math.h"

namespace game {

// The plane a 2D vector lies on inside 3D space.
enum class Plane { XY, XZ, YZ };

struct GeometryUtil {
    // |v| > max, rejecting quickly by the larger axis before comparing squared lengths.
    static bool DistanceIsMoreThen(engine::Vec2 v, float max) {
        if (std::fabs(v.x) > max || std::fabs(v.y) > max) return true;
        return v.SqrLength() > max * max;
    }
    static bool DistanceIsMoreThen(engine::Vec3 v, float max) {
        if (std::fabs(v.x) > max || std::fabs(v.y) > max || std::fabs(v.z) > max) return true;
        return v.SqrLength() > max * max;
    }
    // |v| < max.
    static bool DistanceIsLessThen(engine::Vec2 v, float max) {
        if (std::fabs(v.x) >= max || std::fabs(v.y) >= max) return false;
        return v.SqrLength() < max * max;
    }
    static bool DistanceIsLessThen(engine::Vec3 v, float max) {
        if (std::fabs(v.x) >= max || std::fabs(v.y) >= max || std::fabs(v.z) >= max) return false;
        return v.SqrLength() < max * max;
    }

    // Counter-clockwise rotation by degrees.
    static engine::Vec2 Rotate(engine::Vec2 v, float degrees) {
        float r = degrees * engine::kDeg2Rad, c = std::cos(r), s = std::sin(r);
        return {v.x * c - v.y * s, v.x * s + v.y * c};
    }

    // Angle from the positive x axis in degrees, 0 up to 360; 0 for vectors shorter than 1e-15.
    static float Angle(engine::Vec2 v) {
        double x = v.x, y = v.y;
        if (x * x + y * y < 1e-30) return 0;
        double deg = std::atan2(y, x) * (180.0 / 3.14159265358979323846);
        if (deg < 0) deg += 360;
        float out = static_cast<float>(deg);
        return out >= 360.0f ? 0.0f : out;
    }

    static engine::Vec2 Scale(engine::Vec2 a, engine::Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    static engine::Vec3 Scale(engine::Vec3 a, engine::Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

    // The two components of v on the plane (swapped when asked).
    static engine::Vec2 To2D(engine::Vec3 v, Plane plane = Plane::XY, bool swap = false) {
        engine::Vec2 p = plane == Plane::XY   ? engine::Vec2{v.x, v.y}
                         : plane == Plane::XZ ? engine::Vec2{v.x, v.z}
                                              : engine::Vec2{v.y, v.z};
        return swap ? engine::Vec2{p.y, p.x} : p;
    }
    // The inverse of To2D; the axis off the plane gets `depth`.
    static engine::Vec3 To3D(engine::Vec2 v, Plane plane = Plane::XY, bool swap = false, float depth = 0) {
        if (swap) v = {v.y, v.x};
        switch (plane) {
            case Plane::XY:
                return {v.x, v.y, depth};
            case Plane::XZ:
                return {v.x, depth, v.y};
            case Plane::YZ:
                return {depth, v.x, v.y};
        }
        return {v.x, v.y, depth};
    }
};

}  // namespace game
