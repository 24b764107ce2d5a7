/*
 * Describes the starters of the game's scenes in one table and builds, from its rows, the callback
 * objects that some of them hand back. A caller asks for an object by scene and starter, the row
 * supplies the callback names and argument kinds, quests fill the slots through set, and the
 * starter raises them by name, with the arguments checked before the routine runs. The rows are
 * shared, constant data, while each callback object holds its own slots. A separate check compares
 * rows with the scenes in a registry and returns the mismatches as a list, so the table and the
 * registered starters can be kept in step.
 */
#include "game/quests/StarterTable.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;
using S = std::string;
using K = zorv::Value::Kind;

// Gives the word for a parameter's declared kind in the error text of raise. The kind of the value
// that was actually passed gets its word from the value's own kindName, so the two halves of that
// message come from different places; keep the words here in line with it when a kind is added.
const char* kindText(K kind) {
    // The switch has no default on purpose of upkeep: a compiler that warns about unhandled
    // enumerators can then point here when Kind gains a new one. A default would silence that and
    // leave the new kind with a meaningless word in the messages.
    switch (kind) {
        // Nil as a declared kind means that the parameter takes a value of whatever kind, not that
        // it must be nil, hence "any". The test in raise follows the same reading and skips the
        // comparison for such a parameter.
        case K::Nil: return "any";
        case K::Bool: return "boolean";
        case K::Number: return "number";
        case K::String: return "string";
        case K::Table: return "table";
    }
    // Reached only by a kind with no case above. Without this return the function would run off
    // its end, which is undefined behaviour for a function that returns a value.
    return "?";
}

}  // namespace

// ---- the rows: sorted by scene, then starter (the check holds it so)
const std::vector<StarterRow>& starterRows() {
    // Designated initializers must follow the field order of StarterRow: scene, starter,
    // signature, params, callbacks, registers, needs. A field may be left out but not moved. In
    // the signature the first type is the result, CB for a starter that returns callbacks and void
    // otherwise; the types after it are the arguments, and params names them one for one. A
    // registers entry pairs a name with a type, so the same type can appear under two names: the
    // cabin has a TravellerDog as "Dog" in one set-up and as "Duvozidi" in another. Spelling also
    // varies by scene, as in VododAzuz and Vododazuz.
    static const std::vector<StarterRow> rows = {
        // amphitheatre
        {.scene = "amphitheatre", .starter = "startConcertIntro", .signature = starterSignature<void>()},
        {.scene = "amphitheatre", .starter = "startConcertMusic", .signature = starterSignature<void>()},
        {.scene = "amphitheatre", .starter = "startTalkablePeople", .signature = starterSignature<void>()},
        // archetype
        {.scene = "archetype", .starter = "startGameIntro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startGhoulIntro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startGhoulOutro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startGourdIntro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startGourdOutro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startMegatomeOutro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startTrifectaIntro", .signature = starterSignature<void>()},
        {.scene = "archetype", .starter = "startTrifectaOutro", .signature = starterSignature<void>()},
        // brisklywalking
        {.scene = "brisklywalking", .starter = "startBelieve", .signature = starterSignature<void>()},
        {.scene = "brisklywalking", .starter = "startBlueTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "brisklywalking", .starter = "startBrightMoonDog", .signature = starterSignature<void>()},
        {.scene = "brisklywalking", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "brisklywalking", .starter = "startGoldMasterRecover", .signature = starterSignature<void>()},
        {.scene = "brisklywalking", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "brisklywalking", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "brisklywalking", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "brisklywalking", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "brisklywalking", .starter = "startRunningBoor", .signature = starterSignature<void>(),
         .registers = {{"Boor", "TravellerBoor"}}},
        {.scene = "brisklywalking", .starter = "startShoreExit", .signature = starterSignature<void>(),
         .needs = {"ShoreNode"}},
        // cabin
        {.scene = "cabin", .starter = "startCabinDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Dog", "TravellerDog"}}},
        {.scene = "cabin", .starter = "startCabinMusic", .signature = starterSignature<CB, bool>(),
         .params = {"exitingFromCabin"}, .callbacks = {{"onEnterCabin", {}}}},
        {.scene = "cabin", .starter = "startChoppingDedaruva",
         .signature = starterSignature<void, S, bool, bool>(), .params = {"dialog", "leaveAfterDialog", "chat"},
         .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "cabin", .starter = "startClimbOutRezuze", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startControlsTutorial", .signature = starterSignature<void>(),
         .needs = {"Dedaruva"}},
        {.scene = "cabin", .starter = "startDarkFlute2", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startFiveGourdSky", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "cabin", .starter = "startKeyDog", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startLeadGateDog", .signature = starterSignature<void, int>(),
         .params = {"state"}},
        {.scene = "cabin", .starter = "startLyrecastTutorial", .signature = starterSignature<CB>(),
         .callbacks = {{"onOpenMegatome", {}}}, .needs = {"Gourd"}},
        {.scene = "cabin", .starter = "startMeetDog", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "cabin", .starter = "startMegatomeDedaruva", .signature = starterSignature<void>(),
         .registers = {{"Dedaruva", "TravellerDedaruva"}}, .needs = {"CabinSign"}},
        {.scene = "cabin", .starter = "startMegatomeDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}},
        {.scene = "cabin", .starter = "startMegatomeTutorial", .signature = starterSignature<CB>(),
         .callbacks = {{"onOpenMegatome", {}}}},
        {.scene = "cabin", .starter = "startMushroomUnwellWell", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startNonInteractiveTadpoles", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startPuzzleFetchDog", .signature = starterSignature<void, int>(),
         .params = {"state"}},
        {.scene = "cabin", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "cabin", .starter = "startReturnMegatomeMusic", .signature = starterSignature<void>()},
        // (notice has no effect)
        {.scene = "cabin", .starter = "startRockVododAzuz", .signature = starterSignature<void, S, bool>(),
         .params = {"dialog", "notice"}, .registers = {{"VododAzuz", "TravellerVododAzuz"}}},
        {.scene = "cabin", .starter = "startSheep", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startSomeSheep", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startStorm", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}, {"Storm", "Storm"}}},
        {.scene = "cabin", .starter = "startTriangleAmbiance", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startTrigonGroveThoughts", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startTutorialDuvozidi", .signature = starterSignature<void>(),
         .needs = {"Gourd"}},
        // (isSick has no effect here)
        {.scene = "cabin", .starter = "startUnwellWell", .signature = starterSignature<void, bool>(),
         .params = {"isSick"}},
        {.scene = "cabin", .starter = "startUpslope1Duvozidi", .signature = starterSignature<void>()},
        {.scene = "cabin", .starter = "startWaitingDog", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "cabin", .starter = "startWellDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Dog", "TravellerDog"}}},
        {.scene = "cabin", .starter = "startWellVododAzuz", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"VododAzuz", "TravellerVododAzuz"}}},
        // comicszone
        {.scene = "comicszone", .starter = "startExitButton", .signature = starterSignature<void>(),
         .needs = {"ExitButton"}},
        // credits (the base quest's)
        {.scene = "credits", .starter = "startCredits", .signature = starterSignature<void>()},
        // estate
        {.scene = "estate", .starter = "startCabinMusic", .signature = starterSignature<void>()},
        {.scene = "estate", .starter = "startDreamCutscene", .signature = starterSignature<void, S>(),
         .params = {"targetScene"}},
        {.scene = "estate", .starter = "startLeftDedaruvaChair", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "estate", .starter = "startLeftSittableChair", .signature = starterSignature<void>(),
         .registers = {{"LeftChair", "SitNode"}}},
        {.scene = "estate", .starter = "startLeftSittableDreamChair", .signature = starterSignature<CB>(),
         .callbacks = {{"onDream", {}}}, .registers = {{"LeftChair", "SitNode"}},
         .needs = {"RecordInterest", "HearthInterest"}},
        {.scene = "estate", .starter = "startLostKeyDedaruva", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "estate", .starter = "startMegatomeExit", .signature = starterSignature<void>()},
        {.scene = "estate", .starter = "startRightChairVododAzuz", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"VododAzuz", "TravellerVododAzuz"}}},
        {.scene = "estate", .starter = "startRightSittableChair", .signature = starterSignature<void>(),
         .registers = {{"RightChair", "SitNode"}}},
        // (it also asks for Dedaruva, but only when getDedaruva is true; the
        // after-trigon dream chair passes false, so the need is not the row's)
        {.scene = "estate", .starter = "startRightSittableDreamChair", .signature = starterSignature<CB, bool, bool>(),
         .params = {"doConversation", "getDedaruva"}, .callbacks = {{"onDream", {}}},
         .registers = {{"RightChair", "SitNode"}}, .needs = {"RecordInterest", "HearthInterest"}},
        {.scene = "estate", .starter = "startSittingDog", .signature = starterSignature<void>(),
         .registers = {{"Dog", "TravellerDog"}}},
        {.scene = "estate", .starter = "startUnconsciousRezuze", .signature = starterSignature<void>()},
        {.scene = "estate", .starter = "startUnsettledMoodStop", .signature = starterSignature<void>()},
        // (it asks for the chair of its side, and for Dedaruva with useDedaruva, set up beside it)
        {.scene = "estate", .starter = "startWakingRezuze",
         .signature = starterSignature<void, bool, bool, bool, bool>(),
         .params = {"useDedaruva", "dedaruvaCheer", "forceTalk", "left"}},
        // homecoming
        {.scene = "homecoming", .starter = "startBlueTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "homecoming", .starter = "startBrightMoonDog", .signature = starterSignature<void>()},
        {.scene = "homecoming", .starter = "startClimbOutRezuze", .signature = starterSignature<void>()},
        {.scene = "homecoming", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "homecoming", .starter = "startInviterBoor", .signature = starterSignature<CB, int>(),
         .params = {"initialStage"}, .callbacks = {{"onBoorMoved", {}}}},
        {.scene = "homecoming", .starter = "startLockedDoor", .signature = starterSignature<void>(),
         .needs = {"Door"}},
        {.scene = "homecoming", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}, .needs = {"Door"}},
        // (the homecoming's rain registers nothing)
        {.scene = "homecoming", .starter = "startRain", .signature = starterSignature<void>()},
        {.scene = "homecoming", .starter = "startUnwellWell", .signature = starterSignature<void, bool, bool>(),
         .params = {"isSick", "canJumpIn"}},
        // hugetree
        {.scene = "hugetree", .starter = "interactStart", .signature = starterSignature<void>()},
        {.scene = "hugetree", .starter = "introStart", .signature = starterSignature<void>(),
         .registers = {{"Boor", "TravellerBoor"}}},
        {.scene = "hugetree", .starter = "startBlueTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "hugetree", .starter = "startBrightMoonDog", .signature = starterSignature<void>()},
        {.scene = "hugetree", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "hugetree", .starter = "startGoldMasterDefeat", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}}},
        {.scene = "hugetree", .starter = "startGoldMasterPuzzle", .signature = starterSignature<CB>(),
         .callbacks = {{"onRevealed", {}}, {"onBattle", {}}}},
        {.scene = "hugetree", .starter = "startGoldMasterRecover", .signature = starterSignature<CB>()},
        {.scene = "hugetree", .starter = "startGoldMasterVictory", .signature = starterSignature<CB>()},
        {.scene = "hugetree", .starter = "startGourdExodus", .signature = starterSignature<void>()},
        {.scene = "hugetree", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "hugetree", .starter = "startInviterBoor", .signature = starterSignature<void>()},
        {.scene = "hugetree", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "hugetree", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "hugetree", .starter = "startPostGoldMaster", .signature = starterSignature<CB>()},
        {.scene = "hugetree", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        // islandcave
        {.scene = "islandcave", .starter = "startGoldMasterDefeat", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}}},
        {.scene = "islandcave", .starter = "startGoldMasterPuzzle", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}}},
        {.scene = "islandcave", .starter = "startGoldMasterVictory", .signature = starterSignature<CB>()},
        {.scene = "islandcave", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        // lakecrosspedestal
        {.scene = "lakecrosspedestal", .starter = "startGoldMasterPuzzle", .signature = starterSignature<CB>()},
        {.scene = "lakecrosspedestal", .starter = "startGourdExodus", .signature = starterSignature<void>()},
        {.scene = "lakecrosspedestal", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "lakecrosspedestal", .starter = "startPostGoldMaster", .signature = starterSignature<void>()},
        {.scene = "lakecrosspedestal", .starter = "startPreGoldMasterPuzzle", .signature = starterSignature<void>()},
        // lakeshorebunnystraightaway
        {.scene = "lakeshorebunnystraightaway", .starter = "startBlueTrigonAmbiance",
         .signature = starterSignature<void>()},
        {.scene = "lakeshorebunnystraightaway", .starter = "startGhoulHaunting",
         .signature = starterSignature<void>(), .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "lakeshorebunnystraightaway", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "lakeshorebunnystraightaway", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "lakeshorebunnystraightaway", .starter = "startPinkTrigonAmbiance",
         .signature = starterSignature<void>()},
        {.scene = "lakeshorebunnystraightaway", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "lakeshorebunnystraightaway", .starter = "startRunningBoor", .signature = starterSignature<void>(),
         .registers = {{"Boor", "TravellerBoor"}}},
        // lakeshorelake
        {.scene = "lakeshorelake", .starter = "startBelieve", .signature = starterSignature<CB>(),
         .callbacks = {{"onBelieve", {}}}, .needs = {"ShoreNode"}},
        {.scene = "lakeshorelake", .starter = "startBlueTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "lakeshorelake", .starter = "startChair", .signature = starterSignature<CB>(),
         .callbacks = {{"onTransitionToA", {}}}, .needs = {"ShoreNode"}},
        {.scene = "lakeshorelake", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "lakeshorelake", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "lakeshorelake", .starter = "startKey", .signature = starterSignature<CB>(),
         .callbacks = {{"onPickedUpKey", {}}, {"onTransitionToA", {}}}, .needs = {"ShoreNode", "Inventory"}},
        // (the base quest's owls)
        {.scene = "lakeshorelake", .starter = "startOwls", .signature = starterSignature<void>()},
        {.scene = "lakeshorelake", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "lakeshorelake", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "lakeshorelake", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "lakeshorelake", .starter = "startShoreExit", .signature = starterSignature<void>(),
         .needs = {"ShoreNode"}},
        // lowridgeline
        {.scene = "lowridgeline", .starter = "startArchetypeGhost", .signature = starterSignature<void>()},
        {.scene = "lowridgeline", .starter = "startCaveGlow", .signature = starterSignature<void>()},
        {.scene = "lowridgeline", .starter = "startChasingGhoul",
         .signature = starterSignature<CB, bool, bool>(), .params = {"useCallback", "forceOffscreen"},
         .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "lowridgeline", .starter = "startLockedGate", .signature = starterSignature<void>()},
        {.scene = "lowridgeline", .starter = "startPostMegatombMusic", .signature = starterSignature<void>()},
        {.scene = "lowridgeline", .starter = "startPreMegatombMusic", .signature = starterSignature<void>()},
        // lowridgelineback
        {.scene = "lowridgelineback", .starter = "startChasingGhoul", .signature = starterSignature<void>()},
        {.scene = "lowridgelineback", .starter = "startNoticeStatue", .signature = starterSignature<void>()},
        {.scene = "lowridgelineback", .starter = "startPostMegatombMusic", .signature = starterSignature<void>()},
        {.scene = "lowridgelineback", .starter = "startPreMegatombMusic", .signature = starterSignature<void>()},
        // megatomb
        {.scene = "megatomb", .starter = "startGrabMegatomeRezuze", .signature = starterSignature<void>()},
        {.scene = "megatomb", .starter = "startMegaTome", .signature = starterSignature<CB, bool>(),
         .params = {"autoGrab"}, .callbacks = {{"onGotMegatome", {}}},
         .needs = {"AdvSword", "HeadInterest", "TrifectaInterest"}},
        // mountainlakeshore
        {.scene = "mountainlakeshore", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "mountainlakeshore", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "mountainlakeshore", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "mountainlakeshore", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "mountainlakeshore", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "mountainlakeshore", .starter = "startRunningBoor", .signature = starterSignature<void>(),
         .registers = {{"Boor", "TravellerBoor"}}},
        {.scene = "mountainlakeshore", .starter = "startSwimmingDucks", .signature = starterSignature<void>()},
        // mountainmeadow
        {.scene = "mountainmeadow", .starter = "startControlsTutorial", .signature = starterSignature<void>(),
         .needs = {"Vododazuz", "Duvozidi", "GateInterest"}},
        {.scene = "mountainmeadow", .starter = "startCuriousGateDog", .signature = starterSignature<void, int>(),
         .params = {"state"}, .registers = {{"CuriousDog", "CuriousGateDog"}}, .needs = {"Gate"}},
        {.scene = "mountainmeadow", .starter = "startDarkFlute", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startDog", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}},
        {.scene = "mountainmeadow", .starter = "startFiveGourdSky", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startGate", .signature = starterSignature<void, bool, bool>(),
         .params = {"locked", "showTriangle"},
         .registers = {{"Gate", "SimpleLyrecastGate"},
                       {"TriangleInterest", "InterestingObject"},
                       {"GateInterest", "InterestingObject"}}},
        {.scene = "mountainmeadow", .starter = "startGoldMasterDefeat", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startGoldMasterPuzzle", .signature = starterSignature<CB>(),
         .callbacks = {{"onRevealed", {}}, {"onBattle", {}}}},
        {.scene = "mountainmeadow", .starter = "startGoldMasterRecover", .signature = starterSignature<CB>(),
         .needs = {"Gate", "CuriousDog", "GateInterest", "TriangleInterest"}},
        {.scene = "mountainmeadow", .starter = "startGoldMasterVictory", .signature = starterSignature<CB>()},
        {.scene = "mountainmeadow", .starter = "startGourdExodus", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startHideSheep", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startHideSomeSheep", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "mountainmeadow", .starter = "startIntro", .signature = starterSignature<void>(),
         .registers = {{"Crop", "CropBars"}}},
        {.scene = "mountainmeadow", .starter = "startMushrooms", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startPedestalBeams", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startPuzzleFetchDog", .signature = starterSignature<void>(),
         .needs = {"Gourd"}},
        // (it also returns its rain emitter, which no quest reads)
        {.scene = "mountainmeadow", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "mountainmeadow", .starter = "startRockVododazuz", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"Vododazuz", "TravellerVododAzuz"}}},
        {.scene = "mountainmeadow", .starter = "startStorm", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}, {"Storm", "Storm"}}},
        {.scene = "mountainmeadow", .starter = "startTriangleAmbiance", .signature = starterSignature<void>()},
        {.scene = "mountainmeadow", .starter = "startUnsettledMood", .signature = starterSignature<void>()},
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
        // mountainside
        {.scene = "mountainside", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "mountainside", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "mountainside", .starter = "startKeyThoughts", .signature = starterSignature<void>()},
        {.scene = "mountainside", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "mountainside", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "mountainside", .starter = "startRunningBoor", .signature = starterSignature<void>()},
        // mountaintop
        {.scene = "mountaintop", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "mountaintop", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "mountaintop", .starter = "startIntro", .signature = starterSignature<void>(),
         .registers = {{"Crop", "CropBars"}}},
        {.scene = "mountaintop", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "mountaintop", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        // secret1_footofmountain
        {.scene = "secret1_footofmountain", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "secret1_footofmountain", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "secret1_footofmountain", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "secret1_footofmountain", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "secret1_footofmountain", .starter = "startRestoreMusicFromSecret2",
         .signature = starterSignature<void>()},
        // secret2_stoneshelter
        {.scene = "secret2_stoneshelter", .starter = "startButterflies", .signature = starterSignature<void, bool>(),
         .params = {"visible"}, .registers = {{"Butterflies", "Butterflies"}}},
        {.scene = "secret2_stoneshelter", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "secret2_stoneshelter", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}, .needs = {"Butterflies"}},
        {.scene = "secret2_stoneshelter", .starter = "startPell", .signature = starterSignature<void>()},
        {.scene = "secret2_stoneshelter", .starter = "startPostGourdPell", .signature = starterSignature<void>(),
         .needs = {"SitNode", "Butterflies"}},
        {.scene = "secret2_stoneshelter", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "secret2_stoneshelter", .starter = "startSittableRock", .signature = starterSignature<void>(),
         .registers = {{"SitNode", "SitNode"}}},
        {.scene = "secret2_stoneshelter", .starter = "startThoughts", .signature = starterSignature<void>()},
        // secret3_hollowtree
        {.scene = "secret3_hollowtree", .starter = "startBeggingBoor", .signature = starterSignature<CB>(),
         .callbacks = {{"onBoorKilled", {}}, {"onBoorSpared", {}}}, .needs = {"Key"}},
        {.scene = "secret3_hollowtree", .starter = "startBoorGear", .signature = starterSignature<void>()},
        {.scene = "secret3_hollowtree", .starter = "startBrightMoonDog", .signature = starterSignature<void>(),
         .needs = {"Grave"}},
        {.scene = "secret3_hollowtree", .starter = "startFightingBoor", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}}},
        {.scene = "secret3_hollowtree", .starter = "startGraveGhost", .signature = starterSignature<CB>(),
         .callbacks = {{"onTalkedToGrave", {}}}, .registers = {{"Grave", "GraveGhost"}}},
        {.scene = "secret3_hollowtree", .starter = "startKey", .signature = starterSignature<CB>(),
         .callbacks = {{"onPickedUpKey", {}}}, .registers = {{"Key", "PickupableItem"}}},
        {.scene = "secret3_hollowtree", .starter = "startMurderedBoor", .signature = starterSignature<void>()},
        {.scene = "secret3_hollowtree", .starter = "startRezuzeReadyForBattle",
         .signature = starterSignature<void>()},
        // summithead
        {.scene = "summithead", .starter = "startAfterWolfBattle", .signature = starterSignature<void>()},
        {.scene = "summithead", .starter = "startAfterWolfBattleGhoul", .signature = starterSignature<CB, bool>(),
         .params = {"useCallback"}, .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summithead", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summithead", .starter = "startExitSound", .signature = starterSignature<void>()},
        {.scene = "summithead", .starter = "startSickRezuze", .signature = starterSignature<void>()},
        {.scene = "summithead", .starter = "startWolf", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}}, .registers = {{"Wolf", "TravellerWolf"}}, .needs = {"Ghoul"}},
        {.scene = "summithead", .starter = "startWolfCorpse", .signature = starterSignature<void>()},
        // summitridge, summitridgeback: the chasing ghoul (its delay from the ghoul's Offscene rows)
        {.scene = "summitridge", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summitridgeback", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summitridgeback", .starter = "startSickRezuze", .signature = starterSignature<void>()},
        // summittemple1
        {.scene = "summittemple1", .starter = "startArchetypeGhost", .signature = starterSignature<void>()},
        {.scene = "summittemple1", .starter = "startChasingGhoul",
         .signature = starterSignature<CB, bool, bool>(), .params = {"useCallback", "forceOffscreen"},
         .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summittemple1", .starter = "startGate", .signature = starterSignature<void, bool>(),
         .params = {"locked"}, .registers = {{"Gate", "SimpleLyrecastGate"}}},
        // summittemple2
        {.scene = "summittemple2", .starter = "startAscentDedaruva", .signature = starterSignature<void, bool>(),
         .params = {"RezuzeIsUnconscious"}},
        {.scene = "summittemple2", .starter = "startAscentRezuze", .signature = starterSignature<void>(),
         .registers = {{"Unconscious", "UnconsciousController"}}},
        {.scene = "summittemple2", .starter = "startLeadingDog", .signature = starterSignature<void>()},
        {.scene = "summittemple2", .starter = "startPedestalBeams", .signature = starterSignature<void>()},
        {.scene = "summittemple2", .starter = "startTrifectaMusic", .signature = starterSignature<void>()},
        // summittemple3
        {.scene = "summittemple3", .starter = "startDrownLogic", .signature = starterSignature<void>()},
        {.scene = "summittemple3", .starter = "startFallingRezuze", .signature = starterSignature<void>(),
         .needs = {"Signs"}},
        {.scene = "summittemple3", .starter = "startUnderwaterRezuze", .signature = starterSignature<void>(),
         .needs = {"Signs"}},
        {.scene = "summittemple3", .starter = "startWellMusic", .signature = starterSignature<void>()},
        // summittemple5
        // summittemple5: the flag keeps the ghoul on scene when false (default true)
        {.scene = "summittemple5", .starter = "startArchetypeGhost", .signature = starterSignature<void>()},
        {.scene = "summittemple5", .starter = "startChasingGhoul",
         .signature = starterSignature<CB, bool, bool>(), .params = {"useCallback", "goOffscene"},
         .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summittemple5", .starter = "startGhoulFromMegatome", .signature = starterSignature<CB, bool>(),
         .params = {"useCallbacks"}, .callbacks = {{"onKill", {}}}, .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summittemple5", .starter = "startUnconsciousRezuze", .signature = starterSignature<CB>(),
         .callbacks = {{"onGotUp", {}}}},
        {.scene = "summittemple5", .starter = "startWarpInSequence", .signature = starterSignature<void>(),
         .needs = {"Ghoul"}},
        // summittemple6
        {.scene = "summittemple6", .starter = "startDeerPedestal", .signature = starterSignature<void>(),
         .needs = {"EvilBits", "PedestalBubbles", "Exits", "RezuzeDrowner", "StagPuzzleEvents"}},
        {.scene = "summittemple6", .starter = "startDrownLogic", .signature = starterSignature<void>()},
        {.scene = "summittemple6", .starter = "startStagPuzzle", .signature = starterSignature<CB>(),
         .callbacks = {{"onPuzzleStart", {}}, {"onPuzzleCompleted", {}}},
         .registers = {{"StagPuzzleEvents", "StagPuzzleEvents"}}},
        {.scene = "summittemple6", .starter = "startUnderwaterRezuze", .signature = starterSignature<void>(),
         .needs = {"Signs"}},
        {.scene = "summittemple6", .starter = "startWellMusic", .signature = starterSignature<void>()},
        // summittemple7
        {.scene = "summittemple7", .starter = "startBlueTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "summittemple7", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "summittemple7", .starter = "startLeadingBoor", .signature = starterSignature<void>()},
        {.scene = "summittemple7", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "summittemple7", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        // summittower
        {.scene = "summittower", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "summittower", .starter = "startGhoulFinale", .signature = starterSignature<CB>(),
         .callbacks = {{"onKilledGhoul", {}}}},
        // summittowercaves
        {.scene = "summittowercaves", .starter = "startAscentDedaruva", .signature = starterSignature<CB>(),
         .callbacks = {{"onEnter", {}}, {"onGoingToSit", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}},
         .needs = {"WarpEvents"}},
        {.scene = "summittowercaves", .starter = "startGraveGhost", .signature = starterSignature<CB>(),
         .callbacks = {{"onTalkedToGrave", {}}}, .registers = {{"Grave", "GraveGhost"}}},
        {.scene = "summittowercaves", .starter = "startLeadingDog", .signature = starterSignature<CB, int>(),
         .params = {"state"}, .callbacks = {{"onStateChanged", {{"state", K::Number}}}},
         .needs = {"Stones", "Grave", "WarpEvents"}},
        {.scene = "summittowercaves", .starter = "startLyrecastBlocks", .signature = starterSignature<CB>(),
         .callbacks = {{"onCompleted", {}}}, .registers = {{"WarpEvents", "StarterCallbacks"}, {"Stones", "Stones"}},
         .needs = {"Grave", "AdvSword"}},
        {.scene = "summittowercaves", .starter = "startPedestalRezuze", .signature = starterSignature<void>()},
        {.scene = "summittowercaves", .starter = "startTrifectaMusic", .signature = starterSignature<void>()},
        // switchback
        {.scene = "switchback", .starter = "startChasingGhoul", .signature = starterSignature<CB, bool, bool>(),
         .params = {"useCallback", "forceOffscreen"}, .callbacks = {{"onKill", {}}},
         .registers = {{"Ghoul", "TravellerGhoul"}}},
        {.scene = "switchback", .starter = "startEnterFromGateRezuze", .signature = starterSignature<void>()},
        {.scene = "switchback", .starter = "startSickRezuze", .signature = starterSignature<void>()},
        // upslopewoods1
        {.scene = "upslopewoods1", .starter = "startAmbushWolfEncounter", .signature = starterSignature<CB, int>(),
         .params = {"state"}, .callbacks = {{"onAmbush", {}}, {"onBattle", {}}}},
        {.scene = "upslopewoods1", .starter = "startDarkFlute2", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startFiveGourdSky", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startGirlDuvozidi", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "upslopewoods1", .starter = "startKeyDog", .signature = starterSignature<void, bool>(),
         .params = {"doorIsOpened"}},
        {.scene = "upslopewoods1", .starter = "startLakeVododAzuz", .signature = starterSignature<void, S>(),
         .params = {"dialog"}, .registers = {{"Vododazuz", "TravellerVododAzuz"}}},
        {.scene = "upslopewoods1", .starter = "startMegatomeDedaruva", .signature = starterSignature<CB, int>(),
         .params = {"stage"}, .callbacks = {{"onDoorClosed", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods1", .starter = "startMegatomeDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods1", .starter = "startMegatomeTutorial", .signature = starterSignature<CB>(),
         .callbacks = {{"onOpenMegatome", {}}}},
        {.scene = "upslopewoods1", .starter = "startMissingKey", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startMoveToGirlDuvozidi", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startOpenDoor", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startPostWolfEncounter", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startPuzzleFetchDog", .signature = starterSignature<void>(),
         .needs = {"Gourd"}},
        {.scene = "upslopewoods1", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "upslopewoods1", .starter = "startStalkerWolf", .signature = starterSignature<CB>(),
         .callbacks = {{"onStalkerWolf", {}}}},
        {.scene = "upslopewoods1", .starter = "startStorm", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "upslopewoods1", .starter = "startTourDoor", .signature = starterSignature<void>(),
         .registers = {{"Door", "UnlockableDoor"}}},
        {.scene = "upslopewoods1", .starter = "startTourIntro", .signature = starterSignature<CB, int>(),
         .params = {"stage"}, .callbacks = {{"onDoorOpened", {}}, {"onDoorClosed", {}}},
         .registers = {{"Dedaruva", "TravellerDedaruva"}, {"Duvozidi", "TravellerDog"}}, .needs = {"Door"}},
        {.scene = "upslopewoods1", .starter = "startTriangleAmbiance", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startUnsettledMood", .signature = starterSignature<void>()},
        {.scene = "upslopewoods1", .starter = "startWarpIntro", .signature = starterSignature<void>(),
         .registers = {{"Crop", "CropBars"}}},
        {.scene = "upslopewoods1", .starter = "startWelcomeNotes", .signature = starterSignature<void>()},
        // upslopewoods2
        // (its onMoveToAmbush is filled by the quests and never raised)
        {.scene = "upslopewoods2", .starter = "startAmbushWolfEncounter", .signature = starterSignature<CB>(),
         .callbacks = {{"onBattle", {}}, {"onMoveToAmbush", {}}}},
        {.scene = "upslopewoods2", .starter = "startFiveGourdSky", .signature = starterSignature<void>()},
        {.scene = "upslopewoods2", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "upslopewoods2", .starter = "startGraveGhost", .signature = starterSignature<CB>(),
         .callbacks = {{"onTalkedToGrave", {}}}, .registers = {{"Grave", "GraveGhost"}}},
        // (the haunter is looked up may-fail once the set-up has run)
        {.scene = "upslopewoods2", .starter = "startHauntedGrave", .signature = starterSignature<void>(),
         .needs = {"Grave"}},
        {.scene = "upslopewoods2", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "upslopewoods2", .starter = "startMegatomeDedaruva", .signature = starterSignature<void>(),
         .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods2", .starter = "startMegatomeDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods2", .starter = "startOncomingStorm", .signature = starterSignature<CB>(),
         .callbacks = {{"onStorm", {}}}},
        {.scene = "upslopewoods2", .starter = "startPostWolfEncounter", .signature = starterSignature<CB>(),
         .callbacks = {{"onResumeTour", {}}}, .needs = {"AdvSword"}},
        {.scene = "upslopewoods2", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "upslopewoods2", .starter = "startResumableTour", .signature = starterSignature<void>()},
        // (doRain false leaves the rain out; the storm of the other scenes takes neither)
        {.scene = "upslopewoods2", .starter = "startStorm", .signature = starterSignature<void, bool, bool>(),
         .params = {"doRain", "immediate"}, .registers = {{"Rain", "Emitter"}}},
        {.scene = "upslopewoods2", .starter = "startTourMusic", .signature = starterSignature<void, bool>(),
         .params = {"postWolf"}},
        {.scene = "upslopewoods2", .starter = "startWindChimes", .signature = starterSignature<void>(),
         .registers = {{"ChimeSound", "ChimeSound"}}},
        {.scene = "upslopewoods2", .starter = "startWindFlag", .signature = starterSignature<void>()},
        {.scene = "upslopewoods2", .starter = "startWolfEncounter", .signature = starterSignature<CB>(),
         .callbacks = {{"onMoveToAmbush", {}}, {"onBattle", {}}},
         .registers = {{"Dedaruva", "TravellerDedaruva"}, {"Duvozidi", "TravellerDog"}, {"Wolf", "TravellerWolf"}}},
        {.scene = "upslopewoods2", .starter = "startWolfMusic", .signature = starterSignature<void>()},
        // upslopewoods3
        {.scene = "upslopewoods3", .starter = "startDecodedTreeHouse", .signature = starterSignature<void>(),
         .needs = {"TreeHouse"}},
        {.scene = "upslopewoods3", .starter = "startDoor", .signature = starterSignature<void>(),
         .registers = {{"Door", "GrottoDoor"}}},
        {.scene = "upslopewoods3", .starter = "startFiveGourdSky", .signature = starterSignature<void>()},
        {.scene = "upslopewoods3", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "upslopewoods3", .starter = "startGrottoExitHaunting", .signature = starterSignature<void>(),
         .needs = {"GhoulHaunter"}},
        {.scene = "upslopewoods3", .starter = "startHauntedDoor", .signature = starterSignature<void>(),
         .needs = {"Door", "GhoulHaunter"}},
        {.scene = "upslopewoods3", .starter = "startMegatomeDedaruva", .signature = starterSignature<void>(),
         .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods3", .starter = "startMegatomeDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods3", .starter = "startMushrooms", .signature = starterSignature<void>()},
        {.scene = "upslopewoods3", .starter = "startOncomingStorm", .signature = starterSignature<CB>(),
         .callbacks = {{"onRain", {}}}},
        {.scene = "upslopewoods3", .starter = "startOpenDoor", .signature = starterSignature<void>(),
         .registers = {{"Door", "GrottoDoor"}}},
        {.scene = "upslopewoods3", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "upslopewoods3", .starter = "startStorm", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "upslopewoods3", .starter = "startTourDedaruva", .signature = starterSignature<CB>(),
         .callbacks = {{"onExit", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods3", .starter = "startTourDuvozidi", .signature = starterSignature<void>(),
         .registers = {{"Duvozidi", "TravellerDog"}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods3", .starter = "startTourRezuze", .signature = starterSignature<void>(),
         .needs = {"Dedaruva"}},
        {.scene = "upslopewoods3", .starter = "startWaitingTourDedaruva", .signature = starterSignature<CB>(),
         .callbacks = {{"onExit", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods3", .starter = "startWolfMusic", .signature = starterSignature<void>()},
        // upslopewoods4
        {.scene = "upslopewoods4", .starter = "setupTourCamera", .signature = starterSignature<CB>(),
         .callbacks = {{"onTour", {}}}, .needs = {"Dedaruva"}},
        {.scene = "upslopewoods4", .starter = "startClosedMouth", .signature = starterSignature<void>()},
        {.scene = "upslopewoods4", .starter = "startExtendableTongue", .signature = starterSignature<CB>(),
         .callbacks = {{"onTongueExtended", {}}}, .needs = {"AdvSword", "Dedaruva", "Duvozidi", "HeadInterest"}},
        {.scene = "upslopewoods4", .starter = "startExtendedTongue", .signature = starterSignature<void>(),
         .needs = {"HeadInterest"}},
        {.scene = "upslopewoods4", .starter = "startFiveGourdSky", .signature = starterSignature<void>()},
        {.scene = "upslopewoods4", .starter = "startGraveGhost", .signature = starterSignature<CB>(),
         .callbacks = {{"onTalkedToGrave", {}}}, .registers = {{"Grave", "GraveGhost"}}},
        {.scene = "upslopewoods4", .starter = "startHauntedGrave", .signature = starterSignature<void>(),
         .needs = {"Grave"}},
        {.scene = "upslopewoods4", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "upslopewoods4", .starter = "startHidingRainbows", .signature = starterSignature<void>()},
        {.scene = "upslopewoods4", .starter = "startMegatomeDedaruva", .signature = starterSignature<CB>(),
         .callbacks = {{"onDedaruvaExit", {}}}, .registers = {{"Dedaruva", "TravellerDedaruva"}}},
        {.scene = "upslopewoods4", .starter = "startMushrooms", .signature = starterSignature<void>()},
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
        // waterfalls
        {.scene = "waterfalls", .starter = "startBlueTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "waterfalls", .starter = "startBrightMoonDog", .signature = starterSignature<void>()},
        {.scene = "waterfalls", .starter = "startGhoulHaunting", .signature = starterSignature<void>(),
         .registers = {{"GhoulHaunter", "GhoulHaunter"}}},
        {.scene = "waterfalls", .starter = "startHidingGourd", .signature = starterSignature<void>(),
         .registers = {{"Gourd", "Gourd"}}},
        {.scene = "waterfalls", .starter = "startPinkDawnMusic", .signature = starterSignature<void>(),
         .registers = {{"PinkDawnMusic", "PinkDawnMusic"}}},
        {.scene = "waterfalls", .starter = "startPinkTrigonAmbiance", .signature = starterSignature<void>()},
        {.scene = "waterfalls", .starter = "startRain", .signature = starterSignature<void>(),
         .registers = {{"Rain", "Emitter"}}},
        {.scene = "waterfalls", .starter = "startRunningBoor", .signature = starterSignature<void>(),
         .registers = {{"Boor", "TravellerBoor"}}},
    };
    // The vector is a local static, filled on the first call and not changed afterwards, and since
    // C++11 that first filling is safe against two threads arriving together. Returning a
    // reference matters: findStarterRow and starterRowsOf hand out pointers to its elements, which
    // stay good until the program ends because the vector neither moves nor grows.
    return rows;
}

// Finds a row by the pair of names, since a starter name alone is not unique: startRain has a row
// in the cabin and in many other scenes, while the estate has none, so ("estate", "startRain")
// gives null. The search does not rely on the sorting of the table, so a row out of order is still
// found. If a pair were listed twice, the first row would win.
const StarterRow* findStarterRow(const std::string& scene, const std::string& starter) {
    // The loop variable has to be a reference, because the address of the row is returned. A copy
    // would die at the end of its pass and leave the caller with a dangling pointer.
    for (const auto& row : starterRows())
        if (scene == row.scene && starter == row.starter) return &row;
    // A missing row is an ordinary answer here and not an error. The caller decides what it means;
    // makeStarterCallbacks turns it into a GameError.
    return nullptr;
}

// Collects the rows of one scene in table order. The scene name must match in full: "mountainpass"
// gives its single row and not the two of "mountainpassback". For "islandcave" the result is
// startGoldMasterDefeat, startGoldMasterPuzzle, startGoldMasterVictory and
// startPinkTrigonAmbiance, in that order. A scene with no rows gives an empty vector, with no
// telling whether the name is unknown or the scene simply has no starters listed.
std::vector<const StarterRow*> starterRowsOf(const std::string& scene) {
    // Holds pointers and not copies, so the caller owns the vector but not the rows, and must not
    // delete them.
    std::vector<const StarterRow*> out;
    // Walks the whole table and does not stop where the block of the scene ends. That costs little
    // and keeps the result complete even while a newly added row sits in the wrong place and the
    // check has yet to report it.
    for (const auto& row : starterRows())
        if (scene == row.scene) out.push_back(&row);
    return out;
}

// Lists each scene that has at least one row, once, in ascending order. The names come from the
// table alone, so a scene can be listed here before the registry knows it, and a registered scene
// without rows is absent.
std::vector<std::string> starterScenes() {
    // The set does two jobs: it drops the repeats, as a scene has as many rows as starters, and it
    // sorts the names. The result therefore stays ordered and free of doubles even if the rows are
    // not.
    std::set<std::string> scenes;
    // Inserting a name that is already there changes nothing, so the five rows of
    // "lakecrosspedestal" leave one entry.
    for (const auto& row : starterRows()) scenes.insert(row.scene);
    // The braces pick the vector's constructor from a pair of iterators. They cannot be read as a
    // list of two strings, because a set iterator does not convert to a string. The strings are
    // copied out, since the set is gone once the function returns.
    return {scenes.begin(), scenes.end()};
}

// Makes a callback object that belongs to no row's callbacks list. The row of startLyrecastBlocks
// in summittowercaves shows the need: it returns its own onCompleted, and besides that registers
// "WarpEvents", which startAscentDedaruva and startLeadingDog of the same scene list among their
// needs. A row has room for one list of returned callbacks, so the slots of the shared object are
// given here.
std::shared_ptr<StarterCallbacks> makeEventObject(const std::string& name) {
    // The comparison is exact, including case. Each call makes a new object with empty slots of
    // its own, so those who raise the events and those who listen must share one pointer; two
    // calls with the same name give two objects that know nothing of each other. The three events
    // take no arguments, and raise rejects a call that passes one. The name takes the place of a
    // starter's name in the object's error texts.
    if (name == "WarpEvents")
        return std::make_shared<StarterCallbacks>(name, std::vector<CallbackSpec>{
                                                            {"onActivated", {}}, {"onSwordCharge", {}}, {"onWarpOut", {}}});
    // Unlike a missing row in findStarterRow, an unknown name is an error at once.
    // "StagPuzzleEvents" also ends here, although summittemple6 registers something by that name:
    // its row gives it a type of its own and not StarterCallbacks. A new event object that is to
    // be made here needs a branch above.
    throw zorv::GameError("no event object " + name);
}

// Builds the object that a starter hands back, with one empty slot for each callback of its row.
// For upslopewoods3.startOncomingStorm that is the single slot onRain, while the starter of the
// same name in upslopewoods2 gets onStorm, which is why the scene is part of the key. Both ways to
// fail throw a GameError that names scene and starter.
std::shared_ptr<StarterCallbacks> makeStarterCallbacks(const std::string& scene, const std::string& starter) {
    // The pointer leads into the static table, so nothing has to be freed and the row outlives
    // this call.
    const StarterRow* row = findStarterRow(scene, starter);
    // This test must come before the next one, which reads through the pointer. The message speaks
    // of the table and not of the scene, because the starter may well be registered and merely
    // lack its row.
    if (!row) throw zorv::GameError("starter " + scene + "." + starter + " has no row in the starter table");
    // Stops a starter declared with void from making an object that its signature gives it no way
    // to return. The test looks at the signature and not at the list of callbacks, so a row may
    // return callbacks and list none: hugetree.startGoldMasterVictory gets an object without
    // slots, on which has is false for every name and set throws.
    if (!row->signature.returnsCallbacks)
        throw zorv::GameError("starter " + scene + "." + starter + " returns no callbacks");
    // The row is constant, so its list is copied into the constructor's parameter. The constructor
    // may then move the entries out of that copy without emptying the table, and two objects made
    // from one row do not share slots. Only the starter's name is passed on, so later errors from
    // the object do not tell the scene.
    return std::make_shared<StarterCallbacks>(starter, row->callbacks);
}

// ---- callbacks

StarterCallbacks::StarterCallbacks(std::string starter, std::vector<CallbackSpec> slots)
    : starter_(std::move(starter)) {
    // Room for all entries is taken at once, as their number is known. No method in this file adds
    // or removes an entry after the constructor, and the references that entry, slot and params
    // give out depend on that: a vector that grew could move its entries and leave those
    // references dangling.
    entries_.reserve(slots.size());
    // The specs are moved, which is fine because the constructor took the list by value. Each
    // entry starts with a default slot, to be filled later by set. The order of the list is kept,
    // and names relies on it. A name listed twice would make two entries, of which the lookups
    // reach only the first.
    for (auto& spec : slots) entries_.push_back(Entry{std::move(spec), {}});
}

// Lets a caller ask about a callback without risking the exception that entry throws for an
// unknown name. It says that the slot exists, not that a routine has been put into it: right after
// makeStarterCallbacks the answer is already true for each listed name.
bool StarterCallbacks::has(const std::string& slot) const {
    // With no entries any_of gives false, which is the right answer for a starter that returns
    // callbacks but lists none.
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return slot == e.spec.name; });
}

// Gives the callback names in the order of the row and not sorted: for
// hugetree.startGoldMasterPuzzle that is onRevealed, then onBattle. Code that compares this with
// another list has to keep to that order or sort both.
std::vector<std::string> StarterCallbacks::names() const {
    std::vector<std::string> out;
    // Each name becomes a string in the result, so the caller may keep the list after the callback
    // object is gone.
    for (const auto& e : entries_) out.emplace_back(e.spec.name);
    return out;
}

// The one lookup behind set, slot, params and raise, so all four treat a wrong name alike. It
// returns a reference to the entry itself, since set and slot must reach the stored slot and not a
// copy. The reference holds as long as the object lives.
StarterCallbacks::Entry& StarterCallbacks::entry(const std::string& slot) {
    // A plain walk is enough, as the lists in this file hold at most three names, those of
    // "WarpEvents". The entries are taken by reference because one of them is returned.
    for (auto& e : entries_)
        if (slot == e.spec.name) return e;
    // A misspelled callback fails at the place where it is set or raised, instead of being quietly
    // ignored and leaving a quest waiting for an event that cannot come. For an object from
    // makeEventObject the word after "starter" is the event object's name.
    throw zorv::GameError("starter " + starter_ + " has no callback " + slot);
}

// The constant twin, which params needs because it is a constant method. It borrows the search of
// the other version, so that the lookup and its error text exist only once.
const StarterCallbacks::Entry& StarterCallbacks::entry(const std::string& slot) const {
    // Casting the const away is sound only because the other version merely searches and throws.
    // If it ever came to change the object, for example by adding a missing entry, this call would
    // change an object that its caller holds as constant. The result becomes constant again
    // through the return type.
    return const_cast<StarterCallbacks*>(this)->entry(slot);
}

// Tells which arguments a callback expects, by name and kind. An empty list means that it must be
// raised with none, as for nearly all callbacks in the table; the exception is onStateChanged of
// summittowercaves.startLeadingDog, which has one parameter, "state", a number. An unknown
// callback throws and does not give an empty list, so the two cases cannot be confused.
const std::vector<CallbackParam>& StarterCallbacks::params(const std::string& slot) const {
    // The list is returned by reference from inside the entry. A caller that outlives the callback
    // object has to copy it. Filling or replacing the slot leaves it untouched, as the spec and
    // the slot are separate parts of the entry.
    return entry(slot).spec.params;
}

// Puts a routine into a slot. A second call for the same name replaces the first routine and does
// not add to it, so a slot serves one listener; two reactions to one event have to be joined in a
// single routine. The routine's own arguments are not checked here, since the kinds are only
// compared when the callback is raised.
void StarterCallbacks::set(const std::string& slot, CallbackRoutine routine) {
    // A whole new slot is assigned over the old one, so nothing of the former slot's content is
    // carried over. The routine came in by value and is moved on, which saves a second copy of
    // whatever it has captured.
    entry(slot).slot = CallbackSlot(std::move(routine));
}

// Hands out the stored slot itself, so a change made through the reference is seen by the next
// raise. A caller that invokes the slot directly goes past the checks of number and kind that
// raise makes, and has to pass fitting arguments by itself. Like set, it throws for a name the
// starter does not have.
CallbackSlot& StarterCallbacks::slot(const std::string& slot) { return entry(slot).slot; }

// Runs the routine of a callback after comparing the arguments with the row. The order is name,
// number, kinds, then the call, so a bad raise throws before the routine has done anything. For
// onStateChanged of startLeadingDog, one number passes; an empty list fails with "takes 1
// arguments, raised with 0"; a string fails with "state is a number".
void StarterCallbacks::raise(const std::string& slot, const CallbackArgs& args) {
    // Looked up once and held by reference, which stays good during the call because a routine can
    // replace slots through set but no method here adds or removes entries.
    Entry& e = entry(slot);
    // Refers to the spec and not to the slot, so both checks work from what the row declares,
    // whatever routine is in place.
    const auto& params = e.spec.params;
    // The number must match exactly. An argument with nothing to say still has to be passed, as a
    // nil value, and cannot be left off the end. The test also has to stand before the loop below,
    // which uses one index for both lists and would read past the end of params if there were more
    // arguments than parameters.
    if (args.size() != params.size())
        throw zorv::GameError("callback " + starter_ + "." + slot + " takes " + std::to_string(params.size()) +
                              " arguments, raised with " + std::to_string(args.size()));
    // Two cases pass without comparison: a nil argument, which stands for a missing value of
    // whatever kind, and a parameter declared as Nil, which takes everything. Otherwise the kinds
    // must be equal, with no conversion, so the string "2" is not accepted for a number. The first
    // misfit ends the loop with an error that gives the parameter's name, which is easier to trace
    // than its position.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (!args[i].isNil() && params[i].kind != K::Nil && args[i].kind() != params[i].kind)
            throw zorv::GameError("callback " + starter_ + "." + slot + ": " + params[i].name + " is a " +
                                  kindText(params[i].kind) + ", raised with a " + args[i].kindName());
    // The copy is taken after the checks and is what gets called. If the routine calls set for
    // this same callback, the assignment goes to the stored slot while the copy keeps running, and
    // the new routine takes its turn at the next raise. Calling the stored slot directly would
    // replace the routine in the middle of its own run.
    const CallbackSlot held = e.slot;  // a routine may refill its own slot
    // An exception from the routine goes straight on to whoever raised the callback. Nothing has
    // to be undone on the way, as raise itself changes no entry.
    held(args);
}

// ---- the check

std::vector<StarterFault> checkStarterTable(const GameRegistry& registry, const std::vector<StarterRow>& rows) {
    // Gathers all faults and does not stop at the first, so one run shows everything there is to
    // mend, and a single row can appear several times. The rows come in as an argument, which lets
    // the check run on a small table made for the purpose as well as on starterRows. It reads
    // names, signatures, the number of params and whether callbacks are listed; registers and
    // needs are not compared with anything here.
    std::vector<StarterFault> faults;
    // Goes by index because the order test needs the row before this one.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const StarterRow& row = rows[i];
        // Fills in scene and starter, so the tests below only supply the problem. It is made anew
        // in each pass and holds a reference to the row of that pass, which keeps a fault from
        // being booked under a neighbour's name.
        auto fault = [&](const std::string& problem) { faults.push_back({row.scene, row.starter, problem}); };
        // The first row has nothing before it. Without the test, i - 1 would wrap round to the
        // largest std::size_t and index far outside the rows.
        if (i > 0) {
            // The names are turned into strings so that the tuples compare text; were the fields
            // plain C strings, a tuple of them would compare addresses. Tuples compare from left
            // to right, so the starter only counts within the same scene: cabin.startWellVododAzuz
            // rightly stands before comicszone.startExitButton, although W comes after E.
            const auto prev = std::make_tuple(std::string(rows[i - 1].scene), std::string(rows[i - 1].starter));
            // Comparing neighbours is enough. If no pair is equal or falling, the whole table
            // rises strictly and cannot hold a double anywhere. Two equal rows with others between
            // them show up as a row out of order, because somewhere between them the names must
            // fall again. The order is that of std::string, character by character, with a shorter
            // name before a longer one that begins with it, so summitridge stands before
            // summitridgeback.
            const auto here = std::make_tuple(std::string(row.scene), std::string(row.starter));
            if (here == prev)
                fault("doubled row");
            else if (here < prev)
                fault("row out of order (the table is sorted by scene, then starter)");
        }
        // Each argument in the signature needs a name in params; the result type is not among
        // them. homecoming.startUnwellWell has two bools after its void and names isSick and
        // canJumpIn, so 2 equals 2. Only the number is compared: names in the wrong order pass,
        // and it is up to the writer of the row to list them as the starter takes them.
        if (row.params.size() != row.signature.arity)
            fault("names " + std::to_string(row.params.size()) + " arguments for " + row.signature.text);
        // Works in one direction only. Callbacks on a starter that returns nothing could not be
        // reached, as makeStarterCallbacks refuses such a row. The reverse, returning callbacks
        // with an empty list, is allowed and used, for example by
        // lakecrosspedestal.startGoldMasterPuzzle. The tests up to here need no registry, so they
        // also cover rows whose scene is still to come.
        if (!row.signature.returnsCallbacks && !row.callbacks.empty()) fault("lists callbacks but returns none");
        // The registry answers with a pointer, null when it has no scene by that name, and the
        // next line depends on that.
        const SceneDef* scene = registry.scene(row.scene);
        // Leaves the rest of this row's tests aside but goes on to the following rows. It is not
        // counted as a fault, so the table can run ahead of the scenes; once a scene is
        // registered, its rows are compared with it without a change here.
        if (!scene) continue;  // the scene is not built yet
        // Uses find, so asking for a starter that is absent does not add one to the scene. The
        // comparison runs from the rows to the registry and not back: a starter that is registered
        // but has no row raises no fault here, and shows itself when makeStarterCallbacks is asked
        // for it.
        auto it = scene->starters.find(row.starter);
        // The end test must come first, as the branch after it reads the registered starter
        // through the iterator. A starter that is missing therefore gets one fault and not a
        // second one about its signature. The match is needed because a starter called with other
        // argument types than it was registered with could not work as the row promises.
        if (it == scene->starters.end())
            fault("the scene has no such starter");
        else if (!row.signature.matches(it->second))
            fault("registered with another signature than " + row.signature.text);
    }
    // An empty list means that the rows passed. The faults stand in the order of the rows, and
    // within a row in the order of the tests above. Nothing is thrown for a fault, so it is for
    // the caller to look at the list and decide whether to go on.
    return faults;
}

}  // namespace lyrecast
