// The hero's drowning in the water temples and the well: she stops, struggles
// on the spot, the ghoul claims her, and 3 s later she is sent to the cabin
// through the defeat routing (RezuzeKiller::fadeToCabin), with the woodcutter
// no longer waiting in the cabin (the opening quest's record "GourdIntro",
// field dedaruvaInCabin, set to false).
//
// drown() works only between start() and stop(); a drowning request while
// one is under way does nothing, so the 3 s wait is never pushed back and the
// fade to the cabin is asked for once.
//
// Scene content: the action "RezuzeDrowner_drown" (package "RezuzeDrowner",
// data/packages/RezuzeDrowner.json), played on the thread "RezuzeDrowner".
#pragma once

#include <memory>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class GameRegistry;
class QuestManager;
class Runtime;
class TravellerRezuze;

class RezuzeDrowner {
public:
    static constexpr const char* kPackage = "RezuzeDrowner";
    static constexpr const char* kThread = "RezuzeDrowner";
    static constexpr const char* kAction = "RezuzeDrowner_drown";
    static constexpr const char* kClaimedSound = "QOV/Ghoul/ghoulClaimed";
    static constexpr const char* kQuest = "GourdIntro";
    static constexpr const char* kQuestField = "dedaruvaInCabin";
    static constexpr double kFadeDelay = 3;

    RezuzeDrowner(Runtime& runtime, TravellerRezuze& hero, QuestManager& quests);
    ~RezuzeDrowner();
    RezuzeDrowner(const RezuzeDrowner&) = delete;
    RezuzeDrowner& operator=(const RezuzeDrowner&) = delete;

    void start() { active = true; }
    void stop() { active = false; }
    void drown();

    bool drowning() const { return drowning_; }
    bool active = false;

private:
    void toCabin();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    QuestManager& quests_;
    zorv::CutsceneThread* thread_;
    bool drowning_ = false;
    zorv::Fn<void()> fadeTimer_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers the package "RezuzeDrowner"; its constructor takes
// (TravellerRezuze*, QuestManager*), neither null.
void registerRezuzeDrowner(GameRegistry& registry);

}  // namespace lyrecast
