// The narrator's stage "archetype": a small theatre with the narrator before
// a pair of curtains, a logo, a picture figure (the actor) whose animations
// illustrate the pages, and a throne. It has no hero, no walking and no
// exits. Every chapter begins here with an intro story that leads into the
// world (ChapterIntros.h), and the first chapters end here with an outro
// story after which the curtains close and the title returns
// (ChapterOutros.h). What plays is chosen by the quests alone: while the
// quest manager starts, the quest owning the slot "archetype" calls exactly
// one starter of those two files.
//
// start(), in this order: MainCamera becomes the camera; the music parameter
// "theCloudState" 4; the quest manager without hero or camera (its start runs
// the chapter's starter and gives the stage the pause menu); the falling glow
// "GlowFall"; the Japanese logo "QXlogoJP"; the curtains scaled to cover the
// screen (x 16.1 + height adjustment / 32, y 2, z 1); the fade-in from the
// stored colour. A stage where no starter began a chapter logs "the
// narrator's stage has no chapter to play" and runs nothing but the glow and
// the pause menu.
//
// The scene-local routines the chapters share:
//   setupScreenTaps(narrator)  a press on LeftListener makes the narrator
//                              glance "noticeLeft", on RightListener
//                              "noticeRight"; clearScreenTaps() empties both
//   storm()                    two "lightningStorm" emitters; each bolt lights
//                              SkyGradient (when the scene has it), and 0.7 s
//                              later it is dark again
//   endScene(target, node, colour)  "mountainmeadow": the music carries on
//                              (common.volatile.resetMusic false); any other
//                              scene: every sound event stops. The entry node,
//                              when given, goes to common.enterNode; then the
//                              faded switch (no colour: at once)
//
// StageCourse is what every story told on a stage shares (the credits' too):
// the narrator, the thread "main", the story (a DialogStarter without a
// talker) with its page counter, and the main thread's single waiting step.
// The story overlay calls onNextPage just before it shows each page, the
// first included; the course counts those calls from 1 and runs the step of
// that page (pageStep), so a story shorter than its steps never reaches the
// later ones. afterMain(step) waits for every action of "main" to end by
// itself: a new waiting step replaces a pending one, and each empties itself
// before it acts. ChapterCourse adds what the stage's chapters show: the
// actor, the thread "sub", the rain, the gourd hint, the ghoul picture rule
// (the actor becomes the ghoul, looping, with "QOV/Ghoul/ghoulEnters"; one
// second later the ghoul ambiance starts, only while the reader is still on
// the page that brought the ghoul) and the two floating sprites.
//
// Saved keys written: common.volatile.resetMusic, common.enterNode,
// common.transitionColour (fadeToScene); the chapters write engine.saveScene.
//
// Scene content (data/scenes/archetype.json): the entities, positions,
// threads and actions named in the constants of NarratorStage.cpp,
// ChapterIntros.cpp and ChapterOutros.cpp, and the narrator's (Archetype.h).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Archetype;
class DialogStarter;
class Emitter;
class Storyteller;

inline constexpr const char* kStageScene = "archetype";
inline constexpr const char* kStageCue = "theCloud";
inline constexpr const char* kStageMusicParam = "theCloudState";
inline constexpr double kStageWaiting = 4;
inline constexpr double kStageBuildUp = 5;
inline constexpr const char* kMainThread = "main";
inline constexpr const char* kSubThread = "sub";
inline constexpr const char* kNoChapterLine = "the narrator's stage has no chapter to play";

class NarratorStage {
public:
    explicit NarratorStage(Runtime& rt);
    ~NarratorStage();
    NarratorStage(const NarratorStage&) = delete;
    NarratorStage& operator=(const NarratorStage&) = delete;

    // The scene's start (see the top).
    void start();

    void setupScreenTaps(Archetype& narrator);
    void clearScreenTaps();
    void storm();
    void endScene(const std::string& target, std::optional<int> entryNode = std::nullopt,
                  const std::string& colour = "");

    // A starter of the stage has begun its chapter.
    void chapterBegun() { chapter_ = true; }
    bool hasChapter() const { return chapter_; }

    // The stage of the running scene, made at the first request.
    static NarratorStage& of(Runtime& rt);

private:
    Runtime& rt_;
    bool chapter_ = false;
    std::shared_ptr<Emitter> glow_;
    std::vector<std::shared_ptr<Emitter>> storms_;
    zorv::Fn<void()> skyBack_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// What a story told on a stage shares (see the top).
class StageCourse {
public:
    StageCourse(Runtime& rt, bool logAnimations);
    virtual ~StageCourse();
    StageCourse(const StageCourse&) = delete;
    StageCourse& operator=(const StageCourse&) = delete;

    // The story of the dialog, told at once: look() sets the overlay up
    // before it starts, done() follows the dialog starter's end.
    void tellStory(const std::string& dialog, bool useAudio, const zorv::Fn<void(Storyteller&)>& look,
                   zorv::Fn<void()> done);
    // The main thread's single waiting step (an empty step drops a pending one).
    void afterMain(zorv::Fn<void()> step);
    // The number of the page whose step comes next (1 before the first page).
    int nextPage() const { return page_; }
    bool storyBegun() const { return story_ != nullptr; }

    Runtime& rt;
    std::shared_ptr<Archetype> narrator;
    zorv::CutsceneThread& main;

    DialogStarter* dialogStarter() const { return story_.get(); }
    Storyteller* storyteller() const;

protected:
    // The step taken just before the page of that number is shown.
    virtual void pageStep(int page) = 0;
    zorv::Lifeline& lifeline() { return lifeline_; }

private:
    std::shared_ptr<DialogStarter> story_;
    zorv::Fn<void()> onNextPage_;
    int page_ = 1;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

struct ChapterSprites;  // the game intro's two floating sprites (ChapterIntros.cpp)
class ChapterCourse;

// One row of a chapter's page steps: the step taken just before that page.
struct ChapterPage {
    int page;
    void (*step)(ChapterCourse&);
};
using ChapterPages = std::vector<ChapterPage>;

// A chapter on the stage: an intro or an outro (ChapterIntros.h, ChapterOutros.h).
class ChapterCourse : public StageCourse {
public:
    ChapterCourse(Runtime& rt, NarratorStage& stage, const ChapterPages& pages);
    ~ChapterCourse() override;

    NarratorStage& stage;
    zorv::CutsceneThread& sub;
    zorv::Entity& actor;

    void showActor(const std::string& animation);
    void actorLoops(bool loop);
    // The actor fades in showing the animation / fades out (fadeInActor,
    // fadeOutActor made the current action of "main").
    void actorIn(const std::string& animation);
    void actorOut();
    // The ghoul picture rule (see the top); stopGhoulAmbiance does nothing
    // when it does not play.
    void actorBecomesGhoul();
    void stopGhoulAmbiance();
    bool ghoulAmbiancePlaying() const;
    // The share button 2 s from now (nothing when no page shows then).
    void shareLater();
    // The narrator's page gesture.
    void gesture();

    std::shared_ptr<Emitter> rain, gourdHint;
    int gourdSound = 0;
    std::shared_ptr<ChapterSprites> sprites;

    // Any routine bound to this course's life.
    zorv::Fn<void()> bind(std::function<void()> f);

protected:
    void pageStep(int page) override;

private:
    const ChapterPages& pages_;
    int ghoulPage_ = 0;
    int ghoulAmbiance_ = 0;
    zorv::Fn<void()> ambianceLater_, share_;
};

// One starter of the stage per row of a chapter table: it marks the chapter
// begun and begins a Course (made with the runtime, the stage and the row).
template <class Course, class Row>
void registerChapterStarters(GameRegistry& registry, const std::vector<Row>& rows) {
    for (const Row& row : rows)
        registry.addStarter<void>(kStageScene, row.starter, [&row](Runtime& rt, QuestManager&) {
            NarratorStage& stage = NarratorStage::of(rt);
            stage.chapterBegun();
            rt.keep(std::make_shared<Course>(rt, stage, row))->begin();
        });
}

// What both stages do to their front cloth: the Japanese logo "QXlogoJP"
// when the language is Japanese; the curtains scaled to cover the screen.
void useJapaneseLogo(Runtime& rt);
void scaleCurtains(Runtime& rt);

// The stage's registrations: its start and the chapters' starters.
void registerArchetype(GameRegistry& registry);

}  // namespace lyrecast
