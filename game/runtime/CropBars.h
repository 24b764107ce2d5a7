// The letterbox bars of cinematics: two bar entities of the package
// "CropBars", "CropBars_bar1" (top) and "CropBars_bar2" (bottom), moved by the
// package's actions "CropBars_MoveTop" and "CropBars_MoveBottom", whose
// destinations the object writes before playing them, on its thread
// (by default the thread "CropBars").
//
// A level is the fraction of the greatest bar size, a tenth of the screen
// width W, that each bar shows: with A the graphics driver's width adjustment
// and v = level * 0.1 * W, the top bar goes to (v - (W + A), 0, z) and the
// bottom bar to ((W + A) - v, 0, z), z being the top bar's depth. Negative
// levels move the bars further out of view.
//
// Modes: "Rezuze" and "Camera" are level 0.4, "RezuzeCamera" level 1; any other
// mode is level -1 (out of view). The initial mode given to the constructor
// is applied at once; when one was given, that first placement is immediate
// (no slide) and every later change slides both bars together. A number as
// the initial mode is no mode name: the bars are placed at once at level -1.
// Without an initial mode the bars slide out of view from the first frame.
#pragma once

#include <memory>
#include <string>
#include <variant>

#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class Runtime;

inline constexpr const char* kCropBarsPackage = "CropBars";
inline constexpr double kCropBarsMaxLevel = 0.1;

// No mode, a mode name, or a number (placed as level -1, as any other non-name).
using CropMode = std::variant<std::monostate, std::string, double>;

class CropBars {
public:
    CropBars(Runtime& rt, CropMode initialMode = {}, zorv::CutsceneThread* thread = nullptr);
    CropBars(const CropBars&) = delete;
    CropBars& operator=(const CropBars&) = delete;

    static double levelOfMode(const std::string& mode);
    void setMode(const std::string& mode) { setLevel(levelOfMode(mode)); }
    void setLevel(double level);

    // Where a level puts the two bars (depth from the top bar).
    zorv::Vector3 topDestination(double level) const;
    zorv::Vector3 bottomDestination(double level) const;

    double level() const { return level_; }
    zorv::CutsceneThread& thread() const { return *thread_; }

private:
    Runtime& rt_;
    zorv::CutsceneThread* thread_;
    bool jumpNext_;
    double level_ = -1;
};

// Loads the package and makes the object (the package's constructor).
std::shared_ptr<CropBars> loadCropBars(Runtime& rt, CropMode initialMode = {}, zorv::CutsceneThread* thread = nullptr);

}  // namespace lyrecast
