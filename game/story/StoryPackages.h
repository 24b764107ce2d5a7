// Registration of the stories and their sharing: the story overlay
// (Storyteller) and the social sign-in panels (TwitterLogin and its portrait
// twin TwitterLoginPortrait). The logbook store (LogbookDatabase) is code
// only and needs no registration. registerGame and the test fixtures call it.
#pragma once

namespace lyrecast {

class GameRegistry;

void registerStoryPackages(GameRegistry& registry);

}  // namespace lyrecast
