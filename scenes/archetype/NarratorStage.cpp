/*
 * Runs the narrator's theatre scene and supplies the machinery for stories told on it.
 * NarratorStage is one object per running scene, shared by the scene's start and the chapter
 * starters; it owns the glow, the storms and the way out. A StageCourse owns one narrator and one
 * story, turns the overlay's page calls into numbered steps, and holds a single step waiting for
 * the thread "main" to end. ChapterCourse looks those numbers up in a table and adds the actor and
 * timed effects. Routines handed to timers, threads and entities are bound to a lifeline, so they
 * end with their owner.
 */
#include "scenes/archetype/NarratorStage.h"

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/hero/TransitionNode.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/WeatherStorms.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"
#include "game/story/Storyteller.h"
#include "scenes/archetype/Archetype.h"
#include "scenes/archetype/ChapterIntros.h"
#include "scenes/archetype/ChapterOutros.h"

namespace lyrecast {

using zorv::Vector3;

namespace {

constexpr const char* kCamera = "MainCamera";
constexpr const char* kLogo = "Logo";
constexpr const char* kJapaneseLogo = "QXlogoJP";
constexpr const char* kCurtains = "Curtains";
constexpr const char* kLeftListener = "LeftListener";
constexpr const char* kRightListener = "RightListener";
constexpr const char* kSky = "SkyGradient";
constexpr const char* kActor = "Actor";
constexpr const char* kMeadow = "mountainmeadow";
constexpr const char* kGhoulEnters = "QOV/Ghoul/ghoulEnters";
constexpr const char* kGhoulAmbiance = "QOV/Ghoul/ghoulAmbiance";
constexpr const char* kGhoulAnimation = "ghoul";
constexpr double kGhoulAmbianceDelay = 1;
constexpr double kShareDelay = 2;
constexpr double kSkyDarkAgain = 0.7;
const zorv::Colour kSkyDark{115, 155, 175, 255};
// The colour each of the two storms lights the sky with.
const zorv::Colour kBoltSkies[] = {{200, 235, 255, 255}, {255, 255, 255, 255}};

}  // namespace

// Covers the screen at any aspect ratio.
void scaleCurtains(Runtime& rt) {
    // The width grows by one unit for every 32 of height adjustment: an adjustment of 64 gives
    // 16.1 + 2 = 18.1, and 0 leaves 16.1.
    const double h = rt.engine().platform().heightAdjust();
    rt.scene().get(kCurtains).setScale(Vector3{16.1 + h / 32, 2, 1});
}

void useJapaneseLogo(Runtime& rt) {
    if (rt.engine().getLanguage() == "Japanese") rt.scene().get(kLogo).setAnimation(kJapaneseLogo);
}

// ---------------------------------------------------------------- the stage

NarratorStage::NarratorStage(Runtime& rt) : rt_(rt) {
    // Both storms share this one routine, kept as a member so that the destructor can withdraw it
    // from the timer.
    skyBack_ = lifeline_.bind([this] {
        if (zorv::Entity* sky = rt_.scene().find(kSky)) sky->setColour(kSkyDark);
    });
}

NarratorStage::~NarratorStage() { rt_.timer().clearTimer(skyBack_); }

NarratorStage& NarratorStage::of(Runtime& rt) {
    return *rt.sceneObject<NarratorStage>([&rt] { return std::make_shared<NarratorStage>(rt); });
}

void NarratorStage::start() {
    rt_.scene().getAs<zorv::Camera>(kCamera).setCurrentCamera();
    rt_.engine().audio().setParameter(kStageMusicParam, kStageWaiting);
    // Hero and camera are passed as null pointers because this stage has neither. Setting up the
    // manager is what runs the chapter's starter, and that sets chapter_, so the check at the end
    // of start() has to stay after this call.
    rt_.setupObject<QuestManager>(kQuestManagerPackage, std::shared_ptr<TravellerRezuze>(),
                                  std::shared_ptr<TravelCamera>());
    glow_ = sceneEmitters(rt_).setup("GlowFall", {Vector3{100, -20, 94}, Vector3{0, 540, 0}});
    useJapaneseLogo(rt_);
    scaleCurtains(rt_);
    transitionScene(rt_);
    if (!chapter_) rt_.log().log(kNoChapterLine);
}

void NarratorStage::setupScreenTaps(Archetype& narrator) {
    // The handlers keep a plain pointer to the narrator but are bound to the stage's lifeline, not
    // to his. He must therefore live as long as they are installed, or clearScreenTaps() must come
    // first.
    Archetype* n = &narrator;
    rt_.scene().get(kLeftListener).onClick = lifeline_.bind([n] { n->animate("noticeLeft"); });
    rt_.scene().get(kRightListener).onClick = lifeline_.bind([n] { n->animate("noticeRight"); });
}

void NarratorStage::clearScreenTaps() {
    rt_.scene().get(kLeftListener).onClick.clear();
    rt_.scene().get(kRightListener).onClick.clear();
}

void NarratorStage::storm() {
    for (const zorv::Colour& lit : kBoltSkies) {
        // Each bolt routine carries its own copy of the sky colour, so the two storms light the
        // sky differently. The sky is looked up again at every bolt, and a scene without one
        // simply gets no flash.
        RoutineFn bolt = lifeline_.bind([this, lit] {
            zorv::Entity* sky = rt_.scene().find(kSky);
            if (!sky) return;
            sky->setColour(lit);
            rt_.timer().setTimeout(skyBack_, kSkyDarkAgain);
        });
        storms_.push_back(sceneEmitters(rt_).setup("lightningStorm", {Vector3{-250, 180, 0}, Vector3{500, 0, 0}, bolt, 2.0, false,
                                                    true, 0.5}));
    }
}

void NarratorStage::endScene(const std::string& target, std::optional<int> entryNode, const std::string& colour) {
    zorv::Engine& engine = rt_.engine();
    // Only the meadow keeps the sound running, by clearing the reset flag instead of stopping
    // events. With no entry node the stored one is left untouched; a node of 3 is saved as the
    // number 3.0. Both writes come before fadeToScene() so that they are in place when the switch
    // begins.
    if (target == kMeadow)
        engine.persistence().commonVolatile().set(zorv::kResetMusicKey, zorv::Value(false));
    else
        engine.audio().stopAllEvents();
    if (entryNode) engine.persistence().common().set(kEnterNodeKey, zorv::Value(static_cast<double>(*entryNode)));
    fadeToScene(rt_, target, colour, {}, true);
}

// ---------------------------------------------------------------- a story on a stage

StageCourse::StageCourse(Runtime& r, bool logAnimations)
    : rt(r),
      narrator(std::make_shared<Archetype>(r, logAnimations)),
      main(r.scene().cutscenes().createThread(kMainThread)) {
    onNextPage_ = lifeline_.bind([this] {
        // The counter moves on before the step runs, so inside the step of page 1 nextPage()
        // already answers 2. The ghoul rule in ChapterCourse depends on this order.
        const int page = page_++;
        pageStep(page);
    });
}

StageCourse::~StageCourse() {
    // The thread comes from the scene and the story overlay may be held elsewhere, so both hooks
    // are emptied here rather than left pointing at a course that is gone.
    if (main.onDead.routine()) main.onDead.clear();
    if (story_ && story_->story) story_->story->onNextPage.clear();
}

Storyteller* StageCourse::storyteller() const { return story_ ? story_->story.get() : nullptr; }

void StageCourse::tellStory(const std::string& dialog, bool useAudio, const zorv::Fn<void(Storyteller&)>& look,
                            zorv::Fn<void()> done) {
    DialogStarterSetup setup;
    setup.dialogId = dialog;
    // Sound, look and the end routine are all set before start(), so they hold from the story's
    // first moment. The page hook is set only after start() returns, and pages are counted from
    // then on. Before this load storyteller() answers null; afterwards the overlay is used without
    // a check.
    story_ = rt.loadObject<DialogStarter>(DialogStarter::kPackage, setup);
    story_->useAudio = useAudio;
    if (look) look(*story_->story);
    story_->onStoryDone = std::move(done);
    story_->start();
    story_->story->onNextPage = onNextPage_;
}

void StageCourse::afterMain(zorv::Fn<void()> step) {
    zorv::CutsceneThread* thread = &main;
    main.onDead = lifeline_.bind([thread, step] {
        // The hook is emptied before the step runs because the step may call afterMain() itself;
        // clearing afterwards would wipe out the new waiting step.
        thread->onDead.clear();
        if (step) step();
    });
}

// ---------------------------------------------------------------- a chapter

ChapterCourse::ChapterCourse(Runtime& r, NarratorStage& s, const ChapterPages& pages)
    : StageCourse(r, false),
      stage(s),
      sub(r.scene().cutscenes().createThread(kSubThread)),
      actor(r.scene().get(kActor)),
      pages_(pages) {
    // bind() already works in this constructor because the lifeline belongs to the base class,
    // which is complete by now. The page comparison lets a late timer pass without effect, so
    // turning the page needs no clearing of the timer.
    ambianceLater_ = bind([this] {
        if (nextPage() == ghoulPage_ && !ghoulAmbiancePlaying())
            ghoulAmbiance_ = rt.engine().audio().playEvent(kGhoulAmbiance);
    });
    share_ = bind([this] {
        if (Storyteller* story = storyteller()) story->slideInTweetButton();
    });
}

ChapterCourse::~ChapterCourse() {
    rt.timer().clearTimer(ambianceLater_);
    rt.timer().clearTimer(share_);
}

void ChapterCourse::pageStep(int page) {
    // The search is by number, not by position, so rows need no order and gaps are allowed. Two
    // rows with the same number would both run, in table order.
    for (const ChapterPage& row : pages_)
        if (row.page == page) row.step(*this);
}

zorv::Fn<void()> ChapterCourse::bind(std::function<void()> f) { return lifeline().bind(std::move(f)); }

void ChapterCourse::showActor(const std::string& animation) { actor.setAnimation(animation); }

void ChapterCourse::actorLoops(bool loop) { actor.setAnimationLoop(loop); }

void ChapterCourse::actorIn(const std::string& animation) {
    main.setCurrent("fadeInActor");
    showActor(animation);
}

void ChapterCourse::actorOut() { main.setCurrent("fadeOutActor"); }

void ChapterCourse::actorBecomesGhoul() {
    showActor(kGhoulAnimation);
    actorLoops(true);
    rt.engine().audio().playEvent(kGhoulEnters);
    // Remembers the page by the number that follows it. Called in the step of page 1 this stores
    // 2; a second later nextPage() is still 2 if the reader stayed, and the ambiance starts, but 3
    // if he turned the page, and it stays silent.
    ghoulPage_ = nextPage();
    rt.timer().setTimeout(ambianceLater_, kGhoulAmbianceDelay);
}

bool ChapterCourse::ghoulAmbiancePlaying() const {
    // An id of 0 means no ambiance was started. The driver is asked as well, since an event may
    // have ended by itself while its id is still stored.
    return ghoulAmbiance_ != 0 && rt.engine().audio().isPlaying(ghoulAmbiance_);
}

void ChapterCourse::stopGhoulAmbiance() {
    if (ghoulAmbiancePlaying()) rt.engine().audio().stopEvent(ghoulAmbiance_);
    ghoulAmbiance_ = 0;
}

void ChapterCourse::shareLater() { rt.timer().setTimeout(share_, kShareDelay); }

void ChapterCourse::gesture() { narrator->animate("gesture", kNarratorVariants); }

// ---------------------------------------------------------------- registration

void registerArchetype(GameRegistry& registry) {
    registry.addScene(kStageScene, [](Runtime& rt) { NarratorStage::of(rt).start(); });
    registerChapterIntros(registry);
    registerChapterOutros(registry);
}

}  // namespace lyrecast
