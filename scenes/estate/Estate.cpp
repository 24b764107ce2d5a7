/*
 * Builds the cabin's inside and offers the starters that fill it with chairs, sitters and long
 * scripted sequences. start prepares the room through the shared adventure start, and
 * registerEstate lists the starters by name. They find each other's objects by name in the
 * QuestManager, so a seat made by one starter is used again by the next. The megatome exit, the
 * dream chair and the waking each keep their state in a struct handed to rt.keep, and move on from
 * timers, cutscene action ends and screen callbacks. They all work on the one record entity.
 */
#include "scenes/estate/Estate.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Gadgets.h"
#include "engine/NodeGraph.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/adventure/SideTransitionScreen.h"
#include "game/characters/GhoulHaunter.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/characters/TravellerVododAzuz.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/SitNode.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/UnconsciousController.h"
#include "game/particles/ParticleEmitters.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Storyteller.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/DogStarters.h"
#include "scenes/shared/MusicStarters.h"
#include "scenes/shared/SongClock.h"

namespace lyrecast {

namespace {

using CB = std::shared_ptr<StarterCallbacks>;

// Seat and sitter share a node: makeSeat, seatDedaruva and the megatome walk all rely on 12 being
// the left chair, so the three must change together.
constexpr int kLeftSeat = 12, kRightSeat = 13;
constexpr int kGreetNode = 1;  // inside the door
constexpr int kLogsNode = 4;
constexpr int kHearthNode = 9;
constexpr int kChairLockGroup = 2;
constexpr double kHealInterval = 3;

// Keys at the root of the save. Renaming one would make games already saved play that greeting
// again.
constexpr const char* kDedaruvaGreeted = "dedaruvaStoodUp";
constexpr const char* kGirlGreeted = "vododazuzStoodUp";
constexpr const char* kUnsettledMood = "UnsettledMood";
constexpr const char* kRecord = "record";
constexpr const char* kRecordGlow = "recordGlow";
constexpr const char* kRecordSheet = SideTransitionScreen::kSheet;
constexpr double kRecordSpin = 100;

// Packs node numbers, in the order given, into one script table, for states that take a whole list
// as a single argument: nodeList({2, 9}) holds 2, then 9.
zorv::Value nodeList(std::initializer_list<int> nodes) {
    zorv::Value list = zorv::Value::table();
    for (int n : nodes) list.asTable().push(n);
    return list;
}

// The same for a list known only at run time, such as the talk nodes that cheerTalk reads from the
// woodcutter.
zorv::Value nodeList(const std::vector<int>& nodes) {
    zorv::Value list = zorv::Value::table();
    for (int n : nodes) list.asTable().push(n);
    return list;
}

// A command record of an instruction list: {name, field = value, ...}.
zorv::Value command(const char* name) {
    // The name goes in by position and comes first; the callers then add their fields by key.
    zorv::Value c = zorv::Value::table();
    c.asTable().push(zorv::Value(name));
    return c;
}

// Gives {"fade", alpha = 1}, the step that inFromTheDark puts in front of the node.
zorv::Value fadeIn() {
    zorv::Value c = command("fade");
    c.set("alpha", 1);
    return c;
}

// With "SitState" and a table holding "NE" this gives {"setState", name = "SitState", args =
// {"NE"}}, which the megatome exit adds to the end of the dog's walk.
zorv::Value setState(const char* state, zorv::Value args) {
    zorv::Value c = command("setState");
    c.set("name", state);
    c.set("args", std::move(args));
    return c;
}

// One spinner serves the resting record and every sequence below, so each sequence must set the
// speed, sheet or scale it depends on and not count on what the last one left.
zorv::Spinner& record(Runtime& rt) { return rt.scene().getAs<zorv::Spinner>(kRecord); }

// "songState" follows a sitter's stories while "UnsettledMood" plays.
void songStateWhileTalking(Runtime& rt, zorv::Slot<void()>& storyStart, zorv::Slot<void()>& storyDone, int talking) {
    Runtime* r = &rt;
    auto set = [r](int value) {
        zorv::AudioDriver& audio = r->engine().audio();
        // Asked when the story starts or ends, not when the hook is made, because the cue may have
        // begun or stopped in between.
        if (audio.isCueActive(kUnsettledMood)) audio.setMusicParam("songState", value);
    };
    // For the girl talking is 3: her story sets songState to 3 and its end sets it to 1.
    storyStart = hookFunction(storyStart, zorv::Fn<void()>([set, talking] { set(talking); }));
    storyDone = hookFunction(storyDone, zorv::Fn<void()>([set] { set(1); }));
}

// The first arrival ever at the greeting node (the save key not yet true).
void onFirstGreeting(Runtime& rt, TravellerRezuze* hero, const char* key, zorv::Fn<void()> greet) {
    // The hook keeps key as a bare pointer, so the string must outlive it; the callers pass the
    // constants above.
    Runtime* r = &rt;
    hookFunction(hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, key, greet](int node, int) {
                     if (node != kGreetNode) return;
                     zorv::Value saved = r->engine().persistence().root();
                     // The type is tested before the value, so a missing key or a value of another
                     // kind counts as not yet greeted.
                     if (saved.get(key).isBool() && saved.get(key).asBool()) return;
                     // Written before greet runs, so another arrival during the greeting cannot
                     // start it again.
                     saved.set(key, true);
                     greet();
                 }));
}

// ------------------------------------------------------------------ start

void start(Runtime& rt) {
    AdventureStartOptions o;
    o.zoomLevel = 2;
    o.sceneZoomable = false;
    // setupDreamChair fetches both objects under these names, and its seat hooks stop and start
    // them. They must therefore be in the manager before a dream chair is set up.
    o.beforeQuests = [&rt](AdventureScene& s) {
        auto recordInterest = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(kRecord),
                                                                std::string("INFO_CABINRECORD"), zorv::Vector3{0, 24, 0},
                                                                s.hero.get(), s.camera.get());
        s.manager->set("RecordInterest", recordInterest);
        auto hearth = rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string("hearth"),
                                                        std::string("INFO_CABINHEARTH"), zorv::Vector3{0, 64, 0},
                                                        s.hero.get(), s.camera.get());
        s.manager->set("HearthInterest", hearth);
    };
    o.adjustments = [&rt](AdventureScene&) {
        zorv::AudioDriver& audio = rt.engine().audio();
        // Only this cue is faded out; any other music goes on playing in the cabin.
        if (audio.isCueActive("Dark Flute")) audio.fadeOutMusic();
    };
    o.afterQuests = [&rt](AdventureScene& s) {
        std::shared_ptr<TransitionNode> exit = setupExit(rt, *s.hero, exitRow(estateExits(), "cabin"));
        // The new function has to call the old one, but replaceFunction returns the old one only
        // after the new one has been made. The shared holder bridges that: the lambda captures the
        // holder, and the assignment fills it before an exit can happen.
        auto previous = std::make_shared<zorv::Fn<void()>>();
        Runtime* r = &rt;
        *previous = replaceFunction(exit->doExit, zorv::Fn<void()>([r, previous] {
                                        (*previous)();
                                        // Played after the former doExit has run, so the door
                                        // sound is an addition to the exit and not a replacement
                                        // for it.
                                        r->engine().audio().playEvent("QOV/13cabin/DoorCabinOpen");
                                    }));
        rt.keep(previous);
    };
    startAdventure(rt, o);
}

// ------------------------------------------------------- chairs and sitters

// A chair's seat, registered as "LeftChair" or "RightChair". Waking in a chair
// no starter has made yet makes it; the chair's own starter then finds it.
SitNode* makeSeat(Runtime& rt, QuestManager& manager, bool left) {
    if (auto* made = manager.get<SitNode>(left ? "LeftChair" : "RightChair", true)) return made;
    auto seat = rt.setupObject<SitNode>(SitNode::kPackage, manager.getRezuze(), std::string(left ? "E" : "W"),
                                        left ? kLeftSeat : kRightSeat, kHealInterval, false);
    manager.set(left ? "LeftChair" : "RightChair", seat);
    // The local shared pointer ends here, so the raw one relies on the seat's registration to keep
    // it alive.
    return seat.get();
}

// Both starters only make sure that the seat exists. Starters that need the pointer call makeSeat
// themselves, so the order in which they run does not matter.
void startLeftSittableChair(Runtime& rt, QuestManager& manager) { makeSeat(rt, manager, true); }
void startRightSittableChair(Runtime& rt, QuestManager& manager) { makeSeat(rt, manager, false); }

// The woodcutter at his chair, in the state given, his logs beside him and
// his chair's node closed to the hero.
TravellerDedaruva* seatDedaruva(Runtime& rt, QuestManager& manager, const std::string& dialog, const char* state,
                                const zorv::ScriptArgs& args) {
    auto w = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, manager.getRezuze(), manager.getCamera(),
                                               std::optional<zorv::Colour>());
    w->darken();
    // He is put on the node before his state is set, so the state begins with him already at the
    // chair.
    w->snapToNode(kLeftSeat);
    w->setDialog(dialog);
    w->setStateWithName(state, args);
    manager.set("Dedaruva", w);
    zorv::Scene& scene = rt.scene();
    zorv::Entity& logs = scene.get("logs");
    // Taken from the spline map, so the logs move along if node 4 is moved in the scene.
    logs.setPosition(scene.splineMap().getPosition(kLogsNode));
    logs.setAlpha(1);
    scene.splineMap().setLockGroup(kLeftSeat, kChairLockGroup);
    return w.get();
}

void startLeftDedaruvaChair(Runtime& rt, QuestManager& manager, std::string dialog) {
    TravellerDedaruva* w = seatDedaruva(rt, manager, dialog, "SitState", {zorv::Value(true), nodeList({2, 9})});
    onFirstGreeting(rt, manager.getRezuze(), kDedaruvaGreeted, zorv::Fn<void()>([w] { w->notice(); }));
    Runtime* r = &rt;
    // Written out here because his onStoryStart returns a bool, while songStateWhileTalking takes
    // slots of void(). The values are 2 while he talks and 1 afterwards.
    auto set = [r](int value) {
        zorv::AudioDriver& audio = r->engine().audio();
        if (audio.isCueActive(kUnsettledMood)) audio.setMusicParam("songState", value);
    };
    w->onStoryStart = hookFunction(w->onStoryStart, zorv::Fn<bool()>([set] {
                                       set(2);
                                       return true;
                                   }));
    w->onStoryDone = hookFunction(w->onStoryDone, zorv::Fn<void()>([set] { set(1); }));
}

// The same seat and nodes as in the ordinary chair, but in the upset state, and without the first
// greeting or the songState hooks. setupDreamChair looks for this state when it decides when the
// seat dots start.
void startLostKeyDedaruva(Runtime& rt, QuestManager& manager, std::string dialog) {
    seatDedaruva(rt, manager, dialog, "UpsetState", {nodeList({2, 9})});
}

void startRightChairVododAzuz(Runtime& rt, QuestManager& manager, std::string dialog) {
    auto girl = rt.setupObject<TravellerVododAzuz>(TravellerVododAzuz::kPackage, manager.getRezuze(),
                                                   manager.getCamera());
    girl->setDialog(dialog);
    girl->snapToNode(kRightSeat);
    girl->darken();
    // Named because the arguments are used twice: now, and again when the greeting sits her down.
    const zorv::ScriptArgs sit{zorv::Value("SW"), nodeList({6, 10, 3}), zorv::Value(false)};
    girl->setStateWithName("SitState", sit);
    manager.set("VododAzuz", girl);
    TravellerVododAzuz* g = girl.get();
    Runtime* r = &rt;
    auto sitAgain = std::make_shared<zorv::Fn<void()>>([g, sit] { g->setStateWithName("SitState", sit); });
    rt.keep(sitAgain);
    onFirstGreeting(rt, manager.getRezuze(), kGirlGreeted, zorv::Fn<void()>([r, g, sitAgain] {
                        // If she is in another state by then, the cast gives null and she is not
                        // told to stand; the timer below still puts her into SitState 4 s later.
                        if (auto* state = g->currentAs<TravellerVododAzuz::SitState>()) state->stand();
                        r->timer().setTimeout(*sitAgain, 4);
                    }));
    songStateWhileTalking(rt, g->onStoryStart, g->onStoryDone, 3);
}

// ------------------------------------------------------------ megatome exit
//
// The first chapter's end. At the call: the girl's, the side screen's and the
// exits' packages; the woodcutter and the dog darkened and invisible; the
// thread "MegatomeExit" with camera and crop-bar control, crop bars at level
// 1, the camera in cinema mode on "CameraFocus" without boundaries, the
// exits' automatic entrance off; the hero without control walks to node 9;
// the girl stands tinted at "megatomeGirl"; the music fades out. At 1 s the
// woodcutter fades in and walks to his chair, where he turns (E, then SE
// 0.3 s later); 1.8 s after the turn he drops his logs and the song begins
// (its clock starts then); 4 s after the turn the exit sequence times the
// record's rise for song time 7.5 s and the exit screen for 16.5 s; the
// screen steps on into the story at 19 s. At 2 s the dog fades in, walks to
// node 4 and sits. The game fades to "archetype" once the story is done and
// segment 236 (the song's end) has ended, or 10 s after the story's end.

struct MegatomeExit {
    // State shared by the exit's timers, song-clock steps and callbacks. They hold a bare pointer
    // to it, so it has to be handed to rt.keep before the first of them is set.
    Runtime* rt = nullptr;
    TravellerRezuze* hero = nullptr;
    std::shared_ptr<TravellerDedaruva> woodcutter;
    std::shared_ptr<TravellerDog> dog;
    zorv::CutsceneThread* thread = nullptr;
    std::shared_ptr<CropBars> crop;
    std::shared_ptr<SideTransitionScreen> screen;
    std::unique_ptr<SongClock> clock;
    // None of these is set back. turned lets the arrival at the chair count once, and switched
    // does the same for the fade. storyDone and musicDone may come in either order, since both
    // sides call check after setting their own.
    bool turned = false, storyDone = false, musicDone = false, switched = false;
    zorv::Fn<void(int)> segmentEnd;
    zorv::Fn<void()> fallback;

    void after(double seconds, zorv::Fn<void()> f) { rt->timer().setTimeout(f, seconds); }
    void leave() {
        // check and the 10 s fallback can both get here; the first one starts the fade and the
        // other finds switched set.
        if (switched) return;
        switched = true;
        fadeToScene(*rt, "archetype", "Black");
    }
    void check() {
        if (storyDone && musicDone) leave();
    }
};

void recordRise(MegatomeExit& m) {
    Runtime& rt = *m.rt;
    zorv::Spinner& rec = record(rt);
    rec.setBaseSpeed(kRecordSpin);
    rec.setAnimation(kRecordSheet, "vinyl1sideA");
    rec.setScale(zorv::Vector3{0.06, 0.06, 1});
    rt.engine().audio().playEvent("QOV/Lyrecast/TadpoleCollected1");
    Runtime* r = &rt;
    zorv::Spinner* recp = &rec;
    // Filled before setCurrent at the end, so the point is in place by the time the action calls
    // it.
    m.thread->point("recordMagic") = zorv::Fn<void()>([r, recp] {
        sceneEmitters(*r).setup("LyrecastRipple", {static_cast<zorv::Entity*>(recp)});
        sceneEmitters(*r).setup("GourdSprinkles", {static_cast<zorv::Entity*>(recp)});
    });
    m.thread->onActionEnd = hookFunction(m.thread->onActionEnd, zorv::Fn<void(const std::string&)>([recp](const std::string& a) {
                                             // Given again once the rise is over, so the record
                                             // turns at 100 from then on, whatever speed the
                                             // action left it with.
                                             if (a == "megatomeRecordUp") recp->setBaseSpeed(kRecordSpin);
                                         }));
    m.thread->setCurrent("megatomeRecordUp");
}

void exitScreen(MegatomeExit& m) {
    Runtime& rt = *m.rt;
    m.crop->setLevel(0);
    m.screen = rt.loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("A"),
                                                   std::optional<std::string>("QUESTCOMPLETE_MEGATOME"),
                                                   static_cast<zorv::Entity*>(&record(rt)), false, false, true,
                                                   storytellerMaker(rt));
    MegatomeExit* mp = &m;
    // When the song has already ended, check leaves at once. Otherwise the exit waits for the
    // song, but for 10 s at most, so a segment end that does not come cannot hold the game here.
    m.screen->onStoryDone = zorv::Fn<void()>([mp] {
        mp->rt->engine().audio().fadeOutMusicLong();
        mp->storyDone = true;
        mp->check();
        mp->rt->timer().setTimeout(mp->fallback, 10);
    });
    // Started only after onStoryDone is set, so the end of the story has its handler from the
    // beginning.
    m.screen->start();
}

void exitSequence(MegatomeExit& m) {
    // Ends the walk to the greeting node that logDrop began 4 - 1.8 = 2.2 s earlier, wherever she
    // has got to.
    m.hero->stop();
    m.rt->scene().get("logs").setAlpha(1);
    m.thread->setCurrent("megatomeExit");
    MegatomeExit* mp = &m;
    // These are song times, not delays from now. The clock was made 1.8 s after the turn and this
    // runs 4 s after it, so song time is about 2.2 and the rise at 7.5 is about 5.3 s away.
    m.clock->at(7.5, zorv::Fn<void()>([mp] { recordRise(*mp); }));
    m.clock->at(16.5, zorv::Fn<void()>([mp] { exitScreen(*mp); }));
    // Must stay later than 16.5, because exitScreen makes the screen that is stepped here.
    m.clock->at(19, zorv::Fn<void()>([mp] {
        mp->screen->step();
        record(*mp->rt).setAnimation(kRecordSheet, "vinyl1sideA");
    }));
}

void logDrop(MegatomeExit& m) {
    m.woodcutter->stop();
    m.hero->moveToNode(kGreetNode);
    // Made in the same call that begins the cue, so that zero on the clock is the start of the
    // song. exitSequence needs the clock, so this must run before it.
    m.clock = std::make_unique<SongClock>(*m.rt, m.rt->currentTime());
    zorv::AudioDriver& audio = m.rt->engine().audio();
    // startMegatomeExit faded the music out, so the volume is put back before the new cue begins.
    audio.setMusicVolume(1);
    audio.setMusicParam("songState", 2);
    audio.beginMusicCue("triangleVictory");
    m.thread->setCurrent("dropLogs");
}

void turn(MegatomeExit& m) {
    m.woodcutter->setStateWithName("StandState", {zorv::Value(), zorv::Value("E")});
    MegatomeExit* mp = &m;
    // All three delays count from the turn and not from each other: the logs fall 1.8 - 0.3 = 1.5
    // s after he faces SE. If logDrop moves, exitSequence must still come after it.
    m.after(0.3, zorv::Fn<void()>([mp] { mp->woodcutter->setStateWithName("StandState", {zorv::Value(), zorv::Value("SE")}); }));
    m.after(1.8, zorv::Fn<void()>([mp] { logDrop(*mp); }));
    m.after(4, zorv::Fn<void()>([mp] { exitSequence(*mp); }));
}

// A companion coming in out of the dark: invisible, facing north, then the
// walk that fades it in on the way to the node.
zorv::Value inFromTheDark(zorv::Walker& entity, int node) {
    entity.setAlpha(0);
    entity.setAnimation("travelStandingN");
    // For node 12 the list is {{"fade", alpha = 1}, 12}. The fade stands before the node, so it
    // belongs to the walk and not to the arrival.
    zorv::Value list = zorv::Value::table();
    list.asTable().push(fadeIn());
    list.asTable().push(node);
    return list;
}

void startMegatomeExit(Runtime& rt, QuestManager& manager) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    // Loaded at the call, although the side screen is first needed at song time 16.5; this keeps
    // the loading out of the timed part. The girl's package is loaded too, but below she is only
    // placed and tinted as a scene entity.
    for (const char* package : {TravellerVododAzuz::kPackage, SideTransitionScreen::kPackage, "TransitionNode"})
        rt.loadPackage(package);
    auto exit = std::make_shared<MegatomeExit>();
    rt.keep(exit);
    MegatomeExit& m = *exit;
    m.rt = &rt;
    m.hero = hero;

    m.woodcutter = rt.setupObject<TravellerDedaruva>(TravellerDedaruva::kPackage, hero, camera,
                                                     std::optional<zorv::Colour>());
    m.woodcutter->getEntity().setAlpha(0);
    m.woodcutter->darken();
    m.dog = rt.setupObject<TravellerDog>(TravellerDog::kPackage, hero);
    m.dog->getEntity().setAlpha(0);
    m.dog->darken();

    zorv::Scene& scene = rt.scene();
    m.thread = &scene.cutscenes().createThread("MegatomeExit");
    // Without camera commands the thread simply gets no camera control, and the rest of the exit
    // runs the same.
    if (manager.cameraCommands) allowCameraControl(rt, *m.thread, manager.cameraCommands);
    m.crop = allowCropBars(rt, *m.thread);
    m.crop->setLevel(1);
    // The camera is optional; without one the sequence goes on with the view as it is.
    if (camera) {
        camera->startCinemaMode(&scene.get("CameraFocus"), false, false, false);
        camera->stopBoundaries();
    }
    TransitionNode_DisableAutoEntrance(rt);
    // Control is taken before the walk is ordered, so that no tap can send her elsewhere.
    hero->stopUserInteraction();
    hero->moveToNode(kHearthNode);
    zorv::Entity& girl = scene.get(TravellerVododAzuz::kEntity);
    girl.setPosition(scene.position("megatomeGirl"));
    girl.setColour(zorv::Colour{175, 175, 175, 255});
    rt.engine().audio().fadeOutMusic();

    MegatomeExit* mp = &m;
    // The turn waits for his arrival and not for a fixed time, so the sequence after it holds for
    // any length of walk. Each later delay follows from this moment.
    m.woodcutter->onNode = hookFunction(m.woodcutter->onNode, zorv::Fn<void(int, int)>([mp](int node, int) {
                                            if (node != kLeftSeat || mp->turned) return;
                                            mp->turned = true;
                                            turn(*mp);
                                        }));
    m.after(1, zorv::Fn<void()>([mp] {
        mp->woodcutter->setStateWithName("TravelState", {inFromTheDark(mp->woodcutter->getEntity(), kLeftSeat)});
    }));
    m.after(2, zorv::Fn<void()>([mp] {
        zorv::Value list = inFromTheDark(mp->dog->getEntity(), kLogsNode);
        zorv::Value sit = zorv::Value::table();
        sit.asTable().push(zorv::Value("NE"));
        // The list is now fade, node 4, setState: the dog sits only after the walk has brought it
        // to the node.
        list.asTable().push(setState("SitState", sit));
        mp->dog->setStateWithName("TravelState", {list});
    }));

    // Stored in the struct because exitScreen hands it to a timer long after this function has
    // returned.
    m.fallback = zorv::Fn<void()>([mp] { mp->leave(); });
    m.segmentEnd = zorv::Fn<void(int)>([mp](int segment) {
        if (segment != 236) return;
        mp->musicDone = true;
        // While the story is still going this changes nothing; the note in musicDone lets the
        // story's end leave at once.
        mp->check();
    });
    rt.rhythm().addListener(m.segmentEnd, "onSegmentEnd");
}

// --------------------------------------------------------------- dream chairs
//
// setupDreamChair: a seat that may sleep. Sitting down stops the record's
// and the hearth's stories; once seated (stage 1) the sleep letters rise,
// the seat dots stop, the thread "sleep" centres the camera, the woodcutter
// may murmur, and 2 s later the record glows. Standing up (stage 0) undoes
// it: the letters stop, the camera is the player's again, the dots come back
// 2 s later, a pending glow is cancelled and a shown one fades. A tap on the
// record while seated (stage 2) lifts it, flips it from side A to side B on
// the side screen and fades to the moon-phase world ("mountaintop"), raising
// onDream first. The seat dots ("DotsRise") start 2 s after set-up, or, with
// the woodcutter standing upset, at the end of each of his stories; the
// hero's sleep stops them and her waking starts them.

struct DreamChair {
    // State of one dream chair. The seat, hero and record hooks reach it through a bare pointer,
    // so rt.keep must hold it. camera and woodcutter may be null and are tested before use; the
    // hero, the seat and the two interest objects have to be there.
    Runtime* rt = nullptr;
    TravellerRezuze* hero = nullptr;
    TravelCamera* camera = nullptr;
    TravellerDedaruva* woodcutter = nullptr;
    InterestingObject* recordInterest = nullptr;
    InterestingObject* hearthInterest = nullptr;
    SitNode* seat = nullptr;
    bool conversation = false;
    std::string sleepLetters;
    // The gate for late or repeated calls: glow and the tap on the record act only at 1, the end
    // of the rise only at 2.
    int stage = 0;
    zorv::CutsceneThread* sleep = nullptr;
    zorv::CutsceneThread* transitionBG = nullptr;
    std::shared_ptr<SideTransitionScreen> screen;
    EmitterPtr dots, zzz;
    CB callbacks;
    // Members and not temporaries, because clearTimer finds a timer by the routine it was set
    // with: standing up cancels glow, and disableSeatParticles cancels dotsStart.
    zorv::Fn<void()> glow, dotsStart;
    std::vector<zorv::Fn<void()>> screenSteps;

    // States are set under the long name and compared by the short one: startLostKeyDedaruva sets
    // "UpsetState", and here it reads "Upset". False without a woodcutter.
    bool upsetWoodcutter() const { return woodcutter && woodcutter->getStateName() == std::optional<std::string>("Upset"); }
};

void sideAToB(DreamChair& c) {
    Runtime& rt = *c.rt;
    // Set first: from here on another tap and a glow still waiting both fail their test for stage
    // 1.
    c.stage = 2;
    if (c.upsetWoodcutter()) c.woodcutter->setStateWithName("SitState", {zorv::Value(false)});
    c.hero->stopUserInteraction();
    zorv::Scene& scene = rt.scene();
    zorv::Entity& focus = scene.get("CameraFocus");
    if (c.camera) {
        // The focus takes over the camera's present position before cinema mode is put on it, so
        // the view does not jump.
        focus.setPosition(c.camera->getPosition());
        c.camera->startCinemaMode(&focus, false, false, false);
        c.camera->stopBoundaries();
    }
    GhoulHaunter_clearHauntedRooms(rt);
    Runtime* r = &rt;
    zorv::Entity* rec = &record(rt);
    c.sleep->point("recordMagic") = zorv::Fn<void()>([r, rec] {
        sceneEmitters(*r).setup("LyrecastRipple", {rec});
        sceneEmitters(*r).setup("GourdSprinkles", {rec});
        r->engine().audio().playEvent("QOV/other/misc/boot");
    });
    DreamChair* cp = &c;
    c.sleep->onActionEnd = hookFunction(c.sleep->onActionEnd, zorv::Fn<void(const std::string&)>([cp](const std::string& action) {
        // The sleep thread also runs centerCamera and the glow actions, and their ends arrive here
        // as well, so the action's name has to be tested.
        if (action != "megatomeRecordUp" || cp->stage != 2) return;
        cp->sleep->setCurrent("recordGlowScaleUp");
        PickupableMushroom_resetSpawns(cp->rt->engine());
        cp->screen->start();
        Timer& timer = cp->rt->timer();
        // Times count from the end of the rise. The last routine steps twice, so the screen gets
        // four steps in all: one at 2 s, one at 5.6 s and two at 6.5 s. Each timer has a routine
        // of its own.
        cp->screenSteps = {zorv::Fn<void()>([cp] {
                               cp->screen->step();
                               record(*cp->rt).setBaseSpeed(kRecordSpin);
                           }),
                           zorv::Fn<void()>([cp] { cp->screen->step(); }),
                           zorv::Fn<void()>([cp] {
                               cp->screen->step();
                               cp->screen->step();
                               cp->transitionBG->setCurrent("transitionBlackIn");
                           })};
        timer.setTimeout(cp->screenSteps[0], 2);
        timer.setTimeout(cp->screenSteps[1], 5.6);
        timer.setTimeout(cp->screenSteps[2], 6.5);
    }));
    // Last, once the point and the end hook that the rise relies on are in place.
    c.sleep->setCurrent("megatomeRecordUp");
}

CB setupDreamChair(Runtime& rt, QuestManager& manager, TravellerDedaruva* woodcutter, bool conversation,
                   const std::string& seatDots, const std::string& sleepLetters, SitNode* seat) {
    // Both are loaded for sideAToB, which clears the haunted rooms and resets the mushroom spawns.
    rt.loadPackage("GhoulHaunter");
    rt.loadPackage("PickupableMushroom");
    seat->setCanSleep(true);
    auto chair = std::make_shared<DreamChair>();
    rt.keep(chair);
    DreamChair& c = *chair;
    c.rt = &rt;
    c.hero = manager.getRezuze();
    c.camera = manager.getCamera();
    c.woodcutter = woodcutter;
    c.recordInterest = manager.get<InterestingObject>("RecordInterest");
    c.hearthInterest = manager.get<InterestingObject>("HearthInterest");
    c.seat = seat;
    c.conversation = conversation;
    c.sleepLetters = sleepLetters;
    zorv::Scene& scene = rt.scene();
    c.sleep = &scene.cutscenes().createThread("sleep");
    if (manager.cameraCommands) allowCameraControl(rt, *c.sleep, manager.cameraCommands);
    allowCropBars(rt, *c.sleep);
    c.transitionBG = &scene.cutscenes().createThread("transitionBG");
    // Made now but started only when the rise ends. Unlike the screen in exitScreen it gets no
    // dialog id and an empty story maker, so its end is taken from onDone and not from
    // onStoryDone.
    c.screen = rt.loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("A"),
                                                   std::optional<std::string>(), static_cast<zorv::Entity*>(&record(rt)),
                                                   false, true, false, StoryMaker());
    c.dots = sceneEmitters(rt).make("DotsRise", {scene.position(seatDots)});
    // Handed back to whoever called the starter; "onDream" is raised on it when the side screen is
    // done.
    c.callbacks = std::make_shared<StarterCallbacks>("setupDreamChair", std::vector<CallbackSpec>{{"onDream", {}}});
    DreamChair* cp = &c;

    // Does the same as startSeatParticles, but is a routine of its own, so that its timer can be
    // found and cancelled.
    c.dotsStart = zorv::Fn<void()>([cp] { cp->dots->start(); });
    seat->startSeatParticles = zorv::Fn<void()>([cp] { cp->dots->start(); });
    seat->disableSeatParticles = zorv::Fn<void()>([cp] {
        // Stopping the dots would not be enough: if the hero sits down 1 s after the set-up, the
        // start at 2 s is still to come and would raise the dots around an occupied seat.
        cp->rt->timer().clearTimer(cp->dotsStart);
        cp->dots->stop();
    });
    c.glow = zorv::Fn<void()>([cp] {
        // Standing up cancels this timer, but a tap on the record within the 2 s does not. stage
        // is 2 by then, and the glow must stay out of the rise.
        if (cp->stage != 1) return;
        cp->rt->engine().audio().playEvent("QOV/Lyrecast/TadpoleCollected1");
        // Added to the thread and not set, so that it runs beside centerCamera.
        cp->sleep->addCurrent("recordGlowIn");
    });

    hookFunction(seat, &SitNode::onSit, zorv::Fn<void()>([cp] {
                     cp->recordInterest->stop();
                     cp->hearthInterest->stop();
                 }));
    hookFunction(seat, &SitNode::onSat, zorv::Fn<void()>([cp] {
                     cp->stage = 1;
                     // The emitter is made at the first sitting and started again at later ones,
                     // so no second one piles up.
                     if (!cp->zzz)
                         cp->zzz = sceneEmitters(*cp->rt).make("SleepingZ", {cp->rt->scene().position(cp->sleepLetters)});
                     cp->zzz->start();
                     // Goes through the seat's function because that also cancels a start of the
                     // dots still waiting.
                     cp->seat->disableSeatParticles();
                     cp->sleep->setCurrent("centerCamera");
                     if (cp->conversation) cp->rt->engine().audio().playEvent("QOV/Dedaruva/conversation");
                     cp->rt->timer().setTimeout(cp->glow, 2);
                 }));
    hookFunction(seat, &SitNode::onStand, zorv::Fn<void()>([cp] {
                     if (cp->zzz) cp->zzz->stop();
                     // Comes before recordGlowOut is set further down; the other way round the
                     // fade would be cleared along with the rest.
                     cp->sleep->clear();
                     if (cp->camera) cp->camera->startUserMode();
                     cp->rt->timer().setTimeout(cp->dotsStart, 2);
                     cp->rt->timer().clearTimer(cp->glow);
                     cp->recordInterest->start();
                     cp->hearthInterest->start();
                     // Must read stage before it is reset: it is 1 after an ordinary sitting and 2
                     // once the record has been tapped, when the fade is skipped.
                     if (cp->stage == 1) cp->sleep->setCurrent("recordGlowOut");
                     cp->stage = 0;
                 }));
    // Decided once, at set-up. If he changes his state later, the hook or the timer chosen here
    // stays.
    if (c.upsetWoodcutter())
        woodcutter->onStoryDone = hookFunction(woodcutter->onStoryDone, zorv::Fn<void()>([cp] { cp->dots->start(); }));
    else
        rt.timer().setTimeout(c.dotsStart, 2);
    // Sleep goes through disableSeatParticles, so it also cancels dots that have yet to start;
    // waking starts them directly, without the 2 s wait.
    hookFunction(c.hero, &TravellerRezuze::onSleep, zorv::Fn<void()>([cp] { cp->seat->disableSeatParticles(); }));
    hookFunction(c.hero, &TravellerRezuze::onWake, zorv::Fn<void()>([cp] { cp->dots->start(); }));

    hookFunction(&record(rt), &zorv::Entity::onClick, zorv::Fn<void()>([cp] {
                     // Turns away taps while she stands, and a second tap too, since sideAToB
                     // moves stage on to 2.
                     if (cp->stage != 1) return;
                     sideAToB(*cp);
                     zorv::Spinner& rec = record(*cp->rt);
                     // The same speed and sheet as in recordRise, but a scale of 0.05 where that
                     // uses 0.06.
                     rec.setBaseSpeed(kRecordSpin);
                     rec.setAnimation(kRecordSheet, "vinyl1sideA");
                     rec.setScale(zorv::Vector3{0.05, 0.05, 1});
                     cp->rt->engine().audio().playEvent("QOV/Lyrecast/Select");
                 }));
    c.screen->onDone = zorv::Fn<void()>([cp] {
        // Raised before the fade begins, so the listeners run while this scene is still up.
        cp->callbacks->raise("onDream");
        cp->rt->loadPackage(kFadesPackage);
        zorv::Entity& cover = cp->rt->scene().get("Fade_Black");
        zorv::Vector3 p = cover.getPosition();
        // Only z changes; x and y are read back, so the cover keeps its place on the screen.
        cover.setPosition(zorv::Vector3{p.x, p.y, -200});
        fadeToScene(*cp->rt, "mountaintop", "Black");
    });
    return c.callbacks;
}

CB startLeftSittableDreamChair(Runtime& rt, QuestManager& manager) {
    SitNode* seat = makeSeat(rt, manager, true);
    // With no woodcutter, upsetWoodcutter is false and the dots start by the 2 s timer.
    return setupDreamChair(rt, manager, nullptr, false, "seatDotsL", "zzzL", seat);
}

CB startRightSittableDreamChair(Runtime& rt, QuestManager& manager, bool conversation, bool useDedaruva) {
    // Finds only a woodcutter whom seatDedaruva has already registered, so his starter has to run
    // before this one.
    TravellerDedaruva* woodcutter = useDedaruva ? manager.get<TravellerDedaruva>("Dedaruva") : nullptr;
    SitNode* seat = makeSeat(rt, manager, false);
    return setupDreamChair(rt, manager, woodcutter, conversation, "seatDotsR", "zzzR", seat);
}

// ------------------------------------------------------------------ waking
//
// Side B back to side A: the hero asleep in her chair (left or right), full
// health and no control; the moon back to the date's; the record, dimmed and
// invisible, up at "recordUp" under the camera; the side screen for side B
// in reverse, stepped at 1 s (the flip to side A, the glow, the spin), 4.5 s,
// 6 s and 9 s. When it is done the record comes down glowing, and once both
// of its actions have ended it rests ("recordAsmall"), the hero has control
// and the camera is hers again. Then a seated, cheering woodcutter stands up
// and talks (CheerTalkState on his sit state's talk nodes); with the talk
// forced the hero stands up too, and her first stand-up starts his story,
// framed at (30, 40, 0) for 1 s.

struct Waking {
    // State of one waking, shared by the screen, the thread's end hook and the timers through a
    // bare pointer, and therefore handed to rt.keep. camera and woodcutter may be null.
    Runtime* rt = nullptr;
    TravellerRezuze* hero = nullptr;
    TravelCamera* camera = nullptr;
    SitNode* seat = nullptr;
    TravellerDedaruva* woodcutter = nullptr;
    bool cheer = false, forceTalk = false;
    zorv::CutsceneThread* thread = nullptr;
    std::shared_ptr<SideTransitionScreen> screen;
    EmitterPtr sprinkles;
    // Ends counted so far of the two actions that bring the record down.
    int downEnded = 0;
    // The hooks stay in place after the first stand, so these two keep later stands from starting
    // the talk again.
    bool stood = false, woodcutterStood = false;
    zorv::Fn<void()> restoreOffset;
    // The story's own offset while the talk is framed differently; empty until a forced talk
    // begins.
    std::optional<zorv::Vector3> previousOffset;
};

void cheerTalk(Waking& w) {
    // A woodcutter in any state but sitting is left alone, and so is the hero: even with forceTalk
    // she then stays in her chair.
    if (!w.woodcutter || !w.cheer || w.woodcutter->getStateName() != std::optional<std::string>("Sit")) return;
    // Read while he still sits, because the list comes from his sit state, and copied into the
    // hook for use after he has stood up.
    const std::vector<int> nodes = w.woodcutter->getTalkNodes();
    Waking* wp = &w;
    w.woodcutter->onStand = hookFunction(w.woodcutter->onStand, zorv::Fn<void()>([wp, nodes] {
                                             if (wp->woodcutterStood) return;
                                             wp->woodcutterStood = true;
                                             wp->woodcutter->setStateWithName("CheerTalkState", {nodeList(nodes)});
                                         }));
    // Called after the hook is set, since his standing up is what starts CheerTalkState.
    w.woodcutter->stand();
    if (!w.forceTalk) return;
    hookFunction(w.seat, &SitNode::onStood, zorv::Fn<void()>([wp] {
                     if (wp->stood) return;
                     wp->stood = true;
                     DialogStarter* talk = wp->woodcutter->getDialog();
                     if (!talk) return;
                     // Saved before the change. The story starts with (30, 40, 0) in force, and
                     // restoreOffset puts the saved value back 1 s later.
                     wp->previousOffset = talk->story->getFocusOffset();
                     talk->setFocusOffset(zorv::Vector3{30, 40, 0});
                     talk->startStory();
                     wp->restoreOffset = zorv::Fn<void()>([wp] {
                         // Fetched again and tested, because his dialog may be another one, or
                         // none, after that second.
                         DialogStarter* t = wp->woodcutter->getDialog();
                         if (t && wp->previousOffset) t->setFocusOffset(*wp->previousOffset);
                     });
                     wp->rt->timer().setTimeout(wp->restoreOffset, 1);
                 }));
    w.seat->stand();
}

void recordDown(Waking& w) {
    Runtime& rt = *w.rt;
    rt.engine().audio().playEvent("QOV/other/misc/boot");
    zorv::Entity* rec = &record(rt);
    w.sprinkles = sceneEmitters(rt).setup("GourdSprinkles", {rec});
    Waking* wp = &w;
    w.thread->onActionEnd = hookFunction(w.thread->onActionEnd, zorv::Fn<void(const std::string&)>([wp](const std::string& action) {
        if (action != "megatomeRecordDown" && action != "recordGlowScaleDown") return;
        // The two actions may end in either order. The first end makes the count 1 and returns,
        // the second makes it 2 and goes on, and any further end makes it 3 or more and returns.
        if (++wp->downEnded != 2) return;
        Runtime& r = *wp->rt;
        wp->thread->setCurrent("recordGlowOut");
        zorv::Spinner& recd = record(r);
        sceneEmitters(r).setup("LyrecastRipple", {recd.worldPosition()});
        wp->sprinkles->stop();
        recd.setBaseSpeed(0);
        recd.setAnimation(kRecordSheet, "recordAsmall");
        recd.setScale(zorv::Vector3{0.3, 0.3, 1});
        wp->hero->startUserInteraction();
        if (wp->camera) {
            wp->camera->startBoundaries();
            wp->camera->startUserMode();
            wp->camera->startCameraMoveMode();
        }
        // After control and camera have been given back, because this may stand the hero up and
        // begin a story with its own framing.
        cheerTalk(*wp);
    }));
    w.thread->setCurrent("megatomeRecordDown");
    // Added beside the first and not set in its place: both ends are needed to bring downEnded to
    // 2, and until then the hero has no control.
    w.thread->addCurrent("recordGlowScaleDown");
}

void startWakingRezuze(Runtime& rt, QuestManager& manager, bool useDedaruva, bool cheer, bool forceTalk, bool left) {
    auto waking = std::make_shared<Waking>();
    rt.keep(waking);
    Waking& w = *waking;
    w.rt = &rt;
    w.hero = manager.getRezuze();
    w.camera = manager.getCamera();
    w.seat = makeSeat(rt, manager, left);
    w.woodcutter = useDedaruva ? manager.get<TravellerDedaruva>("Dedaruva") : nullptr;
    w.cheer = cheer;
    w.forceTalk = forceTalk;
    w.seat->forceSit();

    zorv::Scene& scene = rt.scene();
    rt.loadPackage(kFadesPackage);
    zorv::Entity& cover = scene.get("Fade_White");
    // The white cover is moved in z only, as setupDreamChair does with the black one.
    cover.setPosition(zorv::Vector3{cover.getPosition().x, cover.getPosition().y, -200});
    w.thread = &scene.cutscenes().createThread("wakingRezuze");
    if (manager.cameraCommands) allowCameraControl(rt, *w.thread, manager.cameraCommands);
    zorv::Engine& engine = rt.engine();
    // Synced before moonSegment is read, so that the phase set below is the present one and not
    // what the dream left.
    engine.syncMoonSegment();
    scene.getAs<zorv::Moon>("Moon").setPhase(engine.moonSegment());
    TransitionNode_DisableAutoEntrance(rt);
    w.hero->health->restoreFullHealth();
    w.hero->stopUserInteraction();
    GhoulHaunter_clearHauntedRooms(rt);

    zorv::Spinner& rec = record(rt);
    rec.setAlpha(0);
    rec.setScale(zorv::Vector3{0.5, 0.5, 1});
    rec.setPosition(scene.position("recordUp"));
    rec.setColour(zorv::Colour{110, 105, 100, 255});
    scene.get(kRecordGlow).setScale(zorv::Vector3{0.8, 0.8, 1});
    if (w.camera) {
        // The camera follows the record itself and not "CameraFocus", so the record has to be at
        // "recordUp" before this.
        w.camera->startCinemaMode(&rec, false, false, false);
        w.camera->stopBoundaries();
    }
    w.screen = rt.loadObject<SideTransitionScreen>(SideTransitionScreen::kPackage, std::string("B"),
                                                   std::optional<std::string>(), static_cast<zorv::Entity*>(&rec),
                                                   false, true, false, StoryMaker());
    Waking* wp = &w;
    // Set before the screen starts, because the record comes down and control returns only through
    // this call.
    w.screen->onDone = zorv::Fn<void()>([wp] { recordDown(*wp); });
    w.screen->start(true);
    // setupDreamChair fills this slot; on a seat it has not prepared the slot may be empty, hence
    // the test.
    if (w.seat->disableSeatParticles) w.seat->disableSeatParticles();

    Timer& timer = rt.timer();
    // The first of four steps. The glow and the spin belong to it alone, so it is written apart
    // from the loop below.
    timer.setTimeout(zorv::Fn<void()>([wp] {
                         wp->screen->step();
                         wp->rt->scene().get(kRecordGlow).setBaseAlpha(1);
                         record(*wp->rt).setBaseSpeed(kRecordSpin);
                     }),
                     1);
    // Each later step is a routine of its own (one routine keys one timer).
    for (double at : {4.5, 6.0, 9.0}) timer.setTimeout(zorv::Fn<void()>([wp] { wp->screen->step(); }), at);
}

// ------------------------------------------------------ dream, unconscious

void startDreamCutscene(Runtime& rt, QuestManager& manager, std::string targetScene) {
    TravellerRezuze* hero = manager.getRezuze();
    TravelCamera* camera = manager.getCamera();
    hero->stop();
    hero->hide();
    zorv::Scene& scene = rt.scene();
    zorv::Entity& focus = scene.get("CameraFocus");
    focus.setPosition(scene.position("hearth"));
    if (camera) {
        // Camera and focus are both put at the hearth, so cinema mode begins there and has no way
        // to travel.
        scene.get("MainCamera").setPosition(scene.position("hearth"));
        camera->startCinemaMode(&focus, true, false, true);
    }
    TransitionNode_DisableAutoEntrance(rt);
    PickupableMushroom_resetSpawns(rt.engine());
    zorv::CutsceneThread* thread = &scene.cutscenes().createThread("dream");
    Runtime* r = &rt;
    thread->onDead = zorv::Fn<void()>([r, thread, hero, targetScene] {
        thread->onDead.clear();
        fadeToScene(*r, targetScene, "White", zorv::Fn<void()>([hero] { hero->health->restoreFullHealth(); }));
    });
    // Started after onDead is set, since the end of the thread is what leads on to the target
    // scene.
    thread->setCurrent("dream");
}

void startUnconsciousRezuze(Runtime& rt, QuestManager& manager) {
    TransitionNode_DisableAutoEntrance(rt);
    GhoulHaunter_clearHauntedRooms(rt);
    TravellerRezuze* hero = manager.getRezuze();
    hero->snapToNode(kHearthNode);
    // Done before the controller is installed, so that it meets a hero who is already at the
    // hearth with no health left.
    hero->health->setHealth(0);
    rt.loadPackage(UnconsciousController::kPackage);
    UnconsciousController::install(rt, *hero);
}

}  // namespace

void registerEstate(GameRegistry& registry) {
    registry.addScene(kEstateScene, start);
    registerMusicStarters(registry, kEstateScene);
    registerDogStarters(registry, kEstateScene);
    // The first template argument is the starter's result and the others are its parameters after
    // the runtime and the manager, so they must follow the function: two bools and a CB result
    // make <CB, bool, bool>.
    registry.addStarter<void>(kEstateScene, "startLeftSittableChair", startLeftSittableChair);
    registry.addStarter<void>(kEstateScene, "startRightSittableChair", startRightSittableChair);
    registry.addStarter<void, std::string>(kEstateScene, "startLeftDedaruvaChair", startLeftDedaruvaChair);
    registry.addStarter<void, std::string>(kEstateScene, "startLostKeyDedaruva", startLostKeyDedaruva);
    registry.addStarter<void, std::string>(kEstateScene, "startRightChairVododAzuz", startRightChairVododAzuz);
    registry.addStarter<void>(kEstateScene, "startMegatomeExit", startMegatomeExit);
    registry.addStarter<CB>(kEstateScene, "startLeftSittableDreamChair", startLeftSittableDreamChair);
    registry.addStarter<CB, bool, bool>(kEstateScene, "startRightSittableDreamChair", startRightSittableDreamChair);
    // The four bools come in the order useDedaruva, cheer, forceTalk, left, and the compiler
    // cannot tell if two are swapped.
    registry.addStarter<void, bool, bool, bool, bool>(kEstateScene, "startWakingRezuze", startWakingRezuze);
    registry.addStarter<void, std::string>(kEstateScene, "startDreamCutscene", startDreamCutscene);
    registry.addStarter<void>(kEstateScene, "startUnconsciousRezuze", startUnconsciousRezuze);
}

const ExitTable& estateExits() {
    // start asks exitRow for "cabin" in this table, so a change of that name has to be made in
    // both places.
    static const ExitTable table = {
        {0, 1, 7, "cabin", 14, "cabin"},
    };
    return table;
}

}  // namespace lyrecast
