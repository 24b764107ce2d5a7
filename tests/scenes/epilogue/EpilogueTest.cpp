// The epilogue as the game plays it: the ending story chosen by how the game
// was played, each cinema landing on the song (on time, reached late, or
// opened by a launch without a song clock), Dedaruva's fishing held back by
// both his arrival and the song, the slow switch out of "endscene22", and
// what every epilogue scene writes to the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "engine/Time.h"
#include "game/SceneRig.h"
#include "scenes/endscene1/EndScene1.h"
#include "scenes/endscene5/EndScene5.h"
#include "scenes/shared/Epilogue.h"

namespace {

using zorv::Value;

constexpr const char* kTimerKey = "PTimer_epilogueTimer_start";

struct Epilogue : scenerig::SceneRig {
    // Loads the scene as if the song had been playing for `song` seconds
    // (nullopt: no song clock stored, as at a launch).
    void enter(const std::string& scene, std::optional<double> song) {
        if (song)
            engine->persistence().commonVolatile().set(
                kTimerKey, Value(engine->time().getRunningTimeInSeconds() - *song));
        engine->loadScene(scene);
    }
    lyrecast::EpilogueCinema& cinema() { return lyrecast::epilogueCinema(rt()); }
    // A tap on a screen-space entity (the story's buttons).
    void tapUi(const std::string& name) {
        const zorv::Vector3 p = scene().get(name).worldPosition();
        const zorv::Vector3 at{p.x + 512, 384 - p.y, 0};
        engine->input().press(0, at);
        frames(1);
        engine->input().release(0, at);
        frames(1);
    }
    double elementDuration(const char* element) {
        return zorv::actionElement(scene().cutscenes().action(lyrecast::kSyncAction), element).duration;
    }
    bool playing(const std::string& thread, const std::string& action) {
        zorv::CutsceneThread* t = scene().cutscenes().thread(thread);
        if (!t) return false;
        const std::vector<std::string> names = t->playing();
        return std::find(names.begin(), names.end(), action) != names.end();
    }
    // Runs frame by frame until the action plays on the thread (at most the
    // seconds given); the song time it began at, nullopt when it never did.
    std::optional<double> songTimeWhen(const std::string& thread, const std::string& action, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * kFps); ++i) {
            frames(1);
            if (playing(thread, action)) return cinema().songTime();
        }
        return std::nullopt;
    }
    void setBoor(Value state) {
        Value data = Value::table();
        Value boor = Value::table();
        if (!state.isNil()) boor.set(lyrecast::kBoorStateKey, state);
        data.set(lyrecast::kBoorQuest, boor);
        engine->persistence().common().set("Quest_Data", data);
    }
};

struct EndingCase {
    bool cheat, grotto;
    int boor;
    const char* story;
};

TEST(EndingStory, EveryRowOfTheEndingTable) {
    const EndingCase cases[] = {
        {true, false, 0, "END_CHEAT_NOBOOR"},       {true, true, 0, "END_CHEAT_NOBOOR"},
        {true, false, 2, "END_CHEAT_PSYCHO"},       {true, true, 2, "END_CHEAT_PSYCHO"},
        {true, false, 3, "END_CHEAT_LOVE"},         {true, true, 3, "END_CHEAT_LOVE"},
        {false, true, 2, "END_MOONGROTTO_PSYCHO"},  {false, true, 0, "END_MOONGROTTO_LOVE"},
        {false, true, 1, "END_MOONGROTTO_LOVE"},    {false, true, 3, "END_MOONGROTTO_LOVE"},
        {false, false, 0, "END_HONEST_NOBOOR"},     {false, false, 2, "END_HONEST_PSYCHO"},
        {false, false, 3, "END_HONEST_LOVE"},
        // A boor beaten and left begging lives: he counts as spared.
        {false, false, 1, "END_HONEST_LOVE"},       {true, false, 1, "END_CHEAT_LOVE"},
        // A value outside the four fates counts as never fought.
        {false, false, 7, "END_HONEST_NOBOOR"},     {false, false, -1, "END_HONEST_NOBOOR"},
    };
    for (const EndingCase& c : cases)
        EXPECT_EQ(lyrecast::endingStory(c.cheat, c.grotto, c.boor), c.story)
            << c.cheat << " " << c.grotto << " " << c.boor;
}

struct StoryCase {
    Value boor;  // nil: the quest data holds no boorState
    bool noQuestData;
    const char* story;
};

TEST_F(Epilogue, TheFirstSceneTellsTheEndingFromTheSaveAndThenStartsTheSong) {
    const StoryCase cases[] = {
        {Value(2.0), false, "END_HONEST_PSYCHO"},
        {Value(1.0), false, "END_HONEST_LOVE"},
        {Value(), false, "END_HONEST_NOBOOR"},
        {Value(), true, "END_HONEST_NOBOOR"},
    };
    for (const StoryCase& c : cases) {
        SCOPED_TRACE(c.story);
        relaunch();
        if (!c.noQuestData) setBoor(c.boor);
        enter(lyrecast::kEndScene1, std::nullopt);
        run(1.9);
        EXPECT_EQ(stories(c.story), 0);  // told 2 s after the start
        run(0.2);
        EXPECT_EQ(stories(c.story), 1);
        EXPECT_TRUE(engine->log().contains("achievement", "unlocked ACHIEVEMENT_COSMIC_FRIENDS"));
        EXPECT_FALSE(engine->audio().isCueActive(lyrecast::kEpilogueSong));
        EXPECT_TRUE(scene().cutscenes().thread(lyrecast::kCinemaThread)->playing().empty());
        // The story read to its end starts the song, its clock and the cinema.
        for (int i = 0; i < 6 && !engine->audio().isCueActive(lyrecast::kEpilogueSong); ++i) {
            run(2.5);
            tapUi("ST_more");
            run(2);
        }
        ASSERT_TRUE(engine->audio().isCueActive(lyrecast::kEpilogueSong));
        EXPECT_TRUE(playing(lyrecast::kCinemaThread, lyrecast::kStartCinema));
        EXPECT_LT(cinema().songTime(), 2.01);  // the clock restarted as the song began
        EXPECT_EQ(engine->persistence().common().get(zorv::kResetMusicKey).toString(), Value(false).toString());
    }
}

TEST_F(Epilogue, EveryEpilogueSceneResumesAtTheTowerCavesAndIsNeverSavedPartWay) {
    for (const lyrecast::EpilogueRow& row : lyrecast::epilogueTable()) {
        SCOPED_TRACE(row.scene);
        relaunch();
        enter(row.scene, 20);
        EXPECT_EQ(engine->persistence().engineBranch().get("saveScene").stringOr(""), "summittowercaves");
        EXPECT_FALSE(engine->persistence().autoSave());
        EXPECT_EQ(engine->resumeScene(), "summittowercaves");
    }
}

struct SyncCase {
    const char* scene;
    std::optional<double> song;  // song time at the scene's start
    double zoom, move;           // SyncAction's durations (zoom -1: the scene moves only)
};

TEST_F(Epilogue, TheCameraLandsOnTheSongWhetherTheSceneIsOnTimeLateOrOpenedByALaunch) {
    const SyncCase cases[] = {
        {"endscene22", 10.0, 29, 29}, {"endscene22", 45.0, 0, 0},  {"endscene22", std::nullopt, 39, 39},
        {"endscene3", 50.0, -1, 8},   {"endscene3", 70.0, -1, 0},   {"endscene3", std::nullopt, -1, 58},
        {"endscene4", 70.0, 6, 6},    {"endscene5", 110.0, 9, 9},   {"endscene6", 150.0, 12, 12},
        {"endscene6", std::nullopt, 162, 162},
    };
    for (const SyncCase& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " at " + (c.song ? std::to_string(*c.song) : "a launch"));
        relaunch();
        enter(c.scene, c.song);
        ASSERT_TRUE(cinema().syncDuration().has_value());
        EXPECT_NEAR(elementDuration("move"), c.move, 1e-6);
        if (c.zoom >= 0) {
            EXPECT_NEAR(elementDuration("zoom"), c.zoom, 1e-6);
        }
        EXPECT_TRUE(playing(lyrecast::kCinemaThread, lyrecast::kSyncAction));
        EXPECT_NEAR(cinema().songTime(), c.song.value_or(0), 1e-6);
        // A launch stores the scene's start as the song's zero.
        EXPECT_TRUE(engine->persistence().commonVolatile().get(kTimerKey).isNumber());
    }
}

struct StepCase {
    const char* scene;
    double song;       // at the scene's start
    const char* thread;
    const char* action;
    double expected;   // the song time it begins at
};

TEST_F(Epilogue, ATimedStepRunsAtItsSongTimeOrAtOnceWhenOverdueAndNeverBefore) {
    const StepCase cases[] = {
        {"endscene4", 90, "girlThread", "GirlKneel", 101},
        {"endscene4", 120, "girlThread", "GirlKneel", 120},
        {"endscene6", 160, "logThread", "DedaruvaKneel", 166},
        {"endscene6", 170, "logThread", "DedaruvaKneel", 170},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.song));
        relaunch();
        enter(c.scene, c.song);
        const std::optional<double> at = songTimeWhen(c.thread, c.action, 20);
        ASSERT_TRUE(at.has_value());
        EXPECT_GE(*at, c.expected - 1e-9);
        EXPECT_LE(*at, c.expected + 2.0 / kFps);
    }
}

TEST_F(Epilogue, DedaruvaFishesTheHeroOutNeitherBeforeHisArrivalNorBeforeTheSong) {
    for (double song : {105.0, 150.0}) {
        SCOPED_TRACE(song);
        relaunch();
        enter("endscene5", song);
        const zorv::Entity& figure = scene().get("dedaruva");
        std::optional<double> hidden, arrived, fished;
        for (int i = 0; i < 60 * kFps && !fished; ++i) {
            frames(1);
            if (!hidden && figure.getAlpha() == 0) hidden = cinema().songTime();
            if (hidden && !arrived && figure.getAlpha() == 1) arrived = cinema().songTime();
            if (playing("logThread", "FishOutRezuze")) fished = cinema().songTime();
        }
        ASSERT_TRUE(arrived && fished);
        EXPECT_GE(*fished, *arrived);
        EXPECT_GE(*fished, lyrecast::kFishOutSongTime - 1e-9);
        // Early, the song holds it back; late, it follows his arrival at once.
        if (song < 110) {
            EXPECT_NEAR(*fished, lyrecast::kFishOutSongTime, 2.0 / kFps);
        } else {
            EXPECT_NEAR(*fished, *arrived, 2.0 / kFps);
        }
    }
}

TEST_F(Epilogue, TheWolfScenesWayOnKeepsTheAssetsAndLoadsForTwoSeconds) {
    enter("endscene22", 10);
    run(40);
    const std::vector<double> switched = logTimes("scene", "switch endscene22 -> endscene3");
    const std::vector<double> loaded = logTimes("scene", "load endscene3");
    ASSERT_EQ(switched.size(), 1u);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_TRUE(engine->log().contains("scene", "switch endscene22 -> endscene3"));  // no clear of the assets
    EXPECT_EQ(logTexts("scene", "loading endscene3 for at least 2 s").size(), 1u);
    EXPECT_GE(loaded[0] - switched[0], 2 - 1e-9);
    EXPECT_EQ(engine->persistence().common().get("transitionColour").stringOr(""), "Black");
}

TEST_F(Epilogue, TheLastCinemaResetsTheMusicForTheTitle) {
    engine->audio().beginMusicCue(lyrecast::kEpilogueSong);
    enter("endscene6", 150);
    run(24);
    EXPECT_EQ(engine->sceneName(), "endscene6");
    run(6);
    ASSERT_EQ(engine->sceneName(), "titlescreen");
    EXPECT_FALSE(engine->audio().isCueActive(lyrecast::kEpilogueSong));
    EXPECT_TRUE(engine->log().contains("scene", "switch endscene6 -> titlescreen"));
}

TEST_F(Epilogue, AnUnknownSceneHasNoEpilogueRow) {
    try {
        lyrecast::epilogueRow("cabin");
        FAIL() << "no error";
    } catch (const zorv::GameError& e) {
        EXPECT_NE(std::string(e.what()).find("cabin"), std::string::npos);
    }
}

}  // namespace
