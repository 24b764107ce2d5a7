/*
 * Shows and hides one caption by playing fade actions on its own thread as song mode starts and
 * stops. The mode's hooks are in place exactly while the caption is active.
 */
#include "scenes/cabin/TutorialText.h"

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::cabin {

TutorialText::TutorialText(Runtime& runtime, zorv::Entity& entity, LyrecastMode* mode)
    : runtime_(runtime),
      entity_(entity),
      mode_(mode),
      thread_(runtime.scene().cutscenes().createThread(kThreadPrefix + entity.name(), entity.name())) {
    in_ = lifeline_.bind([this] { fadeIn(); });
    out_ = lifeline_.bind([this] { fadeOut(); });
    stopNow_ = lifeline_.bind([this] {
        fadeOut();
        unhook();
        active = false;
    });
}

TutorialText::~TutorialText() {
    if (active) unhook();
    runtime_.timer().clearTimer(stopNow_);
}

void TutorialText::start() {
    if (active || !mode_) return;
    active = true;
    hookFunction(mode_, &LyrecastMode::onModeStart, in_);
    hookFunction(mode_, &LyrecastMode::onModeStop, out_);
    // The hook catches later starts only, so a mode already running needs this call.
    if (mode_->active()) fadeIn();
}

void TutorialText::stop() {
    if (!active) return;
    // Until the timeout runs, active stays true, so a start() in between returns at once and the
    // stop still happens.
    runtime_.timer().setTimeout(stopNow_, 0);
}

void TutorialText::fadeIn() {
    if (active) play(kInAction);
}

void TutorialText::fadeOut() { play(kOutAction); }

void TutorialText::play(const char* action) {
    zorv::Value overrides = zorv::Value::table();
    overrides.set("subject", entity_.name());
    thread_.setCurrent(action, overrides);
}

// Reached only after start() has accepted a mode, so mode_ is not null here.
void TutorialText::unhook() {
    unhookFunction(mode_, &LyrecastMode::onModeStart, in_);
    unhookFunction(mode_, &LyrecastMode::onModeStop, out_);
}

}  // namespace lyrecast::cabin
