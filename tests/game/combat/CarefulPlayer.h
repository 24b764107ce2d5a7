// A careful player for the melee duels: she blocks side strikes (letting go
// and raising the shield anew after each block), dodges a charged strike at
// its dodge window and swings only where a swing connects. Each press or
// release is queued for the coming frame's input step and written down with
// its time in the form of an input script line, so that the runner, which
// delivers a script's lines at that step, replays her fight exactly.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/Input.h"
#include "tests/game/combat/MeleeRig.h"

namespace meleetest {

// What the player reads of the duel before each frame.
struct DuelView {
    std::function<bool()> running;  // the arena is there
    std::function<std::string()> heroState, foeState;
    std::function<bool()> foeDown;   // the opponent stands in front of her
    std::function<bool()> canDodge;  // the dodge window is open
    std::function<bool()> foeOpen;   // a swing now connects
};

struct CarefulPlayer {
    static constexpr double kAttackX = 200, kDefendX = -200;

    CarefulPlayer(MeleeWorld& world, DuelView duel) : w(world), view(std::move(duel)) {}
    MeleeWorld& w;
    DuelView view;
    bool shieldHeld = false, attackHeld = false, dodgePressed = false;
    std::vector<std::string> lines;

    // The time of the coming frame's input step, as a script writes it.
    std::string timeStamp() const {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.3f", w.engineTime() + 0.5 / MeleeWorld::kFps);
        return buf;
    }
    void send(bool press, double dx) {
        const zorv::Vector3 p = w.screenPoint(dx);
        const std::string t = timeStamp();
        if (press)
            w.engine->input().queuePress(std::stod(t), 0, p);
        else
            w.engine->input().queueRelease(std::stod(t), 0, p);
        lines.push_back("at " + t + (press ? " press " : " release ") + std::to_string(static_cast<int>(p.x)) + " " +
                        std::to_string(static_cast<int>(p.y)));
    }
    void tilt(double degrees) {
        const std::string t = timeStamp();
        w.engine->input().queueTilt(std::stod(t), degrees);
        lines.push_back("at " + t + " tilt " + std::to_string(static_cast<int>(degrees)));
    }
    void step() {
        if (!view.running()) return;
        const std::string h = view.heroState(), b = view.foeState();
        if (attackHeld) {
            send(false, kAttackX);
            attackHeld = false;
            return;
        }
        // A blocked strike lowers her shield: she lets go and raises it anew.
        if (shieldHeld &&
            ((b != "attackLR" && !(b == "attack" && view.canDodge())) || (h == "idle" && b == "attackLR"))) {
            send(false, kDefendX);
            shieldHeld = false;
            return;
        }
        if (b != "attack") dodgePressed = false;
        if (shieldHeld || h != "idle") return;
        if (b == "attackLR" && view.foeDown()) {
            send(true, kDefendX);
            shieldHeld = true;
        } else if (b == "attack" && view.canDodge() && !dodgePressed) {
            send(true, kDefendX);
            shieldHeld = true;
            dodgePressed = true;
        } else if (view.foeOpen()) {
            send(true, kAttackX);
            attackHeld = true;
        }
    }
    // The lines, one a line, when LYRECAST_PRINT_SCRIPT is set.
    void printWhenAsked() const {
        if (std::getenv("LYRECAST_PRINT_SCRIPT"))
            for (const auto& l : lines) std::printf("%s\n", l.c_str());
    }
};

}  // namespace meleetest
