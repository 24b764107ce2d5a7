// Instruction lists in the plain-value form the characters' "TravelState"
// takes (TravellerDirector.h gives the items): a number walks to that node, a
// record runs a command. A scene writes a walk such as
//   walk::list({11, walk::state("StandingTalkState", {"DEDARUVA_BEFOREWALL", false, walk::nodes({10})})})
// and hands it over as the state's one argument.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/Value.h"

namespace lyrecast::walk {

// The items in order (nodes as numbers, commands as the records below).
zorv::Value list(std::initializer_list<zorv::Value> items);
// A list of node numbers (for walks and for the states' node arguments).
zorv::Value nodes(std::initializer_list<int> ids);
// "animation": plays the state on the character.
zorv::Value animation(const std::string& state);
// "wait": the seconds before the next item.
zorv::Value wait(double seconds);
// "fade": to the alpha in the command's own time.
zorv::Value fade(double alpha);
// "setState": the character's state by key with its arguments.
zorv::Value state(const std::string& key, std::initializer_list<zorv::Value> args = {});

}  // namespace lyrecast::walk
