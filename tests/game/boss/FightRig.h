// A whole boss fight over the fixture boss scene in the scene's own stage
// order (intro, rally, finale, victory), paced by the music cue, with a
// record of the probe's and the triangle's state changes at the music's
// bar and beat, and a hero the test drives frame by frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/boss/GoldMasterBattle.h"
#include "game/boss/ProbeCombatant.h"
#include "game/runtime/Callbacks.h"
#include "tests/game/boss/BossRig.h"

namespace bosstest {

struct FightTest : BossScene {
    struct Change {
        std::string who, state, direction;
        int bar, beat;
        double time;
    };

    lyrecast::goldmaster::Arena* arena = nullptr;
    std::vector<Change> changes;
    int bar = 0, beatNo = 0;
    zorv::Fn<void(int, int)> beatRecorder;
    zorv::Fn<void(lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr&)> probeRecorder, triangleRecorder;
    // Called every frame before the frame runs.
    std::function<void()> eachFrame;

    // The finale's colour as the triangle reads it (0 yellow, 1 pink, 2 blue).
    void fight(int hearts = 5, int finaleType = 0) {
        load(hearts);
        arena = lyrecast::goldmaster::GoldMasterBattle_start(*rt).get();
        arena->victoryScene = "emptytest";
        arena->defeatScene = "emptytest";
        beatRecorder = zorv::Fn<void(int, int)>([this](int b, int k) {
            bar = b;
            beatNo = k;
        });
        rt->rhythm().addListener(beatRecorder, "onBeat");
        arena->start();
        arena->Opponent->specialFinaleType = finaleType;
        probeRecorder = recorder("probe");
        triangleRecorder = recorder("triangle");
        lyrecast::hookFunction(static_cast<lyrecast::Combat_Combatant*>(arena->probe.get()),
                               &lyrecast::Combat_Combatant::setState, probeRecorder);
        lyrecast::hookFunction(static_cast<lyrecast::Combat_Combatant*>(arena->Opponent.get()),
                               &lyrecast::Combat_Combatant::setState, triangleRecorder);
    }
    zorv::Fn<void(lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr&)> recorder(const std::string& who) {
        return zorv::Fn<void(lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr&)>(
            [this, who](lyrecast::Combat_Combatant&, const lyrecast::CombatStatePtr& s) {
                changes.push_back({who, s->name, arena->probe->direction, bar, beatNo, rt->currentTime()});
            });
    }
    void frame() {
        if (eachFrame) eachFrame();
        engine->frame();
    }
    // Runs frames until the condition holds (false when it never did).
    bool runUntil(const std::function<bool()>& done, double seconds) {
        const int frames = static_cast<int>(seconds * kFps);
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            frame();
        }
        return done();
    }
    void runToBar(int b, int k = 1, double limit = 240) {
        ASSERT_TRUE(runUntil([&] { return bar > b || (bar == b && beatNo >= k); }, limit)) << "bar " << b;
    }
    lyrecast::goldmaster::ProbeCombatant& probe() { return *arena->probe; }
    lyrecast::Combat_Combatant& hero() { return *arena->Rezuze; }
    // A swing of the hero that lands now.
    void swing(const std::string& direction = "R") { hero().onAttack(hero(), direction); }

    std::vector<Change> of(const std::string& who, const std::string& state) const {
        std::vector<Change> out;
        for (const auto& c : changes)
            if (c.who == who && c.state == state) out.push_back(c);
        return out;
    }
    std::vector<std::string> sounds(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : engine->log().lines())
            if (l.channel == "sound" && l.text.rfind("play " + prefix, 0) == 0)
                out.push_back(l.text.substr(5, l.text.find(' ', 5) - 5));
        return out;
    }
};

}  // namespace bosstest
