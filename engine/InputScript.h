// Input scripts: the player's input written down with its game times, one
// command a line, so that a headless run can be played and replayed exactly.
//
//   at T tap X Y | tap entity NAME | tap node N
//   at T doubletap <the same three targets>
//   at T press <target> [finger K]      at T release <target> [finger K]
//   at T move <target> [finger K]
//   at T pinch <target> from D1 to D2 [over S]
//   at T tilt DEG                       at T shake
//   at T key esc|pause|back
//   at T beat BAR BEAT                  at T segment start|end ID
//   at T social ok | fail MESSAGE | connfail CODE   (the social service's reply)
//   at T type ENTITY TEXT               at T return ENTITY   (a text field)
//
// Bars and beats are counted from 1, as the music clock counts them.
// T is in seconds of frames played (the played clock of TimeManager: the
// unscaled frame length at every frame, whatever the time scale, so a script
// goes on while the game is paused) and never goes below the time of the line
// before it. Blank lines and lines whose first non-blank character is '#' are
// skipped. A line that cannot be used is refused with a DataError
// "<file>:<line>: <what is wrong>".
//
// A tap is a press at T and its release one frame later; a double tap is two
// taps, the second pressed 0.1 s after the first. A move takes the finger
// (pressed or not) to the target. A pinch is two fingers, 0 and 1, pressed at
// T either side of the target, D1 apart along x; they spread (or close) frame
// by frame, one move of each finger a frame, until they are D2 apart S seconds
// later (kPinchTime when no time is given), and both lift a frame after that.
// D1 and D2 are screen units and positive; D2 above D1 zooms in. An entity or node target is
// turned into a screen position when the command is delivered, from where
// that entity or node is then. MESSAGE and TEXT are the rest of the line
// (its words joined by single spaces); a text field named by "type" or
// "return" must exist and be a text field when the line falls due.
#pragma once

#include <string>
#include <vector>

namespace zorv {

class Engine;

struct InputTarget {
    enum class Kind { Point, Entity, Node };
    Kind kind = Kind::Point;
    double x = 0, y = 0;   // Kind::Point
    std::string entity;    // Kind::Entity
    int node = -1;         // Kind::Node
};

struct InputCommand {
    enum class Kind { Tap, DoubleTap, Press, Release, Move, Pinch, Tilt, Shake, Key, Beat, SegmentStart, SegmentEnd,
                      SocialOk, SocialFail, SocialConnFail, Type, Return };
    Kind kind = Kind::Tap;
    double time = 0;
    int line = 0;          // line number in the script, from 1
    InputTarget target;    // Tap, DoubleTap, Press, Release, Move, Pinch (its centre)
    int finger = 0;        // Press, Release, Move (Tap and DoubleTap use finger 0)
    double spreadFrom = 0, spreadTo = 0, over = 0;  // Pinch
    double degrees = 0;    // Tilt
    std::string key;       // Key: "esc", "pause" or "back"
    int bar = 0, beat = 0; // Beat
    int segment = 0;       // SegmentStart, SegmentEnd
    std::string text;      // SocialFail: message; SocialConnFail: code; Type: text; Type, Return: entity in target
};

class InputScript {
public:
    // The interval between the two presses of a double tap, in seconds.
    static constexpr double kDoubleTapGap = 0.1;
    // How long a pinch takes when its line gives no time, in seconds.
    static constexpr double kPinchTime = 0.5;

    InputScript() = default;

    // Parses a script; source names it in error messages.
    static InputScript parse(const std::string& text, const std::string& source);
    // Reads and parses a script file (DataError naming the file when it cannot be read).
    static InputScript load(const std::string& path);

    const std::string& source() const { return source_; }
    const std::vector<InputCommand>& commands() const { return commands_; }

    // Hands every command to the engine: touches, tilt, shake and keys to its
    // input driver, beats and segments to its audio driver, each due at its
    // time. Targets given by entity or node are resolved when they fall due.
    void schedule(Engine& engine) const;

private:
    std::string source_;
    std::vector<InputCommand> commands_;
};

}  // namespace zorv
