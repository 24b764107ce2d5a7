// The starter families over scenes of their real names: the music members by
// arrivals and the cue playing, the weather rows' emitters, registrations and
// sky flashes, the oncoming storms, the five-gourd skies, the mushrooms across
// a relaunch and the wind's chimes and flag.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Persistence.h"
#include "engine/Time.h"
#include "game/hero/PickupableMushroom.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/WeatherStorms.h"
#include "game/quests/StarterTable.h"
#include "game/songmagic/ChimeSound.h"
#include "scenes/shared/FamilyRig.h"

namespace {

using familytest::FamilyRig;
using lyrecast::LightningStormEmitter;
using lyrecast::SceneWeather;
using lyrecast::WeatherStorm;
using Strings = std::vector<std::string>;

// Adds one helper to the rig. startOne only stores the starter call in onQuests and loads the
// scene; the rig's start then runs it from afterQuests, once hero and manager are set. The stored
// call stays until it is replaced, so any later load in the same test runs it again.
struct Families : FamilyRig {
    // Loads the scene whose one quest-time call is the starter; the cue plays
    // before it when given; the log is marked just before the call.
    void startOne(const std::string& scene, const std::string& starter, std::optional<bool> flag = {},
                  const char* cue = nullptr) {
        // Everything but this is captured by value because the function outlives startOne. The cue
        // is copied as a bare pointer, so the text behind it has to live as long as onQuests; the
        // tests here pass string literals.
        onQuests = [this, starter, flag, cue](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
            // The music is stopped and the cue begun before mark(), so that their own log lines
            // stay out of what since("music") returns for the starter.
            r.engine().audio().stopMusic();  // the last case's cue carries over
            if (cue) r.engine().audio().beginMusicCue(cue);
            // The mark has to be set here, inside the load. The rig's load() marks only after
            // loadScene returns, which would cut off the lines the starter logs itself.
            mark();
            // This asks whether a flag was given, not whether it is true: startTourMusic with
            // false still takes the first branch and passes false, while an unset flag calls the
            // starter with the manager alone.
            if (flag)
                r.callStarter<void>(starter, m, *flag);
            else
                r.callStarter<void>(starter, m);
        };
        engine->loadScene(scene);
    }
};

// Every case loads its scene afresh, checks the lines of the call itself, then reports the
// arrivals one after another to that same loaded scene. State therefore carries over from one
// arrival to the next within a case, and the order of the arrivals matters.
TEST_F(Families, MusicMembersActByArrivalAndThePlayingCue) {
    struct Arrival {
        int node;
        // Compared in full, so an empty list demands that the arrival logs no music line at all.
        Strings music;  // the music lines it gives
    };
    struct Case {
        const char* scene;
        const char* starter;
        std::optional<bool> flag;
        const char* cue;       // playing before the call
        // Compared with only as many of the first logged lines as are listed here, so an empty
        // list compares nothing.
        Strings atOnce;        // the call's own lines
        // A node listed twice tests the second visit. For startUnsettledMoodStop the first arrival
        // at 7 must be silent and the second must start the 4 s fade, provided UnsettledMood is
        // the cue playing.
        std::vector<Arrival> arrivals;
    };
    // No frames run between arrivals, so a fade begun by one is still under way at the next. In
    // the first upslopewoods1 startDarkFlute2 row, node 13 starts a 1 s fade-out and node 1 then
    // finds the cue still playing and cancels the fade.
    const std::vector<Case> cases = {
        {"estate", "startCabinMusic", {}, nullptr, {"param songState 0", "volume 0.3", "begin Cabin"}, {}},
        {"estate", "startUnsettledMoodStop", {}, "UnsettledMood", {},
         {{7, {}}, {7, {"fadeOutLong UnsettledMood 4 s"}}}},
        {"estate", "startUnsettledMoodStop", {}, "Cabin", {}, {{7, {}}, {7, {}}}},
        {"cabin", "startReturnMegatomeMusic", {}, "Dark Flute", {},
         {{34, {"stop Dark Flute", "param cabinState 2", "begin Cabin"}}, {34, {}}}},
        {"cabin", "startTriangleAmbiance", {}, "Dark Flute", {"volume 0.15", "stop Dark Flute", "begin trigonAmbiance"}, {}},
        {"cabin", "startTriangleAmbiance", {}, "trigonAmbiance", {"volume 0.15"}, {}},
        {"cabin", "startDarkFlute2", {}, "Cabin", {"volume 0.5", "stop Cabin", "begin Dark Flute 2"}, {}},
        {"mountainmeadow", "startTriangleAmbiance", {}, nullptr, {"volume 0.25", "begin trigonAmbiance"}, {}},
        {"upslopewoods1", "startTriangleAmbiance", {}, "Cabin", {"volume 0.1", "end Cabin", "begin trigonAmbiance"}, {}},
        {"homecoming", "startBlueTrigonAmbiance", {}, "trigonAmbiance", {"volume 0.8"}, {}},
        {"homecoming", "startBlueTrigonAmbiance", {}, nullptr, {"begin trigonAmbiance", "volume 0.8"}, {}},
        // The moon-phase world's drones: begun (the music stopped first where
        // the row says so), or only brought to the scene's volume.
        {"mountainlakeshore", "startPinkTrigonAmbiance", {}, "Cabin", {"end Cabin", "begin trigonAmbiance", "volume 0.4"}, {}},
        {"mountainlakeshore", "startPinkTrigonAmbiance", {}, "trigonAmbiance", {"volume 0.4"}, {}},
        {"waterfalls", "startPinkTrigonAmbiance", {}, "Cabin", {"stop Cabin", "begin trigonAmbiance", "volume 0.6"}, {}},
        {"waterfalls", "startPinkTrigonAmbiance", {}, "trigonAmbiance", {"volume 0.6"}, {}},
        {"waterfalls", "startBlueTrigonAmbiance", {}, nullptr, {"begin trigonAmbiance", "volume 0.8"}, {}},
        {"waterfalls", "startBlueTrigonAmbiance", {}, "trigonAmbiance", {"volume 0.8"}, {}},
        {"upslopewoods1", "startDarkFlute2", {}, "Dark Flute 2", {"volume 0.25"},
         {{12, {"volume 0.25", "begin Dark Flute 2 (already playing)"}}, {13, {"fadeOut Dark Flute 2 1 s"}},
          {1, {"volume 0.25", "begin Dark Flute 2 (already playing, fade cancelled)"}}}},
        {"upslopewoods1", "startDarkFlute2", {}, nullptr, {}, {{12, {"volume 0.25", "begin Dark Flute 2"}}}},
        {"mountainmeadow", "startDarkFlute", {}, nullptr, {},
         {{38, {}}, {39, {"param songState 0", "volume 0.2", "begin Dark Flute"}}}},
        {"mountainmeadow", "startUnsettledMood", {}, nullptr, {},
         {{39, {"param songState 0", "volume 0.2", "begin UnsettledMood"}}}},
        {"upslopewoods1", "startUnsettledMood", {}, nullptr, {},
         {{62, {"volume 1", "param songState 0", "begin UnsettledMood"}}, {62, {}}}},
        {"mountainpass", "startPostMegatombMusic", {}, nullptr, {}, {{12, {}}}},
        {"mountainpass", "startPostMegatombMusic", {}, "CarpenterDown", {}, {{12, {"end CarpenterDown"}}, {12, {}}}},
        {"mountainpassback", "startPostMegatombMusic", {}, "CarpenterDown", {"volume 0.5"}, {}},
        {"mountainpassback", "startPostMegatombMusic", {}, "Knots", {}, {}},
        {"upslopewoods2", "startTourMusic", false, nullptr, {},
         {{36, {}}, {20, {"param songState 1", "begin Lonestar_cello"}}}},
        {"upslopewoods2", "startTourMusic", true, nullptr, {},
         {{20, {}}, {36, {"param songState 2", "begin Lonestar"}}, {36, {}}}},
        {"upslopewoods2", "startWolfMusic", {}, nullptr, {},
         {{29, {"volume 1", "param songState 0", "begin WolfSuspense"}}}},
        {"upslopewoods2", "startWolfMusic", {}, "trigonAmbiance", {}, {{29, {}}}},
        {"upslopewoods3", "startWolfMusic", {}, "WolfSuspense", {}, {{19, {}}}},
        {"upslopewoods3", "startWolfMusic", {}, "trigonAmbiance", {}, {{19, {}}}},
        {"upslopewoods3", "startWolfMusic", {}, "Cabin", {},
         {{19, {"volume 1", "param songState 0", "end Cabin", "begin WolfSuspense"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.starter + (c.cue ? std::string(" over ") + c.cue : ""));
        startOne(c.scene, c.starter, c.flag, c.cue);
        const auto music = since("music");
        // Load-time lines come after the call (the ambiance, the fade-in): keep the call's.
        EXPECT_EQ(Strings(music.begin(), music.begin() + std::min(music.size(), c.atOnce.size())), c.atOnce);
        for (const Arrival& a : c.arrivals) {
            SCOPED_TRACE("arrival at " + std::to_string(a.node));
            // Marking before each arrival limits the comparison to the lines of that arrival;
            // without it the lines of the call and of earlier arrivals would be counted again.
            mark();
            arrive(a.node);
            EXPECT_EQ(since("music"), a.music);
        }
    }
}

// The wolf's music sets the music level and leaves the player's general level
// over every sound alone.
TEST_F(Families, TheWolfMusicSetsTheMusicLevelNotTheGeneralVolume) {
    startOne("upslopewoods2", "startWolfMusic");
    zorv::AudioDriver& audio = engine->audio();
    // Both levels are set after the load, to values that differ from each other and from the
    // expected 1. A starter that wrote to the wrong level, or to both, would show up in one of the
    // two checks.
    audio.setGeneralVolume(0.4);
    audio.setMusicVolume(0.3);
    arrive(29);
    EXPECT_EQ(audio.generalVolume(), 0.4);
    EXPECT_EQ(audio.getMusicVolume(), 1);
}

// The counts are exact and are read straight after the load, so they cover what the starter made
// during the call and also require that nothing is left in the lists from the case before.
TEST_F(Families, WeatherRowsMakeTheirEmittersAndRegistrations) {
    struct Case {
        const char* scene;
        const char* starter;
        std::size_t rain, impacts, drops, bolts;
        // Making an emitter and registering it are separate facts. The homecoming's rain makes one
        // rain emitter and two bolts but registers neither name, and the woods' storms have bolts
        // without a "Storm" entry.
        bool rainRegistered, stormRegistered;
        std::size_t pair;  // the homecoming's lightning list
    };
    const std::vector<Case> cases = {
        {"cabin", "startRain", 1, 1, 0, 0, true, false, 0},
        {"cabin", "startStorm", 1, 1, 0, 2, true, true, 0},
        {"homecoming", "startRain", 1, 2, 0, 2, false, false, 2},
        {"mountainmeadow", "startRain", 1, 0, 0, 0, true, false, 0},
        {"mountainmeadow", "startStorm", 1, 2, 0, 1, true, true, 0},
        {"upslopewoods1", "startRain", 1, 0, 0, 0, true, false, 0},
        {"upslopewoods1", "startStorm", 1, 0, 0, 1, true, false, 0},
        {"upslopewoods2", "startRain", 1, 1, 1, 0, true, false, 0},
        {"upslopewoods3", "startStorm", 1, 0, 0, 2, true, false, 0},
        {"mountaintop", "startRain", 1, 0, 0, 0, true, false, 0},
        {"mountainside", "startRain", 1, 1, 0, 0, true, false, 0},
        {"mountainlakeshore", "startRain", 1, 2, 0, 0, true, false, 0},
        {"waterfalls", "startRain", 1, 1, 0, 0, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.starter);
        startOne(c.scene, c.starter);
        SceneWeather& w = SceneWeather::of(rt());
        EXPECT_EQ(w.rain.size(), c.rain);
        EXPECT_EQ(w.impacts.size(), c.impacts);
        EXPECT_EQ(w.drops.size(), c.drops);
        EXPECT_EQ(w.bolts.size(), c.bolts);
        for (const auto& e : w.rain) EXPECT_EQ(e->name(), "Rain");
        for (const auto& e : w.impacts) EXPECT_EQ(e->name(), "RainImpact");
        for (const auto& e : w.bolts) EXPECT_EQ(e->name(), "lightningStorm");
        EXPECT_EQ(manager->has("Rain"), c.rainRegistered);
        EXPECT_EQ(manager->has("Storm"), c.stormRegistered);
        EXPECT_EQ(lyrecast::LightningPair::of(rt()).emitters.size(), c.pair);
        for (const auto& e : w.rain) EXPECT_TRUE(e->armed());
        for (const auto& e : w.bolts) EXPECT_TRUE(e->armed());
    }
}

// The cabin's storm stops its lightning only; the meadow's stops everything.
TEST_F(Families, EachStormStopsWhatItsRowSays) {
    // The second value of the pair says whether the rain and its impacts are still armed after the
    // storm's stop(). The bolts must be disarmed in both scenes.
    for (const auto& [scene, rainGoesOn] : {std::pair{"cabin", true}, std::pair{"mountainmeadow", false}}) {
        SCOPED_TRACE(scene);
        startOne(scene, "startStorm");
        // Needs a scene whose storm is registered under "Storm". In the table of the test above,
        // the startStorm rows of the cabin and the meadow are the ones that do so.
        manager->get<WeatherStorm>("Storm")->stop();
        SceneWeather& w = SceneWeather::of(rt());
        for (const auto& e : w.bolts) EXPECT_FALSE(e->armed());
        for (const auto& e : w.rain) EXPECT_EQ(e->armed(), rainGoesOn);
        for (const auto& e : w.impacts) EXPECT_EQ(e->armed(), rainGoesOn);
    }
}

// Calling the starter twice in one load leaves both emitters in the scene's list, in order of
// creation. The manager's "Rain" entry must then point to the later one, rain[1], and the log must
// carry the replacement warning.
TEST_F(Families, ASecondRainReplacesTheRegisteredOne) {
    onQuests = [](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
        r.callStarter<void>("startRain", m);
        r.callStarter<void>("startRain", m);
    };
    engine->loadScene("upslopewoods1");
    SceneWeather& w = SceneWeather::of(rt());
    ASSERT_EQ(w.rain.size(), 2u);
    EXPECT_EQ(manager->get<lyrecast::Emitter>("Rain"), w.rain[1].get());
    bool warned = false;
    // The whole log is searched rather than the part after a mark. That is enough because SetUp
    // builds a new engine for each test, so the lines can only come from this one.
    for (const auto& l : engine->log().lines())
        warned = warned || l.text == "QuestManager warning: replacing entity \"Rain\"";
    EXPECT_TRUE(warned);
}

// Bolts are fired by hand at 0 s and 0.4 s, and the colours are read at 0.8 s and 1.2 s. With a
// timeout of 0.7 s the darkenings fall at about 0.7 s and 1.1 s, one before each reading.
TEST_F(Families, EveryBoltFlashesTheSkyAndDarkensItWithItsOwnTimeout) {
    struct Case {
        const char* scene;
        const char* starter;
        // Null when the storm flashes the sky but no clouds, as in the cabin; all twelve clouds
        // must then stay white.
        const char* prefix;
        const char* sky;
        zorv::Colour darkClouds, darkSky;
    };
    const std::vector<Case> cases = {
        {"mountainmeadow", "startStorm", "cloud", "StormSky", {150, 150, 130, 255}, {140, 135, 130, 255}},
        {"upslopewoods3", "startStorm", "gloomcloud", "SkyGradientAfterMegatome", {150, 150, 130, 255},
         {140, 135, 130, 255}},
        {"homecoming", "startRain", "mist", "DarkMoonSky", {101, 117, 132, 254}, {115, 155, 175, 255}},
        {"cabin", "startStorm", nullptr, "StormSky", {150, 150, 130, 255}, {140, 135, 130, 255}},
    };
    const zorv::Colour white{255, 255, 255, 255};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        startOne(c.scene, c.starter);
        // Fires the first emitter directly, so the moment of the flash is fixed by the test and
        // does not depend on the emitter's own schedule.
        auto bolt = [&] { lyrecast::emitterAs<LightningStormEmitter>(SceneWeather::of(rt()).bolts.at(0)).emitBolt(); };
        auto colourOf = [&](const std::string& name) { return scene().get(name).getColour(); };
        // Checks the clouds of all three prefixes, so a storm that coloured another scene's kind
        // of cloud would fail too.
        auto cloudsAre = [&](const zorv::Colour& want) {
            // The scene has clouds 1 to 4 of each prefix; 5 and 6 are skipped.
            for (const char* prefix : {"cloud", "gloomcloud", "mist"})
                for (int i = 1; i <= 4; ++i) {
                    const std::string name = prefix + std::to_string(i);
                    // The null test has to come first, since comparing a std::string with a null
                    // pointer is undefined.
                    const bool flashed = c.prefix && std::string(prefix) == c.prefix;
                    EXPECT_EQ(colourOf(name), flashed ? want : white) << name;
                }
        };
        bolt();
        cloudsAre(lyrecast::weather::kBrightClouds);
        EXPECT_EQ(colourOf(c.sky), lyrecast::weather::kBrightSky);
        run(0.4);
        bolt();  // a second bolt within 0.7 s
        run(0.4);  // the first bolt's timeout has darkened them
        // Dark at 0.8 s although the second bolt brightened them at 0.4 s: a new bolt must not
        // cancel or postpone the timeout of the one before.
        cloudsAre(c.darkClouds);
        EXPECT_EQ(colourOf(c.sky), c.darkSky);
        // The sky is already dark here, so it is put back to white; otherwise the last check would
        // pass even if the second bolt had no timeout of its own.
        scene().get(c.sky).setColour(white);
        run(0.4);  // the second bolt's own timeout darkens them again
        EXPECT_EQ(colourOf(c.sky), c.darkSky);
    }
}

// The moon-phase world's rain flashes its targets on a timer whose every
// period is a fresh real draw within the row's bounds, darkens them 0.3 s
// later and thunders after its own real draw; the scene's missing targets are
// skipped (the rig has "DarkMoonSky" and "mist1" to 4 only).
TEST_F(Families, TheMoonRainFlashesAtRealDrawsAndThundersAfterItsOwn) {
    struct Case {
        const char* scene;
        // All in seconds: low and high bound the time between flashes, thunderLow and thunderHigh
        // the delay from a flash to its thunder.
        double low, high, thunderLow, thunderHigh;
        bool quiet;                        // the thunder at volume 0.25
        std::vector<const char*> flashed;  // the targets the rig's scene has, the sky last
    };
    const std::vector<Case> cases = {
        {"mountaintop", 12, 20, 0.9, 1.5, true, {}},
        {"mountainside", 12, 20, 0.9, 1.5, true, {"DarkMoonSky"}},
        {"mountainlakeshore", 12, 20, 0.9, 1.5, true, {"DarkMoonSky"}},
        {"waterfalls", 8, 16, 0.3, 0.5, false, {"mist1", "mist2", "mist3", "mist4", "DarkMoonSky"}},
    };
    const zorv::Colour white{255, 255, 255, 255};
    const double frame = 1 / kFps;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        // Lies inside the bounds of each row, 13.37 s for a low of 12 and 9.37 s for a low of 8. A
        // known first period lets the first flash be checked to the frame, while later ones can
        // only be checked against the bounds.
        const double first = c.low + 1.37;  // the first period, drawn as queued
        onQuests = [first](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
            // Queued before the starter is called, so that the starter's first real draw takes
            // this value.
            r.engine().random().queueFloat(first);
            r.callStarter<void>("startRain", m);
        };
        engine->loadScene(c.scene);
        const std::size_t from = engine->log().lines().size();
        const double began = engine->time().getRunningTimeInSeconds();
        for (const char* t : c.flashed) scene().get(t).setColour(white);
        // The times the targets went bright, and the moments they were dark again.
        std::vector<double> flashes, darkAgain;
        bool bright = false;
        // Runs long enough for three flashes with their thunder even if every later period is the
        // longest. For the waterfalls that is (9.37 + 48) * 30, or 1721 frames; the third flash
        // comes by 41.37 s at the latest, well before the end at about 57 s.
        for (int i = 0; i < static_cast<int>((first + 3 * c.high) * kFps); ++i) {
            engine->frame();
            // With no targets, all and none would both stay true below and a flash would be
            // recorded that nothing showed.
            if (c.flashed.empty()) continue;
            // all stays true only if every target has its bright colour, none only if every target
            // has its dark one. Both are false while the targets differ or have some other colour.
            bool all = true, none = true;
            for (const char* t : c.flashed) {
                const zorv::Colour now = scene().get(t).getColour();
                const bool isSky = std::string(t) == "DarkMoonSky";
                all = all && now == (isSky ? lyrecast::weather::kMoonSkyBright : lyrecast::weather::kFallsMistBright);
                none = none && now == (isSky ? lyrecast::weather::kMoonSkyDark : lyrecast::weather::kFallsMistDark);
            }
            const double t = engine->time().getRunningTimeInSeconds();
            if (all && !bright) flashes.push_back(t);
            if (none && bright) darkAgain.push_back(t);
            // Turns on when every target is bright and off only when every one is dark, holding
            // its value in between. Each flash therefore gives one entry in flashes and one in
            // darkAgain, however many frames it lasts.
            bright = all || (bright && !none);
        }
        std::vector<double> thunders;
        std::size_t quiet = 0;
        const auto& lines = engine->log().lines();
        for (std::size_t i = from; i < lines.size(); ++i) {
            if (lines[i].channel != "sound") continue;
            // rfind with position 0 tests whether the text starts with the path, so any variant of
            // the thunder sound counts.
            if (lines[i].text.rfind("play QOV/envStorm/envThunder", 0) == 0) thunders.push_back(lines[i].time);
            // A volume line counts only if it has the same time stamp as the latest thunder and
            // follows it in the log, which keeps other sounds set to 0.25 at other moments out of
            // the count.
            if (lines[i].text.rfind("volume", 0) == 0 && lines[i].text.find(" 0.25") != std::string::npos &&
                !thunders.empty() && lines[i].time == thunders.back())
                ++quiet;
        }
        ASSERT_GE(thunders.size(), 3u);
        // Either every thunder is quiet or none is; a single one at the wrong volume changes the
        // count.
        EXPECT_EQ(quiet, c.quiet ? thunders.size() : 0u);
        // The first flash after the queued real draw, its thunder within the bounds.
        EXPECT_NEAR(thunders[0] - began, first + (c.thunderLow + c.thunderHigh) / 2,
                    (c.thunderHigh - c.thunderLow) / 2 + frame);
        for (std::size_t i = 1; i < thunders.size(); ++i) {
            // The gap between two thunders is the flash period plus the difference of their two
            // delays, so the period's bounds widen by the whole spread of the delay. For the
            // waterfalls, 8 to 16 s becomes 7.8 to 16.2 s, plus a frame each way.
            EXPECT_GE(thunders[i] - thunders[i - 1], c.low - (c.thunderHigh - c.thunderLow) - frame);
            EXPECT_LE(thunders[i] - thunders[i - 1], c.high + (c.thunderHigh - c.thunderLow) + frame);
        }
        // The mountaintop has no target in the rig's scene, so its timer is checked by its thunder
        // alone.
        if (c.flashed.empty()) continue;
        ASSERT_GE(flashes.size(), 3u);
        EXPECT_NEAR(flashes[0] - began, first, 2 * frame);
        // Has to stop the test on a mismatch, because the loop below pairs the two lists by index.
        ASSERT_EQ(darkAgain.size(), flashes.size());
        for (std::size_t i = 0; i < flashes.size(); ++i) EXPECT_NEAR(darkAgain[i] - flashes[i], 0.3, 2 * frame);
        for (std::size_t i = 1; i < flashes.size(); ++i) {
            EXPECT_GE(flashes[i] - flashes[i - 1], c.low - frame);
            EXPECT_LE(flashes[i] - flashes[i - 1], c.high + frame);
        }
    }
}

TEST_F(Families, TheWoodsStormCanComeWithoutRainAndWithABoltAtOnce) {
    onQuests = [this](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
        mark();
        // The two extra arguments are what the test is about: false leaves out the rain, true
        // makes the first bolt come with the call. The table of weather rows above calls the same
        // kind of starter without them.
        r.callStarter<void>("startStorm", m, false, true);
    };
    engine->loadScene("upslopewoods2");
    SceneWeather& w = SceneWeather::of(rt());
    EXPECT_TRUE(w.rain.empty());
    ASSERT_EQ(w.bolts.size(), 2u);
    // The first emitter's bolt came with the call: the sky flashed at once.
    EXPECT_EQ(scene().get("gloomcloud1").getColour(), lyrecast::weather::kBrightClouds);
    EXPECT_EQ(scene().get("SkyGradientAfterMegatome").getColour(), lyrecast::weather::kBrightSky);
    // Past the 0.7 s timeout of the bolt that came with the call, so the sky must have gone from
    // bright to dark.
    run(0.8);
    EXPECT_EQ(scene().get("SkyGradientAfterMegatome").getColour(), zorv::Colour(140, 135, 130, 255));
    EXPECT_FALSE(manager->has("Rain"));
}

// Node 14 must do nothing, the first arrival at 15 starts the rain, and the second must not add
// another emitter or call onRain again. Loading the scene again makes the rain possible once more.
TEST_F(Families, TheUpperWoodsOncomingStormRainsOncePerLoad) {
    int rains = 0;
    onQuests = [this, &rains](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
        auto callbacks = r.callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>("startOncomingStorm", m);
        callbacks->set("onRain", lyrecast::CallbackRoutine([&rains](const lyrecast::CallbackArgs&) { ++rains; }));
    };
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        engine->loadScene("upslopewoods3");
        arrive(14);
        EXPECT_TRUE(SceneWeather::of(rt()).rain.empty());
        arrive(15);
        arrive(15);
        EXPECT_EQ(SceneWeather::of(rt()).rain.size(), 1u);
        // The counter is not reset between loads, so it must be 1 after the first and 2 after the
        // second.
        EXPECT_EQ(rains, load);
        zorv::AudioDriver& audio = engine->audio();
        EXPECT_EQ(audio.eventPath(audio.getAmbiance()), "QOV/envStorm/envRain");
    }
}

// The onStorm callback runs at the arrival itself, while the cutscene's point of the same name
// comes 1 s into the stormIntro action. The lightning follows 2 s after that point, so 3 s after
// the arrival.
TEST_F(Families, TheLowerWoodsOncomingStormPlaysItsIntroThenTheStorm) {
    int storms = 0;
    onQuests = [&storms](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
        auto callbacks = r.callStarter<std::shared_ptr<lyrecast::StarterCallbacks>>("startOncomingStorm", m);
        callbacks->set("onStorm", lyrecast::CallbackRoutine([&storms](const lyrecast::CallbackArgs&) { ++storms; }));
    };
    engine->loadScene("upslopewoods2");
    run(0.5);
    arrive(18);
    EXPECT_EQ(storms, 1);
    EXPECT_FALSE(hero->userControl);
    EXPECT_NE(scene().cutscenes().thread("stormIntro"), nullptr);
    // A second arrival while the intro is playing must not call onStorm again.
    arrive(18);
    EXPECT_EQ(storms, 1);
    // 87 frames, just short of the 3 s at which the bolts are due. The next 0.2 s carries the time
    // to 3.1 s, past both the storm's start and the end of the 3 s action that holds the control.
    run(2.9);  // the point at 1 s, then 2 s
    EXPECT_TRUE(SceneWeather::of(rt()).bolts.empty());
    run(0.2);
    EXPECT_EQ(SceneWeather::of(rt()).bolts.size(), 2u);
    EXPECT_TRUE(SceneWeather::of(rt()).rain.empty());
    EXPECT_TRUE(hero->userControl) << "the cutscene's end gives the control back";
}

TEST_F(Families, FiveGourdSkiesTurnTheirSkyLight) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"cabin", "StormSky"},
        {"mountainmeadow", "StormSky"},
        {"upslopewoods1", "SkyGradientAfterMegatome"},
        {"upslopewoods2", "SkyGradientAfterMegatome"},
        {"upslopewoods3", "SkyGradientAfterMegatome"},
        {"upslopewoods4", "SkyGradientAfterMegatome"},
    };
    for (const auto& [sceneName, sky] : cases) {
        SCOPED_TRACE(sceneName);
        startOne(sceneName, "startFiveGourdSky");
        EXPECT_EQ(scene().get(sky).getColour(), lyrecast::weather::kFiveGourdSky);
        EXPECT_EQ(scene().get("cloud1").getColour(), zorv::Colour(255, 255, 255, 255));
    }
    // The rig runs the same registrations for the homecoming as for the other scenes, so the
    // missing starter shows that the scene has no such row.
    EXPECT_FALSE(registry.hasStarter("homecoming", "startFiveGourdSky"));
}

// The woods' mushrooms are picked once per saved game; the meadow's comes back
// with every launch.
TEST_F(Families, MushroomsAcrossARelaunch) {
    // The three cases share one engine and one saved game. The later scenes can only start with
    // their mushroom still there if a pick in one scene does not count for another.
    struct Case {
        const char* scene;
        int node;
        bool back;  // there again after the relaunch
    };
    for (const Case& c : {Case{"upslopewoods3", 8, false}, Case{"upslopewoods4", 5, false},
                          Case{"mountainmeadow", 41, true}}) {
        SCOPED_TRACE(c.scene);
        startOne(c.scene, "startMushrooms");
        // The scene file gives the mushroom alpha 0, so 1 here means the starter has shown it.
        EXPECT_EQ(scene().get("mushroom").getAlpha(), 1);
        run(1);
        walkTo(c.node);
        run(3);
        // The woods must leave a bool under the key once the mushroom is picked; the meadow must
        // leave none, which is why its mushroom can return.
        EXPECT_EQ(engine->persistence().root().get(lyrecast::props::kPickedUniqueMushroomKey).isBool(), !c.back);
        startOne(c.scene, "startMushrooms");
        EXPECT_EQ(scene().get("mushroom").getAlpha(), 0) << "picked in this launch";
        // Starts a new launch for the persistence only; the engine goes on, and the load that
        // follows decides from what was kept. Without this step the meadow's mushroom stays hidden
        // too, as the check above shows.
        engine->persistence().relaunch();
        startOne(c.scene, "startMushrooms");
        EXPECT_EQ(scene().get("mushroom").getAlpha(), c.back ? 1 : 0);
    }
}

TEST_F(Families, TheWindChimesNeverRingAndTheFlagDoesNothing) {
    onQuests = [](lyrecast::Runtime& r, lyrecast::QuestManager& m) {
        r.callStarter<void>("startWindChimes", m);
        r.callStarter<void>("startWindFlag", m);
    };
    engine->loadScene("upslopewoods2");
    ASSERT_TRUE(manager->has("ChimeSound"));
    run(20);
    // Looks through every channel of the log since the engine was made, so a chime would be found
    // wherever it was logged during the 600 frames.
    for (const auto& l : engine->log().lines()) EXPECT_EQ(l.text.find(lyrecast::ChimeSound::kChime), std::string::npos);
    // Replaces the stored call, so only the flag's starter runs in this scene. The manager is then
    // the one of the new load, and the missing entry shows that the flag registers no ChimeSound.
    startOne("upslopewoods4", "startWindFlag");
    EXPECT_FALSE(manager->has("ChimeSound"));
}

}  // namespace
