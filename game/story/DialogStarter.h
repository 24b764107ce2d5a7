// The dialog starter: decides when a story begins and prepares the hero for
// it. It owns one story overlay (Storyteller) and starts it in one of three
// modes, fixed by what it is given:
//
//   no talker          start() tells the story at once
//   hero and talker    a double tap near the talker (within closeDistance of
//                      the touch plus cursorOffset, x and y only) walks her to
//                      the nearest talk node and the story starts on arrival;
//                      with tapTalker the double tap must land on the talker
//   talker, no hero    a single tap on the talker shows the indicator blip at
//                      the touch, a double tap tells the story (a prop)
//
// A story: onStoryStart may veto it (a single routine returning false; a slot
// of several listeners never vetoes); a starter without a dialog id stops
// there, so it only walks her and tells its owner she arrived. Otherwise the
// overlay starts; with a hero her control is taken and the talk idle turns
// her, one compass step every 0.5 s in ring order, to face the talker (or
// defaultDirection). When the overlay is done she is started again with her
// default idles, the blip fades, and onStoryDone follows onStoryDoneDelay
// seconds later (0: at the next timer pass).
//
// The hero's double-tap walk request is wrapped once, at the first start; the
// wrapper stays in her chain for the scene and passes every request it does
// not claim (all of them while the starter is stopped or gone) to the routine
// it replaced. Talk nodes tie to the one given first.
//
// Scene content (package "DialogStarter"): the entity "DS_TalkIndicator" and
// the actions "DS_talkerBlip" and "DS_talkerBlipOut", played on the thread
// "DS_ThreadIndicator".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/hero/IdleController.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class Storyteller;
class TravelCamera;
class TravellerRezuze;
class TravellerRezuze_Line;

// The ring a turn on the spot steps through from the direction `from` to
// `to`: S, SW, W, NW, N, NE, E, SE when `from` comes first in that ring read
// from "S", else S, SE, E, NE, N, NW, W, SW (also when the two are the same).
const std::vector<std::string>& findShortestTurn(const std::string& from, const std::string& to);

// The talk idle: while the story runs the hero turns on the spot to face the
// target, one step of its ring every 0.5 s from the moment she stands.
class Dialog_RezuzeTalkIdle : public IdleController {
public:
    static constexpr double kStepPeriod = 0.5;
    static constexpr const char* kStanding = "travelstanding";

    Dialog_RezuzeTalkIdle(Runtime& runtime, TravellerRezuze& hero, std::string targetDirection);
    ~Dialog_RezuzeTalkIdle() override;
    Dialog_RezuzeTalkIdle(const Dialog_RezuzeTalkIdle&) = delete;
    Dialog_RezuzeTalkIdle& operator=(const Dialog_RezuzeTalkIdle&) = delete;

    void start(zorv::CutsceneThread& thread) override;
    void stop() override;
    void requestInterrupt(const zorv::Fn<void()>& callback) override { callback(); }
    void onStopped() override;

    const std::string& target() const { return target_; }
    const std::string& shown() const { return shown_; }
    bool turning() const;

protected:
    // The ring to turn through from `from` to the target (findShortestTurn here).
    virtual const std::vector<std::string>& ringFor(const std::string& from) const;

private:
    void step();
    void show(const std::string& direction);

    Runtime& runtime_;
    TravellerRezuze& hero_;
    std::string target_, shown_;
    const std::vector<std::string>* ring_;
    zorv::Fn<void()> step_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// The story overlay's own talk idle: she turns one step every 0.5 s to face
// "N", from the east side (S, SE, E, NE) through the east, from the west side
// (SW, W, NW) through the west.
class ST_RezuzeTalkIdle : public Dialog_RezuzeTalkIdle {
public:
    ST_RezuzeTalkIdle(Runtime& runtime, TravellerRezuze& hero) : Dialog_RezuzeTalkIdle(runtime, hero, "N") {}

protected:
    const std::vector<std::string>& ringFor(const std::string& from) const override;
};

struct DialogStarterSetup {
    std::optional<std::string> dialogId;  // none: a walk-to-the-talker device
    std::string talker;                   // entity name; empty: no talker
    TravelCamera* camera = nullptr;
    TravellerRezuze* hero = nullptr;
    std::string defaultDirection = "N";
    std::vector<int> talkNodes;           // in order of preference for ties
};

class DialogStarter {
public:
    static constexpr const char* kPackage = "DialogStarter";
    static constexpr const char* kIndicator = "DS_TalkIndicator";
    static constexpr const char* kIndicatorThread = "DS_ThreadIndicator";
    static constexpr const char* kBlip = "DS_talkerBlip";
    static constexpr const char* kBlipOut = "DS_talkerBlipOut";
    static constexpr double kTweetDelay = 2;

    // How the hero's interest line marks the talker when she walks there.
    struct LineSettings {
        double scale = 0.3;
        zorv::Vector3 offset{0, 0, -5};
        std::optional<double> duration;
        std::optional<std::string> sound;  // none: the line's own select sound
    };

    // A talker named but missing from the scene is a GameError naming both.
    DialogStarter(Runtime& runtime, DialogStarterSetup setup);
    ~DialogStarter();
    DialogStarter(const DialogStarter&) = delete;
    DialogStarter& operator=(const DialogStarter&) = delete;

    void start();
    void stop();
    void startStory();
    void moveHereAndTalk(TravellerRezuze_Line* line);
    // A starter built without a dialog id keeps showing nothing.
    void setDialog(const std::string& id);
    void setFocusOffset(const zorv::Vector3& offset);

    // The nearest talk node to the position (ties: the first given); -1 for none.
    int chooseTalkNode(const zorv::Vector3& position) const;
    const std::optional<int>& talkNode() const { return talkNode_; }
    const DialogStarterSetup& setup() const { return setup_; }
    bool hasHero() const { return setup_.hero != nullptr; }
    bool hasTalker() const { return !setup_.talker.empty(); }

    std::optional<LineSettings> lineSettings = LineSettings{};
    zorv::Vector3 cursorOffset{0, -12, 0};
    double closeDistance = 24;
    double onStoryDoneDelay = 2;
    bool active = false;
    bool suggestTweet = false;
    bool tapTalker = false;
    bool useAudio = true;
    std::shared_ptr<Storyteller> story;
    zorv::Slot<bool()> onStoryStart;
    zorv::Slot<void()> onStoryDone;

private:
    // What the hero's walk-request wrapper reaches; cleared when the starter goes.
    struct Link {
        DialogStarter* starter = nullptr;
    };

    void arrived(int node, int from);
    bool aimedAtTalker() const;
    void cursorRequest(TravellerRezuze_Line* line, const zorv::Fn<void(TravellerRezuze_Line*)>& previous);
    void talkerTap();
    void storyEnded();
    void hookTalkerTap();
    void unhookTalkerTap();
    zorv::Entity* talkerEntity() const;

    Runtime& runtime_;
    DialogStarterSetup setup_;
    zorv::CutsceneThread& indicatorThread_;
    std::optional<int> talkNode_;
    std::shared_ptr<Link> link_;
    bool wrapped_ = false;
    bool arrivalHooked_ = false;
    bool tapHooked_ = false;
    zorv::Fn<void(int, int)> arrival_;
    zorv::Fn<void()> tap_, ended_, done_, tweet_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "DialogStarter" (DialogStarterSetup).
void registerDialogStarter(GameRegistry& registry);

}  // namespace lyrecast
