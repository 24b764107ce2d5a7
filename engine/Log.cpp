/*
 * Stamps each event with the clock's time, or 0 when no clock is set, and passes it to two
 * independent outlets: an optional stream and a list in memory. The queries scan only that list,
 * oldest line first, so they miss whatever was written while keeping was off. The stream is
 * borrowed and must outlive its use here.
 */
#include "Log.h"

#include <cmath>
#include <cstdio>

namespace zorv {

std::string logNumber(double v) {
    std::string s = fixedDecimals(v, v == std::floor(v) && std::fabs(v) < 1e15 ? 0 : 3);
    // Only text with a point is trimmed, so 120 keeps its zero; -0.0001 goes from "-0.000" to "-0"
    // and ends as "0".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s == "-0" ? "0" : s;
}

std::string fixedDecimals(double v, int decimals) {
    // The first call only measures; the extra byte holds the terminator, which the resize drops.
    const int n = std::snprintf(nullptr, 0, "%.*f", decimals, v);
    if (n <= 0) return {};
    std::string out(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(out.data(), out.size(), "%.*f", decimals, v);
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::string EventLog::format(const Line& l) { return fixedDecimals(l.time, 3) + " " + l.channel + " " + l.text; }

void EventLog::write(const std::string& channel, const std::string& text) {
    const double time = clock_ ? clock_() : 0.0;
    if (out_) {
        // The line of format(), written in its parts: no string is built.
        char stamp[32];
        const int n = std::snprintf(stamp, sizeof stamp, "%.3f", time);
        // A count of 32 or more means the stamp was cut, so the time is formatted again at full
        // length.
        if (n > 0 && static_cast<std::size_t>(n) < sizeof stamp)
            out_->write(stamp, n);
        else
            *out_ << fixedDecimals(time, 3);
        *out_ << ' ' << channel << ' ' << text << '\n';
    }
    if (keep_) lines_.push_back(Line{time, channel, text});
}

std::vector<std::string> EventLog::texts(const std::string& channel) const {
    std::vector<std::string> out;
    for (const auto& l : lines_)
        if (l.channel == channel) out.push_back(l.text);
    return out;
}

bool EventLog::contains(const std::string& channel, const std::string& text) const {
    for (const auto& l : lines_)
        if (l.channel == channel && l.text == text) return true;
    return false;
}

}  // namespace zorv
