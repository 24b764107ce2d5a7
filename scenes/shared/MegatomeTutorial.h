// The megatome lesson: one narrator ghost bars the way until the hero has
// heard it and opened the megatome from her bag. The cabin gives it after the
// song-mode lesson; upslopewoods1 repeats it for a player who left the cabin
// without it. One routine over a table of rows by scene (startMegatomeTutorial).
//
//   set-up         the row's ghost, started, blocking its node with the row's
//                  list, talkable with "ARCHETYPE_MEGATOMETUTORIAL" from its
//                  talk nodes; the hero's ignoreUnreachable false, so walks at
//                  nodes she cannot reach still reach the ghost
//   story's end    (every one) the statistics' setMegatomeActive: the
//                  megatome may be opened from now on (saved)
//   first use of   hero ignoreUnreachable true again, the ghost opens its node
//   "megatomeItem" and fades out ("FadeOutState"), and the callbacks'
//                  onOpenMegatome is raised. In the cabin only while the
//                  statistics' canOpenMegatome holds (a use before the story
//                  does nothing); in upslopewoods1 at once. Later uses do
//                  nothing here.
//
// The lesson lives for one scene load; the ghost is kept in the scene object
// MegatomeLesson.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace lyrecast {

class ArchetypeGhost;
class GameRegistry;
class QuestManager;
class Runtime;
class StarterCallbacks;

namespace megatome {

struct Row {
    const char* scene;
    const char* ghost;
    int node;
    std::vector<int> blocked;
    std::vector<int> talkNodes;
    bool needsCanOpen;  // the first use counts only once the megatome may be opened
};

const std::vector<Row>& rows();
const Row* rowOf(const std::string& scene);

inline constexpr const char* kDialog = "ARCHETYPE_MEGATOMETUTORIAL";
inline constexpr const char* kItem = "megatomeItem";
inline constexpr const char* kOpenSlot = "onOpenMegatome";

}  // namespace megatome

struct MegatomeLesson {
    std::shared_ptr<ArchetypeGhost> ghost;
    bool opened = false;
    static MegatomeLesson& of(Runtime& rt);
};

// The lesson of the scene's row (a GameError naming the scene when it has
// none); its callbacks hold onOpenMegatome.
std::shared_ptr<StarterCallbacks> startMegatomeTutorial(Runtime& rt, QuestManager& manager);

// Registers startMegatomeTutorial for the scene (nothing when it has no row).
void registerMegatomeTutorial(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
