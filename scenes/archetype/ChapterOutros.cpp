/*
 * Plays the closing story of a chapter on the narrator's stage, driven by a table whose rows name
 * a starter, a dialog, an optional preparation and picture steps tied to page numbers. When a
 * starter is called, a course is made for its row and begin() readies the stage, starts the music
 * cue and sets a timer. That timer opens the story, and its page turns run the row's steps through
 * ChapterCourse. The end of the story calls close(), which chains the curtains to the scene
 * switch.
 */
#include "scenes/archetype/ChapterOutros.h"

#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "scenes/archetype/Archetype.h"
#include "scenes/archetype/NarratorStage.h"

namespace lyrecast {

namespace {

// ---- what the outros prepare
void megatomeStage(ChapterCourse& c) {
    c.rt.engine().platform().unlockAchievement("ACHIEVEMENT_SESSION_1_COMPLETE");
    c.stage.storm();
}

// The narrator sits on his throne from the start and takes no taps.
void seatedNarrator(ChapterCourse& c) {
    c.stage.clearScreenTaps();
    c.rt.scene().get("Throne").setAlpha(1);
    c.narrator->animate("sittingIdle", std::nullopt, "sittingIdle");
    c.main.setCurrent("fadeShadowArchetype");
    c.narrator->stop();
}


struct OutroRow {
    const char* starter = "";
    const char* dialog = "";
    bool resumeHere = false;                   // the stage becomes the scene to resume
    void (*before)(ChapterCourse&) = nullptr;  // nullptr: nothing to prepare
    ChapterPages pages = {};
};

// The table is a static local because the registered starters, OutroCourse and ChapterCourse all
// hold references into it, so its rows must stay in place once registered. A page without a row
// passes with no step: the gourd outro does nothing on page 1 and brings the actor in on page 2.
const std::vector<OutroRow>& outroRows() {
    static const std::vector<OutroRow> rows = {
        {.starter = "startMegatomeOutro",
         .dialog = "ARCHETYPE_MEGATOMEOUTRO",
         .resumeHere = true,
         .before = megatomeStage,
         .pages = {{1,
                    [](ChapterCourse& c) {
                        c.main.setCurrent("fadeInActor");
                        c.main.addCurrent("zoomOut");
                        c.actorBecomesGhoul();
                    }},
                   {2,
                    [](ChapterCourse& c) {
                        c.stopGhoulAmbiance();
                        c.actorOut();
                        c.main.addCurrent("zoomIn");
                        // The next picture waits for the fade-out and the zoom to end, so the
                        // actor changes only once he has faded. Turning to page 3 before then
                        // replaces this waiting step, and "scaredofstorm" is skipped.
                        c.afterMain(c.bind([&c] {
                            c.actorLoops(true);
                            c.actorIn("scaredofstorm");
                        }));
                    }},
                   {3,
                    [](ChapterCourse& c) {
                        c.actorOut();
                        c.afterMain(c.bind([&c] {
                            c.actorIn("RezuzeshowMegatome");
                            c.actorLoops(false);
                        }));
                    }},
                   {4, [](ChapterCourse& c) { c.actorOut(); }}}},
        {.starter = "startGourdOutro",
         .dialog = "ARCHETYPE_GOLDMASTEROUTRO",
         .resumeHere = true,
         .before = seatedNarrator,
         .pages = {{2, [](ChapterCourse& c) { c.actorIn("stormisover"); }}, {3, [](ChapterCourse& c) { c.actorOut(); }}}},
        {.starter = "startTrifectaOutro",
         .dialog = "ARCHETYPE_TRIFECTAOUTRO",
         .resumeHere = true,
         .pages = {{3, [](ChapterCourse& c) { c.actorIn("rezuzesick"); }}, {4, [](ChapterCourse& c) { c.actorOut(); }}}},
        {.starter = "startGhoulOutro", .dialog = "ARCHETYPE_GHOULOUTRO"},
    };
    return rows;
}

class OutroCourse final : public ChapterCourse {
public:
    OutroCourse(Runtime& r, NarratorStage& s, const OutroRow& row) : ChapterCourse(r, s, row.pages), row_(row) {
        open_ = bind([this] { tellStory(row_.dialog, false, {}, bind([this] { close(); })); });
    }
    // The lifeline sits in the base StageCourse and ends after this class's own members are gone,
    // so a pending opening has to be withdrawn here.
    ~OutroCourse() override { rt.timer().clearTimer(open_); }

    void begin() {
        narrator->start();
        zorv::Engine& engine = rt.engine();
        if (row_.resumeHere)
            engine.persistence().engineBranch().set(zorv::Persistence::kResumeOverrideKey,
                                                    zorv::Value(std::string(kStageScene)));
        stage.setupScreenTaps(*narrator);
        // The preparation comes after narrator->start() and setupScreenTaps() because
        // seatedNarrator undoes part of both: it stops the narrator and empties the tap handlers.
        // Run earlier, its changes would be overwritten.
        if (row_.before) row_.before(*this);
        zorv::AudioDriver& audio = engine.audio();
        audio.stopMusic();
        audio.setParameter(kStageMusicParam, kStageWaiting);
        audio.beginMusicCue(kStageCue);
        rt.timer().setTimeout(open_, kOutroStoryDelay);
    }

private:
    void close() {
        rt.engine().audio().fadeOutMusicLong();
        // The curtains join whatever "main" still runs, so an unfinished actor fade also delays
        // the switch. The afterMain() call drops any page step still waiting, which keeps a late
        // picture from appearing behind the curtains.
        main.addCurrent("closeCurtains");
        afterMain(bind([this] { stage.endScene(kOutroTarget); }));
    }

    const OutroRow& row_;
    zorv::Fn<void()> open_;
};

}  // namespace

void registerChapterOutros(GameRegistry& registry) { registerChapterStarters<OutroCourse>(registry, outroRows()); }

}  // namespace lyrecast
