// The epilogue's first scene "endscene1": the ending story, then the song.
// The finale fades into it. Its start:
//   1. the song clock (persistent timer "epilogueTimer") set up and restarted;
//   2. the quest manager without hero or camera (only the base quest's
//      defaults; it gives the scene its pause menu), the boor's fate read;
//      the resume scene "summittowercaves", automatic saving off;
//   3. the fades, the crop bars hidden, MainCamera, "cinemaThread" (still
//      empty) and "cinemaFadeThread"; the cinema's text points;
//   4. 2 s after the start the music volume goes to 1, the ending story
//      begins (its background shown, its own sounds off) and the platform
//      achievement "ACHIEVEMENT_COSMIC_FRIENDS" is reported; 2 s later the
//      story's share button slides in;
//   5. the emitter "Smoke", the touch shadow, the fade-in.
// When the story closes: the crop bars slide to the cinema level, StartCinema
// plays, common.resetMusic = false (the song carries through the scenes that
// follow), the cue "BrightMoon" begins and the song clock restarts; only then
// does the cinema's "onEndScene" lead on to "endscene22".
//
// The ending story (endingStory): the clock cheat is tested first, then the
// moon grotto, then the boor's fate, boorState of the quest data
// "DefeatTheBoor" (0 never fought, 1 beaten and begging, 2 killed, 3 spared;
// missing or any other value: 0). A boor beaten but neither killed nor spared
// (1) lives, so he counts as spared (3), as the moon-grotto endings already
// group 0, 1 and 3 together.
#pragma once

#include <string>

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kEndScene1 = "endscene1";
inline constexpr const char* kBoorQuest = "DefeatTheBoor";
inline constexpr const char* kBoorStateKey = "boorState";
inline constexpr const char* kCosmicFriendsAchievement = "ACHIEVEMENT_COSMIC_FRIENDS";
inline constexpr double kEndingStoryDelay = 2;
inline constexpr double kEndingShareDelay = 2;

// The dialog id of the ending story.
std::string endingStory(bool clockCheat, bool usedMoonGrotto, int boorState);

void registerEndScene1(GameRegistry& registry);

}  // namespace lyrecast
