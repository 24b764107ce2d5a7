// Value types of the engine: vectors, colours, rectangles.
#pragma once

#include <cmath>
#include <string>

namespace zorv {

// World coordinates: y points up, z orders depth.
struct Vector3 {
    double x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(double x_, double y_, double z_ = 0) : x(x_), y(y_), z(z_) {}

    constexpr Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(double s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(const Vector3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    constexpr bool operator==(const Vector3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Vector3& o) const { return !(*this == o); }

    double magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    // Length in the x-y plane only (depth ignored).
    double magnitude2d() const { return std::sqrt(x * x + y * y); }
    Vector3 normalised() const {
        double m = magnitude();
        return m > 0 ? *this / m : Vector3{};
    }
    double dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }

    // Heading in degrees in the x-y plane: 0 = south (-y), 90 = west (-x),
    // 180 = north (+y), 270 = east (+x). Result in [0, 360).
    double degrees() const;
    // Unit vector for a heading in the same convention.
    static Vector3 fromDegrees(double deg);

    // "(x, y, z)", each number as appendNumber writes it.
    std::string toString() const;
    // Appends the same text to out, in its room while it has enough.
    void appendTo(std::string& out) const;
};

// Appends a number as a stream prints it by default (six significant digits:
// "12", "0.5", "1.33333", "1e+07").
void appendNumber(std::string& out, double v);

inline constexpr Vector3 operator*(double s, const Vector3& v) { return v * s; }

// Red, green, blue, alpha, nominally 0 to 255. Components may exceed the range
// while the game computes with them; they are clamped only when drawn.
struct Colour {
    double r = 255, g = 255, b = 255, a = 255;

    constexpr Colour() = default;
    constexpr Colour(double r_, double g_, double b_, double a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Colour& o) const { return !(*this == o); }
    // The colour as drawn: each component held within 0..255.
    Colour clamped() const;
    std::string toString() const;
};

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
    bool contains(double px, double py) const {
        return px >= x && px <= x + width && py >= y && py <= y + height;
    }
    constexpr bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    // The rectangle grown by dx on the left and right and by dy below and
    // above. A side made negative turns about the centre, so the result
    // always has a width and a height of 0 or more: a point's rectangle
    // extended by (15, -20) is 30 wide and 40 high about the point.
    Rect extend(double dx, double dy) const;
};

}  // namespace zorv
