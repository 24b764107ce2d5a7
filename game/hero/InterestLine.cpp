/*
 * Animates a line, a point and a dot to show where the hero is heading. Every target call ends in
 * aim(), which places the point, starts the fades and leaves a handler on the line's thread. When
 * the fade-in ends, that handler sets a timer, and the timer starts the fade-out. The point and
 * the dot share a second thread and fade when a range reports something near or when cancel() is
 * called. start() must run before the range reports have any effect.
 */
#include "game/hero/InterestLine.h"

#include <memory>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Ranges.h"
#include "engine/Scene.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kFadeIn = "TU_fadeInInterest";
constexpr const char* kFadeOut = "TU_fadeOutInterest";
constexpr const char* kPointIn = "TU_fadeInInterestPoint";
constexpr const char* kPointOut = "TU_fadeOutInterestPoint";
constexpr const char* kPointRotate = "TU_rotateInterestPoint";
constexpr const char* kDotIn = "TU_fadeInInterestDot";
constexpr const char* kDotOut = "TU_fadeOutInterestDot";
constexpr const char* kInterestField = "interest";

}  // namespace

TravellerRezuze_Line::TravellerRezuze_Line(Runtime& runtime) : runtime_(runtime) {
    zorv::Scene& scene = runtime_.scene();
    zorv::CutsceneManager& cutscenes = scene.cutscenes();
    // Both must be absent before the package is loaded. If either is present the scene is taken to
    // bring its own content, and the lookups below report whatever it lacks.
    if (!scene.find(kLine) && !cutscenes.hasAction(kFadeIn)) runtime_.loadPackage(kPackage);
    line_ = &scene.get(kLine);
    point_ = &scene.get(kPoint);
    dot_ = &scene.get(kDot);
    for (const char* action : {kFadeIn, kFadeOut, kPointIn, kPointOut, kPointRotate, kDotIn, kDotOut})
        cutscenes.action(action);  // GameError naming a missing action now rather than at the first walk
    lineThread_ = &cutscenes.createThread(kLineThread);
    pointThread_ = &cutscenes.createThread(kPointThread);
    lineFadeOutTimer_ = lifeline_.bind([this] { lineFadeOut(); });
    lineFadedInHandler_ = lifeline_.bind<void()>([this] { lineFadedIn(); });
    nearPoint_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>([this](const std::string&, const zorv::Vector3&) { fadePointOut(); });
    nearDot_ = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>([this](const std::string&, const zorv::Vector3&) { fadeDotOut(); });
}

// The timer belongs to the runtime and can outlive this object, so a pending fade-out is removed
// here.
TravellerRezuze_Line::~TravellerRezuze_Line() { runtime_.timer().clearTimer(lineFadeOutTimer_); }

void TravellerRezuze_Line::start() {
    line_->setAlpha(0);
    point_->setAlpha(0);
    point_->onInRange = nearPoint_;
    dot_->onInRange = nearDot_;
}

void TravellerRezuze_Line::stop() {
    line_->setAlpha(0);
    point_->setAlpha(0);
    point_->onInRange.clear();
    dot_->onInRange.clear();
}

void TravellerRezuze_Line::watch(const std::string& entityName, double radius) {
    // Called only for its error: an unknown entity name fails here, before either range is added.
    runtime_.scene().get(entityName);
    zorv::RangeManager& ranges = runtime_.scene().ranges();
    ranges.addRange(std::string(kPoint) + "_near", kPoint, radius, entityName);
    ranges.addRange(std::string(kDot) + "_near", kDot, radius, entityName);
}

void TravellerRezuze_Line::target(const zorv::Vector3& position, double /*scale*/, const zorv::Vector3& offset,
                                  double duration) {
    aim(position, offset, duration);
}

void TravellerRezuze_Line::target(const zorv::Entity& entity, double /*scale*/, const zorv::Vector3& offset,
                                  double duration) {
    aim(entity.worldPosition(), offset, duration);
}

void TravellerRezuze_Line::target(const zorv::Value& subject, double scale, const zorv::Vector3& offset,
                                  double duration) {
    // z may be left out: {x=1, y=2} passes as a position, while {x=1} or a plain string raises the
    // error.
    const bool isPosition = subject.isTable() && subject.get("x").isNumber() && subject.get("y").isNumber() &&
                            (subject.get("z").isNil() || subject.get("z").isNumber());
    if (!isPosition) throw zorv::GameError(std::string("unknown type to target: ") + subject.kindName());
    target(zorv::vectorFromValue(subject, "target"), scale, offset, duration);
}

void TravellerRezuze_Line::aim(const zorv::Vector3& subjectPosition, const zorv::Vector3& offset, double duration) {
    point_->setPosition(subjectPosition + offset);
    // The recorded name is the point's, not the subject's, so interest() gives "TU_interestPoint"
    // after any target call.
    line_->scriptFields().values.set(kInterestField, point_->name());
    point_->setRotation(0);

    // A fade-out still due from the previous target would hide the new line early.
    runtime_.timer().clearTimer(lineFadeOutTimer_);
    lineThread_->setCurrent(kFadeIn);

    // Lets fadePointOut() act again for this target, since an earlier fade left the flag set.
    pointFadingOut_ = false;
    pointThread_->setCurrent(kPointIn);
    // Added rather than set, because setCurrent here would replace the fade-in just started.
    pointThread_->addCurrent(kPointRotate);

    duration_ = duration;
    lineThread_->onDead = lineFadedInHandler_;
}

void TravellerRezuze_Line::lineFadedIn() {
    // The fade-out runs on this same thread; with the handler still in place, its end would set
    // the timer again.
    lineThread_->onDead.clear();
    runtime_.timer().setTimeout(lineFadeOutTimer_, duration_);
    runtime_.scene().ranges().renotify(kPoint);
}

void TravellerRezuze_Line::lineFadeOut() { lineThread_->setCurrent(kFadeOut); }

bool TravellerRezuze_Line::lineFadeOutPending() const { return runtime_.timer().hasTimer(lineFadeOutTimer_); }

// Copies the point's position, so it must follow target(): a subject at (10, 20, 0) with the
// default offset puts both markers at (10, 20, -25).
void TravellerRezuze_Line::placeDot() {
    dot_->setPosition(point_->getPosition());
    pointThread_->addCurrent(kDotIn);
}

void TravellerRezuze_Line::targetPath(const zorv::Vector3& position, double scale, const zorv::Vector3& offset,
                                      double duration) {
    target(position, scale, offset, duration);
    placeDot();
}

void TravellerRezuze_Line::targetPath(const zorv::Entity& entity, double scale, const zorv::Vector3& offset,
                                      double duration) {
    target(entity, scale, offset, duration);
    placeDot();
}

void TravellerRezuze_Line::targetInteractable(const zorv::Vector3& position, double scale,
                                              const zorv::Vector3& offset, double duration, const Sound& sound) {
    target(position, scale, offset, duration);
    // Played at the subject's own position, without the offset that is applied to the point.
    if (sound.event) runtime_.engine().audio().playEvent(*sound.event, position);
}

void TravellerRezuze_Line::targetInteractable(const zorv::Entity& entity, double scale,
                                              const zorv::Vector3& offset, double duration, const Sound& sound) {
    // Read once so that the marker and the sound use the same position.
    const zorv::Vector3 at = entity.worldPosition();
    target(at, scale, offset, duration);
    if (sound.event) runtime_.engine().audio().playEvent(*sound.event, at);
}

void TravellerRezuze_Line::cancel() {
    // The order matters: fading the point sets the thread's current action, which would displace a
    // dot fade added before it.
    fadePointOut();
    fadeDotOut();
}

void TravellerRezuze_Line::fadePointOut() {
    // A range report and cancel() can both ask for the fade; without this test the second request
    // would start it over.
    if (pointFadingOut_) return;
    pointFadingOut_ = true;
    pointThread_->setCurrent(kPointOut);
}

void TravellerRezuze_Line::fadeDotOut() { pointThread_->addCurrent(kDotOut); }

std::string TravellerRezuze_Line::interest() const {
    return line_->scriptFields().values.get(kInterestField).stringOr("");
}

void registerTravellerRezuzeLine(GameRegistry& registry) {
    // Each factory call builds a new object, which creates its own line and point threads in the
    // current scene.
    registry.addPackage<TravellerRezuze_Line>(TravellerRezuze_Line::kPackage,
                                              [](Runtime& rt) { return std::make_shared<TravellerRezuze_Line>(rt); });
}

}  // namespace lyrecast
