/*
 * Sets up the stone shelter and registers its starters, which meet through objects stored in the
 * quest manager: the butterflies under "Butterflies" and the seat under "SitNode".
 * startHidingGourd needs the butterflies to exist, and startPostGourdPell needs both. Song mode
 * reveals the butterflies, tapping them in melody order brings the gourd, and collecting it
 * replaces Pell and calls startPostGourdPell, where sitting on the rock can start the jam.
 * Long-lived state is handed to the runtime to keep, and callbacks hold plain pointers into it.
 */
#include "scenes/secret2_stoneshelter/StoneShelter.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/hero/InterestLine.h"
#include "game/hero/SitNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/UnifiedScript.h"
#include "game/songmagic/Gourd.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/secret1_footofmountain/FootOfMountain.h"
#include "scenes/secret2_stoneshelter/Butterfly.h"
#include "scenes/secret2_stoneshelter/Pell.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/HauntingStarters.h"
#include "scenes/shared/SceneLoad.h"
#include "scenes/shared/WeatherStarters.h"

namespace lyrecast {

namespace {

constexpr int kShelterSeatNode = 10, kShelterTalkNode = 11, kShelterThoughtNode = 7;
constexpr double kShelterHealEvery = 3;
constexpr double kShelterRevealEvery = 2;
constexpr double kShelterSitBackAfter = 3;
constexpr double kShelterPuzzleStopDelay = 2.5;
constexpr double kShelterJamAfterSit = 2;
constexpr const char* kPellEntity = "PellVantor";
constexpr const char* kButterflies = "Butterflies";
constexpr const char* kSeat = "SitNode";
constexpr const char* kJamCue = "PellSong";

// The melody, also the butterflies' notes in the puzzle's order.
const std::vector<int> kShelterMelody = {1, 8, 3, 10, 12};

struct ShelterFly {
    const char* entity;
    const char* glow;
    int note;
};
// The row order is the order of the reveal and of the puzzle, so the notes must stay in step with
// kShelterMelody: 1, 8, 3, 10, 12.
constexpr ShelterFly kShelterFlies[] = {{"glowworm1", "glowworm1spot", 1},
                                        {"glowworm2", "glowworm2spot", 8},
                                        {"glowworm3", "glowworm3spot", 3},
                                        {"glowworm4", "glowworm4spot", 10},
                                        {"glowworm5", "glowworm5spot", 12}};

// The bushes around the rock and the notes they play while she sits.
struct NoteBush {
    const char* entity;
    int note;
};
constexpr NoteBush kNoteBushes[] = {{"treeTinyRoundASmall1", 1}, {"treeTinyRoundASmall", 2}, {"clumpRoundB1", 3},
                                    {"clumpSolidB1", 4},         {"clumpSolidB", 5},          {"clumpSolidA2", 6},
                                    {"clumpSolidA4", 7},         {"clumpRoundB", 8},          {"clumpSolidB3", 9},
                                    {"clumpSolidA3", 10},        {"clumpRoundB3", 11}};

// The jam's timetable, in seconds after the jam script starts.
enum class JamDo { Queue, StartJam, StartMild, End };
struct JamStep {
    double at;
    JamDo what;
    // Read for Queue steps only, so the other rows leave it null.
    const char* action;  // the action queued on "concert"
};
// Times must not decrease, since playJam waits for the difference between neighbouring rows.
constexpr JamStep kJamSteps[] = {{63, JamDo::Queue, "concert1"}, {120, JamDo::Queue, "concert2"},
                                 {124, JamDo::Queue, "concert3"}, {134, JamDo::Queue, "concert4"},
                                 {135, JamDo::StartJam, nullptr},  {180, JamDo::StartMild, nullptr},
                                 {197, JamDo::End, nullptr}};

// Wraps the notes as one argument holding a list, not as five arguments, because melodyOf() reads
// only the first.
std::vector<zorv::Value> melodyArgs() {
    zorv::Value list = zorv::Value::table();
    for (int n : kShelterMelody) list.asTable().push(zorv::Value(n));
    return {list};
}

std::vector<std::string> shelterPlants() {
    return numberedNames({{"clumpRoundA", 4}, {"clumpRoundB", 4}, {"clumpSolidA", 4}, {"clumpSolidB", 4},
                          {"shrubLargeA", 4}, {"shrubSmallDarkA", 4}, {"treeLittleRoundA", 4},
                          {"treeTinyRoundASmall", 5}});
}

// Leaves him started and with a dialog but in no chosen state; the caller sets Idle or Song and
// must hold the returned pointer.
std::shared_ptr<Pell> makePell(Runtime& rt, QuestManager& manager, const char* dialog, const char* talkSound) {
    auto pell = std::make_shared<Pell>(rt, rt.scene().get(kPellEntity), manager.getRezuze(), manager.getCamera());
    pell->start();
    pell->setDialog(dialog, {kShelterTalkNode});
    pell->talkSound = talkSound;
    return pell;
}

void setAllFlies(const ButterflyList& list, const char* state) {
    for (const auto& fly : list.flies) fly->setStateWithName(state);
}

void start(Runtime& rt) {
    // Named up front because later steps fetch them by name: makePell() takes Pell and endJam()
    // the glow.
    requireEntities(rt, {kPellEntity, "treeglow1"});
    loadPlants(rt, shelterPlants());
    AdventureStartOptions o;
    o.beforeQuests = [&rt](AdventureScene& s) {
        setupExits(rt, *s.hero, stoneShelterExits());
    };
    o.afterQuests = [&rt](AdventureScene&) {
        // Moon segment 0 lets the music play on; any other segment fades it once the quests have
        // been set up.
        if (rt.engine().moonSegment() != 0) rt.engine().audio().fadeOutMusicLong();
    };
    startAdventure(rt, o);
}

void startPell(Runtime& rt, QuestManager& manager) {
    auto pell = makePell(rt, manager, "PELL_PINKDAWN", "QOV/pelljam/hey2");
    pell->setStateWithName(Pell::kIdle);
    // The local pointer ends with this function, so the runtime has to hold Pell from here on.
    rt.keep(pell);
}

void startSittableRock(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    auto seat = rt.setupObject<SitNode>(SitNode::kPackage, hero, std::string("W"), kShelterSeatNode,
                                        kShelterHealEvery, false);
    // The wrapper stays in her chain for the scene.
    const zorv::Vector3 aim = seat->getPosition() + zorv::Vector3{5, 5, 0};
    // The replacement needs the old function, but that is known only once replaceFunction returns.
    // The shared cell is captured while empty and filled by the assignment, and it lives as long
    // as the wrapper does.
    auto previous = std::make_shared<zorv::Fn<void(int, TravellerRezuze_Line*)>>();
    *previous = replaceFunction(hero->doAutowalkToNode,
                                zorv::Fn<void(int, TravellerRezuze_Line*)>([previous, aim](int node, TravellerRezuze_Line* line) {
                                    if (node == kShelterSeatNode && line) {
                                        // A walk to the seat aims the interest line itself, 5
                                        // units off in x and y: a seat at (100, 40, 2) gives (105,
                                        // 45, 2). The old function then gets no line, so it can't
                                        // aim it elsewhere. Other nodes, or a walk to the seat
                                        // without a line, pass through unchanged.
                                        line->target(aim, 0.5);
                                        safeCall(*previous, node, nullptr);
                                        return;
                                    }
                                    safeCall(*previous, node, line);
                                }));
    manager.set(kSeat, seat);
}

// With visible false they wait in Hidden for startHidingGourd to reveal them. With true they fly
// at once and make no entry sound, as they never leave Hidden.
void startButterflies(Runtime& rt, QuestManager& manager, bool visible) {
    zorv::Scene& scene = rt.scene();
    auto list = std::make_shared<ButterflyList>();
    for (const ShelterFly& f : kShelterFlies) {
        auto fly = std::make_shared<Butterfly>(rt, scene.get(f.entity), scene.get(f.glow), f.note, true);
        fly->start();
        fly->setStateWithName(visible ? Butterfly::kFlying : Butterfly::kHidden);
        list->flies.push_back(fly);
    }
    manager.set(kButterflies, list);
}

void startThoughts(Runtime& rt, QuestManager& manager) {
    zorv::Engine* engine = &rt.engine();
    // Holds the engine by pointer, since the local names are gone when the hero arrives. The first
    // number passed is the node reached.
    hookFunction(manager.getRezuze(), &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([engine](int node, int) {
                     if (node == kShelterThoughtNode) addLogBookEntry(*engine, "DEDARUVA", "DEDARUVA_PELLTHOUGHTS");
                 }));
}

// ------------------------------------------------------------------ the jam

enum class JamStage { Waiting, Starting, Playing, Done };

// Shared by the seat, story and bush callbacks, which hold it by plain pointer, so it has to be
// kept for the scene. It owns Pell, the emitters and the script; the butterflies, seat, camera and
// threads are borrowed. The camera may be null and is tested before use.
struct Jam {
    std::shared_ptr<Pell> pell;
    ButterflyList* flies = nullptr;
    SitNode* seat = nullptr;
    TravelCamera* camera = nullptr;
    zorv::CutsceneThread* cameraThread = nullptr;
    zorv::CutsceneThread* bushNotes = nullptr;
    zorv::CutsceneThread* concert = nullptr;
    EmitterPtr dots, ember, jam, mild;
    std::shared_ptr<UnifiedScript> script;
    JamStage stage = JamStage::Waiting;
    bool notesOn = false;
};

void releaseCamera(Jam& j) {
    if (j.camera) j.camera->startUserMode();
    j.cameraThread->clear();
}

// Runs as the last step of the jam script. Done is final: jamSat() starts the jam from Waiting
// alone, so later sits bring just the camera framing and the bush notes.
void endJam(Runtime& rt, Jam& j) {
    j.jam->stop();
    j.mild->stop();
    j.ember->stop();
    zorv::Entity& glow = rt.scene().get("treeglow1");
    glow.setBaseAlpha(0);
    glow.setAlpha(0);
    j.pell->setStateWithName(Pell::kIdle);
    j.pell->setDialog("PELL_POSTSONG", {kShelterTalkNode});
    j.seat->stand();
    rt.engine().platform().unlockAchievement("ACHIEVEMENT_JAM_WITH_PELL");
    // Queued behind the concert actions on the same thread, so it doesn't cut in on one still
    // running.
    j.concert->queueAction("concertFadeAll");
    releaseCamera(j);
    j.stage = JamStage::Done;
}

void playJam(Runtime& rt, Jam& j) {
    zorv::AudioDriver& audio = rt.engine().audio();
    // Passing no melody is what selects the looping jam strum instead of the note timer.
    j.pell->setStateWithName(Pell::kSong);
    // jamSat() faded the music out before this, so the volume is raised again ahead of the cue.
    audio.setMusicVolume(1);
    audio.setMusicParam("songState", 1);
    audio.beginMusicCue(kJamCue);
    j.stage = JamStage::Playing;
    Runtime* r = &rt;
    Jam* jp = &j;
    j.script->start([r, jp](UnifiedScript& s) -> ScriptRoutine {
        double now = 0;
        for (const JamStep& step : kJamSteps) {
            // Turns the table's absolute times into waits: 63 s, then 120 - 63 = 57, 4, 10, 1, 45
            // and 17 s, ending at 197 s.
            co_await s.yieldWait(step.at - now);
            now = step.at;
            switch (step.what) {
                case JamDo::Queue: jp->concert->queueAction(step.action); break;
                case JamDo::StartJam: jp->jam->start(); break;
                case JamDo::StartMild: jp->mild->start(); break;
                case JamDo::End: endJam(*r, *jp); break;
            }
        }
    });
}

void jamSat(Runtime& rt, Jam& j) {
    // The jam starts once, and only while Pell is idle or waving. The stage changes at once, so
    // sitting down again during the two-second delay can't start a second one. Standing up doesn't
    // cancel it, because jamStood() touches neither the stage nor the timer.
    if (j.stage == JamStage::Waiting && (j.pell->is("Idle") || j.pell->is("Wave"))) {
        j.stage = JamStage::Starting;
        rt.engine().audio().playEvent("QOV/pelljam/letsrock");
        rt.engine().audio().fadeOutMusic();
        j.dots->stop();
        setAllFlies(*j.flies, Butterfly::kDisabled);
        Runtime* r = &rt;
        Jam* jp = &j;
        rt.timer().setTimeout(zorv::Fn<void()>([r, jp] { playJam(*r, *jp); }), kShelterJamAfterSit);
    }
    if (j.camera) j.camera->setZoom(1);
    j.cameraThread->setCurrent("concertFrameCamera");
    // This part runs at every sit, before, during and after the jam: the bushes answer taps
    // whenever she is seated.
    j.bushNotes->setCurrent("concertNotesIn");
    j.notesOn = true;
}

// Ends only what sitting brought, the framing and the bush notes; music, script and emitters carry
// on.
void jamStood(Jam& j) {
    j.bushNotes->setCurrent("concertNotesOut");
    j.notesOn = false;
    releaseCamera(j);
}

// Runs either as a starter of its own or straight after the gourd is collected. In the second case
// the earlier Pell must already be stopped, since this builds another one on the same entity.
void startPostGourdPell(Runtime& rt, QuestManager& manager) {
    SitNode* seat = manager.get<SitNode>(kSeat);
    ButterflyList* flies = manager.get<ButterflyList>(kButterflies);
    zorv::Scene& scene = rt.scene();
    auto jam = std::make_shared<Jam>();
    rt.keep(jam);
    Jam* j = jam.get();
    j->seat = seat;
    j->flies = flies;
    j->camera = manager.getCamera(true);
    j->pell = makePell(rt, manager, "PELL_POSTGOURD", "QOV/pelljam/hey");
    j->pell->setStateWithName(Pell::kIdle);
    j->cameraThread = &scene.cutscenes().createThread("cameraThread");
    allowCameraControl(rt, *j->cameraThread, manager.cameraCommands);
    j->bushNotes = &scene.cutscenes().createThread("bushNotes");
    ParticleEmitters& emitters = sceneEmitters(rt);
    // Built but not started: the dots rise when a story with Pell ends and stop when the jam
    // begins. The two jam emitters likewise wait for their script steps.
    j->dots = emitters.make("DotsRise", {scene.position("seatDots")});
    hookFunction(j->pell.get(), &Pell::onStoryDone, zorv::Fn<void()>([j] { j->dots->start(); }));
    j->concert = &scene.cutscenes().createThread("concert");
    j->ember = emitters.setup("Ember", {scene.position("campfireNormal")});
    j->jam = emitters.make("PellJam", {zorv::Vector3{18, -269, 3}, zorv::Vector3{470, 0, 0}});
    j->mild = emitters.make("PellJamMild", {zorv::Vector3{198, -267, -2}, zorv::Vector3{60, 0, 0}});
    j->script = std::make_shared<UnifiedScript>(rt, std::map<std::string, ScriptObject>{});
    Runtime* r = &rt;
    hookFunction(seat, &SitNode::onSat, zorv::Fn<void()>([r, j] { jamSat(*r, *j); }));
    hookFunction(seat, &SitNode::onStand, zorv::Fn<void()>([j] { jamStood(*j); }));
    zorv::AudioDriver* audio = &rt.engine().audio();
    for (const NoteBush& b : kNoteBushes) {
        zorv::Entity* bush = scene.find(b.entity);
        // A bush that isn't in the scene is skipped, and the rest still get their notes.
        if (!bush) continue;
        const int note = b.note;
        hookFunction(bush, &zorv::Entity::onClick, zorv::Fn<void()>([j, audio, bush, note] {
                         // The hooks stay in place for the whole scene and notesOn decides whether
                         // a tap sounds: "clumpRoundB" plays note 8 while she sits and nothing
                         // once she stands.
                         if (j->notesOn) audio->playEvent("QOV/pelljam/note" + std::to_string(note), bush->worldPosition());
                     }));
    }
}

// ------------------------------------------------------- the butterfly puzzle

struct FlyPuzzle {
    // Emptied when the gourd is collected, so the song mode callbacks test it before use.
    std::shared_ptr<Pell> pell;
    std::vector<Piece> pieces;
    std::shared_ptr<OrderedTapPuzzle> puzzle;
    std::shared_ptr<Gourd> gourd;
    int stage = 0;  // 0 nothing shown, 1 the butterflies revealed, 2 the gourd
    std::size_t nextReveal = 0;
    // Kept as a member because the same handle both sets the repeating timer and clears it.
    zorv::Fn<void()> reveal;
};

void revealNext(Runtime& rt, FlyPuzzle& p, const ButterflyList& list) {
    // Ends the repeating timer after the last butterfly, or at the first one no longer hidden.
    // With five hidden they come out at 2, 4, 6, 8 and 10 s after song mode begins, and the tick
    // at 12 s clears the timer.
    if (p.nextReveal >= list.flies.size() || !list.flies[p.nextReveal]->is("Hidden")) {
        rt.timer().clearTimer(p.reveal);
        return;
    }
    Butterfly& fly = *list.flies[p.nextReveal++];
    zorv::Vector3 at = fly.getPosition();
    at.z -= 5;
    sceneEmitters(rt).setup("LyrecastRipple", {at});
    // Leaving Hidden sounds the butterfly's note, so the reveal plays the melody in the order it
    // has to be tapped.
    fly.setStateWithName(Butterfly::kFlying);
}

void startHidingGourd(Runtime& rt, QuestManager& manager) {
    ButterflyList* list = manager.get<ButterflyList>(kButterflies);
    auto state = std::make_shared<FlyPuzzle>();
    rt.keep(state);
    // The callbacks capture this plain pointer: the state owns them, and a shared pointer inside
    // them would keep the state alive for ever.
    FlyPuzzle* p = state.get();
    p->pell = makePell(rt, manager, "PELL_BRIGHTMOON", "QOV/pelljam/hey2");
    p->pell->setStateWithName(Pell::kSong, melodyArgs());
    rt.loadPackage(PuzzleBase::kPackage);
    // Pieces are added in list order, which sets the tapping order and lets flyOf match a piece to
    // its butterfly by index.
    for (const auto& fly : list->flies) p->pieces.push_back(PuzzlePiece::of(std::static_pointer_cast<PieceObject>(fly)));
    p->puzzle = rt.loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle", p->pieces, true);
    p->gourd = setupSceneGourd(rt, manager, "pink", "GOURD_SECRET2_STONESHELTER", "DEDARUVA",
                               "GCLUE_SECRET2_STONESHELTER");
    Runtime* r = &rt;
    QuestManager* m = &manager;
    const auto flyOf = [p, list](const Piece& piece) -> Butterfly* {
        for (std::size_t i = 0; i < p->pieces.size(); ++i)
            if (p->pieces[i] == piece) return list->flies[i].get();
        return nullptr;
    };
    p->puzzle->onSuccessfulTap = zorv::Fn<void(const Piece&)>([flyOf](const Piece& piece) {
        if (Butterfly* fly = flyOf(piece)) fly->setStateWithName(Butterfly::kSelected);
    });
    // Only the butterflies already selected go back to flying. A faded one returns by its own
    // timer.
    p->puzzle->onFailed = zorv::Fn<void()>([list] {
        for (const auto& fly : list->flies)
            if (fly->is("Selected")) fly->setStateWithName(Butterfly::kFlying);
    });
    TimerRoutine stop([p] { p->puzzle->stop(); });
    p->puzzle->onCompleted = zorv::Fn<void()>([r, p, list, stop] {
        p->stage = 2;
        p->gourd->appear();
        // Also settles a pending return from Faded: unfade_ finds the butterfly disabled and
        // leaves it so.
        setAllFlies(*list, Butterfly::kDisabled);
        r->timer().setTimeout(stop, kShelterPuzzleStopDelay);
    });
    p->reveal = zorv::Fn<void()>([r, p, list] { revealNext(*r, *p, *list); });
    std::shared_ptr<LyrecastMode> mode = LyrecastMode::of(rt);
    // Song mode's end seats him back into the melody 3 s later, unless song
    // mode has come back by then.
    TimerRoutine sitBack([p] {
        // Pell may be gone by the time the delay ends.
        if (!p->pell) return;
        Pell* pell = p->pell.get();
        // Set before sit() so that the end of the sit-down finds it. It clears itself, so one
        // sit-down starts the melody once.
        pell->onSat = zorv::Fn<void()>([pell] {
            pell->onSat.clear();
            pell->setStateWithName(Pell::kSong, melodyArgs());
        });
        pell->sit();
    });
    hookFunction(mode.get(), &LyrecastMode::onModeStart, zorv::Fn<void()>([r, p, sitBack] {
                     // The reveal is armed by the first song mode only; later ones find the stage
                     // already moved on.
                     if (p->stage == 0) {
                         p->stage = 1;
                         r->timer().setTimer(p->reveal, kShelterRevealEvery);
                     }
                     // Cancels a sit-down still waiting: if song mode ends and comes back 2 s
                     // later, the 3 s delay never runs out and he stays on his feet.
                     r->timer().clearTimer(sitBack);
                     // Already standing, he isn't made to play the stand-up again.
                     if (p->pell && !p->pell->is("Stand")) p->pell->setStateWithName(Pell::kStand);
                 }));
    hookFunction(mode.get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([r, p, sitBack] {
                     if (!p->pell || !p->pell->is("Stand")) return;
                     p->pell->setDialog("PELL_POSTLYRECAST", {kShelterTalkNode});
                     r->timer().setTimeout(sitBack, kShelterSitBackAfter);
                 }));
    hookFunction(p->gourd.get(), &Gourd::onCollected, zorv::Fn<void()>([r, m, p, sitBack] {
                     // The order matters: the delayed sit-down is cancelled first, then the old
                     // Pell is stopped and given away, and only then does startPostGourdPell put a
                     // new one on the entity.
                     r->timer().clearTimer(sitBack);
                     if (p->pell) {
                         p->pell->stop();
                         r->retire(std::move(p->pell));
                     }
                     startPostGourdPell(*r, *m);
                 }));
    // Started last, once its callbacks and the song mode hooks are in place.
    p->puzzle->start();
}

}  // namespace

void registerSecret2StoneShelter(GameRegistry& registry) {
    registry.addScene(kStoneShelterScene, start);
    registerWeatherStarters(registry, kStoneShelterScene);
    registerHauntingStarters(registry, kStoneShelterScene);
    registry.addStarter<void>(kStoneShelterScene, "startPell", startPell);
    registry.addStarter<void>(kStoneShelterScene, "startSittableRock", startSittableRock);
    // The one starter with an argument, the visible flag that chooses between flying and hidden
    // butterflies.
    registry.addStarter<void, bool>(kStoneShelterScene, "startButterflies", startButterflies);
    registry.addStarter<void>(kStoneShelterScene, "startThoughts", startThoughts);
    registry.addStarter<void>(kStoneShelterScene, "startHidingGourd", startHidingGourd);
    registry.addStarter<void>(kStoneShelterScene, "startPostGourdPell", startPostGourdPell);
}

// Built at the first call and shared by reference afterwards. Its one row leads over nodes 0, 4
// and 3 to node 7 of the foot of the mountain, the node whose exit leads back here.
const ExitTable& stoneShelterExits() {
    static const ExitTable table = {
        {0, 4, 3, kFootOfMountainScene, 7},
    };
    return table;
}

}  // namespace lyrecast
