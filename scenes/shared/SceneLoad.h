// What a scene's data files build at load, before its start: the touchable
// plants, the animals and the sheep (each from a list of entity names; a name
// the loaded scene lacks is skipped), the audio file's music hand-over and the
// splash on the scene's water.
//
// The controllers live in one scene object, SceneCreatures, kept by entity
// name (the entity's "controller"):
//   loadPlants   a SimpleTouchable per shrub, started;
//   loadAnimals  a RabbitAI per rabbit on its own thread "rabbit1", "rabbit2",
//                ... and a DeerAI per buck (a buck) on "buck1", "buck2", ...,
//                numbered by the place in the list, all started;
//   loadSheep    a SheepAI per sheep with its facing ("W" or "E"), started.
// The node table is the scene file's namedNodes, with its lists of nodes
// under data.nodeLists (nodeList).
// loadAudioFile sets "songState" to the scene's value and leaves the flag
// resetMusic false in common.volatile, so that the music already playing
// carries on. makeSplash loads the emitter "Splash" (or the one named; not
// started) and starts it at every tap on each water entity of the list that
// the scene has.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Value.h"

namespace lyrecast {

class Runtime;
class SimpleTouchable;
class RabbitAI;
class DeerAI;
class SheepAI;
class Emitter;
class Gourd;
class QuestManager;

struct SceneCreatures {
    std::map<std::string, std::shared_ptr<SimpleTouchable>> plants;
    std::map<std::string, std::shared_ptr<RabbitAI>> rabbits;
    std::map<std::string, std::shared_ptr<DeerAI>> bucks;
    std::map<std::string, std::shared_ptr<SheepAI>> sheep;
    std::shared_ptr<Emitter> splash;

    static SceneCreatures& of(Runtime& rt);
};

void loadPlants(Runtime& rt, const std::vector<std::string>& shrubs);
void loadAnimals(Runtime& rt, const std::vector<std::string>& rabbits, const std::vector<std::string>& bucks);
// Rabbits each with its delay: 0 starts it at once, a delay that many seconds
// after the load (the threads and controllers are made at once).
void loadRabbits(Runtime& rt, const std::vector<std::pair<std::string, double>>& rabbits);
// A line of ducks: the lead (DuckAI_LeadDuck on its own thread) swimming to
// the scene position "<lead>Dest", to "<lead>DestPoked" once tapped, and each
// follower's entity following it at its place in the line; all started.
void loadDucks(Runtime& rt, const std::string& lead, const std::vector<std::string>& followers);
// Each sheep with its facing.
void loadSheep(Runtime& rt, const std::vector<std::pair<std::string, std::string>>& sheep);
void loadAudioFile(Runtime& rt, double songState);
// A named list of nodes of the scene's node table: the file's
// data.nodeLists.<name>, a list of node ids. A list the file lacks, or one
// holding anything but node ids of the graph, is a zorv::DataError naming the
// scene and the list.
std::vector<int> nodeList(Runtime& rt, const std::string& name);
void makeSplash(Runtime& rt, const std::vector<std::string>& water = {"WaterBox"},
                const std::string& emitter = "Splash");
// A new emitter "Splash", started: what a tap on the water does where every
// tap makes its own (pokeWater); pokeWaterOnTap hooks it on each water entity
// of the list the scene has.
void pokeWater(Runtime& rt);
void pokeWaterOnTap(Runtime& rt, const std::vector<std::string>& water = {"WaterBox"});
// The names of numbered entity families: each stem itself, then the stem
// followed by 1 to its count ({"shrubSmallA", 8}: "shrubSmallA",
// "shrubSmallA1" .. "shrubSmallA8").
std::vector<std::string> numberedNames(std::initializer_list<std::pair<const char*, int>> families);
// The same with gaps: for each family the stem itself when `bare`, then the
// stem followed by every number of its closed ranges ({"tree", true,
// {{2, 4}}}: "tree", "tree2", "tree3", "tree4").
struct NameFamily {
    const char* stem;
    bool bare;
    std::vector<std::pair<int, int>> numbers;
};
std::vector<std::string> rangedNames(std::initializer_list<NameFamily> families);
// The scene's gold gourd: "gourd" over its base "gourdPosition", floating
// by "gourdFloat1" to "gourdFloat3", started; collecting it stops song mode
// with the dialog and adds the clue to the book; registered as "Gourd".
std::shared_ptr<Gourd> setupGoldGourd(Runtime& rt, QuestManager& manager, const std::string& dialog,
                                      const std::string& book, const std::string& clue);
// The same gourd in any colour ("blue", "pink" or "gold").
std::shared_ptr<Gourd> setupSceneGourd(Runtime& rt, QuestManager& manager, const std::string& colour,
                                       const std::string& dialog, const std::string& book, const std::string& clue);
// Entities the scene cannot do without: the first one its data lacks is a
// zorv::DataError naming the scene and the entity.
void requireEntities(Runtime& rt, std::initializer_list<const char*> names);
// nodeList as a plain list of node numbers (a state argument).
zorv::Value nodeListValue(Runtime& rt, const std::string& name);

}  // namespace lyrecast
