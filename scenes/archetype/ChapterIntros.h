// The chapter intros on the narrator's stage: startGameIntro,
// startGourdIntro, startTrifectaIntro and startGhoulIntro, each a row of one
// table (ChapterIntros.cpp: its dialog, what it prepares, the story's look,
// where it leads, its page steps) over one course:
//
//   waiting  the narrator idles, "theCloudState" 4 and the cue "theCloud";
//            single taps give tap reactions, screen-half presses glances
//   armed    at the second click-up on the narrator (two single taps, one
//            double tap, or both; a third starts nothing): "theCloudState" 5,
//            the stage listens for music segment starts and a 5 s failsafe
//            runs; segment 162 or the failsafe, whichever comes first and only
//            it, begins the story
//   story    the intro's dialog without a talker and without its sound,
//            "QOV/record/LogoHit", the page steps on onNextPage
//   leaving  2 s after the story closed: the resume-scene override the outros
//            set is cleared (the game goes on in the world now), then
//            NarratorStage::endScene with a black fade
//
// Nothing of it is saved: the quests did their bookkeeping when they called
// the starter.
//
// The game intro's sprites: page 2 holds the More button back, and once the
// logo has gone the two floating gourd sprites fade in over their bases, the
// tap spots pulse, and when the sprites are in they float and become
// tappable. A spot counts once, and only then: its sprite stops and flies out
// at the height it floats at, the narrator glances its way, its sound plays
// and it shrinks (on "sub"); with both tapped, the More button returns 0.5 s
// later.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kLogoHit = "QOV/record/LogoHit";
inline constexpr int kLogoHitSegment = 162;
inline constexpr double kLogoHitFailsafe = 5;

// Registers the four intro starters of "archetype".
void registerChapterIntros(GameRegistry& registry);

}  // namespace lyrecast
