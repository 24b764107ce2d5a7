#include "game/quests/StarterTable.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;
using S = std::string;
using K = zorv::Value::Kind;

const char* kindText(K kind) {
    switch (kind) {
        case K::Nil: return "any";
        case K::Bool: return "boolean";
        case K::Number: return "number";
        case K::String: return "string";
        case K::Table: return "table";
    }
    return "?";
}

}  // namespace

// ---- the rows: sorted by scene, then starter (the check holds it so)
const std::vector<StarterRow>& starterRows() {
    static const std::vector<StarterRow> rows = {
        // cabin
        {.scene = "cabin", .starter = "startChoppingDedaruva",
         .signature = starterSignature<void, S, bool, bool>(), .params = {"dialog", "leaveAfterDialog", "chat"},
         .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "cabin", .starter = "startControlsTutorial", .signature = starterSignature<void>(),
         .needs = {"Dedaruva"}},
        {.scene = "cabin", .starter = "startMeetDog", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "cabin", .starter = "startWaitingDog", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        // estate
        {.scene = "estate", .starter = "startCabinMusic", .signature = starterSignature<void>()},
        {.scene = "estate", .starter = "startLeftSittableChair", .signature = starterSignature<void>(),
         .registers = {{"LeftChair", "SitNode"}}},
        {.scene = "estate", .starter = "startRightSittableChair", .signature = starterSignature<void>(),
         .registers = {{"RightChair", "SitNode"}}},
        // lowridgeline
        {.scene = "lowridgeline", .starter = "startChasingGhoul",
         .signature = starterSignature<CB, bool, bool>(), .params = {"useCallback", "forceOffscreen"},
         .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        // lowridgelineback
        {.scene = "lowridgelineback", .starter = "startChasingGhoul", .signature = starterSignature<void>()},
        // mountainmeadow
        {.scene = "mountainmeadow", .starter = "startControlsTutorial", .signature = starterSignature<void>(),
         .needs = {"Vododazuz", "Duvozidi", "GateInterest"}},
        {.scene = "mountainmeadow", .starter = "startDarkFlute", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startDog", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}},
        {.scene = "mountainmeadow", .starter = "startGate", .signature = starterSignature<void, bool, bool>(),
         .params = {"locked", "showTriangle"},
         .registers = {{"Gate", "SimpleLyrecastGate"},
                       {"TriangleInterest", "InterestingObject"},
                       {"GateInterest", "InterestingObject"}}},
        {.scene = "mountainmeadow", .starter = "startIntro", .signature = starterSignature<void>(),
         .registers = {{"Crop", "CropBars"}}},
        {.scene = "mountainmeadow", .starter = "startRockVododazuz", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"Vododazuz", "TravellerVododAzuz"}}},
        // mountainmeadowback
        {.scene = "mountainmeadowback", .starter = "startMoonMagic", .signature = starterSignature<void>(),
         .needs = {"SitNode"}},
        {.scene = "mountainmeadowback", .starter = "startSecretMusic", .signature = starterSignature<void>(),
         .needs = {"SitNode"}},
        // mountainpass
        {.scene = "mountainpass", .starter = "startPostMegatombMusic", .signature = starterSignature<void>()},
        // mountainpassback
        {.scene = "mountainpassback", .starter = "startDragMoveTutorial", .signature = starterSignature<void>()},
        {.scene = "mountainpassback", .starter = "startPostMegatombMusic", .signature = starterSignature<void>()},
        // summithead
        {.scene = "summithead", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        // summittemple1
        {.scene = "summittemple1", .starter = "startChasingGhoul",
         .signature = starterSignature<CB, bool, bool>(), .params = {"useCallback", "forceOffscreen"},
         .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        // summittemple5: the flag keeps the ghoul on scene when false (default true)
        {.scene = "summittemple5", .starter = "startChasingGhoul",
         .signature = starterSignature<CB, bool, bool>(), .params = {"useCallback", "goOffscene"},
         .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        // summittower
        {.scene = "summittower", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        // switchback
        {.scene = "switchback", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        // upslopewoods1
        {.scene = "upslopewoods1", .starter = "startTourDoor", .signature = starterSignature<void>(),
         .registers = {{"Door", "UnlockableDoor"}}},
        {.scene = "upslopewoods1", .starter = "startTourIntro", .signature = starterSignature<CB, int>(),
         .params = {"stage"}, .callbacks = {{"onDoorOpened", {}}, {"onDoorClosed", {}}},
         .registers = {{"Dedaruva", "TravellerDedaruva"}, {"Duvozidi", "TravellerDog"}}, .needs = {"Door"}},
        {.scene = "upslopewoods1", .starter = "startWelcomeNotes", .signature = starterSignature<void>()},
        // upslopewoods2
        // (its onMoveToAmbush is filled by the quests and never raised)
        {.scene = "upslopewoods2", .starter = "startAmbushWolfEncounter", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}, {"onMoveToAmbush", {}}}},
        {.scene = "upslopewoods2", .starter = "startGraveGhost", .signature = starterSignature<CB>(),
         .callbacks = {{"onTalkedToGrave", {}}}, .registers = {{"Grave", "GraveGhost"}}},
        {.scene = "upslopewoods2", .starter = "startPostWolfEncounter", .signature = starterSignature<CB>(),
         .callbacks = {{"onResumeTour", {}}}, .needs = {"AdvSword"}},
        {.scene = "upslopewoods2", .starter = "startResumableTour", .signature = starterSignature<void>()},
        {.scene = "upslopewoods2", .starter = "startTourMusic", .signature = starterSignature<void, bool>(),
         .params = {"postWolf"}},
        {.scene = "upslopewoods2", .starter = "startWindChimes", .signature = starterSignature<void>(),
         .registers = {{"ChimeSound", "ChimeSound"}}},
        {.scene = "upslopewoods2", .starter = "startWindFlag", .signature = starterSignature<void>()},
        {.scene = "upslopewoods2", .starter = "startWolfEncounter", .signature = starterSignature<CB>(),
         .callbacks = {{"onMoveToAmbush", {}}, {"onBattle", {}}},
         .registers = {{"Dedaruva", "TravellerDedaruva"}, {"Duvozidi", "TravellerDog"}, {"Wolf", "TravellerWolf"}}},
        // upslopewoods3
        {.scene = "upslopewoods3", .starter = "startDoor", .signature = starterSignature<void>(),
         .registers = {{"Door", "UnlockableDoor"}}},
        {.scene = "upslopewoods3", .starter = "startOpenDoor", .signature = starterSignature<void>()},
        {.scene = "upslopewoods3", .starter = "startTourDedaruva", .signature = starterSignature<CB>(),
         .callbacks = {{"onExit", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods3", .starter = "startTourDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods3", .starter = "startTourRezuze", .signature = starterSignature<void>(),
         .needs = {"Dedaruva"}},
        {.scene = "upslopewoods3", .starter = "startWaitingTourDedaruva", .signature = starterSignature<CB>(),
         .callbacks = {{"onExit", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        // upslopewoods4
        {.scene = "upslopewoods4", .starter = "setupTourCamera", .signature = starterSignature<CB>(),
         .callbacks = {{"onTour", {}}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods4", .starter = "startExtendableTongue", .signature = starterSignature<CB>(),
         .callbacks = {{"onTongueExtended", {}}}, .needs = {"AdvSword", "Dedaruva", "Duvozidi", "HeadInterest"}},
        {.scene = "upslopewoods4", .starter = "startExtendedTongue", .signature = starterSignature<void>(),
         .needs = {"HeadInterest"}},
        {.scene = "upslopewoods4", .starter = "startGraveGhost", .signature = starterSignature<CB>(),
         .callbacks = {{"onTalkedToGrave", {}}}, .registers = {{"Grave", "GraveGhost"}}},
        // (with hasStory true it asks for Dedaruva, who is set up beside it in every such set-up)
        {.scene = "upslopewoods4", .starter = "startSittableRock", .signature = starterSignature<void, bool>(),
         .params = {"hasStory"}},
        {.scene = "upslopewoods4", .starter = "startTourDedaruva", .signature = starterSignature<void, int>(),
         .params = {"stage"}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods4", .starter = "startTourDuvozidi", .signature = starterSignature<void, int>(),
         .params = {"stage"}, .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods4", .starter = "startTourRezuze", .signature = starterSignature<void>(),
         .needs = {"Dedaruva"}},
        {.scene = "upslopewoods4", .starter = "startWindFlag", .signature = starterSignature<void>()},
    };
    return rows;
}

const StarterRow* findStarterRow(const std::string& scene, const std::string& starter) {
    for (const auto& row : starterRows())
        if (scene == row.scene && starter == row.starter) return &row;
    return nullptr;
}

std::vector<const StarterRow*> starterRowsOf(const std::string& scene) {
    std::vector<const StarterRow*> out;
    for (const auto& row : starterRows())
        if (scene == row.scene) out.push_back(&row);
    return out;
}

std::vector<std::string> starterScenes() {
    std::set<std::string> scenes;
    for (const auto& row : starterRows()) scenes.insert(row.scene);
    return {scenes.begin(), scenes.end()};
}

std::shared_ptr<StarterCallbacks> makeStarterCallbacks(const std::string& scene, const std::string& starter) {
    const StarterRow* row = findStarterRow(scene, starter);
    if (!row) throw zorv::GameError("starter " + scene + "." + starter + " has no row in the starter table");
    if (!row->signature.returnsCallbacks)
        throw zorv::GameError("starter " + scene + "." + starter + " returns no callbacks");
    return std::make_shared<StarterCallbacks>(starter, row->callbacks);
}

// ---- callbacks

StarterCallbacks::StarterCallbacks(std::string starter, std::vector<CallbackSpec> slots)
    : starter_(std::move(starter)) {
    entries_.reserve(slots.size());
    for (auto& spec : slots) entries_.push_back(Entry{std::move(spec), {}});
}

bool StarterCallbacks::has(const std::string& slot) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return slot == e.spec.name; });
}

std::vector<std::string> StarterCallbacks::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries_) out.emplace_back(e.spec.name);
    return out;
}

StarterCallbacks::Entry& StarterCallbacks::entry(const std::string& slot) {
    for (auto& e : entries_)
        if (slot == e.spec.name) return e;
    throw zorv::GameError("starter " + starter_ + " has no callback " + slot);
}

const StarterCallbacks::Entry& StarterCallbacks::entry(const std::string& slot) const {
    return const_cast<StarterCallbacks*>(this)->entry(slot);
}

const std::vector<CallbackParam>& StarterCallbacks::params(const std::string& slot) const {
    return entry(slot).spec.params;
}

void StarterCallbacks::set(const std::string& slot, CallbackRoutine routine) {
    entry(slot).slot = CallbackSlot(std::move(routine));
}

CallbackSlot& StarterCallbacks::slot(const std::string& slot) { return entry(slot).slot; }

void StarterCallbacks::raise(const std::string& slot, const CallbackArgs& args) {
    Entry& e = entry(slot);
    const auto& params = e.spec.params;
    if (args.size() != params.size())
        throw zorv::GameError("callback " + starter_ + "." + slot + " takes " + std::to_string(params.size()) +
                              " arguments, raised with " + std::to_string(args.size()));
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!args[i].isNil() && params[i].kind != K::Nil && args[i].kind() != params[i].kind)
            throw zorv::GameError("callback " + starter_ + "." + slot + ": " + params[i].name + " is a " +
                                  kindText(params[i].kind) + ", raised with a " + args[i].kindName());
    const CallbackSlot held = e.slot;  // a routine may refill its own slot
    held(args);
}

// ---- the check

std::vector<StarterFault> checkStarterTable(const GameRegistry& registry, const std::vector<StarterRow>& rows) {
    std::vector<StarterFault> faults;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StarterRow& row = rows[i];
        auto fault = [&](const std::string& problem) { faults.push_back({row.scene, row.starter, problem}); };
        if (i > 0) {
            const auto prev = std::make_tuple(std::string(rows[i - 1].scene), std::string(rows[i - 1].starter));
            const auto here = std::make_tuple(std::string(row.scene), std::string(row.starter));
            if (here == prev)
                fault("doubled row");
            else if (here < prev)
                fault("row out of order (the table is sorted by scene, then starter)");
        }
        if (row.params.size() != row.signature.arity)
            fault("names " + std::to_string(row.params.size()) + " arguments for " + row.signature.text);
        if (!row.signature.returnsCallbacks && !row.callbacks.empty()) fault("lists callbacks but returns none");
        const SceneDef* scene = registry.scene(row.scene);
        if (!scene) continue;  // the scene is not built yet
        auto it = scene->starters.find(row.starter);
        if (it == scene->starters.end())
            fault("the scene has no such starter");
        else if (!row.signature.matches(it->second))
            fault("registered with another signature than " + row.signature.text);
    }
    return faults;
}

}  // namespace lyrecast
