/*
 * Reads script arguments into typed optionals and runs a character's travel as a state. The
 * optional readers ask given() whether there is a value, then check its kind and either convert it
 * or throw through wrongKind(), so callers can tell an absent argument from a wrong one. The
 * travel state owns its director and passes start, stop and node arrivals on to it.
 */
#include "game/characters/CharacterStates.h"

#include <cmath>

#include "engine/Errors.h"
#include "game/hero/TravellerBase.h"

namespace lyrecast {

namespace {

// The pointer leads into args, so it is good only while args lives; the readers below turn a null
// result into nullopt.
const zorv::Value* given(const zorv::ScriptArgs& args, std::size_t index) {
    if (index >= args.size() || args[index].isNil()) return nullptr;
    return &args[index];
}

[[noreturn]] void wrongKind(const zorv::Value& v, std::size_t index, const std::string& what, const char* wanted) {
    throw zorv::GameError(what + ": argument " + std::to_string(index + 1) + " is a " + v.kindName() + ", not " +
                          wanted);
}

int wholeNode(const zorv::Value& v, std::size_t index, const std::string& what) {
    // A number counts as a node only when it equals its floor: 3.0 becomes 3, while 2.5 is refused
    // because its floor is 2.
    if (!v.isNumber() || v.asNumber() != std::floor(v.asNumber())) wrongKind(v, index, what, "a node number");
    return static_cast<int>(v.asNumber());
}

}  // namespace

std::optional<int> optionalNode(const zorv::ScriptArgs& args, std::size_t index, const std::string& what) {
    const zorv::Value* v = given(args, index);
    if (!v) return std::nullopt;
    return wholeNode(*v, index, what);
}

std::optional<std::vector<int>> optionalNodes(const zorv::ScriptArgs& args, std::size_t index,
                                              const std::string& what) {
    const zorv::Value* v = given(args, index);
    if (!v) return std::nullopt;
    if (!v->isTable()) wrongKind(*v, index, what, "a list of nodes");
    std::vector<int> nodes;
    // A bad entry is reported under the position of the whole list, not its own place in it. An
    // empty table gives an empty vector, which is not the same as nullopt.
    for (const zorv::Value& n : v->asTable().list) nodes.push_back(wholeNode(n, index, what));
    return nodes;
}

std::optional<std::string> optionalText(const zorv::ScriptArgs& args, std::size_t index, const std::string& what) {
    const zorv::Value* v = given(args, index);
    if (!v) return std::nullopt;
    if (!v->isString()) wrongKind(*v, index, what, "a text");
    return v->asString();
}

std::optional<bool> optionalFlag(const zorv::ScriptArgs& args, std::size_t index, const std::string& what) {
    const zorv::Value* v = given(args, index);
    if (!v) return std::nullopt;
    if (!v->isBool()) wrongKind(*v, index, what, "a flag");
    return v->asBool();
}

std::optional<double> optionalNumber(const zorv::ScriptArgs& args, std::size_t index, const std::string& what) {
    const zorv::Value* v = given(args, index);
    if (!v) return std::nullopt;
    if (!v->isNumber()) wrongKind(*v, index, what, "a number");
    return v->asNumber();
}

CharacterTravelState::CharacterTravelState(Runtime& runtime, DirectedCharacter character,
                                           zorv::Fn<zorv::Entity*()> heroEntity, InstructionList list,
                                           zorv::CutsceneThread& thread, TravellerBase* traveller,
                                           zorv::Fn<void(int)> recordNode)
    : State("Travel"),
      director_(std::make_unique<TravellerDirector>(runtime, std::move(character), std::move(heroEntity),
                                                    std::move(list), &thread)),
      traveller_(traveller) {
    // recordNode is copied into the handler because the constructor's parameter is gone when
    // arrivals come; it is empty by default, hence the test.
    on<int, int>("onNode", [this, recordNode](int node, int from) {
        director_->onNode(node, from);
        if (recordNode) recordNode(node);
    });
}

void CharacterTravelState::start() { director_->start(); }

void CharacterTravelState::stop(const zorv::ScriptArgs&) {
    if (traveller_) {
        traveller_->unsetRedundantTravelFlag();
        traveller_->cancelTravelAnimation();
    }
    director_->stop();
}

InstructionList instructionsArg(const zorv::ScriptArgs& args, std::size_t index) {
    // Only an index past the end gives the empty list here; a nil that is present goes on to
    // instructionsFromValue.
    return index < args.size() ? instructionsFromValue(args[index]) : InstructionList{};
}

}  // namespace lyrecast
