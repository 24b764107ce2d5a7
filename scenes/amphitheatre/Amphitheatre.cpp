/*
 * Plays the amphitheatre's concert as a run of stages: Intro, Free, Gate, Outro, EndStory and
 * Exit. start sets up the adventure and calls three starters, which share one ConcertRun held as a
 * scene object. A timer opens the gate, and the hero standing at kWalkIn then begins the outro.
 * From there the named points and action ends of the "intro" cutscene thread drive the show up to
 * the closing story, and ConcertExit decides when to leave. The callbacks keep plain pointers to
 * the ConcertRun, so it must outlive them.
 */
#include "scenes/amphitheatre/Amphitheatre.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/hero/RezuzeHealth.h"
#include "game/hero/TransitionNode.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze.h"
#include "game/particles/BattleMagicEffects.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/CutsceneCommands.h"
#include "game/runtime/Fades.h"
#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"
#include "game/story/DialogStarter.h"
#include "game/story/InterestingObject.h"
#include "game/story/Storyteller.h"
#include "scenes/shared/AdventureStart.h"
#include "scenes/shared/SceneLoad.h"

namespace lyrecast {

// ---- the exit rule

void ConcertExit::storyEnded() {
    // The story and the song may end in either order; each records its own end and test leaves on
    // whichever comes second.
    story_ = true;
    test();
}

void ConcertExit::segmentEnded() {
    song_ = true;
    test();
}

void ConcertExit::timedOut() {
    // The way out when the song's end segment does not come. It still needs the story to have
    // ended, and does nothing once the exit is taken.
    if (!story_ || taken_) return;
    taken_ = true;
    exit_();
}

void ConcertExit::test() {
    if (!story_ || !song_ || taken_) return;
    // Set before exit_ is called, so that a further event, even one raised from within exit_,
    // cannot leave twice.
    taken_ = true;
    exit_();
}

// ---- the outro's idle

namespace {

// "S" stands at both ends of each list. placeIn finds the first one, place 0, so a turn from S
// starts at the front, while a turn towards S runs on to the last place: from W that gives SW, S.
constexpr std::array<const char*, 9> kClockwise = {"S", "SW", "W", "NW", "N", "NE", "E", "SE", "S"};
constexpr std::array<const char*, 9> kCounterClockwise = {"S", "SE", "E", "NE", "N", "NW", "W", "SW", "S"};

int placeIn(const std::array<const char*, 9>& list, const std::string& direction) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (direction == list[i]) return static_cast<int>(i);
    // -1 marks a direction that is not in the list; turns relies on it being one less than the
    // first place.
    return -1;
}

}  // namespace

// Gives the directions to show one after another, without the starting one and with the target
// last. From W to NE the places in kClockwise are 2 and 5, so the result is NW, N, NE. From E to
// NE they are 6 and 5, so the other list is used and the result is just NE. Equal directions give
// an empty list.
std::vector<std::string> Concert_RezuzeIdle::turns(const std::string& from, const std::string& target) {
    std::vector<std::string> out;
    if (from == target) return out;
    const int f = placeIn(kClockwise, from), t = placeIn(kClockwise, target);
    const bool clockwise = f >= 0 && t >= 0 && f < t;
    const auto& list = clockwise ? kClockwise : kCounterClockwise;
    // A direction of neither list turns from the list's start.
    for (int i = std::max(placeIn(list, from), -1) + 1; i < static_cast<int>(list.size()); ++i) {
        out.emplace_back(list[static_cast<std::size_t>(i)]);
        if (target == list[static_cast<std::size_t>(i)]) return out;
    }
    // Reached only when the target is in neither list; the result is then the whole rest of the
    // counter-clockwise list.
    return out;
}

Concert_RezuzeIdle::Concert_RezuzeIdle(Runtime& rt, TravellerRezuze& hero, std::string target)
    : rt_(rt), hero_(hero), target_(std::move(target)), shown_(hero.currentDirection) {}

// The stepper captures this, so its timer must be cleared before the object goes.
Concert_RezuzeIdle::~Concert_RezuzeIdle() { stop(); }

// Only works out the list and shows nothing yet. onStopped works it out again from the direction
// she then faces and sets the timer going.
void Concert_RezuzeIdle::start(zorv::CutsceneThread&) { list_ = turns(hero_.currentDirection, target_); }

void Concert_RezuzeIdle::stop() {
    // The routine is empty until onStopped first has a turn to make, so there may be nothing to
    // clear.
    if (stepper_) rt_.timer().clearTimer(stepper_);
}

void Concert_RezuzeIdle::onStopped() {
    if (hero_.currentDirection == target_) {
        shown_ = target_;
        hero_.getEntity().setAnimation("travelstanding" + target_);
        return;
    }
    shown_ = hero_.currentDirection;
    list_ = turns(shown_, target_);
    // Made once and kept, so that stop and step clear the same routine that was set.
    if (!stepper_) stepper_ = TimerRoutine([this] { step(); });
    rt_.timer().setTimer(stepper_, concert::kTurnStep);
}

// Shows one direction per tick, kTurnStep apart. Only the entity's animation and shown_ change;
// the hero's currentDirection is left as it is.
void Concert_RezuzeIdle::step() {
    if (list_.empty()) {
        rt_.timer().clearTimer(stepper_);
        return;
    }
    shown_ = list_.front();
    list_.erase(list_.begin());
    hero_.getEntity().setAnimation("travelstanding" + shown_);
    // Ends the timer on the tick that reaches the target. The empty-list test above covers a list
    // that runs out without reaching it.
    if (shown_ == target_) rt_.timer().clearTimer(stepper_);
}

namespace {

using namespace concert;

constexpr zorv::Colour kHeroTint{170, 150, 170, 255};
constexpr zorv::Colour kSkyFirst{200, 235, 255, 255}, kSkySecond{255, 255, 255, 255}, kSkyDark{115, 155, 175, 255};
constexpr double kSkyFlash = 0.7;
const zorv::Vector3 kFocusOffset{0, 50, 0};
const zorv::Vector3 kFireLineOffset{0, 8, -5};

struct ShowFigure {
    const char* entity;
    const char* info;
};
constexpr ShowFigure kShowFigures[] = {{"girl", "INFO_ROCKSHOWGIRL"},
                                       {"skeleton2", "INFO_ROCKSHOWSKOLOTOI"},
                                       {"Pell", "INFO_ROCKSHOWPELL"},
                                       {"boor", "INFO_ROCKSHOWBOOR"},
                                       {"archetype", "INFO_ROCKSHOWARCHETYPE"}};

struct FireFigure {
    const char* entity;
    const char* dialog;
    int node;
};
// The two figures on each side share a dialog and a talk node, so either one of a pair can be the
// talker for the same conversation.
constexpr FireFigure kFireFigures[] = {{"dudebyfireL1", "AMPHITHEATRE_LEFT", kFireTalkLeft},
                                       {"dudebyfireL2", "AMPHITHEATRE_LEFT", kFireTalkLeft},
                                       {"dudebyfireR1", "AMPHITHEATRE_RIGHT", kFireTalkRight},
                                       {"dudebyfireR2", "AMPHITHEATRE_RIGHT", kFireTalkRight}};

constexpr const char* kTrigonQueue[] = {"trigon1Rot", "trigon2Loop", "trigon2Rot", "trigon3Loop", "trigon3Rot"};

// One visit's concert: which starters ran, the stage and what the stages share.
struct ConcertRun {
    // One flag for each starter. start calls the starters directly and they are also registered by
    // name, so the flag makes a second call do nothing.
    bool music = false, intro = false, people = false;
    Stage stage = Stage::Intro;
    // These keep a cutscene point or story end that comes again from acting twice.
    bool cameraRestored = false, walkedIn = false, trigonsOut = false, trigonsIn = false, storyDone = false;
    TravellerRezuze* hero = nullptr;
    TravelCamera* camera = nullptr;
    // The cutscene thread, not to be confused with the intro flag above.
    zorv::CutsceneThread* intro_ = nullptr;
    zorv::CutsceneThread* loops = nullptr;
    std::shared_ptr<Concert_RezuzeIdle> idle;
    std::shared_ptr<TriangleFlare> flare;
    std::shared_ptr<Storyteller> story;
    std::unique_ptr<ConcertExit> exit;
    // Held here and not as locals because some are set later from inside other callbacks: share
    // from storyStart, fallback from the story's onDone.
    TimerRoutine gate, flareOff, flareOn, flareEnd, storyStart, share, fallback;
    SegmentListener segment;
};

// Creates the run on first use and gives the same one to later callers in the scene, so the
// starters can come in any order.
ConcertRun& concertRun(Runtime& rt) {
    return *rt.sceneObject<ConcertRun>([] { return std::make_shared<ConcertRun>(); });
}

void startConcertMusic(Runtime& rt, QuestManager&) {
    ConcertRun& c = concertRun(rt);
    if (c.music) return;
    c.music = true;
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.beginMusicCue("Concert");
    audio.setMusicParam("songState", 1);
}

void startTalkablePeople(Runtime& rt, QuestManager& manager) {
    ConcertRun& c = concertRun(rt);
    if (c.people) return;
    c.people = true;
    for (const FireFigure& f : kFireFigures) {
        DialogStarterSetup setup;
        setup.dialogId = f.dialog;
        setup.talker = f.entity;
        setup.camera = manager.getCamera();
        setup.hero = manager.getRezuze();
        setup.talkNodes = {f.node};
        auto talk = rt.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
        talk->lineSettings = DialogStarter::LineSettings{0.5, kFireLineOffset, std::nullopt, std::nullopt};
        talk->start();
    }
}

zorv::Entity& sceneEntity(Runtime& rt, const char* name) { return rt.scene().get(name); }

void startEndDialog(Runtime& rt, ConcertRun& c);

void startOutro(Runtime& rt, ConcertRun& c) {
    // Three places can call this: arriving at the node, regaining control there, and the gate
    // opening. The stage moves on at once, so the first call wins, and the snap to kWalkIn below
    // cannot start the outro again through the onNode hook.
    if (c.stage != Stage::Gate) return;
    c.stage = Stage::Outro;
    c.hero->stopUserInteraction();
    c.hero->snapToNode(kWalkIn, false);
    zorv::AudioDriver& audio = rt.engine().audio();
    audio.fadeOutMusicLong();
    c.idle = std::make_shared<Concert_RezuzeIdle>(rt, *c.hero, "NE");
    c.hero->setCustomIdle(c.idle);
    c.idle->onStopped();  // just snapped: she stands
    zorv::Entity* focus = &sceneEntity(rt, "CameraFocus");
    // The focus is moved to where the camera already is before cinema mode takes it, so the view
    // starts from its present place and not from where the focus was left.
    focus->setPosition(c.camera->getPosition());
    c.camera->startCinemaMode(focus, false, false);
    audio.setMusicParam("songState", 2);
    // When this action ends, onIntroActionEnd goes on with afterOutro.
    c.intro_->setCurrent("outro");
}

void afterOutro(Runtime& rt, ConcertRun& c) {
    zorv::Scene& scene = rt.scene();
    c.camera->doIncreasedShake(0.2, 0.2);
    ProgressAchievements::of(rt)->unlock("TRIGON_TRIFECTA_RESTORED");
    rt.engine().platform().unlockAchievement("ACHIEVEMENT_ALL_TRIGONS");
    const zorv::Vector3 from = scene.position("trifectaStart"), top = scene.position("trifectaMega");
    zorv::Entity& glow = sceneEntity(rt, "trifectaGlow");
    glow.setPosition(from);
    c.flare = std::static_pointer_cast<TriangleFlare>(sceneEmitters(rt).setup("TriangleFlare", {glow.getPosition()}));
    sceneEmitters(rt).setup("LyrecastRipple", {from, 0.5, std::monostate{}, std::monostate{}, 6.0});
    c.intro_->setCurrent("trifectaFloat");
    ConcertRun* p = &c;
    c.flareOff = [p] { p->flare->stop(); };
    c.flareOn = [p, from, top] {
        // The speed would cover the way from start to top in 9.5 s. The flare runs from 2.3 s to
        // 11.5 s, that is 9.2 s, or about 97% of that time.
        p->flare->setVelocity((top - from) / 9.5);
        p->flare->start();
    };
    c.flareEnd = [p] { p->flare->stop(); };
    // All three delays count from this moment: the flare is stopped at 1 s, runs again with its
    // new velocity from 2.3 s and stops for good at 11.5 s.
    rt.timer().setTimeout(c.flareOff, 1);
    rt.timer().setTimeout(c.flareOn, 2.3);
    rt.timer().setTimeout(c.flareEnd, 11.5);
}

void fadeOutro(Runtime& rt, ConcertRun& c) {
    // A copy, so moving its depth to -45 leaves the scene's "intro2" point alone; the gate uses
    // that point too.
    zorv::Vector3 strike = rt.scene().position("intro2");
    strike.z = -45;
    sceneEmitters(rt).setup("lightningStorm", {strike, zorv::Vector3{0.01, 0, 0}, std::monostate{}, 2.0, true});
    c.camera->doIncreasedShake(0.5, 0.5);
    // The end of this action, not the "onFadeOutro" point that led here, opens the closing story.
    c.intro_->setCurrent("fadeOutro");
}

// The named points of the "intro" thread, each in its stage.
void onIntroPoint(Runtime& rt, ConcertRun& c, const std::string& point) {
    zorv::AudioDriver& audio = rt.engine().audio();
    // The camera and walk-in points are taken in any stage, once each. The stage test after them
    // shuts out all later points until the outro. Of those, the two trigon points act once, while
    // the music, ripple and fade points act each time they come.
    if (point == "restoreCamera" && !c.cameraRestored) {
        c.cameraRestored = true;
        c.camera->reinitZoom();
        c.camera->startUserMode();
    } else if (point == "walkInRezuze" && !c.walkedIn) {
        c.walkedIn = true;
        c.hero->moveToNode(kWalkIn);
    } else if (c.stage != Stage::Outro) {
        return;
    } else if (point == "trigonsOut" && !c.trigonsOut) {
        c.trigonsOut = true;
        c.loops->setCurrent("trigon1Loop");
        // The first loop starts at once and the other five actions wait behind it, until
        // "trigonsBackIn" clears the thread.
        for (const char* action : kTrigonQueue) c.loops->queueAction(action);
    } else if (point == "trigonsBackIn" && !c.trigonsIn) {
        c.trigonsIn = true;
        c.loops->clear();
    } else if (point == "onTakeOutTrigons") {
        audio.stopMusic();
        audio.beginMusicCue("triangleVictory");
        audio.setMusicParam("songState", 1);
    } else if (point == "onRipple") {
        sceneEmitters(rt).setup("LyrecastRipple",
                                {rt.scene().position("trifectaMega"), 0.5, std::monostate{}, std::monostate{}, 6.0});
    } else if (point == "onFadeOutro") {
        fadeOutro(rt, c);
    }
}

void onIntroActionEnd(Runtime& rt, ConcertRun& c, const std::string& action) {
    // The thread also plays "intro" before the outro; its end is ignored here.
    if (c.stage != Stage::Outro) return;
    if (action == "outro") {
        afterOutro(rt, c);
    } else if (action == "fadeOutro") {
        c.hero->health->setMaxHealth(1);
        startEndDialog(rt, c);
    }
}

void startEndDialog(Runtime& rt, ConcertRun& c) {
    c.stage = Stage::EndStory;
    Runtime* r = &rt;
    ConcertRun* p = &c;
    // Built before the story and the segment listener, since both report to it. Whichever way the
    // exit is reached, it runs this function once.
    c.exit = std::make_unique<ConcertExit>(zorv::Fn<void()>([r, p] {
        p->stage = Stage::Exit;
        fadeToScene(*r, kNextScene, "Black");
    }));
    c.story = rt.loadObject<Storyteller>(kStorytellerPackage, std::string("AMPHITHEATRE_OUTRO"),
                                         static_cast<TravelCamera*>(nullptr), std::string(), zorv::Vector3{0, 64, 0});
    c.story->noBg = true;
    c.fallback = [p] { p->exit->timedOut(); };
    // The fallback delay starts when the story ends, not when it begins, so a slow reader is not
    // cut short.
    c.story->onDone = zorv::Fn<void()>([r, p] {
        if (p->storyDone) return;
        p->storyDone = true;
        r->engine().audio().fadeOutMusicLong();
        p->exit->storyEnded();
        p->intro_->setCurrent("trifectaCenter");
        r->timer().setTimeout(p->fallback, kExitFallback);
    });
    // Other segments end during the song too; only kEndSegment counts towards the exit.
    c.segment = SegmentListener([p](int id) {
        if (id == kEndSegment && p->exit) p->exit->segmentEnded();
    });
    // Added before the story starts, which is kStoryDelay away, so an end segment that passes
    // while the story is still being read is remembered.
    rt.rhythm().addListener(c.segment, "onSegmentEnd");
    c.share = [p] { p->story->slideInTweetButton(); };
    c.storyStart = [r, p] {
        p->story->start();
        p->intro_->setCurrent("fadeOutLogo");
        r->timer().setTimeout(p->share, kShareDelay);
    };
    rt.timer().setTimeout(c.storyStart, kStoryDelay);
    sceneEmitters(rt).setup("TriangleFlare", {&sceneEntity(rt, "hudTrifectaGlow"), 2.0, std::monostate{}, true});
}

void startConcertIntro(Runtime& rt, QuestManager& manager) {
    ConcertRun& c = concertRun(rt);
    if (c.intro) return;
    c.intro = true;
    c.hero = manager.getRezuze();
    c.camera = manager.getCamera();
    zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
    c.intro_ = &cutscenes.createThread("intro");
    cutscenes.createThread("glow");
    c.loops = &cutscenes.createThread("triLoop");
    // She is brought in by the cutscene's "walkInRezuze" point instead of the usual entrance.
    TransitionNode_DisableAutoEntrance(rt);
    c.hero->stopUserInteraction();
    c.camera->startCinemaMode(&sceneEntity(rt, "CameraFocus"), false, false);
    allowCropBars(rt, *c.intro_);

    Runtime* r = &rt;
    ConcertRun* p = &c;
    c.intro_->onPoint = zorv::Fn<void(const std::string&)>([r, p](const std::string& point) { onIntroPoint(*r, *p, point); });
    c.intro_->onActionEnd =
        zorv::Fn<void(const std::string&)>([r, p](const std::string& action) { onIntroActionEnd(*r, *p, action); });
    // Set only after onPoint and onActionEnd are in place, so that no early point of the action is
    // lost.
    c.intro_->setCurrent("intro");

    // Arriving at kWalkIn means two things. In Intro, while she has no control, it ends the
    // walk-in and hands control over; once the gate is open it starts the outro. A gate that opens
    // during the walk-in therefore leads straight from arrival to the outro.
    hookFunction(c.hero, &TravellerRezuze::onNode, zorv::Fn<void(int, int)>([r, p](int node, int) {
                     if (node != kWalkIn) return;
                     if (p->stage == Stage::Intro && !p->hero->userControl) {
                         p->stage = Stage::Free;
                         p->hero->startUserInteraction();
                     } else if (p->stage == Stage::Gate) {
                         startOutro(*r, *p);
                     }
                 }));
    // Covers her getting control back while already standing on the node, where no new arrival
    // would be reported.
    hookFunction(c.hero, &TravellerRezuze::onStartedUserInteraction, zorv::Fn<void()>([r, p] {
                     if (p->stage == Stage::Gate && p->hero->currentNode == kWalkIn) startOutro(*r, *p);
                 }));
    c.gate = [r, p] {
        if (p->stage != Stage::Intro && p->stage != Stage::Free) return;
        p->stage = Stage::Gate;
        sceneEntity(*r, "outroGlowNode").setPosition(r->scene().position("intro2"));
        // If she is already waiting there under the player's control, neither hook has anything to
        // report, so the outro starts from here.
        if (p->hero->currentNode == kWalkIn && p->hero->userControl) startOutro(*r, *p);
    };
    rt.timer().setTimeout(c.gate, kGateDelay);
}

// A flash of "SkyGradient" in the colour, darkened again 0.7 s later; nothing
// when the scene has no sky.
RoutineFn skyFlash(Runtime& rt, zorv::Colour colour, TimerRoutine& restore) {
    Runtime* r = &rt;
    restore = [r] {
        if (zorv::Entity* sky = r->scene().find("SkyGradient")) sky->setColour(kSkyDark);
    };
    // The returned function keeps this address, so the caller's routine must live as long as the
    // lightning can flash. That is why start keeps both in ConcertWeather, a scene object.
    TimerRoutine* back = &restore;
    return RoutineFn([r, colour, back] {
        // Looked up at each flash and again when darkening, so no pointer to the sky is held in
        // between.
        zorv::Entity* sky = r->scene().find("SkyGradient");
        if (!sky) return;
        sky->setColour(colour);
        r->timer().setTimeout(*back, kSkyFlash);
    });
}

struct ConcertWeather {
    TimerRoutine firstBack, secondBack;
};

void start(Runtime& rt) {
    // Checked first because later steps fetch these by name, some of them only in the outro, long
    // after the scene has started.
    requireEntities(rt, {"CameraFocus", "outroGlowNode", "trifectaGlow", "hudTrifectaGlow"});
    AdventureStartOptions o;
    o.tint = kHeroTint;
    o.afterQuests = [&rt](AdventureScene& s) {
        for (const ShowFigure& f : kShowFigures)
            rt.setupObject<InterestingObject>(InterestingObject::kPackage, std::string(f.entity), std::string(f.info),
                                              kFocusOffset, s.hero.get(), s.camera.get());
    };
    o.afterSetup = [&rt](AdventureScene& s) {
        sceneEmitters(rt).setup("Rain", {});
        sceneEmitters(rt).setup("RainImpact", {zorv::Rect{350, -400, 290, 45}});
        auto weather = rt.sceneObject<ConcertWeather>([] { return std::make_shared<ConcertWeather>(); });
        // Two storms at the same place, each with its own flash colour and its own restore
        // routine, so that one does not overwrite the other's.
        for (auto [colour, back] : {std::pair{kSkyFirst, &weather->firstBack}, std::pair{kSkySecond, &weather->secondBack}})
            sceneEmitters(rt).setup("lightningStorm", {zorv::Vector3{330, -50, 20}, zorv::Vector3{330, 0, 0},
                                                       skyFlash(rt, colour, *back), 2.5});
        startConcertMusic(rt, *s.manager);
        startConcertIntro(rt, *s.manager);
        startTalkablePeople(rt, *s.manager);
        if (isJapanese(rt.engine().locale().getLanguage())) rt.scene().get("Logo").setAnimation("QXlogoJP");
    };
    startAdventure(rt, o);
}

}  // namespace

// The starters are registered under the same scene name as the start, and are the very functions
// that start calls.
void registerAmphitheatre(GameRegistry& registry) {
    registry.addScene(kAmphitheatreScene, start);
    registry.addStarter<void>(kAmphitheatreScene, "startConcertMusic", startConcertMusic);
    registry.addStarter<void>(kAmphitheatreScene, "startConcertIntro", startConcertIntro);
    registry.addStarter<void>(kAmphitheatreScene, "startTalkablePeople", startTalkablePeople);
}

}  // namespace lyrecast
