// The error hierarchy shared by the engine and the game.
#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

namespace zorv {

// Any error raised by the game or the engine on the game's behalf.
class GameError : public std::runtime_error {
public:
    explicit GameError(const std::string& text) : std::runtime_error(text) {}
};

// An argument check that failed ("assert" in the game's terms).
class AssertionFailure : public GameError {
public:
    explicit AssertionFailure(const std::string& text) : GameError("assertion failed: " + text) {}
};

// A set-up asked the quest manager for an object that is not registered yet;
// the quest manager runs the failed slot again on a later pass. asker() is
// the routine that asked (a scene's starter), set once on the way out by the
// first caller that knows it; empty when the slot asked itself.
class MissingObjectError : public GameError {
public:
    explicit MissingObjectError(const std::string& name)
        : GameError("object not registered: " + name), name_(name) {}
    const std::string& name() const { return name_; }
    const std::string& asker() const { return asker_; }
    void setAsker(const std::string& routine) {
        if (asker_.empty()) asker_ = routine;
    }

private:
    std::string name_;
    std::string asker_;
};

// A routine (package constructor, scene starter, emitter...) looked up by name
// that does not exist.
class MissingRoutineError : public GameError {
public:
    explicit MissingRoutineError(const std::string& name)
        : GameError("attempt to call a missing routine: " + name), name_(name) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// Bad data: a scene or package file, a save file, a configuration file or an
// input script that cannot be used. The message names the file and the entry.
class DataError : public GameError {
public:
    explicit DataError(const std::string& text) : GameError(text) {}
};

inline void check(bool condition, const std::string& what) {
    if (!condition) throw AssertionFailure(what);
}
// As above for a fixed text: no string is built unless the check fails.
inline void check(bool condition, const char* what) {
    if (!condition) throw AssertionFailure(what);
}
// As above with the message made by a routine, called only when the check
// fails, so checks on per-frame paths cost no string: check(ok, [&] { return ...; }).
template <class MakeMessage>
    requires std::is_invocable_r_v<std::string, MakeMessage&>
void check(bool condition, MakeMessage&& what) {
    if (!condition) throw AssertionFailure(what());
}

}  // namespace zorv
