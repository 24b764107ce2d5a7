/*
 * Plays the hero's drowning and then hands her to the defeat routing. drown() halts her, starts
 * the struggle and the scene action, and arms fadeTimer_; when that fires, toCabin() changes the
 * quest record and asks for the fade. drowning_ is not set back anywhere, so one object drowns her
 * once.
 */
#include "game/hero/RezuzeDrowner.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Walker.h"
#include "game/hero/RezuzeKiller.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

RezuzeDrowner::RezuzeDrowner(Runtime& runtime, TravellerRezuze& hero, QuestManager& quests)
    : runtime_(runtime), hero_(hero), quests_(quests) {
    runtime_.loadPackage(kPackage);
    thread_ = &runtime_.scene().cutscenes().createThread(kThread);
    thread_->setDefaultSubject(hero_.getName());
    fadeTimer_ = lifeline_.bind<void()>([this] { toCabin(); });
}

RezuzeDrowner::~RezuzeDrowner() {
    // During a timer pass the timer is left alone; if the routine still comes up, the lifeline
    // makes it do nothing.
    if (!runtime_.timer().inPass()) runtime_.timer().clearTimer(fadeTimer_);
}

void RezuzeDrowner::drown() {
    if (!active || drowning_) return;
    drowning_ = true;
    hero_.stop();
    zorv::Engine& engine = runtime_.engine();
    engine.persistence().setAutoSave(true);
    engine.time().setTimeScale(1);

    zorv::Walker& body = hero_.getEntity();
    body.forceStop();
    // A W anywhere in the direction picks the west animation; every other direction, due north or
    // south included, gets the east one.
    const bool west = hero_.currentDirection.find('W') != std::string::npos;
    body.setAnimation("Rezuze", west ? "mf_state_twinkletoesW" : "mf_state_twinkletoesE");

    engine.audio().playEvent(kClaimedSound);
    thread_->setCurrent(kAction);
    runtime_.timer().setTimeout(fadeTimer_, kFadeDelay);
}

void RezuzeDrowner::toCabin() {
    quests_.getData(kQuest).set(kQuestField, false);
    // A short-lived killer is enough, since it holds just the runtime and keeps its state in the
    // save tree.
    RezuzeKiller killer(runtime_);
    killer.fadeToCabin();
}

void registerRezuzeDrowner(GameRegistry& registry) {
    registry.addPackage<RezuzeDrowner, TravellerRezuze*, QuestManager*>(
        RezuzeDrowner::kPackage, [](Runtime& rt, TravellerRezuze* hero, QuestManager* quests) {
            zorv::check(hero != nullptr, "RezuzeDrowner needs the hero");
            zorv::check(quests != nullptr, "RezuzeDrowner needs the quest manager");
            return std::make_shared<RezuzeDrowner>(rt, *hero, *quests);
        });
}

}  // namespace lyrecast
