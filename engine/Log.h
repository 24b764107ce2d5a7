// The engine's event log: every scene load, log line, sound, music event, text,
// save and achievement is written here as one line
//   <game time, 3 decimals> <channel> <text>
// The log belongs to one Engine; tests read its lines back.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zorv {

// A number as log lines print it: a whole number without decimals, any other
// with up to 3 ("12", "-0.5", "1.333").
std::string logNumber(double v);

// A number with a fixed count of decimals ("%.3f"), never cut however long
// its whole part is.
std::string fixedDecimals(double v, int decimals);

class EventLog {
public:
    struct Line {
        double time;
        std::string channel;
        std::string text;
    };

    // The clock that stamps each line (the engine's game time).
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    // Where lines are echoed as they are written (the runner's stdout); none by default.
    void setSink(std::ostream* out) { out_ = out; }
    // Keep lines in memory (on by default) so tests can read them.
    void setKeep(bool keep) { keep_ = keep; }

    // Writes one line: to the sink, then to the kept lines. With no lines
    // kept it builds no string (the runner's and the benchmarks' frames).
    void write(const std::string& channel, const std::string& text);
    void log(const std::string& text) { write("log", text); }

    const std::vector<Line>& lines() const { return lines_; }
    std::vector<std::string> texts(const std::string& channel) const;
    bool contains(const std::string& channel, const std::string& text) const;
    void clear() { lines_.clear(); }

    static std::string format(const Line& l);

private:
    std::function<double()> clock_;
    std::ostream* out_ = nullptr;
    bool keep_ = true;
    std::vector<Line> lines_;
};

}  // namespace zorv
