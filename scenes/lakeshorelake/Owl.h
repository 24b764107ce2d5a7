// One of the lake's three owls: it perches, looks round when tapped and, once
// the owl puzzle is solved, flies off along its flight points.
//
//   Perched --tap--> Tapped --"owlTapped" played out--> Perched
//   any --setStateWithName("FlyState", points)--> Fly (stays where it lands)
//
// Perched plays the owl's idle action; Tapped plays "owlTapped" and goes back
// to Perched once the owl's thread has nothing left to play (leaving Tapped
// drops that end hook); Fly empties the spline element "spl" of the shared
// action "owlFly", fills it with the owl's position then the given points in
// order, and plays it (the element carries the owl to the last point). The
// owl's thread is named after its entity, the entity its default subject.
// A tap reaches the state first, then the owl's onClick, where the owl
// puzzle listens: an owl is a PieceObject. When the entity is deleted the
// owl stops.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/runtime/StatefulEntity.h"
#include "game/songmagic/OrderedTapPuzzle.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

class Owl : public PieceObject {
public:
    static constexpr const char* kTappedAction = "owlTapped";
    static constexpr const char* kFlyAction = "owlFly";
    static constexpr const char* kFlyElement = "spl";
    static constexpr const char* kPerched = "PerchedState";
    static constexpr const char* kTapped = "TappedState";
    static constexpr const char* kFly = "FlyState";

    Owl(Runtime& runtime, zorv::Entity& entity, std::string idleAction);
    ~Owl() override;
    Owl(const Owl&) = delete;
    Owl& operator=(const Owl&) = delete;

    void start();
    void stop();

    std::string getName() const override;
    zorv::Slot<void()>* pieceSlot(PieceSlot which) override { return which == PieceSlot::Click ? &onClick : nullptr; }

    void setStateWithName(const std::string& key, const zorv::ScriptArgs& args = {}) {
        machine_.setStateWithName(key, args);
    }
    std::optional<std::string> getStateName() const { return machine_.getStateName(); }
    zorv::CutsceneThread& thread() const { return thread_; }

    zorv::Slot<void()> onClick;

private:
    Runtime& runtime_;
    zorv::Entity& entity_;
    std::string idle_;
    zorv::CutsceneThread& thread_;
    StatefulEntity machine_;
    bool started_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
