// The gourd exodus: once all five gourds of a colour are collected, they
// gather in their trigon's scene and fly off.
//
//   start()  the five gourds float in place at their positions (started
//            with the offset 13 less the scene's initial delay, so they are
//            in step with the cutscene), the camera's zoom is reset, the crop
//            bars go up, the scene's own gourd spot is hidden, and the
//            cutscene follows after the initial delay:
//              "mountainmeadow" 4 s, "lakecrosspedestal" 2 s, "hugetree" 3 s
//            (built in any other scene: an AssertionFailure)
//   cutscene "GourdExodus_showGourds" on the thread "GourdExodus" with the
//            camera moving to cameraPosition ("GourdExodus_moveToGourds") at
//            zoom level 1; when it has played out the gourds are caught one
//            after another: 1 at once (the next frame), 5 after 0.1 s, 2
//            after 0.25 s, 4 after 0.35 s, 3 after 0.8 s, only 3 bursting;
//            6 s after that end the camera moves back to the hero
//            ("GourdExodus_moveToRezuze"), and when it is there she gets
//            control and the bars go down.
// The gourds are not counted (updateStats false); each catch still clears the
// haunted rooms and restarts the haunting countdown.
//
// Hand-overs of control: the first time she is given control after start()
// (the scene entrance's, stage 0 -> 1) it is withdrawn at once; every later
// one stands, and the exodus's own at the end is never withdrawn (a scene
// started without an entrance hand-over would otherwise keep her without
// control for good). stop() only stops listening to the hand-overs.
//
// Package "GourdExodus" (data/packages/GourdExodus.json): the actions; the
// scene gives "GourdExodus_gourd<i>" (gourd gadgets), their bases
// "GourdExodus_gourdPosition<i>", "GourdExodus_spot<i>", "GourdExodus_beam<i>"
// for i from 1 to 5, and the shared gourd entities (package "Gourd").
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class CropBars;
class GameRegistry;
class Gourd;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class GourdExodus {
public:
    static constexpr const char* kPackage = "GourdExodus";
    static constexpr const char* kThread = "GourdExodus";
    static constexpr const char* kShowGourds = "GourdExodus_showGourds";
    static constexpr const char* kMoveToGourds = "GourdExodus_moveToGourds";
    static constexpr const char* kMoveToRezuze = "GourdExodus_moveToRezuze";
    static constexpr int kGourds = 5;
    static constexpr double kOffsetBase = 13;
    static constexpr double kReturnDelay = 6;

    // The scene's initial delay; an AssertionFailure outside the three scenes.
    static double initialDelay(const std::string& scene);

    GourdExodus(Runtime& runtime, std::string colour, TravellerRezuze* hero, std::shared_ptr<TravelCamera> camera,
                zorv::Vector3 cameraPosition, std::vector<zorv::Vector3> positions);
    ~GourdExodus();
    GourdExodus(const GourdExodus&) = delete;
    GourdExodus& operator=(const GourdExodus&) = delete;

    void start();
    void stop();

    int stage = 0;
    const std::string colour;

    double delay() const { return delay_; }
    const std::vector<std::shared_ptr<Gourd>>& gourds() const { return gourds_; }
    const std::shared_ptr<CropBars>& cropBars() const { return bars_; }

private:
    struct Catch {
        int gourd;       // from 1
        double after;    // seconds after the show's end
        bool burst;
    };
    static const std::array<Catch, kGourds> kEscape;

    void handOver();
    void showGourds();
    void escape();
    void moveToRezuze();
    void actionEnded(const std::string& action);
    void backAtRezuze();

    Runtime& runtime_;
    TravellerRezuze* hero_;
    std::shared_ptr<TravelCamera> camera_;
    zorv::Vector3 cameraPosition_;
    std::vector<zorv::Vector3> positions_;
    double delay_;
    std::shared_ptr<CropBars> bars_;
    zorv::CutsceneThread& thread_;
    std::vector<std::shared_ptr<Gourd>> gourds_;
    bool listening_ = false;
    bool returning_ = false;
    zorv::Fn<void()> handOver_, show_, return_;
    std::vector<zorv::Fn<void()>> catches_;
    zorv::Fn<void(const std::string&)> actionEnd_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "GourdExodus" (std::string colour, TravellerRezuze*,
// std::shared_ptr<TravelCamera>, zorv::Vector3 cameraPosition,
// std::vector<zorv::Vector3> positions).
void registerGourdExodus(GameRegistry& registry);

}  // namespace lyrecast
