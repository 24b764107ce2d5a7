/*
 * Readies the cutscene actions of a page change and starts the first one. The package is loaded
 * first, since its actions and dummy page are looked up next; then the subjects are set, and last
 * the thread is pointed at step 1.
 */
#include "game/runtime/PageTransitions.h"

#include <array>
#include <string_view>

#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {
constexpr std::array<std::string_view, 5> kKinds = {"Fade", "SwipeUp", "SwipeDown", "SwipeUpShort", "SwipeDownShort"};

// Kind "SwipeUp" and step 3 give "PageTrans_SwipeUp3_".
std::string stepName(const std::string& kind, int step) { return "PageTrans_" + kind + std::to_string(step) + "_"; }
}  // namespace

bool isPageTransitionKind(const std::string& kind) {
    for (std::string_view k : kKinds)
        if (k == kind) return true;
    return false;
}

zorv::CutsceneThread& PageTransition(Runtime& rt, const std::string& outgoing, const std::string& incoming,
                                     const std::string& kind, zorv::CutsceneThread* thread) {
    rt.loadPackage(kPageTransitionsPackage);
    zorv::CutsceneManager& cm = rt.scene().cutscenes();
    zorv::CutsceneThread& t = thread ? *thread : cm.createThread(kPageTransitionThread);
    const std::string k = kind.empty() ? "Fade" : kind;
    // Tested after the thread is found or made, so an unknown kind still has a thread to return.
    if (!isPageTransitionKind(k)) return t;

    const std::string out = outgoing.empty() ? kPageTransitionDummy : outgoing;
    const std::string in = incoming.empty() ? kPageTransitionDummy : incoming;
    // Looked up before a subject is written, so a wrong page name leaves the actions as they were.
    rt.scene().get(out);  // both pages must be entities of the scene
    rt.scene().get(in);
    constexpr std::array<int, 2> incomingSteps = {1, 4};
    constexpr std::array<int, 2> outgoingSteps = {3, 5};
    for (int step : incomingSteps)
        if (cm.hasAction(stepName(k, step))) cm.action(stepName(k, step)).subject = in;
    for (int step : outgoingSteps)
        if (cm.hasAction(stepName(k, step))) cm.action(stepName(k, step)).subject = out;
    t.setCurrent(stepName(k, 1));
    return t;
}

}  // namespace lyrecast
