// The credits "credits": a second narrator's stage, reached from the title's
// Info button. The narrator (Archetype, writing his "archetype:animate" log
// lines here) stands before the curtains; tapped twice, he reads the credits
// as a paged story whose pages bring in, one by one, the figures of the
// people and studios who made the game. The Info button, the device's back
// key or the end of the story closes the curtains and returns to the title.
//
//   waiting  idle narrator, the cue "Info" ("Info_JPN" in Japanese); taps
//            give tap reactions
//   story    the second click-up (however the taps were made; a third
//            starts nothing): "ARCHETYPE_CREDITS" with its own look and
//            sound; the page steps of the table in Credits.cpp
//   closing  the story done (2 s after its overlay closed), or the Info
//            button's click-up or the back key at any time before: both
//            slots are emptied, the curtains close on "main"
//   leaving  once every action of "main" has ended: every sound event and
//            the music stop and the scene switches to "titlescreen" at once
// The way back runs once, whichever starts it: the story ending after the
// button began it (or the button after the story's end) starts nothing.
// Figures stay once faded in, so the stage fills up as the credits go on;
// each fades in through the shared action fadeInEntity, whose play keeps the
// figure it was started with.
//
// start(): MainCamera becomes the camera; the quest manager without hero or
// camera (the base quest's slot "credits" calls startCredits); the rising
// gourds "gourdsFlightUp" and the touch shadow; the fade-in from the stored
// colour. Nothing is saved.
//
// Scene content (data/scenes/credits.json): MainCamera, Archetype, Logo,
// Curtains, InfoButton, the figures of the table; the actions fadeInLogo,
// fadeOutLogo, fadeInEntity, equipMarlo, pellHorns, closeCurtains and the
// narrator's.
#pragma once

namespace lyrecast {

class GameRegistry;

inline constexpr const char* kCreditsScene = "credits";
inline constexpr const char* kCreditsDialog = "ARCHETYPE_CREDITS";

// Registers the scene and its starter startCredits.
void registerCredits(GameRegistry& registry);

}  // namespace lyrecast
