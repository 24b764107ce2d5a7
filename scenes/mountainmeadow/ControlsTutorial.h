// The meadow's controls tutorial: short texts placed in the world that teach
// a new player to double tap (move), hold (move), double tap a talker, look
// at the gate and then follow the guide arrows to the cabin exit.
//
// Stages (kept for the visit):
//   0 double tap to move      1 hold to move      2 talk to the story girl
//   3 the gate                4..9 the way to the cabin, one per guide text
//
// What moves it (the first matching rule of an arrival applies):
//   16 s after start, stage 0     "TIP_TAP_ARROW_RIGHT" by the dog (+(-1, 11, 0))
//   20 s after start, stage 0     -> 1, "TIP_TAP_QUESTION" at node 35
//   arrival, stage 0, not node 9  -> 1, the same text 3 s later if still 1
//   node 35, stage 1              hidden
//   node 48, stage 1              -> 2, "TIP_TAP_ARROW_LEFT_Q" by the girl
//                                    (+(-7, 18, 0)), side "right"
//   node 26, stage 2 or 3         -> 8, "> >" at node 7
//   node 2 / 23 / 43, stage 4/5/6 -> 5/6/7, "> >" at node 24 / 25 / 27
//   node 26, stage 7              hidden
//   node 32, stage 7              -> 8, "> >" at node 7
//   node 7, stage 8               -> 9, "TOUCH_HOLD_ARROW_RIGHT" at node 28
//   the girl's story starts, stage 2 or less    hidden
//   the girl's story ends, stage 2 or less      4 s later, if the stage is
//                                    still 2 or less: -> 3,
//                                    "TIP_TAP_ARROW_LEFT_Q" at "tipTapGate", "right"
//   the gate's story starts, stage 3            hidden
//   the gate's story ends, stage 3              -> 4, "> >" at node 22
// Stage 9's text stays until she leaves by the cabin exit.
//
// The girl's delayed step looks at the stage again when it fires: a hero who
// has gone on to the cabin's way meanwhile keeps her guide (the step is for
// a player still at the girl).
//
// Showing a text (on the thread "tutorial", entity "tutorialText"): a node
// stands for its position raised by 5 in y. An invisible text is set up at
// once; a visible one plays "tutorialOut" first and is set up when that ends.
// Set-up: anchor (1.2, 0.5, 0) for the side "left", (-0.5, 0.5, 0) for
// "right"; position; text (a locale string, except the guide "> >"); then
// "tutorialIn". Hiding plays "tutorialOut" and drops a pending set-up.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class InterestingObject;
class Runtime;
class TravellerDog;
class TravellerRezuze;
class TravellerVododAzuz;

class ControlsTutorial {
public:
    static constexpr const char* kThread = "tutorial";
    static constexpr const char* kText = "tutorialText";
    static constexpr const char* kIn = "tutorialIn";
    static constexpr const char* kOut = "tutorialOut";
    static constexpr const char* kGuide = "> >";
    static constexpr double kDogTextDelay = 16;
    static constexpr double kHoldTextDelay = 20;
    static constexpr double kHoldTextAfterMove = 3;
    static constexpr double kGateTextDelay = 4;

    using Position = std::variant<zorv::Vector3, int>;  // a point or a node

    ControlsTutorial(Runtime& runtime, TravellerRezuze& hero, TravellerDog& dog, TravellerVododAzuz& girl,
                     InterestingObject& gate);
    ControlsTutorial(const ControlsTutorial&) = delete;
    ControlsTutorial& operator=(const ControlsTutorial&) = delete;

    // Hooks the hero's arrivals, both stories and the two opening timers.
    void start();

    int stage() const { return stage_; }
    // The text shown last (its key, or the guide) and where.
    const std::string& shownKey() const { return shownKey_; }
    bool pendingSetUp() const { return pending_.has_value(); }

private:
    struct Text {
        std::string key;
        Position position;
        std::string side;
    };

    void arrived(int node);
    void show(const std::string& key, const Position& position, const std::string& side = "left");
    void hide();
    void setUp(const Text& text);
    void actionEnded(const std::string& action);

    Runtime& runtime_;
    TravellerRezuze& hero_;
    TravellerDog& dog_;
    TravellerVododAzuz& girl_;
    InterestingObject& gate_;
    zorv::Entity& text_;
    zorv::CutsceneThread& thread_;
    int stage_ = 0;
    std::string shownKey_;
    std::optional<Text> pending_;
    zorv::Fn<void()> dogText_, holdText_, holdTextAfterMove_, gateText_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
