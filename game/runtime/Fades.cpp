/*
 * Plays colour covers over the screen and uses them to hide a scene switch. Fade-outs and fade-ins
 * are set as a thread's current action by two small helpers, and the colour name picks the
 * routine. The outgoing half stores the colour in the common save data and leaves the switch to
 * the thread's onOpaque; the incoming half reads the colour back, holds its fade-in stopped and
 * lets it go through two chained timers.
 */
#include "game/runtime/Fades.h"

#include "engine/Cutscene.h"
#include "engine/DataIndex.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Value.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

void playOut(Runtime& rt, zorv::CutsceneThread& thread, const char* action) {
    rt.loadPackage(kFadesPackage);
    thread.setCurrent(action);
}

// The package is loaded first so that the cover can be found, and the cover is made opaque before
// the action is set, so the screen is hidden even while that action is held stopped.
void playIn(Runtime& rt, zorv::CutsceneThread& thread, const char* cover, const char* action) {
    rt.loadPackage(kFadesPackage);
    rt.scene().get(cover).setAlpha(1);
    thread.setCurrent(action);
}

// Must list the same colours as the two routine lookups below; a stored colour that passes here is
// then sure to have a fade-in routine.
bool isFadeColour(const std::string& c) { return c == "Black" || c == "White" || c == "Death"; }

}  // namespace

void Fades_quickToBlack(Runtime& rt, zorv::CutsceneThread& t) { playOut(rt, t, "Fade_BlackOut"); }
void Fades_quickFromBlack(Runtime& rt, zorv::CutsceneThread& t) { playIn(rt, t, "Fade_Black", "Fade_BlackIn"); }
void Fades_quickToWhite(Runtime& rt, zorv::CutsceneThread& t) { playOut(rt, t, "Fade_WhiteOut"); }
void Fades_quickFromWhite(Runtime& rt, zorv::CutsceneThread& t) { playIn(rt, t, "Fade_White", "Fade_WhiteIn"); }
void Fades_quickToDeath(Runtime& rt, zorv::CutsceneThread& t) { playOut(rt, t, "Fade_DeathOut"); }
void Fades_quickFromDeath(Runtime& rt, zorv::CutsceneThread& t) { playIn(rt, t, "Fade_Death", "Fade_DeathIn"); }
void Fades_slowToBlack(Runtime& rt, zorv::CutsceneThread& t) { playOut(rt, t, "Fade_BlackOutLong"); }

// The error carries the name the routine would have had: Red gives Fades_quickToRed.
FadeRoutine fadeOutRoutine(const std::string& colour) {
    if (colour == "Black") return &Fades_quickToBlack;
    if (colour == "White") return &Fades_quickToWhite;
    if (colour == "Death") return &Fades_quickToDeath;
    throw zorv::MissingRoutineError("Fades_quickTo" + colour);
}

FadeRoutine fadeInRoutine(const std::string& colour) {
    if (colour == "Black") return &Fades_quickFromBlack;
    if (colour == "White") return &Fades_quickFromWhite;
    if (colour == "Death") return &Fades_quickFromDeath;
    throw zorv::MissingRoutineError("Fades_quickFrom" + colour);
}

void fadeToScene(Runtime& rt, const std::string& scene, const std::string& colour,
                 const zorv::Fn<void()>& beforeSwitch, bool clearAllAssets) {
    zorv::Engine& engine = rt.engine();
    if (!engine.dataIndex().hasScene(scene))
        throw zorv::DataError("fadeToScene: unknown scene '" + scene + "' (not in " + engine.dataIndex().dataDir() + ")");
    // Resolve the colour first: an unknown one fails before anything is taken or stored.
    const FadeRoutine out = colour.empty() ? nullptr : fadeOutRoutine(colour);

    // Taken before the fade action is set, while this scene is not yet being covered by it.
    engine.takeScreenshotForSave();
    if (!out) {
        rt.log().write("fade", "switch to " + scene);
        engine.switchScene(scene);
        return;
    }

    rt.loadPackage(kFadesPackage);
    zorv::CutsceneThread& thread = rt.scene().cutscenes().createThread(kFadeToSceneThread);
    out(rt, thread);
    // Written in the outgoing scene because the incoming one chooses its cover from this key
    // alone.
    engine.persistence().common().set(kTransitionColourKey, colour);
    rt.log().write("fade", "fade to " + scene + " through " + colour);

    Runtime* r = &rt;
    zorv::CutsceneThread* t = &thread;
    // This runs after fadeToScene has returned, so the scene name, the callback and the flag are
    // captured by value and not through the reference parameters.
    thread.onOpaque = zorv::Fn<void()>([r, t, scene, beforeSwitch, clearAllAssets] {
        t->onOpaque = {};  // one switch per fade
        if (beforeSwitch) beforeSwitch();
        r->log().write("fade", "switch to " + scene);
        r->engine().switchScene(scene, clearAllAssets);
    });
}

void transitionScene(Runtime& rt, const zorv::Fn<void()>& routine, const std::string& threadName,
                     const std::string& defaultColour) {
    rt.loadPackage(kFadesPackage);
    zorv::CutsceneManager& cutscenes = rt.scene().cutscenes();
    zorv::CutsceneThread& thread = cutscenes.createThread(threadName);

    std::string colour = defaultColour;
    const zorv::Value stored = rt.engine().persistence().common().get(kTransitionColourKey);
    // A stored colour wins over the default: with White as the default and Black stored, the cover
    // is black. The default is used only when the key is missing.
    if (!stored.isNil()) {
        if (!stored.isString() || !isFadeColour(stored.asString()))
            throw zorv::DataError("save key persistence.common." + std::string(kTransitionColourKey) + ": '" +
                                  stored.toString() + "' is not a fade colour (Black, White or Death)");
        colour = stored.asString();
    }
    if (!colour.empty()) {
        fadeInRoutine(colour)(rt, thread);
        thread.stop();  // the screen stays covered until the fade-in is let go
        rt.log().write("fade", "cover " + colour);
    }

    Runtime* r = &rt;
    // Finds the thread again by name, so a thread that has gone in the meantime is simply skipped.
    // The frame timing is reset before the fade-in is let go.
    const zorv::Fn<void()> release([r, threadName, colour] {
        r->engine().time().reset();
        zorv::CutsceneManager& cm = r->scene().cutscenes();
        if (zorv::CutsceneThread* t = cm.thread(threadName)) {
            t->play();
            cm.destroyThread(*t);  // its running fade-in still finishes
        }
        if (!colour.empty()) r->log().write("fade", "fade in from " + colour);
    });
    // The second timeout is set only after the routine has returned, so the two waits add up: the
    // release comes no sooner than 0.2 s after the start, and later if the routine takes long.
    const zorv::Fn<void()> callRoutine([r, routine, release] {
        if (routine) routine();
        r->timer().setTimeout(release, 0.1);
    });
    rt.timer().setTimeout(callRoutine, 0.1);
}

}  // namespace lyrecast
