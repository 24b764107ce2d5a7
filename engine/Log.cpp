#include "Log.h"

#include <cmath>
#include <cstdio>

namespace zorv {

std::string logNumber(double v) {
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%.0f", v);
    } else {
        std::snprintf(buf, sizeof buf, "%.3f", v);
        std::string s = buf;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        return s;
    }
    std::string s = buf;
    return s == "-0" ? "0" : s;
}

std::string EventLog::format(const Line& l) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", l.time);
    return std::string(buf) + " " + l.channel + " " + l.text;
}

void EventLog::write(const std::string& channel, const std::string& text) {
    Line l{clock_ ? clock_() : 0.0, channel, text};
    if (out_) *out_ << format(l) << '\n';
    if (keep_) lines_.push_back(std::move(l));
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
