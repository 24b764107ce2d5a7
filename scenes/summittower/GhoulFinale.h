// The summit's finale (startGhoulFinale): three stones woken by the sword,
// the pedestal beam, the charged sword and the ending that kills the ghoul.
//
// One visit runs through
//   stones asleep -> 1, 2, 3 awake (blocksDone) -> sword sheathed: the
//   pedestal shown -> sword raised on node 23: charged -> sword sheathed:
//   the ending -> "endscene1".
// Nothing of it is saved: a capture or a reload begins with sleeping stones.
//
// Strike (every swing, the sword's swordCallback): the hero's node among 45,
// 37, 29 picks triangle1..3; elsewhere, or at a stone awake, nothing. The
// stone's gourd flight (foreground and background emitter of its colour; the
// background ones stopped at the ending), the camera shaking at speed 1.5
// until 5 s after the latest strike, the stone awake, "trigonState" the count
// of awake stones (at 1 the music at volume 1 and the cue "Trifecta"). At 1
// and 2 the ghoul screams, turns to mist when it is chasing and turns solid
// 8 s after the latest strike; at 3 that return is cancelled (a ghoul in mist
// stays in mist) and blocksDone is marked.
//
// Sheathe (the sword's callback false): after the third stone the pedestal
// is shown once (control taken, the ghoul paused, "pedestalBeam" on the
// thread "finale" with "returnFromBeam" aimed at her focus; at its point
// "activatePedestal" the pedestal emitter and "lightSummitGlow"; control
// back when the thread ends); with the sword charged, the ending.
//
// Charge (onSwordCharge): only with the pedestal shown, the hero on node 23,
// all stones awake and no charge yet: the sword stopped, the ghoul's onKill
// replaced by nothing (she can no longer be caught), her charged glow, shake
// speed 6; 3.5 s later the shake restored, "swordBoom" with its sound, the
// music and the ambiance stopped; at its end the sword again, open at once
// without her draw animation, giving her back when sheathed.
//
// Ending: d by the ghoul's node (zoomSeconds); the camera in cinema on her,
// "zoomIntoRezuze2" lasting d; at d / 4 the transmission and "showMegatome",
// then the trifecta, the record's rise, the soul drawn into the record, the
// supernova: "KILLED_GHOUL", and for a player the statistics do not mark as
// a cheater "ACHIEVEMENT_NO_CHEATING" with "KILLED_GHOUL_NO_CHEATS", else
// "ACHIEVEMENT_CHEATING_CHEATER"; the outro's point "fadeAndExit" raises
// onKilledGhoul once and fades through black into "endscene1".
// The ghoul's chase operations (mist, its camera, its motes, its body box)
// act only while it chases: a ghoul still paused by the beam is left as it is.
//
// Scene content: triangle1..3, Record (a spinner), the named positions
// hintNode, Trifecta, RecordRise, recordGlow, TrigonCyclone, ghoulHeadGlow and
// summitSupernova, and the actions named above.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class AdventureSword;
class Emitter;
class LyrecastStone;
class QuestManager;
class Runtime;
class StarterCallbacks;
class TravelCamera;
class TravellerGhoul;
class TravellerRezuze;

class GhoulFinale {
public:
    static constexpr int kPedestalNode = 23;
    static constexpr double kShakeSeconds = 5, kSolidSeconds = 8, kBoomDelay = 3.5;
    static constexpr const char* kThread = "finale";
    static constexpr const char* kNextScene = "endscene1";

    struct StoneRow {
        const char* triangle;
        int node;
        double closeDistance;
        const char* foreground;
        const char* background;
    };
    static const std::array<StoneRow, 3>& stoneRows();
    // The ending's zoom seconds by the ghoul's node (8 for any node not listed).
    static double zoomSeconds(int ghoulNode);

    GhoulFinale(Runtime& rt, QuestManager& manager);
    ~GhoulFinale();
    GhoulFinale(const GhoulFinale&) = delete;
    GhoulFinale& operator=(const GhoulFinale&) = delete;

    // The running scene's finale, or nullptr.
    static GhoulFinale* of(Runtime& rt);

    void strike();
    void sheathed();
    void charge();

    int awakeStones() const;
    bool blocksDone() const { return blocksDone_; }
    bool pedestalShown() const { return pedestalShown_; }
    bool swordCharged() const { return swordCharged_; }
    bool endingStarted() const { return ending_; }
    double endingZoom() const { return zoom_; }
    std::size_t flightsStarted() const { return background_.size(); }
    const LyrecastStone& stone(std::size_t i) const { return *stones_[i]; }
    const std::shared_ptr<StarterCallbacks>& callbacks() const { return callbacks_; }

private:
    void showPedestal();
    void startEnding();
    void trifecta();
    void afterRecordRise();
    void supernova();
    void exit();
    void at(double seconds, zorv::Fn<void()> step);

    Runtime& rt_;
    TravellerRezuze& hero_;
    TravelCamera& camera_;
    TravellerGhoul& ghoul_;
    AdventureSword& sword_;
    zorv::CutsceneThread& thread_;
    std::shared_ptr<StarterCallbacks> callbacks_;
    std::array<std::shared_ptr<LyrecastStone>, 3> stones_;
    std::vector<std::shared_ptr<Emitter>> background_;
    std::shared_ptr<Emitter> pedestal_, suck_;
    bool blocksDone_ = false, pedestalShown_ = false, beamPlaying_ = false, swordCharged_ = false;
    bool ending_ = false, beamEnded_ = false, exited_ = false;
    double zoom_ = 0;
    zorv::Fn<void()> restoreShake_, turnSolid_;
    std::vector<zorv::Fn<void()>> steps_;  // the ending's timed steps, kept so they die with the finale
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

void registerGhoulFinale(class GameRegistry& registry, const std::string& scene);

}  // namespace lyrecast
