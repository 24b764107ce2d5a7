// The hero's interest line (package "TravellerRezuze_Line"): a line drawn from
// her towards a target point, a point marker at the target and a small dot
// under it. A walk request marks the node it sends her to (targetPath, with
// the dot); a part that claims a touch marks the thing she will act on
// (targetInteractable, with a select sound).
//
// Scene content: the line "TU_line", the point "TU_interestPoint" and the dot
// "TU_interestDot", with the actions "TU_fadeInInterest", "TU_fadeOutInterest"
// (the line), "TU_fadeInInterestPoint", "TU_fadeOutInterestPoint",
// "TU_rotateInterestPoint" (the point), "TU_fadeInInterestDot" and
// "TU_fadeOutInterestDot" (the dot). A scene that carries neither the line nor
// its actions gets them from data/packages/TravellerRezuze_Line.json; a scene
// that carries only part of them is a GameError naming what is missing.
// Threads: "TU_interestLine" (the line's fades) and "TU_interestPoint" (the
// point's and the dot's fades and the point's rotation).
//
// The line's aim: the engine draws no lines here, so the entity the line aims
// at is recorded as the field "interest" (its name) of the line entity's
// script fields, and read back with interest().
//
// The markers fade when the entity their ranges watch comes near them: the
// scene data may give them ranges, or watch(entity) adds one range to each.
//
// target(subject, scale, offset, duration):
//   the point goes to the subject's position plus the offset (default
//   (0, 0, -25)) and the line aims at it; the point's rotation becomes 0; a
//   pending line fade-out is cancelled and the line fades in; the point stops
//   fading out, fades in and rotates; once the line's fade-in has ended, the
//   line fade-out is due after the duration (default 0.3 s) and the point's
//   ranges are tested afresh (renotify), so a watched entity already near
//   makes it fade at once. The scale is accepted for the callers' sake and
//   not applied: the point keeps its size. A position subject is copied.
// cancel(): the point fades out (once: a second request while it fades is
//   ignored) and the dot's fade-out is queued (every time).
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "engine/Value.h"
#include "game/runtime/Timer.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class TravellerRezuze_Line {
public:
    static constexpr const char* kPackage = "TravellerRezuze_Line";
    static constexpr const char* kLine = "TU_line";
    static constexpr const char* kPoint = "TU_interestPoint";
    static constexpr const char* kDot = "TU_interestDot";
    static constexpr const char* kLineThread = "TU_interestLine";
    static constexpr const char* kPointThread = "TU_interestPoint";
    static constexpr const char* kSelectSound = "QOV/other/input/SelectEntity";
    static constexpr double kDefaultDuration = 0.3;
    static constexpr double kMarkerRadius = 30;
    static inline const zorv::Vector3 kDefaultOffset{0, 0, -25};

    explicit TravellerRezuze_Line(Runtime& runtime);
    ~TravellerRezuze_Line();
    TravellerRezuze_Line(const TravellerRezuze_Line&) = delete;
    TravellerRezuze_Line& operator=(const TravellerRezuze_Line&) = delete;

    // Line and point alpha 0; the markers' onInRange become the near handlers.
    void start();
    // Line and point alpha 0; both onInRange slots emptied.
    void stop();

    // Adds to the point and to the dot a range of kMarkerRadius (or the radius
    // given) watching the entity (a GameError when no such entity exists).
    void watch(const std::string& entityName, double radius = kMarkerRadius);

    void target(const zorv::Vector3& position, double scale = 1, const zorv::Vector3& offset = kDefaultOffset,
                double duration = kDefaultDuration);
    void target(const zorv::Entity& entity, double scale = 1, const zorv::Vector3& offset = kDefaultOffset,
                double duration = kDefaultDuration);
    // The dynamic form for scripted callers: a table {x=, y=, z=} is a
    // position; any other value raises "unknown type to target: <kind>".
    void target(const zorv::Value& subject, double scale = 1, const zorv::Vector3& offset = kDefaultOffset,
                double duration = kDefaultDuration);

    // target, then the dot goes to the point and fades in beside the point.
    void targetPath(const zorv::Vector3& position, double scale = 1, const zorv::Vector3& offset = kDefaultOffset,
                    double duration = kDefaultDuration);
    void targetPath(const zorv::Entity& entity, double scale = 1, const zorv::Vector3& offset = kDefaultOffset,
                    double duration = kDefaultDuration);

    // The select sound of targetInteractable: the default one, another one, or none.
    struct Sound {
        static Sound standard() { return Sound{kSelectSound}; }
        static Sound none() { return Sound{std::nullopt}; }
        static Sound path(std::string p) { return Sound{std::move(p)}; }
        // The sound a marker's line settings give, or the default one when they give none.
        static Sound givenOrStandard(const std::optional<std::string>& p) { return p ? path(*p) : standard(); }
        std::optional<std::string> event;
    };
    // target, then the sound plays at the subject's position.
    void targetInteractable(const zorv::Vector3& position, double scale = 1,
                            const zorv::Vector3& offset = kDefaultOffset, double duration = kDefaultDuration,
                            const Sound& sound = Sound::standard());
    void targetInteractable(const zorv::Entity& entity, double scale = 1,
                            const zorv::Vector3& offset = kDefaultOffset, double duration = kDefaultDuration,
                            const Sound& sound = Sound::standard());

    void cancel();

    // The name of the entity the line aims at (empty before the first target).
    std::string interest() const;
    bool pointFadingOut() const { return pointFadingOut_; }
    bool lineFadeOutPending() const;

private:
    void aim(const zorv::Vector3& subjectPosition, const zorv::Vector3& offset, double duration);
    void placeDot();
    void fadePointOut();
    void fadeDotOut();
    void lineFadedIn();
    void lineFadeOut();

    Runtime& runtime_;
    zorv::Entity* line_;
    zorv::Entity* point_;
    zorv::Entity* dot_;
    zorv::CutsceneThread* lineThread_;
    zorv::CutsceneThread* pointThread_;
    bool pointFadingOut_ = false;
    double duration_ = kDefaultDuration;
    TimerRoutine lineFadeOutTimer_;
    zorv::Fn<void()> lineFadedInHandler_;
    zorv::Fn<void(const std::string&, const zorv::Vector3&)> nearPoint_, nearDot_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

// Registers the package "TravellerRezuze_Line" (constructor without arguments).
void registerTravellerRezuzeLine(GameRegistry& registry);

}  // namespace lyrecast
