// The moon trigons' family: what follows the blue trigon of the huge tree and
// the pink one of the island cave, one code over tables of per-scene values.
// A scene's starter picks its row and gives its own solved layout.
//
// The hand-over (HandOverRow: the four moon members, the meadow's two): the sword drawn on the battle
// node (the hero standing there, the member ready) -> the sword locked open
// where the row says (canClose false); the focus "IntroFocus" placed at the
// camera entity and the camera in cinema mode on it (not interactive, not
// leading); "moveToBattleCamera" on the row's thread, at once or added behind
// what the thread plays; once the thread has played it out, onBattle, then a
// white fade into the row's combat scene. One hand-over per load: a sword
// drawn again, or sheathed, changes nothing after that.
//
// The battle marker (placeBattleMarker): a BattleNode on the row's node with
// the row's enemy, stopping itself when the sword is drawn there.
//
// The defeat set-up (DefeatRow, startTrigonDefeat), in this order:
//   1 the scene's layout; the exits blocked and the entrance walk off where
//     the row says; the looks of step 1
//   2 the camera entity's zoom where the row gives one, the zoom re-read
//   3 the hero snapped to the lying node, given control, laid unconscious
//   4 the trigon's looks; the nodes closed (lock group 2)
//   5 the battle marker; 6 the lights pulsing at base alpha 1
//   7 the hand-over (the row's member); 8 the entities hidden, the exits
//     blocked last where the row says.
//
// The victory (TrigonRow, victoryValues): the shared victory of
// scenes/shared/TrigonVictory with the row's values; the maximum health is 2
// when the other moon trigon is already collected, else 3.
//
// Recording a trigon (recordTrigon): the statistics' trigon of the scene in
// its colour, the progress id, the platform achievement, and with the third
// trigon the quest "Concert". Each record is made only when missing, so the
// victory's absorb and a recovery after a victory cut off before it record
// everything exactly once between them.
//
// The recovery (RecoverRow, startTrigonRecover): the logbook entries; the
// thread; the camera entity's zoom (100, 100, 2) with user zoom off; with all
// three trigons "flashColours" then "goldMasterRecover", else the latter
// alone, and once played out the zoom re-read and user zoom on; the entrance
// walk off or the music faded out; the hero laid unconscious on her node
// with no hearts. What the victory left unrecorded is recorded first.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "scenes/shared/TrigonVictory.h"

namespace lyrecast {

class BattleNode;
class QuestManager;
class Runtime;

// ---------------------------------------------------------------- hand-over

enum class HandOver { TreeSplit, BlueDefeat, PinkApproach, PinkDefeat, MeadowPuzzle, MeadowDefeat };

struct HandOverRow {
    HandOver member;
    const char* scene;
    int battleNode;
    const char* enemy;
    bool lockSword;      // canClose false once drawn
    const char* thread;
    bool behindPlaying;  // "moveToBattleCamera" added behind what plays, else at once
    const char* target;  // the combat scene
};

inline constexpr HandOverRow kHandOvers[] = {
    {HandOver::TreeSplit, "hugetree", 35, "goldMaster", true, "goldmasterPuzzle", true, "combatbluegoldmaster"},
    {HandOver::BlueDefeat, "hugetree", 35, "goldMaster", true, "battleCamera", false, "combatbluegoldmaster"},
    {HandOver::PinkApproach, "islandcave", 19, "triangle", false, "inToBattle", false, "combatpinkgoldmaster"},
    {HandOver::PinkDefeat, "islandcave", 19, "triangle", false, "inToBattle", false, "combatpinkgoldmaster"},
    {HandOver::MeadowPuzzle, "mountainmeadow", 52, "goldMaster", true, "goldmaster", false,
     "combatyellowgoldmaster"},
    {HandOver::MeadowDefeat, "mountainmeadow", 52, "goldMaster", true, "battleCamera", false,
     "combatyellowgoldmaster"},
};
const HandOverRow& handOverRow(HandOver member);

inline constexpr const char* kBattleCameraAction = "moveToBattleCamera";
inline constexpr const char* kBattleFade = "White";

struct BattleHandOver {
    bool begun = false;
};
// Arms the hand-over of the row (see the top). ready() is asked at the draw
// (empty: always ready); onBattle may be empty.
std::shared_ptr<BattleHandOver> armHandOver(Runtime& rt, QuestManager& manager, const HandOverRow& row,
                                            zorv::Fn<bool()> ready, zorv::Fn<void()> onBattle);
std::shared_ptr<BattleNode> placeBattleMarker(Runtime& rt, QuestManager& manager, const HandOverRow& row);

// ---------------------------------------------------------------- looks

// How a set-up leaves one entity: alpha, and a scale and a named position
// where given.
struct EntityLook {
    const char* entity;
    double alpha;
    std::optional<zorv::Vector3> scale = std::nullopt;
    const char* position = nullptr;
};
void applyLooks(Runtime& rt, const std::vector<EntityLook>& looks);

// ---------------------------------------------------------------- defeat

struct DefeatRow {
    const char* scene;
    HandOver member;
    bool exitsFirst;              // blocked at step 1 (else at step 8)
    bool autoEntranceOff;
    std::vector<EntityLook> firstLooks;
    std::optional<zorv::Vector3> zoom;
    int lyingNode;
    std::vector<EntityLook> trigonLooks;
    std::vector<int> closedNodes;
    std::vector<std::string> pulsing;
    std::vector<std::string> hidden;
};
const DefeatRow& defeatRow(const std::string& scene);  // GameError for a scene without one

// The scene's layout of step 1 (may be empty). Returns the callbacks'
// holder: the hand-over's onBattle is the given routine.
std::shared_ptr<BattleHandOver> startTrigonDefeat(Runtime& rt, QuestManager& manager, const DefeatRow& row,
                                                  const std::function<void()>& layout, zorv::Fn<void()> onBattle);

// ---------------------------------------------------------------- victory

struct TrigonRow {
    const char* scene;
    const char* trigon;
    const char* colourName;      // statistics colour
    const char* otherMoonScene;  // the other moon trigon's scene (maximum health)
    int battleNode, beforeNode, underNode;
    double trigonScale;
    bool stopMusicFirst;         // else only the volume set to 1
    const char* progressId;
    const char* achievement;
    const char* dialog;          // the collect screen's story
    zorv::Colour screenColour;
    const char* nextScene;
    std::vector<std::pair<std::string, std::string>> setupEntries;  // (book, entry) at the set-up
    std::vector<std::string> stopPulsing;                            // lights whose pulse the set-up stops
};
const TrigonRow& trigonRow(const std::string& scene);  // GameError for a scene without one

inline constexpr int kMoonTrigonHealth = 3, kLastMoonTrigonHealth = 2;
// The maximum health the victory of the row gives.
int victoryMaxHealth(Runtime& rt, const TrigonRow& row);
// The victory's values for the row (the screen's colour also tints the ripple).
TrigonVictoryValues victoryValues(Runtime& rt, const TrigonRow& row);
void recordTrigon(Runtime& rt, QuestManager& manager, const TrigonRow& row);

// ---------------------------------------------------------------- recovery

struct RecoverRow {
    const char* scene;
    const char* victoryScene;  // the trigon's own scene (its TrigonRow)
    std::vector<std::pair<std::string, std::string>> entries;
    const char* thread;
    bool autoEntranceOff;      // else the music fades out
    int lyingNode;
};
const RecoverRow& recoverRow(const std::string& scene);  // GameError for a scene without one

inline const zorv::Vector3 kRecoverZoom{100, 100, 2};
inline constexpr const char* kFlashColours = "flashColours";
inline constexpr const char* kRecoverAction = "goldMasterRecover";
void startTrigonRecover(Runtime& rt, QuestManager& manager, const RecoverRow& row,
                        const std::function<void()>& layout);

}  // namespace lyrecast
