// Page transitions: one group entity of interface (a page) goes, another
// comes, by a named transition played on a cutscene thread.
//
// Kinds: "Fade", "SwipeUp", "SwipeDown", "SwipeUpShort", "SwipeDownShort". A
// kind is a chain of actions of the package "PageTransitions" named
// "PageTrans_<kind><step>_", from step 1 on, chained by the package data;
// steps 1 and 4 act on the incoming page, steps 3 and 5 on the outgoing one.
// A missing page is replaced by the package's empty group
// "_PageTransistions_DummyGroup", so only one side changes on screen. Without
// a thread the shared thread "PageTransitionThread" is used (made on first
// use, found again by name), so a second call replaces the first one's play.
// Owners that need the end pass their own thread and watch its onDead.
#pragma once

#include <string>

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Runtime;

inline constexpr const char* kPageTransitionsPackage = "PageTransitions";
inline constexpr const char* kPageTransitionThread = "PageTransitionThread";
inline constexpr const char* kPageTransitionDummy = "_PageTransistions_DummyGroup";

bool isPageTransitionKind(const std::string& kind);

// Empty page names stand for the dummy page; an empty kind is "Fade". Sets the
// subjects of the kind's actions and makes step 1 the thread's current action
// (replacing what it played); a kind outside the list plays nothing. Returns
// the thread used. A page name that is no entity of the scene is a
// zorv::GameError naming it.
zorv::CutsceneThread& PageTransition(Runtime& rt, const std::string& outgoing, const std::string& incoming,
                                     const std::string& kind = "Fade", zorv::CutsceneThread* thread = nullptr);

}  // namespace lyrecast
