// What the characters' states share.
//
// Arguments: setStateWithName gives them as plain values (as a "setState"
// instruction of a list carries them): a missing or nil argument is "not
// given"; anything of the wrong kind is a GameError naming the state (`what`)
// and the argument's position.
//
// Travel states: directedCharacter(c) is what a TravellerDirector needs of a
// character c with moveToNode, snapToNode, getEntity, cancelTravelAnimation
// and setStateWithName (its setCurrentNode records nothing: the characters
// record their node from the arrivals their states hear); heroEntityOf(hero)
// reads the hero's walker, or nothing without a hero. CharacterTravelState is
// the "Travel" state over a director of its own: it starts the director on
// the list, gives it every arrival (then records the node, when asked to) and,
// as it stops, has the traveller forget its redundant-travel flag and cancel
// its travel animation (when given one) before the director stops.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "engine/Value.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/StatefulEntity.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Runtime;
class TravellerBase;

template <class C>
DirectedCharacter directedCharacter(C& c) {
    DirectedCharacter me;
    me.moveToNode = [&c](int node) { c.moveToNode(node); };
    me.snapToNode = [&c](int node) { c.snapToNode(node); };
    me.getEntity = [&c]() -> zorv::Entity* { return &c.getEntity(); };
    me.setCurrentNode = [](int) {};
    me.cancelTravelAnimation = [&c] { c.cancelTravelAnimation(); };
    me.setStateWithName = [&c](const std::string& key, const zorv::ScriptArgs& args) { c.setStateWithName(key, args); };
    return me;
}

inline zorv::Fn<zorv::Entity*()> heroEntityOf(TravellerRezuze* hero) {
    return [hero]() -> zorv::Entity* { return hero ? &hero->getEntity() : nullptr; };
}

class CharacterTravelState : public State {
public:
    CharacterTravelState(Runtime& runtime, DirectedCharacter character, zorv::Fn<zorv::Entity*()> heroEntity,
                         InstructionList list, zorv::CutsceneThread& thread, TravellerBase* traveller,
                         zorv::Fn<void(int)> recordNode = {});
    void start() override;
    void stop(const zorv::ScriptArgs& args) override;
    TravellerDirector& director() const { return *director_; }

private:
    std::unique_ptr<TravellerDirector> director_;
    TravellerBase* traveller_;
};

// The instruction list at args[index] (an empty list when not given).
InstructionList instructionsArg(const zorv::ScriptArgs& args, std::size_t index);

// A whole node number at args[index].
std::optional<int> optionalNode(const zorv::ScriptArgs& args, std::size_t index, const std::string& what);
// A list of node numbers at args[index].
std::optional<std::vector<int>> optionalNodes(const zorv::ScriptArgs& args, std::size_t index, const std::string& what);
// A text at args[index].
std::optional<std::string> optionalText(const zorv::ScriptArgs& args, std::size_t index, const std::string& what);
// A flag at args[index] (a boolean; nil is not given).
std::optional<bool> optionalFlag(const zorv::ScriptArgs& args, std::size_t index, const std::string& what);
// A number at args[index].
std::optional<double> optionalNumber(const zorv::ScriptArgs& args, std::size_t index, const std::string& what);

}  // namespace lyrecast
