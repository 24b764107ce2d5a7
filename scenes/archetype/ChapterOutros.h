// The chapter outros on the narrator's stage: startMegatomeOutro,
// startGourdOutro, startTrifectaOutro and startGhoulOutro, each a row of one
// table (ChapterOutros.cpp: its dialog, whether it makes the stage the scene
// to resume, what it prepares, its page steps) over one course:
//
//   waiting  2 s from the starter's call: the narrator idles (his click-ups
//            reach no one: taps only give his own tap reactions), the screen
//            halves give glances, the music stopped and "theCloud" begun at
//            "theCloudState" 4
//   story    the outro's dialog opens by itself, with its background and
//            without its sound; the page steps on onNextPage
//   closing  2 s after the story closed: the music fades out slowly and the
//            curtains close on "main"
//   leaving  once every action of "main" has ended: NarratorStage::endScene
//            to "titlescreen" with neither entry node nor colour (every sound
//            stops, the switch is at once, behind the closed curtains)
//
// The resume scene (engine.saveScene "archetype") is written when the starter
// runs, so that Continue, even after a quit during the outro, brings the
// player back to the stage, where the quests have already chosen the next
// intro; the ghoul outro leaves it as it is. The megatome outro also unlocks
// "ACHIEVEMENT_SESSION_1_COMPLETE" and brings the storm; in the gourd outro
// the narrator sits on his throne and takes no taps at all, and the screen
// halves do nothing.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr double kOutroStoryDelay = 2;
inline constexpr const char* kOutroTarget = "titlescreen";

// Registers the four outro starters of "archetype".
void registerChapterOutros(GameRegistry& registry);

}  // namespace lyrecast
