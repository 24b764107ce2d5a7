// The hero's side of song mode: entering by holding a finger on her, the
// song-mode input, the stop hint and leaving.
//
// One object per scene and hero (TravellerRezuze_Lyrecast::of), made after the
// hero and her camera. It listens to the hero's onClick / onClickUp (a press
// on her and its release while she has control): a press while
// canActivateLyrecast() shrinks her bubble, and song mode starts when it has
// shrunk; a release while she is not in song mode pops it.
//
// Starting song mode: inLyrecastMode first (so the release her stop makes
// does not pop the bubble), the music duck, her stop, the kneel, the
// song-mode switch (LyrecastMode) told, the camera's song view, the song-mode
// handlers put on her entity (press, release) and on the whole-screen
// listener (press), the puzzle and rabbit events heard, the "LyrecastOmni"
// particles around the halo, the music volume remembered, the 50 s stop-hint
// wait, and "QOV/Lyrecast/LyrecastModeStart".
//
// In song mode:
//   - a double tap on her leaves the mode (when canStopLyrecastMode) and, the
//     first time the hint was allowed, saves TU_lyrecastStopHint = false in
//     persistence.common; a single press on her frees the song camera (when
//     canUseLyrecastCamera);
//   - every press anywhere that an entity took pulses the bubble: up when a
//     puzzle piece marked the tap as its own (LyrecastMode::tappedPuzzle, set
//     by the piece, which hears the press before the whole-screen listener),
//     down otherwise; the mark is cleared. Every press restarts the hint wait
//     and hides a shown hint;
//   - 50 s without a press shows "STOP_CONTROLS_ARROW" in "TU_helpText";
//   - the rabbit counts 3, 7, 13, 17, 23, 37, 53, 91 and 107 end the mode and
//     2 s later start the story "RABBITS_<count>MURDERS" (7 also unlocks
//     "ACHIEVEMENT_BUNNY_KILLER").
// stopLyrecastMode(restoreCamera, restoreControl, exitSound) leaves the mode;
// the song-mode handlers stay on her entity and the listener until her rise
// animation has played and she starts again.
//
// Scene content: the halo "TU_RezuzeHalo", the text "TU_helpText"; actions of
// the package "TravellerRezuze_Lyrecast" (data/packages/
// TravellerRezuze_Lyrecast.json) on her animation thread, the leap thread
// "TU_leap" and her help thread. The leap thread is shared with her body
// effects (TravellerRezuze::leapThread); this side adds its command
// "TU_musicVolume" to it and takes it off again when it goes.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/hero/TravellerRezuze.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class GameRegistry;
class LyrecastBubble;
class Runtime;
class TravelCamera;
class TravellerRezuze;

// What song mode needs of the story overlay: a story started by dialog id,
// with no talker, on the hero's camera.
class SongStories {
public:
    virtual ~SongStories() = default;
    virtual void startStory(const std::string& dialogId) = 0;
};

class TravellerRezuze_Lyrecast {
public:
    static constexpr const char* kPackage = "TravellerRezuze_Lyrecast";
    static constexpr const char* kHalo = "TU_RezuzeHalo";
    static constexpr const char* kHelpText = "TU_helpText";
    static constexpr const char* kLeapThread = TravellerRezuze::kLeapThread;
    static constexpr const char* kNoSongScene = "estate";
    static constexpr const char* kStartSound = "QOV/Lyrecast/LyrecastModeStart";
    static constexpr const char* kStopSound = "QOV/Lyrecast/LyrecastModeStop";
    static constexpr const char* kHintString = "STOP_CONTROLS_ARROW";
    static constexpr const char* kBunnyAchievement = "ACHIEVEMENT_BUNNY_KILLER";
    static constexpr const char* kMusicCommand = "TU_musicVolume";
    static constexpr double kHintWait = 50;
    static constexpr double kRabbitStoryDelay = 2;
    static constexpr double kOmniRadius = 35;

    // The scene's object for the hero, made on the first request (the camera
    // is taken from that first request).
    static std::shared_ptr<TravellerRezuze_Lyrecast> of(Runtime& runtime, TravellerRezuze& hero,
                                                         TravelCamera* camera);

    TravellerRezuze_Lyrecast(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera);
    ~TravellerRezuze_Lyrecast();
    TravellerRezuze_Lyrecast(const TravellerRezuze_Lyrecast&) = delete;
    TravellerRezuze_Lyrecast& operator=(const TravellerRezuze_Lyrecast&) = delete;

    bool canActivateLyrecast() const;
    void stopLyrecastMode(bool restoreCamera = true, bool restoreControl = true, bool exitSound = true);

    // The bubble, made on first need.
    LyrecastBubble& bubble();
    bool hasBubble() const { return bubble_ != nullptr; }
    bool hintShown() const { return hintShown_; }
    bool hintWaiting() const;
    const std::shared_ptr<Emitter>& songParticles() const { return omni_; }

    // The story overlay for the rabbit stories; nullptr until it is set.
    SongStories* stories = nullptr;

private:
    void pressOnHer();
    void releaseOnHer();
    void startSongMode();
    void songPressOnHer();
    void songPressAnywhere();
    void showHint();
    void rabbitKilled(int count);
    void removeSongHandlers();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    zorv::Entity& halo_;
    zorv::Entity* listener_;
    zorv::CutsceneThread* leap_;
    std::shared_ptr<LyrecastBubble> bubble_;
    std::shared_ptr<Emitter> omni_;
    bool hintShown_ = false;

    zorv::Fn<void()> heroPress_, heroRelease_;
    zorv::Fn<void()> songPressOnHer_, songReleaseOnHer_, songPressAnywhere_;
    zorv::Fn<void()> advanced_, resetted_;
    zorv::Fn<void(int)> rabbit_;
    zorv::Fn<void()> hintTimer_;
    zorv::Fn<void()> rabbitStory_;
    int rabbitCount_ = 0;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

}  // namespace lyrecast
