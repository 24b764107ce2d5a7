/*
 * Runs the chapter intros from a table: each row gives the dialog, the preparation, the page steps
 * and the destination, and one course class plays whichever row it is given. A course waits for
 * clicks on the narrator, then for a music segment or a timer, tells the story and leaves the
 * scene. The page steps are free functions and lambdas that share their state through the
 * ChapterCourse, so what one page starts (rain, hint, sound, sprites) a later page can stop. Steps
 * that need the main thread's actions to be over hand their rest to afterMain.
 */
#include "scenes/archetype/ChapterIntros.h"

#include <optional>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Gadgets.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Rhythm.h"
#include "game/runtime/Runtime.h"
#include "game/story/Storyteller.h"
#include "scenes/archetype/Archetype.h"
#include "scenes/archetype/NarratorStage.h"

namespace lyrecast {

// The game intro's sprites: tappable once they float, each tapped once.
struct ChapterSprites {
    // Taps count only between the end of the fade-in and the second sprite's tap; tapped has the
    // same index as kSides, 0 for left and 1 for right.
    bool tappable = false;
    bool tapped[2] = {false, false};
};

namespace {

constexpr const char* kThrone = "Throne";
constexpr const char* kGourdSpot = "Gspot";
constexpr const char* kGourdLocationSound = "QOV/Gourd/gourdLocation";
constexpr double kMoreBack = 0.5;
constexpr double kSitDown = 4;
const zorv::Vector3 kGourdSpotAway{-1000, 0, 0};

// ---- the game intro's two sprites
struct SpriteSide {
    const char* sprite;
    const char* base;
    const char* spot;
    const char* fadeIn;
    const char* fadeOut;
    const char* flyOut;  // its move element "m" leaves at the height the sprite floats at
    const char* shrink;
    const char* glance;
    const char* sound;
};
const SpriteSide kSides[2] = {
    {"LeftBaby", "LeftBabyBase", "LeftBabySpot", "fadeInLeftBaby", "fadeOutLeftBaby", "fadeOutLeftBaby2",
     "shrinkLeftBaby", "noticeLeft", "QOV/Archetype/leftSpriteTapped"},
    {"RightBaby", "RightBabyBase", "RightBabySpot", "fadeInRightBaby", "fadeOutRightBaby", "fadeOutRightBaby2",
     "shrinkRightBaby", "noticeRight", "QOV/Archetype/rightSpriteTapped"},
};

zorv::GourdGadget& sprite(ChapterCourse& c, const SpriteSide& side) {
    return c.rt.scene().getAs<zorv::GourdGadget>(side.sprite);
}

// Handles a tap on spot i. A tap that comes too early or a second one on the same spot returns
// before anything changes.
void spriteTapped(ChapterCourse& c, int i) {
    ChapterSprites& s = *c.sprites;
    if (!s.tappable || s.tapped[i]) return;
    const SpriteSide& side = kSides[i];
    s.tapped[i] = true;
    zorv::GourdGadget& g = sprite(c, side);
    // The float is stopped before the height is read, so the height taken below is the one the
    // sprite stays at.
    g.stop();
    zorv::ActionElementData& m = zorv::actionElement(c.rt.scene().cutscenes().action(side.flyOut), "m");
    zorv::Vector3 to = zorv::vectorFromValue(m.params.get("destination"), side.flyOut);
    // Only y is replaced. With a destination of (5, 0, 2) and a sprite at height 1.3, the new
    // destination is (5, 1.3, 2).
    to.y = g.getPosition().y;
    m.params.set("destination", zorv::vectorValue(to));
    // This adds to the main thread instead of replacing its content, so a quick tap on the other
    // sprite does not cut off the first one's exit.
    c.main.addCurrent(side.fadeOut);
    if (s.tapped[0] && s.tapped[1]) {
        s.tappable = false;
        c.rt.timer().setTimeout(c.bind([&c] {
                                    // The story is looked up when the timer fires, not when it is
                                    // set, because it may be gone by then. Clearing noMore undoes
                                    // what page 2 set.
                                    Storyteller* story = c.storyteller();
                                    if (!story) return;
                                    story->noMore = false;
                                    if (story->showMoreButton) story->showMoreButton();
                                }),
                                kMoreBack);
    }
    c.narrator->animate(side.glance);
    c.rt.engine().audio().playEvent(side.sound);
    c.sub.addCurrent(side.shrink);
}

// Runs before the course starts, so the sprite state exists by the time page 2 uses it. The spots
// get their handlers here already, but tappable is still false and early taps do nothing.
void prepareSprites(ChapterCourse& c) {
    c.sprites = std::make_shared<ChapterSprites>();
    for (int i = 0; i < 2; ++i)
        c.rt.scene().get(kSides[i].spot).onClick = c.bind([&c, i] { spriteTapped(c, i); });
}

// The first fade-in replaces what the main thread plays and the second joins it, so both sprites
// come in together.
void spritesIn(ChapterCourse& c) {
    c.main.setCurrent(kSides[0].fadeIn);
    c.main.addCurrent(kSides[1].fadeIn);
    for (const SpriteSide& side : kSides) {
        c.rt.scene().get(side.spot).doPulse(0.5, 1.0, 1);
        sprite(c, side).setBase(side.base);
    }
    c.rt.engine().audio().playEvent("QOV/Archetype/spriteAppears");
    c.afterMain(c.bind([&c] {
        for (const SpriteSide& side : kSides) {
            zorv::GourdGadget& g = sprite(c, side);
            // The float is reset and started only after the fade-in, and tappable is set last, so
            // a tap never meets a sprite that has not begun to float.
            g.resetFloat();
            g.start();
        }
        c.sprites->tappable = true;
    }));
}

// ---- what the intros prepare before their course
void gourdIntroStage(ChapterCourse& c) {
    c.stage.storm();
    ParticleEmitters& emitters = sceneEmitters(c.rt);
    // The rain and the hint are only made here. Page 5 starts the rain and page 6 stops it; page 8
    // starts the hint and page 9 stops it.
    c.rain = emitters.make("Rain");
    c.gourdHint = emitters.make("GourdLocationArchetype", {c.rt.scene().position("Actor")});
    c.rt.scene().get(kThrone).setAlpha(1);
}

void resyncMoon(ChapterCourse& c) { c.rt.engine().syncMoonSegment(); }

// ---- the steps of the pages, shared where two intros take the same one
void logoIn(ChapterCourse& c) {
    c.main.setCurrent("fadeInLogo");
    c.gesture();
}
void logoOut(ChapterCourse& c) { c.main.setCurrent("fadeOutLogo"); }
// The ghoul comes in with the camera drawing back.
void ghoulIn(ChapterCourse& c) {
    c.actorBecomesGhoul();
    c.main.setCurrent("fadeInActor");
    c.main.addCurrent("zoomOut");
}
// The figure turns into the ghoul only after the main thread has finished with actorOut; an
// earlier change would show on the figure that is leaving.
void ghoulAfterActorOut(ChapterCourse& c) {
    c.actorOut();
    c.afterMain(c.bind([&c] { ghoulIn(c); }));
}

// ---- the rows
struct IntroRow {
    const char* starter = "";
    const char* dialog = "";
    void (*before)(ChapterCourse&) = nullptr;  // nullptr: nothing to prepare
    bool cueFirst = false;  // the cue begins at the start (the parameter left to the scene)
    bool noBg = false;      // the story without its background
    bool noTwitter = false;  // no share button until a page allows it
    const char* target = "";
    // The node that is passed to endScene with the target; only the gourd intro sets one (69), the
    // others pass none.
    std::optional<int> entryNode = std::nullopt;
    bool fadeOutMusic = false;
    ChapterPages pages = {};
};

const std::vector<IntroRow>& introRows() {
    // The table is static because each course keeps a reference to its row for as long as it
    // lives.
    static const std::vector<IntroRow> rows = {
        {.starter = "startGameIntro",
         .dialog = "ARCHETYPE_TUTORIAL",
         .before = prepareSprites,
         .cueFirst = true,
         .noBg = true,
         .noTwitter = true,
         .target = "mountainmeadow",
         .pages = {{1, logoIn},
                   {2,
                    [](ChapterCourse& c) {
                        logoOut(c);
                        // Holds the reader on this page until both sprites are tapped;
                        // spriteTapped then lifts it.
                        if (Storyteller* story = c.storyteller()) story->noMore = true;
                        c.gesture();
                        c.afterMain(c.bind([&c] { spritesIn(c); }));
                    }},
                   {3,
                    [](ChapterCourse& c) {
                        c.rt.engine().audio().playEvent("QOV/Archetype/spriteCollected");
                        if (Storyteller* story = c.storyteller()) story->noTwitter = false;
                        c.shareLater();
                        c.gesture();
                    }},
                   {4, [](ChapterCourse& c) { c.gesture(); }}}},
        {.starter = "startGourdIntro",
         .dialog = "ARCHETYPE_GOLDMASTERINTRO",
         .before = gourdIntroStage,
         .target = "upslopewoods1",
         .entryNode = 69,
         .pages = {{1, logoIn},
                   {2, logoOut},
                   {3, [](ChapterCourse& c) { c.actorIn("RezuzeshowMegatome"); }},
                   {4, ghoulAfterActorOut},
                   {5,
                    [](ChapterCourse& c) {
                        c.rain->start();
                        c.actorOut();
                        c.stopGhoulAmbiance();
                        c.main.addCurrent("zoomIn");
                        // The actor's next animation waits for actorOut and the zoom, so the
                        // change of figure is not seen.
                        c.afterMain(c.bind([&c] {
                            c.showActor("scaredofstorm");
                            c.actorLoops(true);
                            c.main.setCurrent("fadeInActor");
                        }));
                    }},
                   {6,
                    [](ChapterCourse& c) {
                        c.rain->stop();
                        c.actorOut();
                        c.actorLoops(false);
                        // From here on neither the narrator nor the screen halves take taps.
                        c.stage.clearScreenTaps();
                        // Stopping the narrator takes away only the click-up handler. The delayed
                        // animate() below still works, as it uses the thread and not the taps.
                        c.narrator->stop();
                        c.rt.timer().setTimeout(c.bind([&c] {
                                                    c.narrator->animate("sitdownonthrone", std::nullopt, "sittingIdle");
                                                    c.narrator->stop();
                                                    c.main.addCurrent("fadeShadowArchetype");
                                                }),
                                                kSitDown);
                    }},
                   {7, [](ChapterCourse& c) { c.actorIn("RezuzeshowMegatome"); }},
                   {8,
                    [](ChapterCourse& c) {
                        c.actorOut();
                        c.afterMain(c.bind([&c] {
                            c.gourdHint->start();
                            c.gourdSound = c.rt.engine().audio().playEvent(kGourdLocationSound);
                            // The tap spot moves to where the actor stood, where the hint is
                            // shown; page 9 moves it far off to x -1000 again.
                            c.rt.scene().get(kGourdSpot).setPosition(c.actor.worldPosition());
                        }));
                    }},
                   {9,
                    [](ChapterCourse& c) {
                        c.gourdHint->stop();
                        // The sound may have ended by itself or never begun, when page 8 was
                        // turned before its actor was out, so both cases are tested.
                        if (c.gourdSound && c.rt.engine().audio().isPlaying(c.gourdSound))
                            c.rt.engine().audio().stopEvent(c.gourdSound);
                        c.rt.scene().get(kGourdSpot).setPosition(kGourdSpotAway);
                        c.actorOut();
                        c.afterMain({});  // page 8's hint never shows once the page has turned
                    }},
                   {10,
                    [](ChapterCourse& c) { c.narrator->animate("sittinggesture1", std::nullopt, "sittingIdle"); }}}},
        {.starter = "startTrifectaIntro",
         .dialog = "ARCHETYPE_TRIFECTAINTRO",
         .target = "mountainmeadow",
         .pages = {{1, logoIn},
                   {2, logoOut},
                   {3,
                    [](ChapterCourse& c) {
                        logoOut(c);
                        c.main.addCurrent("fadeInActor");
                        c.showActor("stormisover");
                    }},
                   {4, [](ChapterCourse& c) { c.actorOut(); }},
                   {5, ghoulIn},
                   {6,
                    [](ChapterCourse& c) {
                        c.actorOut();
                        c.stopGhoulAmbiance();
                        c.actorLoops(false);
                        c.main.addCurrent("zoomIn");
                    }},
                   {8, [](ChapterCourse& c) { c.shareLater(); }}}},
        {.starter = "startGhoulIntro",
         .dialog = "ARCHETYPE_GHOULINTRO",
         .before = resyncMoon,
         .target = "summittemple2",
         .fadeOutMusic = true,
         .pages = {{1, logoIn},
                   {2, logoOut},
                   {4, [](ChapterCourse& c) { c.actorIn("Rezuzesick"); }},
                   {5, ghoulAfterActorOut}}},
    };
    return rows;
}

// Takes one row from the first click to the change of scene: begin() waits for clicks, arm() waits
// for the music, tell() opens the story and leave() ends the scene.
class IntroCourse final : public ChapterCourse {
public:
    IntroCourse(Runtime& r, NarratorStage& s, const IntroRow& row) : ChapterCourse(r, s, row.pages), row_(row) {
        segment_ = lifeline().bind<void(int)>([this](int id) {
            // The listener hears of every segment start and lets the others pass. On the right one
            // it cancels the timer before telling, so the failsafe does not follow.
            if (id != kLogoHitSegment) return;
            rt.timer().clearTimer(failsafe_);
            unlisten();
            tell();
        });
        // The counterpart of the listener: when the timer wins, the listener goes, so a late
        // segment finds nobody to call.
        failsafe_ = bind([this] {
            unlisten();
            tell();
        });
    }
    ~IntroCourse() override {
        // Timer and rhythm hold routines bound to this course, so both are released before its
        // members go.
        rt.timer().clearTimer(failsafe_);
        unlisten();
    }

    void begin() {
        zorv::AudioDriver& audio = rt.engine().audio();
        // The preparation comes first, so that what the page steps rely on is there before any
        // click can lead to the story.
        if (row_.before) row_.before(*this);
        if (row_.cueFirst) audio.beginMusicCue(kStageCue);
        narrator->start();
        stage.setupScreenTaps(*narrator);
        narrator->onClickUp = bind([this] {
            // The test is for exactly 2: a third click makes the count 3 and so cannot add the
            // listener or the timer a second time.
            if (++clicks_ == 2) arm();
        });
        if (!row_.cueFirst) {
            // The parameter is set before the cue begins, so the music starts in its waiting
            // state.
            audio.setParameter(kStageMusicParam, kStageWaiting);
            audio.beginMusicCue(kStageCue);
        }
    }

private:
    void arm() {
        rt.engine().audio().setParameter(kStageMusicParam, kStageBuildUp);
        rt.rhythm().addListener(segment_, "onSegmentStart");
        listening_ = true;
        rt.timer().setTimeout(failsafe_, kLogoHitFailsafe);
    }
    // May be called at any time: the flag makes it do nothing before arm() and on a second call,
    // as when the destructor runs after the story was told.
    void unlisten() {
        if (!listening_) return;
        listening_ = false;
        rt.rhythm().removeListener(segment_, "onSegmentStart");
    }
    void tell() {
        // A second guard behind the cancelled timer and the removed listener: a story that has
        // begun is not begun again.
        if (storyBegun()) return;
        // The lambda takes a pointer to the static row instead of this, so it does not depend on
        // the course.
        const IntroRow* row = &row_;
        tellStory(row_.dialog, false, lifeline().bind<void(Storyteller&)>([row](Storyteller& story) {
                      story.noBg = row->noBg;
                      story.noTwitter = row->noTwitter;
                  }),
                  bind([this] { leave(); }));
        rt.engine().audio().playEvent(kLogoHit);
    }
    void leave() {
        zorv::Engine& engine = rt.engine();
        if (row_.fadeOutMusic) engine.audio().fadeOutMusic();
        // An outro made the stage the scene to resume; from here the game goes on in the world.
        engine.persistence().engineBranch().set(zorv::Persistence::kResumeOverrideKey, zorv::Value());
        stage.endScene(row_.target, row_.entryNode, "Black");
    }

    const IntroRow& row_;
    int clicks_ = 0;
    bool listening_ = false;
    zorv::Fn<void(int)> segment_;
    zorv::Fn<void()> failsafe_;
};

}  // namespace

// The table is the single source for the starters: a new intro needs a new row in introRows() and
// no further call here.
void registerChapterIntros(GameRegistry& registry) { registerChapterStarters<IntroCourse>(registry, introRows()); }

}  // namespace lyrecast
