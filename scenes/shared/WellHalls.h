// The two flooded halls under the sick well, "summittemple3" (the landing
// hall) and "summittemple6" (the white stag's hall): what both share, one
// routine per starter name over a row by hall.
//
// Under water the game runs at the time scale 0.75 (timers, the game clock,
// walkers and threads slow down; the music keeps its pace). The song
// "HowWeGetOld" is measured by the persistent timer "WellSong" on the
// absolute clock, so its elapsed time is seconds of song; a step at the song's
// point M waits W = max(5, (M - elapsed) x time scale) timer seconds, and a
// step whose wait would not exceed 5 s is taken at once (songMarkWait).
//
//   startUnderwaterRezuze  the camera in cinema mode on the hero's entity,
//                          interactive and leading (again after every sign's
//                          story); "QOV/theWell/WalkBubbles" while she walks;
//                          "AirBubbles" 25 above her; the stag's hall puts the
//                          camera at triangle1 and switches song mode off
//   startWellMusic         takes "WellSong"; when "HowWeGetOld" is not the
//                          playing cue: the landing hall stops the music,
//                          then the timer restarts, the music volume becomes
//                          0.5 and the cue begins. Moving between the halls
//                          while it plays keeps the song and its clock.
//   startDrownLogic        an RezuzeDrowner for the hero, started; the health
//                          switched to oxygen (WellOxygen::breathe), full; the
//                          landing hall switches song mode off. One oxygen
//                          point is lost at each song mark 64.2, 128.4, 192.6
//                          and 256.8 s (woozy when it comes after a wait) and
//                          at 321 s she drowns when she canDrown. In the stag's
//                          hall the drowner is registered as "RezuzeDrowner"
//                          and the delayed steps apply only while it is
//                          active (the deer pedestal stops it).
// Both halls' starts share WellHallStart: the hero's sound folder "_well",
// the time scale, the touch shadow's underwater touches
// ("QOV/theWell/HWGONote") and the splash on "WaterBox".
//
// Scene objects: SignList ("Signs"), EmitterList (the halls' emitter lists).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lyrecast {

class DialogStarter;
class Emitter;
class GameRegistry;
class QuestManager;
class RezuzeHealth;
class Runtime;
class TravellerRezuze;
struct AdventureScene;

namespace wellhalls {

inline constexpr const char* kLandingHall = "summittemple3";
inline constexpr const char* kStagHall = "summittemple6";
inline constexpr const char* kSongCue = "HowWeGetOld";
inline constexpr const char* kSongTimer = "WellSong";
inline constexpr const char* kSignDialog = "INFO_WELLWHITESTAG";
inline constexpr double kTimeScale = 0.75;
inline constexpr double kSongVolume = 0.5;
inline constexpr double kMinimumWait = 5;
inline constexpr double kSongMarks[] = {64.2, 128.4, 192.6, 256.8};
inline constexpr double kDrowningMark = 321;
inline constexpr int kFullOxygen = 5;

// The timer seconds to wait for the song's point mark, elapsed seconds into
// the song, at the time scale; nothing when the step is to be taken at once.
std::optional<double> songMarkWait(double mark, double elapsed, double timeScale);

struct Row {
    const char* scene;
    bool stopsMusicFirst = false;     // stops the music before a new song
    bool songModeOffInDrowning = false;
    bool drownerGated = false;        // registers the drowner; steps only while active
    const char* cameraPosition = nullptr;  // the camera's place in the underwater set-up
};

const Row& rowOf(const std::string& scene);

}  // namespace wellhalls

// The hall's signs, registered as "Signs".
struct SignList {
    std::vector<std::shared_ptr<DialogStarter>> signs;
    void stop();
};

// A named list of a hall's emitters ("EvilBits", "PedestalBubbles", "TorchSmoke").
struct EmitterList {
    std::vector<std::shared_ptr<Emitter>> emitters;
    void start();
    void stop();
};

// The oxygen gauge: the hero's health switched to oxygen before anything
// touches it, so the saved hearts are never written under water.
RezuzeHealth& breathe(TravellerRezuze& hero);

// A sign of the halls: "INFO_WELLWHITESTAG" on the entity, facing "N", read
// from the nodes.
std::shared_ptr<DialogStarter> wellSign(Runtime& rt, AdventureScene& s, const std::string& entity,
                                        std::vector<int> nodes);

// Before the quests: the sound folder and the time scale. After the set-up:
// the underwater touches and the splash on "WaterBox".
void wellHallBeforeQuests(Runtime& rt, AdventureScene& s);
void wellHallAfterSetup(Runtime& rt, AdventureScene& s);

// An "AirBubbles" emitter following a point 25 above the hero, started.
void startAirBubbles(Runtime& rt, TravellerRezuze& hero);

// startUnderwaterRezuze's steps, for the fall of the landing hall too.
void goUnderwater(Runtime& rt, QuestManager& manager);

// Registers startUnderwaterRezuze, startWellMusic and startDrownLogic of the hall.
void registerWellHallStarters(GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
