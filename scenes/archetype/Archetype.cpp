/*
 * Plays the narrator's animations by writing the wanted state into two cutscene actions and
 * switching one thread between them. Both animate() and start() keep that thread in thread_. When
 * the one-shot action dies, the thread goes over to the idle action, so both states are written
 * before the switch.
 */
#include "scenes/archetype/Archetype.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {

constexpr const char* kTapReaction = "tapped";
constexpr const char* kAnimElement = "anim";

void writeState(Runtime& rt, const char* action, const std::string& state) {
    zorv::actionElement(rt.scene().cutscenes().action(action), kAnimElement).params.set("state", zorv::Value(state));
}

}  // namespace

Archetype::Archetype(Runtime& rt, bool logAnimations)
    : rt_(rt), entity_(rt.scene().get(kNarratorEntity)), log_(logAnimations) {
    tap_ = lifeline_.bind([this] { clickUp(); });
}

Archetype::~Archetype() {
    // The slot is cleared only while it still holds this controller's routine, so a handler that
    // someone else has set since then stays in place.
    if (entity_.onClickUp.routine() == tap_) entity_.onClickUp.clear();
    if (thread_) thread_->onDead.clear();
}

void Archetype::start() {
    thread_ = &rt_.scene().cutscenes().createThread(kNarratorThread);
    thread_->setCurrent(kNarratorIdleAction);
    entity_.onClickUp = tap_;
}

void Archetype::stop() {
    if (entity_.onClickUp.routine() == tap_) entity_.onClickUp.clear();
}

const std::string& Archetype::getName() const { return entity_.name(); }

void Archetype::animate(const std::string& animName, std::optional<int> max, const std::string& idleName) {
    if (log_)
        rt_.log().log("archetype:animate " + animName + " " + (max ? std::to_string(*max) : std::string("none")) + " " +
                      idleName);
    // The check comes before anything is written, so a bad count leaves the actions, the thread
    // and lastAnimationIndex as they were.
    if (max && *max < 1)
        throw zorv::GameError("the narrator's animation '" + animName + "' has " + std::to_string(*max) +
                              " variants (at least 1)");
    std::string name = animName;
    std::optional<int> drawn;
    if (max) {
        // With one variant there is nothing else to choose: take it.
        int n = 1;
        // With two or more variants the loop can always end: after a 3 out of 4, drawing 3 again
        // repeats it, while 1, 2 or 4 leaves it.
        if (*max > 1) do {
                n = static_cast<int>(rt_.random().randInt(1, *max));
            } while (lastAnimationIndex && n == *lastAnimationIndex);
        drawn = n;
        name += std::to_string(n);
    }
    writeState(rt_, kNarratorAnimAction, name);
    writeState(rt_, kNarratorIdleAction, idleName);
    zorv::CutsceneThread* thread = thread_ ? thread_ : &rt_.scene().cutscenes().createThread(kNarratorThread);
    thread_ = thread;
    thread->setCurrent(kNarratorAnimAction);
    // The handler removes itself first, so the end of the idle does not run it again.
    thread->onDead = lifeline_.bind([thread] {
        thread->onDead.clear();
        thread->setCurrent(kNarratorIdleAction);
    });
    lastAnimationIndex = drawn;
}

void Archetype::clickUp() {
    if (rt_.engine().input().tapCount() == 1) animate(kTapReaction, kNarratorVariants);
    safeCall(onClickUp);
}

}  // namespace lyrecast
