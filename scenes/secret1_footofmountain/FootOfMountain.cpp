/*
 * Runs the glade with its mushroom, its four-note tree puzzle and the music handling for a return
 * visit. Start loads the entities, places the exits in one callback and does the rest in a second
 * one after the quests. That order carries the restore mark: the starter
 * startRestoreMusicFromSecret2 registers it with the quest manager, and the later callback looks
 * it up and restarts the theme's cue. The gourd starter shares a solved flag between the puzzle
 * and a hint that plays at one node.
 */
#include "scenes/secret1_footofmountain/FootOfMountain.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "game/story/Inventory.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr double kFootSongState = 0;
constexpr int kFootMushroomNode = 31, kFootHintNode = 32;
constexpr double kFootPuzzleStopDelay = 2.5;
constexpr const char* kFootShowedText = "secret1ShowedText";
constexpr const char* kRestoreFlag = "restoreMusicFromSecret2";

struct FootTree {
    const char* entity;
    zorv::Vector3 offset;
    double scale;
};
// The puzzle's pieces; a tree's place is also its note.
constexpr FootTree kFootTrees[] = {{"treeLittleRoundA", {0, 80, -2}, 0.8},
                                   {"treeTinyRoundASmall3", {0, 50, -2}, 0.9},
                                   {"treeTinyRoundASmall4", {0, 55, -2}, 1},
                                   {"treeTinyRoundASmall", {0, 50, -2}, 1.05}};

struct FootThemeCue {
    const char* theme;
    const char* cue;
    bool themeState;  // "themeState" set to 1 first
};
constexpr FootThemeCue kFootThemeCues[] = {
    {"pinkdawn", "pinkDawn", true}, {"darkmoon", "Maelstrom", false}, {"brightmoon", "BrightMoon", false}};

// The visit's restore mark, registered under kRestoreFlag.
struct RestoreMusicMark {};

// Owns the logbook for the mushroom, which receives a plain pointer to the member; the scene
// object must therefore live as long as the mushroom uses it.
struct FootLogbook {
    explicit FootLogbook(zorv::Engine& engine) : writer(engine) {}
    Logbook writer;
};

std::vector<std::string> footPlants() {
    std::vector<std::string> out = numberedNames({{"clumpRoundA", 9}, {"clumpRoundB", 9}, {"clumpSolidA", 9},
                                                  {"clumpSolidB", 9}, {"shrubLargeA", 9}, {"shrubLargeDarkA", 9},
                                                  {"shrubSmallDarkA", 9}, {"treeLittleRoundA", 6}});
    // Listed one by one because their numbers are not a run: the bare name, 3 and 4.
    for (const char* t : {"treeTinyRoundASmall", "treeTinyRoundASmall3", "treeTinyRoundASmall4"}) out.push_back(t);
    return out;
}

// Stops the music, then looks the theme up in kFootThemeCues. "pinkdawn" sets "themeState" to 1
// and begins "pinkDawn"; "darkmoon" begins "Maelstrom" with no parameter. A missing theme becomes
// an empty string, matches no row and leaves the music stopped.
void restoreThemeMusic(Runtime& rt, const QuestManager& manager) {
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.stopMusic();
    const std::string theme = manager.theme().value_or("");
    for (const FootThemeCue& c : kFootThemeCues) {
        if (theme != c.theme) continue;
        if (c.themeState) audio.setMusicParam("themeState", 1);
        audio.beginMusicCue(c.cue);
    }
}

void start(Runtime& rt) {
    requireEntities(rt, {kFootTrees[0].entity, kFootTrees[1].entity, kFootTrees[2].entity, kFootTrees[3].entity});
    loadAudioFile(rt, kFootSongState);
    loadPlants(rt, footPlants());
    loadRabbits(rt, {{"Rabbit1", 0}, {"Rabbit2", 1.0}, {"Rabbit3", 1.5}});
    loadAnimals(rt, {}, {"Buck1"});
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, footOfMountainExits());
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        sceneEmitters(rt).setup("EvilBits", {zorv::Vector3{0, -309, 12}, zorv::Vector3{500, 0, 0}});
        // Has to wait until the quests have run their starters, because one of them registers the
        // mark; tested earlier it would not be found.
        if (s.manager->has(kRestoreFlag)) restoreThemeMusic(rt, *s.manager);
        auto* logbook = &rt.sceneObject<FootLogbook>([&rt] { return std::make_shared<FootLogbook>(rt.engine()); })->writer;
        rt.setupObject<PickupableMushroom>(PickupableMushroom::kPackage, &rt.scene().get("Mushrooms"), s.hero.get(),
                                           std::string("NE"), kFootMushroomNode,
                                           static_cast<ItemInventory*>(s.inventory.get()),
                                           static_cast<LogbookWriter*>(logbook), std::vector<int>{});
    };
    startAdventure(rt, o);
}

// Builds the puzzle, gives it its callbacks and starts it last, so no tap or completion comes
// before they are in place. The callbacks outlive this function and take raw pointers to the
// puzzle, the gourd and the runtime, which must still exist when they run.
void startHidingGourd(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    rt.loadPackage(PuzzleBase::kPackage);
    std::vector<Piece> pieces;
    for (const FootTree& t : kFootTrees) pieces.push_back(PuzzlePiece::record(PuzzlePiece::of(scene.get(t.entity)), t.offset, t.scale));
    auto puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", pieces, false);
    puzzle->setHighlightSettings(zorv::Vector3{0, 10, -2}, 1);
    std::shared_ptr<Gourd> gourd =
        setupSceneGourd(rt, manager, "blue", "GOURD_SECRET1_FOOTOFMOUNTAIN", "DUVOZIDI", "GCLUE_SECRET1_FOOTOFMOUNTAIN");
    zorv::AudioDriver* audio = &rt.engine().audio();
    // The place in kFootTrees picks the sound, counted from 1: "treeTinyRoundASmall4" is at index
    // 2 and plays sequence 3. Reordering the table changes the tune.
    puzzle->onSuccessfulTap = zorv::Fn<void(const Piece&)>([audio, pieces](const Piece& piece) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (piece && pieces[i]->getName() == piece->getName())
                audio->playEvent("QOV/Lyrecast/LyrecastPinkSequence" + std::to_string(i + 1));
    });
    OrderedTapPuzzle* p = puzzle.get();
    Gourd* g = gourd.get();
    Runtime* r = &rt;
    // Shared by the two callbacks below: completion sets it, and the hint at node 32 then keeps
    // quiet.
    auto solved = std::make_shared<bool>(false);
    TimerRoutine stop([p] { p->stop(); });
    puzzle->onCompleted = zorv::Fn<void()>([r, g, stop, solved] {
        *solved = true;
        r->timer().setTimeout(stop, kFootPuzzleStopDelay);
        g->appear();
    });
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, solved](int node, int) {
                     if (node != kFootHintNode || *solved) return;
                     zorv::Value branch = r->engine().persistence().volatileScene();
                     if (branch.get(kFootShowedText).truthy()) return;
                     // Reached when the puzzle is unsolved and "secret1ShowedText" does not read
                     // as true; the flag is set straight afterwards.
                     r->scene().cutscenes().createThread("words").setCurrent("ShowWords");
                     branch.set(kFootShowedText, true);
                 }));
    puzzle->start();
}

void startRestoreMusicFromSecret2(Runtime& rt, QuestManager& manager) {
    const int moon = rt.engine().moonSegment();
    // Moon segments 0 and 4 skip the dawn re-check, and so does a visit where the lookup gives
    // null.
    if (moon != 0 && moon != 4)
        if (auto* dawn = manager.get<PinkDawnMusic>("PinkDawnMusic", true)) dawn->recheckMusic();
    // Set for any moon segment. The mark carries no data; its presence under the key is what start
    // tests.
    manager.set(kRestoreFlag, std::make_shared<RestoreMusicMark>());
}

}  // namespace

void registerSecret1FootOfMountain(GameRegistry& registry) {
    registry.addScene(kFootOfMountainScene, start);
    registerMusicStarters(registry, kFootOfMountainScene);
    registerWeatherStarters(registry, kFootOfMountainScene);
    registerHauntingStarters(registry, kFootOfMountainScene);
    registry.addStarter<void>(kFootOfMountainScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<void>(kFootOfMountainScene, "startRestoreMusicFromSecret2", startRestoreMusicFromSecret2);
}

const ExitTable& footOfMountainExits() {
    // The first row pairs with "mountainside": it leads to node 5 there, and that scene's row from
    // 5 leads back to node 0 here.
    static const ExitTable table = {
        {0, 1, 11, "mountainside", 5},
        {7, 29, 30, "secret2_stoneshelter", 0},
        {51, 48, 49, "mountainlakeshore", 7},
    };
    return table;
}

}  // namespace lyrecast
