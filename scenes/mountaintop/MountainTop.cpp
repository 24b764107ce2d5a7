/*
 * Runs the summit: plain loading and one exit in the start, plus two starters registered by name.
 * The intro takes the hero and the camera out of the player's hands, runs one cutscene thread,
 * starts the music and a second text thread from a point inside it, and gives control back when
 * the first thread ends. The gourd starter builds a tap puzzle from three shrubs whose completion
 * brings the gourd out. Both install their callbacks before they start the thread or the puzzle.
 */
#include "scenes/mountaintop/MountainTop.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Timer.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/PinkDawnMusic.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/StrumGourd.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr double kSongState = 1;
constexpr int kSummit = 0;
constexpr int kDarkMoon = 0, kBrightMoon = 4;
// Goes index for index with kShrubSounds: the position of a shrub here picks its sound, so the two
// arrays must keep the same length and order.
constexpr const char* kShrubs[] = {"shrubLargeA", "shrubLargeA2", "shrubLargeA3"};
constexpr const char* kShrubSounds[] = {"QOV/Lyrecast/LyrecastPinkSequence1", "QOV/Lyrecast/LyrecastPinkSequence2",
                                        "QOV/Lyrecast/LyrecastPinkSequence3"};
constexpr const char* kHintMarks[] = {"redpixel1", "redpixel2", "redpixel3"};

void start(Runtime& rt) {
    requireEntities(rt, {kShrubs[0], kShrubs[1], kShrubs[2]});
    loadAudioFile(rt, kSongState);
    loadPlants(rt, numberedNames({{"clumpRoundA", 1}, {"clumpRoundB", 0}, {"clumpSolidA", 0}}));
    loadPlants(rt, {"clumpSolidA2", "clumpSolidA3", "clumpSolidA4", "shrubLargeA", "shrubLargeA2", "shrubLargeA3",
                    "shrubSmallDarkA", "shrubSmallDarkA2", "shrubSmallDarkA3"});
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) { setupExits(rt, *s.hero, mountainTopExits()); };
    startAdventure(rt, o);
}

// Works in two stages after the set-up: the point "startIntroText" brings in music and words, and
// the end of the "intro" thread undoes the stop and the cinema mode set here. What the callbacks
// need is captured by value or by pointer, since they run after this function has returned.
void startIntro(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // Away from the dark and the bright moon the dawn music re-checks at the
    // words; it is looked up then, once every slot of the set-up has run (a
    // visit whose quests set no dawn music up has none to re-check).
    const int moon = rt.engine().moonSegment();
    // True for segment 2, say, and false for 0 and 4. The value is fixed now and carried into the
    // callback, while the music object itself is fetched there.
    const bool dawnMoon = moon != kDarkMoon && moon != kBrightMoon;
    zorv::Scene& scene = rt.scene();
    zorv::Entity& focus = scene.get("IntroFocus");

    hero->health->restoreFullHealth();
    hero->snapToNode(kSummit);
    hero->stop();
    rt.engine().audio().loadSounds("QOV/Teleport");
    TransitionNode_DisableAutoEntrance(rt);
    auto crop = loadCropBars(rt, std::string("RezuzeCamera"));
    manager.set("Crop", crop);
    camera->getEntity().setZoom(1);
    camera->startCinemaMode(&focus);

    zorv::CutsceneThread* intro = &scene.cutscenes().createThread("intro");
    QuestManager* m = &manager;
    Runtime* r = &rt;
    auto textStarted = std::make_shared<bool>(false);
    // Bound by reference because the next statement wraps the old slot and assigns the result
    // back; with a copy the thread would keep its old callback.
    zorv::Slot<void()>& textPoint = intro->point("startIntroText");
    textPoint = hookFunction(textPoint, zorv::Fn<void()>([r, m, dawnMoon, textStarted] {
                                 if (*textStarted) return;
                                 *textStarted = true;
                                 zorv::AudioDriver& audio = r->engine().audio();
                                 audio.setMusicVolume(1);
                                 // With no theme set this is an empty string, which falls through
                                 // to the last branch and so to "pinkDawn".
                                 const std::string theme = m->theme().value_or("");
                                 if (theme == "brightmoon") {
                                     audio.beginMusicCue("BrightMoon");
                                 } else if (theme == "darkmoon") {
                                     audio.beginMusicCue("Maelstrom");
                                 } else {
                                     audio.setMusicParam("songState", 0);
                                     audio.beginMusicCue("pinkDawn");
                                 }
                                 if (dawnMoon)
                                     if (auto* dawn = m->get<PinkDawnMusic>("PinkDawnMusic", true)) dawn->recheckMusic();
                                 zorv::CutsceneThread* text = &r->scene().cutscenes().createThread("introText");
                                 // The end hook goes on before setCurrent, so even a very short
                                 // text cannot finish unheard. The zero-delay timer puts the
                                 // destruction after the event that the thread itself is raising.
                                 hookFunction(text, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([r] {
                                                  r->timer().setTimeout(zorv::Fn<void()>([r] {
                                                                            r->scene().cutscenes().destroyThread("introText");
                                                                        }),
                                                                        0);
                                              }));
                                 text->setCurrent("introText");
                             }));
    auto ended = std::make_shared<bool>(false);
    CropBars* bars = crop.get();
    hookFunction(intro, &zorv::CutsceneThread::onDead, zorv::Fn<void()>([r, hero, camera, bars, ended] {
                     // Lets the handover happen once: a second end event must not reset the camera
                     // and restart the hero in the middle of play.
                     if (*ended) return;
                     *ended = true;
                     camera->reinitZoom();
                     camera->startUserMode();
                     hero->start();
                     bars->setMode("disable");
                     // Not from inside its own event.
                     r->timer().setTimeout(zorv::Fn<void()>([r] { r->scene().cutscenes().destroyThread("intro"); }), 0);
                 }));
    intro->setCurrent("intro");
    // Clears the old music away during the opening; the point callback sets the volume to 1 before
    // it begins the theme's cue.
    rt.engine().audio().fadeOutMusic();
}

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    manager.getRezuze();
    zorv::Scene& scene = rt.scene();
    rt.loadPackage(PuzzleBase::kPackage);
    std::vector<Piece> pieces;
    for (const char* shrub : kShrubs) pieces.push_back(PuzzlePiece::of(scene.get(shrub)));
    auto puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", pieces, false);
    puzzle->setHighlightSettings(zorv::Vector3{0, 10, -2}, 1);
    std::shared_ptr<Gourd> gourd =
        setupSceneGourd(rt, manager, "blue", "GOURD_MOUNTAINTOP", "DUVOZIDI", "GCLUE_MOUNTAINTOP");
    for (const char* mark : kHintMarks) {
        scene.get(mark).setBaseAlpha(1);
        scene.get(mark).setAlpha(1);
    }
    zorv::AudioDriver* audio = &rt.engine().audio();
    // Keeps its own copy of the pieces and matches by name. A tap on "shrubLargeA2" matches at
    // index 1 and plays "QOV/Lyrecast/LyrecastPinkSequence2"; an empty piece plays nothing.
    puzzle->onSuccessfulTap = zorv::Fn<void(const Piece&)>([audio, pieces](const Piece& piece) {
        for (std::size_t i = 0; i < pieces.size(); ++i)
            if (piece && pieces[i]->getName() == piece->getName()) audio->playEvent(kShrubSounds[i]);
    });
    OrderedTapPuzzle* p = puzzle.get();
    Gourd* g = gourd.get();
    Runtime* r = &rt;
    // Captures a plain pointer: a shared one stored in the puzzle's own onCompleted would make the
    // puzzle keep itself alive.
    TimerRoutine stop([p] { p->stop(); });
    puzzle->onCompleted = zorv::Fn<void()>([r, g, stop] {
        r->scene().cutscenes().createThread("fadeOutRedPixels").setCurrent("pixelOut");
        r->timer().setTimeout(stop, kStrumStopDelay);
        g->appear();
    });
    puzzle->start();
}

}  // namespace

void registerMountainTop(GameRegistry& registry) {
    registry.addScene(kMountainTopScene, start);
    registerMusicStarters(registry, kMountainTopScene);
    registerWeatherStarters(registry, kMountainTopScene);
    registerHauntingStarters(registry, kMountainTopScene);
    registry.addStarter<void>(kMountainTopScene, "startIntro", startIntro);
    registry.addStarter<void>(kMountainTopScene, "startHidingGourd", startHidingGourd);
}

const ExitTable& mountainTopExits() {
    static const ExitTable table = {
        {8, 4, 10, "mountainside", 0},
    };
    return table;
}

}  // namespace lyrecast
