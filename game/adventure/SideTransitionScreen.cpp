/*
 * Works as a stage machine: step() takes the stage number, moves the counter on and keeps going
 * until a stage has something to do. Positive numbers run forward and negative ones in reverse, so
 * both directions share one switch in runStage. Most stages only begin actions on the one cutscene
 * thread and return, which leaves the pacing to the owner. start() has to come first, since it
 * ties the record to the actions, and it takes the first step itself.
 */
#include "game/adventure/SideTransitionScreen.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/runtime/SceneHelpers.h"

namespace lyrecast {

namespace {

// Bounds for the loop in step(): once the counter has reached 8 going forward or -6 in reverse, a
// further step finds nothing to run.
constexpr int kLastForward = 7;
constexpr int kLastReverse = -5;

}  // namespace

SideTransitionScreen::SideTransitionScreen(Runtime& runtime, std::string side, std::optional<std::string> dialog,
                                           zorv::Entity& record, bool /*background*/, bool flip, bool fadeLogo,
                                           StoryMaker makeStory)
    : runtime_(runtime),
      side_(std::move(side)),
      dialog_(std::move(dialog)),
      record_(record),
      flip_(flip),
      fadeLogo_(fadeLogo),
      makeStory_(std::move(makeStory)) {
    // The arguments are checked before the package is loaded and the thread created, so a refused
    // screen leaves neither behind.
    if (side_ != "A" && side_ != "B")
        throw zorv::GameError("SideTransitionScreen: side '" + side_ + "' is neither \"A\" nor \"B\"");
    if (dialog_ && !makeStory_)
        throw zorv::GameError("SideTransitionScreen: a story (" + *dialog_ + ") without a story maker");
    runtime.loadPackage(kPackage);
    zorv::Scene& scene = runtime.scene();
    label_ = &scene.get("STScreen_sideDisplay");
    container_ = &scene.get("STScreen_sideDisplayContainer");
    logo_ = &scene.get("STScreen_Logo");
    thread_ = &scene.cutscenes().createThread(kThread);
    // Holds the name of the animation for the record's other face, not a side letter.
    otherSide_ = side_ == "A" ? "vinyl1sideB" : "vinyl1sideA";
    // Made early but started only in stage 6; until then a non-null story_ is what tells that
    // stage it applies.
    if (dialog_) story_ = makeStory_(*dialog_, true);
    if (isJapanese(runtime.engine().locale().getLanguage())) logo_->setAnimation("QXlogoJP");
}

SideTransitionScreen::~SideTransitionScreen() {
    // Others may hold the story through story(), and its routine refers to this screen.
    if (story_) story_->onDone.clear();
}

std::string SideTransitionScreen::labelOf(const std::string& side) const {
    return runtime_.engine().locale().getString(side == "A" ? "SIDE_A" : "SIDE_B");
}

void SideTransitionScreen::start(bool reverse) {
    label_->setText(labelOf(side_));
    record_.setAnimation(kSheet, side_ == "A" ? "vinyl1sideA" : "vinyl1sideB");
    if (reverse) {
        // Reverse skips the stages that bring these in, so they begin fully visible. A forward run
        // relies on the counter's initial value of 1.
        container_->setAlpha(1);
        label_->setAlpha(1);
        logo_->setAlpha(1);
        stage_ = -1;
    }
    // The actions belong to the scene and do not know which entity is the record. They are told
    // before the first step, because a reverse start plays "STScreen_recordIn" at once.
    for (const char* action : {"STScreen_flipIn", "STScreen_flipOut", "STScreen_recordIn", "STScreen_recordOut"})
        runtime_.scene().cutscenes().action(action).subject = record_.name();
    reverse_ = reverse;
    step();
}

// Without flip or story, a forward start passes over 1 to 4 and brings the logo in at 5. The next
// step passes over 6 and sends the record out at 7.
void SideTransitionScreen::step() {
    while (reverse_ ? stage_ >= kLastReverse : stage_ <= kLastForward) {
        const int s = stage_;
        // Moved on before the stage runs, because a stage can call out to the owner, who may step
        // again or read stage() from there.
        stage_ += reverse_ ? -1 : 1;
        if (runStage(s)) return;
    }
}

bool SideTransitionScreen::runStage(int stage) {
    const bool story = story_ != nullptr;
    switch (stage) {
        case 1:
            return false;  // the background stage: no caller asks for a background
        case 2:
            if (!flip_) return false;
            thread_->addCurrent("STScreen_displayContainerIn");
            thread_->addCurrent("STScreen_displayIn");
            return true;
        case 3:
        case -2:
            if (!flip_) return false;
            doFlip();
            return true;
        case 4:
        case -3:
            if (!flip_) return false;
            thread_->setCurrent("STScreen_displayIn");
            return true;
        case 5:
            thread_->setCurrent("STScreen_logoIn");
            return true;
        case 6:
            if (!story) return false;
            if (fadeLogo_) thread_->setCurrent("STScreen_logoOut");
            // Stage 6 left the counter at 7, so the step in here sends the record out. If the
            // owner has already stepped past that, the counter is 8 and the step does nothing.
            story_->onDone = lifeline_.bind([this] {
                story_->onDone.clear();
                step();
                safeCall(onStoryDone);
            });
            story_->start();
            return true;
        case 7:
            if (story) story_->stop();
            thread_->addCurrent("STScreen_recordOut");
            // onDone waits here until the thread has played out. Stage -5 raises it at once
            // instead, so in reverse the owner has to leave time for the actions of stage -4.
            thread_->onDead = lifeline_.bind([this] {
                thread_->onDead.clear();
                safeCall(onDone);
            });
            return true;
        case -1:
            thread_->setCurrent("STScreen_recordIn");
            return true;
        case -4:
            thread_->addCurrent("STScreen_displayContainerOut");
            thread_->addCurrent("STScreen_displayOut");
            thread_->addCurrent("STScreen_logoOut");
            return true;
        case -5:
            safeCall(onDone);
            return true;
        default:
            return false;
    }
}

// Turns the record by squeezing its width to nothing, swapping the picture while it cannot be seen
// and widening it again. In the world the scale goes to (0, 0.5, 1) and then back to (0.5, 0.5,
// 1).
void SideTransitionScreen::doFlip() {
    // Drawn on the interface layer the record is full size, in the world half size.
    const double size = record_.isScreenSpace() ? 1 : 0.5;
    auto& cutscenes = runtime_.scene().cutscenes();
    // Both scales are written before either action plays; the actions are shared scene data and
    // would otherwise keep the values of an earlier use.
    actionElement(cutscenes.action("STScreen_flipIn"), "scale").params.set("scale", zorv::vectorValue({0, size, 1}));
    actionElement(cutscenes.action("STScreen_flipOut"), "scale").params.set("scale", zorv::vectorValue({size, size, 1}));
    runtime_.engine().audio().playEvent(side_ == "A" ? "QOV/UI/recordflip1" : "QOV/UI/recordflip2");
    thread_->setCurrent("STScreen_flipIn");
    thread_->addCurrent("STScreen_displayOut");
    thread_->onDead = lifeline_.bind([this] {
        // Cleared before "STScreen_flipOut" goes on the same thread, whose end would otherwise run
        // this routine again and again.
        thread_->onDead.clear();
        record_.setAnimation(kSheet, otherSide_);
        // The label has faded out by now, so the new text appears only when stage 4 or -3 brings
        // it back.
        label_->setText(labelOf(side_ == "A" ? "B" : "A"));
        thread_->setCurrent("STScreen_flipOut");
    });
}

void registerSideTransitionScreen(GameRegistry& registry) {
    registry.addPackage<SideTransitionScreen, std::string, std::optional<std::string>, zorv::Entity*, bool, bool, bool,
                        StoryMaker>(
        SideTransitionScreen::kPackage,
        [](Runtime& rt, std::string side, std::optional<std::string> dialog, zorv::Entity* record, bool background,
           bool flip, bool fadeLogo, StoryMaker make) {
            // The screen keeps the record as a reference, so null is refused before the pointer is
            // followed; the entity has to outlive the screen.
            zorv::check(record != nullptr, "SideTransitionScreen needs its record entity");
            return std::make_shared<SideTransitionScreen>(rt, std::move(side), std::move(dialog), *record, background,
                                                          flip, fadeLogo, std::move(make));
        });
}

}  // namespace lyrecast
