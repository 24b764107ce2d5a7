/*
 * Builds a scene where a solved tap puzzle brings out a gourd and a held trigger lifts a gate. The
 * hero, camera and quest manager come first, because later pieces are handed the hero and camera
 * and are registered with the manager at the end. The puzzle reaches the gourd through
 * onCompleted, and the trigger reaches the gate through its click slots. Those handlers hold raw
 * pointers, which stay good because the scene's cast owns the objects.
 */
#include "scenes/fixturegourd/FixtureGourd.h"

#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/SimpleLyrecastGate.h"
#include "game/story/HeroStories.h"

namespace lyrecast {

namespace {

// In seconds, counted from the completion of the puzzle.
constexpr double kPuzzleStopDelay = 1;

}  // namespace

// Gives the scene's own cast, with the factory there to make it when the scene has none yet. The
// reference is good only as long as the scene keeps that object.
FixtureGourdCast& fixtureGourdCast(Runtime& rt) {
    return *rt.sceneObject<FixtureGourdCast>([] { return std::make_shared<FixtureGourdCast>(); });
}

void startFixtureGourd(Runtime& rt, const std::string& colour) {
    FixtureGourdCast& c = fixtureGourdCast(rt);
    zorv::Scene& scene = rt.scene();
    // Written before anything is built, so that whatever reads the key while being made finds song
    // mode unlocked.
    rt.engine().persistence().common().set(LyrecastMode::kUnlockedKey, true);

    c.hero = rt.setupObject<TravellerRezuze>(TravellerRezuze::kPackage, TravellerRezuzeOptions{});
    c.camera = setupTravelCamera(rt, scene.getAs<zorv::Camera>("MainCamera"), c.hero.get());
    c.camera->startUserMode();
    HeroStories::of(rt, *c.hero, c.camera.get());
    c.manager = rt.loadObject<QuestManager>(kQuestManagerPackage, c.hero, c.camera);
    lendCameraTo(*c.manager, c.camera);
    c.entrance = setupTransitionNode(rt, *c.hero, scene.namedNode("westEdge"), scene.namedNode("westWalk"),
                                     scene.namedNode("westExit"), "fixturemeadow", 1);

    // The puzzle: the three pieces in order; each plays its note.
    std::vector<Piece> pieces;
    // The order of the names matters twice: it is the order in which the puzzle wants the taps,
    // and it numbers the notes.
    for (const char* name : {"GourdPiece1", "GourdPiece2", "GourdPiece3"}) pieces.push_back(PuzzlePiece::of(scene.get(name)));
    c.puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", pieces, true);
    // Finds the piece's place in the list and plays the event numbered one higher: the second
    // piece has index 1 and plays "QOV/Lyrecast/Note2". A piece that is not in the list plays
    // nothing. The list is captured by copy because the taps come after this function has
    // returned.
    const auto note = [&rt, pieces](const Piece& piece) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i] == piece) rt.engine().audio().playEvent(kFixtureGourdNote + std::to_string(i + 1));
    };
    c.puzzle->onSuccessfulTap = zorv::Fn<void(const Piece&)>(note);
    c.puzzle->onFailedTap = zorv::Fn<void(const Piece&)>([note](const Piece& piece) {
        // A failed tap with an empty piece has no note to play.
        if (piece) note(piece);
    });

    std::vector<zorv::Vector3> points;
    for (const char* name : {"gourdFloat1", "gourdFloat2", "gourdFloat3"}) points.push_back(scene.position(name));
    c.gourd = rt.loadObject<Gourd>(Gourd::kPackage, &scene.get("Gourd_gourd"), c.camera.get(), &scene.get("Gourd_base"),
                                   points, colour);
    c.gourd->start();
    c.gourd->stopLyrecastWhenCollected(c.hero.get(), std::string(kFixtureGourdDialog), std::string(kFixtureGourdBook),
                                       std::string(kFixtureGourdClue));
    OrderedTapPuzzle* puzzle = c.puzzle.get();
    Gourd* gourd = c.gourd.get();
    // Holds a plain pointer to the puzzle, so the timer that runs it does not keep the puzzle
    // alive; the cast does.
    auto stopPuzzle = zorv::Fn<void()>([puzzle] { puzzle->stop(); });
    c.puzzle->onCompleted = zorv::Fn<void()>([&rt, gourd, stopPuzzle] {
        gourd->appear();
        rt.timer().setTimeout(stopPuzzle, kPuzzleStopDelay);
    });
    // Started only after its three slots are filled, so that even the first tap finds its
    // handlers.
    c.puzzle->start();

    // The gate: held on its trigger in song mode, it lifts.
    c.gateExit = rt.loadObject<TransitionNode>(kTransitionNodePackage, c.hero.get(), scene.namedNode("gateEdge"),
                                               scene.namedNode("gateWalk"), scene.namedNode("gateExit"),
                                               std::string("fixturemeadow"), 1, true);
    // Takes the exit made just above, which therefore has to exist before the gate.
    c.gate = rt.loadObject<SimpleLyrecastGate>(SimpleLyrecastGate::kPackage, &scene.get("Gate_bars"), c.hero.get(),
                                               c.camera.get(), c.gateExit.get(), static_cast<LyrecastMode*>(nullptr));
    c.gate->entranceHelper = "Gate_helper";
    c.gate->start();
    SimpleLyrecastGate* gate = c.gate.get();
    zorv::Entity& trigger = scene.get("Gate_trigger");
    // The two handlers make the trigger a hold and not a switch: the press lifts the gate and the
    // release lets it fall. Neither does anything while the gate is not active.
    trigger.onClick = zorv::Fn<void()>([gate] {
        if (gate->active) gate->lift();
    });
    trigger.onClickUp = zorv::Fn<void()>([gate] {
        if (gate->active) gate->fall();
    });

    c.manager->set("Gourd", c.gourd);
    c.manager->set("Gate", c.gate);
    c.manager->set("Puzzle", c.puzzle);
}

void registerFixtureGourd(GameRegistry& registry) {
    registry.addScene(kFixtureGourdScene, [](Runtime& rt) { startFixtureGourd(rt, "pink"); });
}

}  // namespace lyrecast
