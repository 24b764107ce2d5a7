// The old bones: the thief who runs off with the megatome. One walker of the
// scene, "TOB_oldBones", that walks one instruction list of a
// TravellerDirector and has no state machine.
//
//   construction  a list that begins with a node number loses it: the walker
//                 snaps there and currentNode becomes it (a list that begins
//                 with a command leaves the walker where the scene put it and
//                 currentNode at -1)
//   start()       slow-to-stop off, the director runs the rest of the list,
//                 and the walker's arrivals, direction changes and range
//                 entries and exits come to this object
//   stop()        the director stops, its handlers leave the walker's four
//                 slots (listeners others hooked there stay)
//
// At every arrival the director hears it first, then currentNode becomes the
// node, then onNode(node, from) is raised. So currentNode always names the
// last arrival, and the hero, who follows the old bones on a double tap
// (it is the followed traveller of "TOB_oldBones"), re-aims every 0.5 s at the
// node it last reached. Lock groups added before start() (starters add 3 and
// 4) hold for the whole walk. Direction changes play "OldBonesMegatome" walk
// frames through the traveller base on the thread "TravellerOldBones".
//
// Made with loadObject<TravellerOldBones>("TravellerOldBones", hero, list)
// (locks may then be added before start) or setupObject (started at once).
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/hero/TravellerBase.h"
#include "game/hero/TravellerDirector.h"
#include "game/hero/TravellerRezuze.h"

namespace zorv {
class CutsceneThread;
class Walker;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class TravellerOldBones : public TravellerBase, public FollowedTraveller {
public:
    static constexpr const char* kPackage = "TravellerOldBones";
    static constexpr const char* kEntity = "TOB_oldBones";
    static constexpr const char* kThread = "TravellerOldBones";
    static constexpr const char* kView = "OldBonesMegatome";

    TravellerOldBones(Runtime& runtime, TravellerRezuze& hero, InstructionList instructions);
    ~TravellerOldBones() override;

    void start();
    void stop();
    // A new list, stepped at once (also in the middle of a walk).
    void setInstructions(InstructionList instructions);

    zorv::Walker& getEntity() const override { return walker_; }
    zorv::CutsceneThread& getThread() const { return thread_; }
    void snapToNode(int node);
    void moveToNode(int node);
    void addLock(int group);
    void removeLock(int group);

    int currentNode() const override { return currentNode_; }
    TravellerDirector& director() const { return *director_; }
    bool started() const { return started_; }

    // Raised at every arrival, after currentNode is set.
    zorv::Slot<void(int, int)> onNode;
    // A press on it while started. Listening to its presses is what makes the
    // walker take touches, so the hero's double tap finds it to follow.
    zorv::Slot<void()> onClick;

private:
    void arrived(int node, int from);

    Runtime& runtime_;
    TravellerRezuze& hero_;
    zorv::Walker& walker_;
    zorv::CutsceneThread& thread_;
    std::unique_ptr<TravellerDirector> director_;
    int currentNode_ = -1;
    bool started_ = false;
    zorv::Fn<void(int, int)> arrival_;
    zorv::Fn<void(const std::string&)> direction_;
    zorv::Fn<void(const std::string&, const zorv::Vector3&)> inRange_, outOfRange_;
    zorv::Fn<void()> click_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TravellerOldBones" (TravellerRezuze* hero, InstructionList).
void registerTravellerOldBones(GameRegistry& registry);

}  // namespace lyrecast
