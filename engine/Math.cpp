/*
 * Turns vectors into compass headings and back, prints vectors and colours, and normalises colours
 * and rectangles. Headings and their inverse share one convention, so both negate x and y;
 * changing one means changing the other.
 */
#include "Math.h"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <sstream>

namespace zorv {

double Vector3::degrees() const {
    // 0 = south (-y), 90 = west (-x): measured from -y turning towards -x.
    double deg = std::atan2(-x, -y) * 180.0 / std::numbers::pi;
    if (deg < 0) deg += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (deg >= 360.0) deg -= 360.0;
    return deg;
}

Vector3 Vector3::fromDegrees(double deg) {
    double r = deg * std::numbers::pi / 180.0;
    return {-std::sin(r), -std::cos(r), 0};
}

std::string Vector3::toString() const {
    std::string out;
    appendTo(out);
    return out;
}

void Vector3::appendTo(std::string& out) const {
    out += '(';
    appendNumber(out, x);
    out += ", ";
    appendNumber(out, y);
    out += ", ";
    appendNumber(out, z);
    out += ')';
}

void appendNumber(std::string& out, double v) {
    // A stream's default form of a double is printf's "%g".
    char text[32];
    // Six significant digits with sign and exponent always fit in 32 bytes.
    const int n = std::snprintf(text, sizeof text, "%g", v);
    if (n > 0) out.append(text, static_cast<std::size_t>(n));
}

Colour Colour::clamped() const {
    auto c = [](double v) { return std::clamp(v, 0.0, 255.0); };
    return {c(r), c(g), c(b), c(a)};
}

std::string Colour::toString() const {
    std::ostringstream os;
    os << "(" << r << ", " << g << ", " << b << ", " << a << ")";
    return os.str();
}

Rect Rect::extend(double dx, double dy) const {
    Rect r(x - dx, y - dy, width + 2 * dx, height + 2 * dy);
    // The origin moves before the sign flips: a point at y 0 extended by -20 has y 20 and height
    // -40, then y -20 and height 40.
    if (r.width < 0) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0) {
        r.y += r.height;
        r.height = -r.height;
    }
    return r;
}

}  // namespace zorv
