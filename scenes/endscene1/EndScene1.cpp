/*
 * Builds the epilogue's opening: two statistics and one quest value are turned into a dialog id,
 * and that story plays before the song. startEndScene1 sets everything up in one pass, and the
 * rest runs from callbacks: a timer starts the story, and the story's onDone starts the cinema and
 * the music. The callbacks reach the ending and the cinema through raw pointers and are bound to
 * the ending's lifeline.
 */
#include "scenes/endscene1/EndScene1.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Persistence.h"
#include "engine/Platform.h"
#include "engine/Value.h"
#include "game/runtime/CropBars.h"
#include "game/runtime/Fades.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/Statistics.h"
#include "game/story/Storyteller.h"
#include "scenes/shared/Epilogue.h"

namespace lyrecast {

namespace {

// The boor's fate as the ending table reads it: 0 never fought, 2 killed,
// 3 alive (spared, or beaten and left begging).
int boorFate(int boorState) {
    // States 1 and 3 fold into fate 3, so the table needs no row for 1; a state outside 1 to 3
    // falls through to 0.
    if (boorState == 1 || boorState == 3) return 3;
    return boorState == 2 ? 2 : 0;
}

// One row per fate, one column per way of finishing. Each value that boorFate returns (0, 2 or 3)
// needs its row.
struct Ending {
    int fate;
    const char* cheat;
    const char* grotto;
    const char* honest;
};
constexpr Ending kEndings[] = {
    {0, "END_CHEAT_NOBOOR", "END_MOONGROTTO_LOVE", "END_HONEST_NOBOOR"},
    {2, "END_CHEAT_PSYCHO", "END_MOONGROTTO_PSYCHO", "END_HONEST_PSYCHO"},
    {3, "END_CHEAT_LOVE", "END_MOONGROTTO_LOVE", "END_HONEST_LOVE"},
};

// What the scene keeps: the ending story.
struct EndingStory {
    std::shared_ptr<Storyteller> story;
    // Declared after the story, so it is destroyed before it.
    zorv::Lifeline lifeline;
};

void startEndScene1(Runtime& rt) {
    auto cinemaPtr = rt.sceneObject<EpilogueCinema>(
        [&rt] { return std::make_shared<EpilogueCinema>(rt, epilogueRow(kEndScene1)); });
    EpilogueCinema& cinema = *cinemaPtr;

    cinema.setUpSongClock();
    cinema.restartSong();

    auto manager = rt.loadObject<QuestManager>(kQuestManagerPackage, std::shared_ptr<TravellerRezuze>(),
                                                std::shared_ptr<TravelCamera>());
    manager->start();
    const int boorState = static_cast<int>(manager->getData(kBoorQuest).get(kBoorStateKey).numberOr(0));

    cinema.setUpBase(false);
    cinema.makeThreads(false);
    cinema.installTexts();

    auto stats = getStats(rt);
    auto ending = rt.sceneObject<EndingStory>([] { return std::make_shared<EndingStory>(); });
    ending->story = rt.loadObject<Storyteller>(kStorytellerPackage,
                                               endingStory(stats->isCheater(), stats->didUseMoonGrotto(), boorState),
                                               static_cast<TravelCamera*>(nullptr), std::string(),
                                               zorv::Vector3{0, 64, 0});
    ending->story->useAudio = false;
    EndingStory* e = ending.get();
    EpilogueCinema* c = &cinema;
    ending->story->onDone = e->lifeline.bind([&rt, c] {
        c->cropBars().setMode(kCinemaCropMode);
        c->cinema().setCurrent(kStartCinema);
        zorv::Engine& eng = rt.engine();
        eng.persistence().common().set(zorv::kResetMusicKey, zorv::Value(false));
        eng.audio().beginMusicCue(kEpilogueSong);
        // Restarted a second time, so that song time counts from the cue just begun and not from
        // the scene's start.
        c->restartSong();
        c->installWayOn();
    });
    rt.timer().setTimeout(e->lifeline.bind([&rt, e] {
        zorv::Engine& eng = rt.engine();
        eng.audio().setMusicVolume(1);
        e->story->start();
        eng.platform().unlockAchievement(kCosmicFriendsAchievement);
        // Set from inside the first timeout, so the button comes 2 + 2 = 4 s after the scene's
        // start.
        rt.timer().setTimeout(e->lifeline.bind([e] { e->story->slideInTweetButton(); }), kEndingShareDelay);
    }), kEndingStoryDelay);

    cinema.startEmitters();
    transitionScene(rt);
}

}  // namespace

std::string endingStory(bool clockCheat, bool usedMoonGrotto, int boorState) {
    const int fate = boorFate(boorState);
    // For (false, false, 1) the fate is 3, the third row matches and the result is
    // END_HONEST_LOVE. With clockCheat true the same row gives END_CHEAT_LOVE, whatever
    // usedMoonGrotto says.
    for (const Ending& e : kEndings)
        if (e.fate == fate) return clockCheat ? e.cheat : usedMoonGrotto ? e.grotto : e.honest;
    // Reached only if boorFate gains a value that has no row.
    return kEndings[0].honest;
}

void registerEndScene1(GameRegistry& registry) { registry.addScene(kEndScene1, startEndScene1); }

}  // namespace lyrecast
