/*
 * Turns a text of timed commands into events for a running engine. parse() reads one command per
 * line through a word cursor and stops with a DataError naming the source and line at the first
 * thing it can't accept; load() does the same for a file. schedule() then puts each command into
 * the input driver's queue at its own time, and nothing happens until the driver delivers it.
 * Targets given as an entity or a node are looked up only at that moment, so a script may name
 * things that don't exist yet when it is scheduled, and a wrong name shows up during delivery
 * rather than while parsing.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <system_error>

#include "Audio.h"
#include "Engine.h"
#include "Entity.h"
#include "Errors.h"
#include "Files.h"
#include "Gadgets.h"
#include "Input.h"
#include "NodeGraph.h"
#include "Scene.h"
#include "Social.h"
#include "Time.h"

namespace zorv {

namespace {

// The words of one line and the cursor over them.
class Words {
public:
    // Splits at any run of whitespace, so indentation and repeated blanks don't matter. The source
    // name is kept by reference and must outlive this object; the line is copied into words and
    // need not.
    Words(const std::string& line, const std::string& source, int lineNo) : source_(source), line_(lineNo) {
        std::istringstream in(line);
        std::string w;
        while (in >> w) words_.push_back(w);
    }

    bool empty() const { return words_.empty(); }
    bool atEnd() const { return pos_ >= words_.size(); }
    // Needs a word to be left: callers check empty() or atEnd() first, as there is no bounds check
    // here.
    const std::string& peek() const { return words_[pos_]; }

    [[noreturn]] void fail(const std::string& what) const {
        throw DataError(source_ + ":" + std::to_string(line_) + ": " + what);
    }

    // The parameter describes what was expected, for the error message only. The returned
    // reference stays good as long as this object does, since the words don't change after
    // construction.
    const std::string& next(const std::string& what) {
        if (atEnd()) fail("missing " + what);
        return words_[pos_++];
    }

    double number(const std::string& what) {
        const std::string& w = next(what);
        double v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // The whole word has to be consumed, so "12px" is refused. from_chars also accepts "inf"
        // and "nan", which is why finiteness is tested: either would upset the later comparisons
        // of times and distances.
        if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v))
            fail(what + " must be a number, not '" + w + "'");
        return v;
    }

    int integer(const std::string& what, int least) {
        const std::string& w = next(what);
        int v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
        // Parsing stops at the first character that is no digit, so "3.5" leaves ".5" over and
        // fails. A value too large for int fails here as well.
        if (ec != std::errc() || end != w.data() + w.size())
            fail(what + " must be a whole number, not '" + w + "'");
        if (v < least) fail(what + " must be at least " + std::to_string(least) + ", not " + w);
        return v;
    }

    // The rest of the line, its words joined by single spaces.
    std::string rest(const std::string& what) {
        if (atEnd()) fail("missing " + what);
        // The original spacing is lost: "a   b" comes out as "a b".
        std::string out;
        while (!atEnd()) out += (out.empty() ? "" : " ") + words_[pos_++];
        return out;
    }

    // Called after a command has taken its words, so surplus ones are refused rather than ignored:
    // "at 1 tap 10 20 finger 1" fails at "finger", because a tap takes no finger.
    void finish() const {
        if (!atEnd()) fail("unexpected '" + words_[pos_] + "' at the end of the line");
    }

private:
    const std::string& source_;
    int line_;
    std::vector<std::string> words_;
    std::size_t pos_ = 0;
};

// The first word decides the form: "entity" and "node" are keywords, and anything else has to be
// the X of a point. An entity name is a single word, so one with a space in it can't be aimed at.
// Whether the entity or node exists is left to resolveTarget().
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

// The optional "finger K" at the end of a touch line.
int parseFinger(Words& w) {
    if (w.atEnd()) return 0;
    const std::string& f = w.next("'finger'");
    if (f != "finger") w.fail("expected 'finger K', not '" + f + "'");
    return w.integer("finger", 0);
}

// "from D1 to D2 [over S]" of a pinch.
void parsePinch(Words& w, InputCommand& c) {
    auto keyword = [&w](const std::string& word, const std::string& form) {
        const std::string& k = w.next("'" + word + "'");
        if (k != word) w.fail("expected '" + form + "', not '" + k + "'");
    };
    auto spread = [&w](const std::string& what) {
        const double d = w.number(what);
        // Zero is refused along with negative values, so the two fingers never start or end on the
        // same spot.
        if (!(d > 0)) w.fail("the pinch's spread must be positive");
        return d;
    };
    keyword("from", "from D");
    c.spreadFrom = spread("spread");
    keyword("to", "to D");
    c.spreadTo = spread("spread");
    // The default holds when the line ends after the second spread; an "over" part replaces it.
    c.over = InputScript::kPinchTime;
    if (w.atEnd()) return;
    keyword("over", "over S");
    c.over = w.number("pinch time");
    if (!(c.over > 0)) w.fail("the pinch time must be positive");
}

// The time and verb come first, then each branch takes just the words its command needs and
// finish() rejects the rest. Fields a command doesn't use keep their defaults. The line number is
// filled in by parse().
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
    } else if (verb == "press" || verb == "release" || verb == "move") {
        c.kind = verb == "press" ? K::Press : verb == "release" ? K::Release : K::Move;
        c.target = parseTarget(w);
        c.finger = parseFinger(w);
    } else if (verb == "pinch") {
        c.kind = K::Pinch;
        c.target = parseTarget(w);
        parsePinch(w, c);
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
        c.bar = w.integer("bar", 1);
        c.beat = w.integer("beat", 1);
    } else if (verb == "segment") {
        const std::string& which = w.next("'start' or 'end'");
        if (which == "start") c.kind = K::SegmentStart;
        else if (which == "end") c.kind = K::SegmentEnd;
        else w.fail("segment takes 'start' or 'end', not '" + which + "'");
        c.segment = w.integer("segment id", 0);
    } else if (verb == "social") {
        const std::string& reply = w.next("reply (ok, fail MESSAGE or connfail CODE)");
        if (reply == "ok") c.kind = K::SocialOk;
        else if (reply == "fail") c.kind = K::SocialFail;
        else if (reply == "connfail") c.kind = K::SocialConnFail;
        else w.fail("social takes 'ok', 'fail MESSAGE' or 'connfail CODE', not '" + reply + "'");
        // Both failures take the whole rest of the line and need at least one word; "ok" takes
        // none, so finish() refuses anything after it.
        if (c.kind != K::SocialOk) c.text = w.rest(c.kind == K::SocialFail ? "failure message" : "error code");
    } else if (verb == "type" || verb == "return") {
        c.kind = verb == "type" ? K::Type : K::Return;
        // The field is named directly, without the word "entity" that parseTarget() would expect.
        c.target.kind = InputTarget::Kind::Entity;
        c.target.entity = w.next("text field entity");
        if (c.kind == K::Type) c.text = w.rest("text to type");
    } else {
        w.fail("unknown command '" + verb + "'");
    }
    w.finish();
    return c;
}

// Where a command's target is on the screen now.
Vector3 resolveTarget(Engine& engine, const InputTarget& t, const std::string& source, int line) {
    InputDriver& input = engine.input();
    // A point is already in screen coordinates and returns before the scene is asked for, so it
    // works with no scene loaded.
    if (t.kind == InputTarget::Kind::Point) return {t.x, t.y, 0};
    const std::string where = source + ":" + std::to_string(line) + ": ";
    Scene* scene = engine.scene();
    if (!scene) throw DataError(where + "no scene is loaded to aim at");
    if (t.kind == InputTarget::Kind::Node) {
        if (!scene->splineMap().has(t.node))
            throw DataError(where + "scene '" + scene->name() + "' has no node " + std::to_string(t.node));
        return input.worldToScreen(scene->splineMap().getPosition(t.node));
    }
    const Entity* e = scene->find(t.entity);
    if (!e) throw DataError(where + "scene '" + scene->name() + "' has no entity '" + t.entity + "'");
    // Aim at the middle of the hit box, where a finger would touch it.
    Vector3 p = e->worldPosition();
    // The box is an offset from the entity's position: at x 100 with a box x of 10 and width 40,
    // the aim is 100 + 10 + 20 = 130. Without a hit box the position itself is the aim.
    if (const auto& box = e->hitBox()) {
        p.x += box->x + box->width / 2;
        p.y += box->y + box->height / 2;
    }
    if (!e->isScreenSpace()) return input.worldToScreen(p);
    // Screen space to screen: invert the driver's screen-to-screen-space map,
    // which is affine in x and y.
    const Vector3 o = input.screenToScreenSpace({0, 0, 0});
    const Vector3 ex = input.screenToScreenSpace({1, 0, 0}) - o;
    const Vector3 ey = input.screenToScreenSpace({0, 1, 0}) - o;
    const double det = ex.x * ey.y - ey.x * ex.y;
    // A map that flattens the screen can't be inverted, and the division below would have no
    // usable result.
    if (det == 0) throw GameError(where + "the screen has no extent to aim at");
    const double dx = p.x - o.x, dy = p.y - o.y;
    return {(dx * ey.y - ey.x * dy) / det, (ex.x * dy - dx * ex.y) / det, 0};
}

// The text field a "type" or "return" line names.
TextField& textFieldOf(Engine& engine, const std::string& name, const std::string& source, int line) {
    const std::string where = source + ":" + std::to_string(line) + ": ";
    Scene* scene = engine.scene();
    if (!scene) throw DataError(where + "no scene is loaded to type in");
    Entity* e = scene->find(name);
    if (!e) throw DataError(where + "scene '" + scene->name() + "' has no entity '" + name + "'");
    auto* field = dynamic_cast<TextField*>(e);
    if (!field) throw DataError(where + "entity '" + name + "' of scene '" + scene->name() + "' is no text field");
    return *field;
}

// A tap: the press now, its release one frame later at the same place.
void tapNow(Engine& engine, int finger, const Vector3& at) {
    InputDriver& input = engine.input();
    input.press(finger, at);
    input.queueRelease(engine.time().getPlayedTimeInSeconds() + engine.time().frameLength(), finger, at);
}

// A pinch about the centre: fingers 0 and 1 pressed now, spread over the
// frames of its time, lifted a frame after the last move.
void pinchNow(Engine& engine, const Vector3& centre, const InputCommand& c) {
    InputDriver& input = engine.input();
    const double frame = engine.time().frameLength();
    const double now = engine.time().getRunningTimeInSeconds();
    auto fingerAt = [centre](int finger, double spread) {
        // The fingers sit level, half the spread to each side: a spread of 100 puts them at -50
        // and +50 from the centre.
        return centre + Vector3{(finger == 0 ? -spread : spread) / 2, 0, 0};
    };
    input.press(0, fingerAt(0, c.spreadFrom));
    input.press(1, fingerAt(1, c.spreadFrom));
    // One move per frame, rounded up: 0.5 seconds at a frame of 0.1 makes 5 moves. The tolerance
    // keeps a quotient that rounding has pushed just above a whole number from adding another.
    // There is at least one move, also for a frame length of zero, which must not be divided by.
    const int moves = frame > 0 ? std::max(1, static_cast<int>(std::ceil(c.over / frame - kTimeTolerance))) : 1;
    for (int k = 1; k <= moves; ++k) {
        // Even steps that end on the final spread: from 100 to 200 in 5 moves gives 120, 140, 160,
        // 180 and 200.
        const double spread = c.spreadFrom + (c.spreadTo - c.spreadFrom) * k / moves;
        input.queueMove(now + k * frame, 0, fingerAt(0, spread));
        input.queueMove(now + k * frame, 1, fingerAt(1, spread));
    }
    input.queueRelease(now + (moves + 1) * frame, 0, fingerAt(0, c.spreadTo));
    input.queueRelease(now + (moves + 1) * frame, 1, fingerAt(1, c.spreadTo));
}

}  // namespace

// Commands are queued in script order, and the driver keeps that order for equal times. The queued
// routines hold copies of the command and source name, so the script may be destroyed afterwards,
// but they point to the engine, which must still exist at delivery. Each call queues the whole
// script again.
void InputScript::schedule(Engine& engine) const {
    InputDriver& input = engine.input();
    using K = InputCommand::Kind;
    for (const InputCommand& c : commands_) {
        Engine* eng = &engine;
        const std::string src = source_;
        switch (c.kind) {
        case K::Tap:
            input.queueCall(c.time, [eng, c, src] { tapNow(*eng, 0, resolveTarget(*eng, c.target, src, c.line)); });
            break;
        case K::DoubleTap:
            // The second tap aims where the first did; it is pressed kDoubleTapGap
            // after the first, and never before the first one's release.
            input.queueCall(c.time, [eng, c, src] {
                const Vector3 at = resolveTarget(*eng, c.target, src, c.line);
                tapNow(*eng, 0, at);
                // This is the time tapNow() has just given the first release. If the second press
                // falls on the same time, the release still goes first because it was queued
                // first.
                const double released = eng->time().getPlayedTimeInSeconds() + eng->time().frameLength();
                eng->input().queueCall(std::max(c.time + kDoubleTapGap, released), [eng, at] { tapNow(*eng, 0, at); });
            });
            break;
        case K::Press:
            input.queueCall(c.time, [eng, c, src] {
                eng->input().press(c.finger, resolveTarget(*eng, c.target, src, c.line));
            });
            break;
        case K::Release:
            input.queueCall(c.time, [eng, c, src] {
                eng->input().release(c.finger, resolveTarget(*eng, c.target, src, c.line));
            });
            break;
        case K::Move:
            input.queueCall(c.time, [eng, c, src] {
                eng->input().move(c.finger, resolveTarget(*eng, c.target, src, c.line));
            });
            break;
        case K::Pinch:
            input.queueCall(c.time, [eng, c, src] { pinchNow(*eng, resolveTarget(*eng, c.target, src, c.line), c); });
            break;
        case K::Tilt:
            // Tilt, shake and keys depend on nothing in the scene, so their values are queued
            // directly rather than through a routine.
            input.queueTilt(c.time, c.degrees);
            break;
        case K::Shake:
            input.queueShake(c.time);
            break;
        case K::Key:
            input.queueKey(c.time, c.key);
            break;
        case K::Beat:
            // Beats, segments and social replies pass through the input queue too, which keeps
            // them in script order with the touches around them.
            input.queueCall(c.time, [eng, bar = c.bar, beat = c.beat] { eng->audio().injectBeat(bar, beat); });
            break;
        case K::SegmentStart:
            input.queueCall(c.time, [eng, id = c.segment] { eng->audio().injectSegmentStart(id); });
            break;
        case K::SegmentEnd:
            input.queueCall(c.time, [eng, id = c.segment] { eng->audio().injectSegmentEnd(id); });
            break;
        case K::SocialOk:
            input.queueCall(c.time, [eng] { eng->social().replySucceeded(); });
            break;
        case K::SocialFail:
            input.queueCall(c.time, [eng, m = c.text] { eng->social().replyFailed(m); });
            break;
        case K::SocialConnFail:
            input.queueCall(c.time, [eng, code = c.text] { eng->social().replyConnectionFailed(code); });
            break;
        case K::Type:
            input.queueCall(c.time, [eng, c, src] { textFieldOf(*eng, c.target.entity, src, c.line).type(c.text); });
            break;
        case K::Return:
            input.queueCall(c.time, [eng, c, src] { textFieldOf(*eng, c.target.entity, src, c.line).pressReturn(); });
            break;
        }
    }
}

// Times may repeat but not go back. Blank lines and lines whose first word begins with "#" are
// skipped yet still counted, so reported line numbers match the text. A "#" further along starts
// no comment: after "shake" it is an unexpected word, and after "type" it is typed.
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
            // A stream prints times briefly, 1.5 rather than the 1.500000 of std::to_string.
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
    std::string text;
    try {
        text = readRegularFile(path);
    } catch (const FileError& e) {
        // A file that can't be read is reported with the same exception type as a malformed
        // script, so a caller needs just one handler for both.
        throw DataError(path + ": cannot read the input script: " + e.reason());
    }
    return parse(text, path);
}

}  // namespace zorv
