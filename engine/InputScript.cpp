#include "InputScript.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Errors.h"

namespace zorv {

namespace {

// The words of one line and the cursor over them.
class Words {
public:
    Words(const std::string& line, const std::string& source, int lineNo) : source_(source), line_(lineNo) {
        std::istringstream in(line);
        std::string w;
        while (in >> w) words_.push_back(w);
    }

    bool empty() const { return words_.empty(); }
    bool atEnd() const { return pos_ >= words_.size(); }
    const std::string& peek() const { return words_[pos_]; }

    [[noreturn]] void fail(const std::string& what) const {
        throw DataError(source_ + ":" + std::to_string(line_) + ": " + what);
    }

    const std::string& next(const std::string& what) {
        if (atEnd()) fail("missing " + what);
        return words_[pos_++];
    }

    double number(const std::string& what) {
        const std::string& w = next(what);
        double v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            fail(what + " must be a number, not '" + w + "'");
        return v;
    }

    int integer(const std::string& what, int least) {
        const std::string& w = next(what);
        int v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        if (ec != std::errc() || end != w.data() + w.size())
            fail(what + " must be a whole number, not '" + w + "'");
        if (v < least) fail(what + " must be at least " + std::to_string(least) + ", not " + w);
        return v;
    }

    void finish() const {
        if (!atEnd()) fail("unexpected '" + words_[pos_] + "' at the end of the line");
    }

private:
    const std::string& source_;
    int line_;
    std::vector<std::string> words_;
    std::size_t pos_ = 0;
};

InputTarget parseTarget(Words& w) {
    InputTarget t;
    if (w.atEnd()) w.fail("missing target (X Y, entity NAME or node N)");
    if (w.peek() == "entity") {
        w.next("entity");
        t.kind = InputTarget::Kind::Entity;
        t.entity = w.next("entity name");
    } else if (w.peek() == "node") {
        w.next("node");
        t.kind = InputTarget::Kind::Node;
        t.node = w.integer("node", 0);
    } else {
        t.kind = InputTarget::Kind::Point;
        t.x = w.number("X");
        t.y = w.number("Y");
    }
    return t;
}

InputCommand parseLine(Words& w) {
    InputCommand c;
    const std::string& at = w.next("'at'");
    if (at != "at") w.fail("a command starts with 'at T', not '" + at + "'");
    c.time = w.number("time");
    if (c.time < 0) w.fail("time must not be negative");
    const std::string verb = w.next("command");
    using K = InputCommand::Kind;
    if (verb == "tap" || verb == "doubletap") {
        c.kind = verb == "tap" ? K::Tap : K::DoubleTap;
        c.target = parseTarget(w);
    } else if (verb == "press" || verb == "release") {
        c.kind = verb == "press" ? K::Press : K::Release;
        c.target = parseTarget(w);
        if (!w.atEnd()) {
            const std::string& f = w.next("'finger'");
            if (f != "finger") w.fail("expected 'finger K', not '" + f + "'");
            c.finger = w.integer("finger", 0);
        }
    } else if (verb == "tilt") {
        c.kind = K::Tilt;
        c.degrees = w.number("tilt degrees");
    } else if (verb == "shake") {
        c.kind = K::Shake;
    } else if (verb == "key") {
        c.kind = K::Key;
        c.key = w.next("key (esc, pause or back)");
        if (c.key != "esc" && c.key != "pause" && c.key != "back")
            w.fail("unknown key '" + c.key + "' (esc, pause or back)");
    } else if (verb == "beat") {
        c.kind = K::Beat;
        c.bar = w.integer("bar", 0);
        c.beat = w.integer("beat", 0);
    } else if (verb == "segment") {
        const std::string& which = w.next("'start' or 'end'");
        if (which == "start") c.kind = K::SegmentStart;
        else if (which == "end") c.kind = K::SegmentEnd;
        else w.fail("segment takes 'start' or 'end', not '" + which + "'");
        c.segment = w.integer("segment id", 0);
    } else {
        w.fail("unknown command '" + verb + "'");
    }
    w.finish();
    return c;
}

}  // namespace

InputScript InputScript::parse(const std::string& text, const std::string& source) {
    InputScript script;
    script.source_ = source;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Words w(line, source, lineNo);
        if (w.empty() || w.peek().front() == '#') continue;
        InputCommand c = parseLine(w);
        c.line = lineNo;
        if (c.time < last) {
            std::ostringstream msg;
            msg << "time " << c.time << " is before the time of the line before (" << last << ")";
            w.fail(msg.str());
        }
        last = c.time;
        script.commands_.push_back(std::move(c));
    }
    return script;
}

InputScript InputScript::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DataError(path + ": cannot read the input script");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw DataError(path + ": cannot read the input script");
    return parse(text.str(), path);
}

}  // namespace zorv
