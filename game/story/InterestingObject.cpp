/*
 * Lets a prop tell a story while the hero's control is held back. start() hooks two routines into
 * the wrapped starter: storyStarting() decides whether the story may run and takes her control,
 * and storyDone() gives it back. stop() takes both out again, and hooked_ keeps the two in step.
 */
#include "game/story/InterestingObject.h"

#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

InterestingObject::InterestingObject(Runtime& runtime, const std::string& entity, const std::string& dialogId,
                                     zorv::Vector3 offset, TravellerRezuze& hero, TravelCamera* camera)
    : runtime_(runtime), entity_(entity), offset_(offset), hero_(hero) {
    zorv::Entity& prop = runtime.scene().get(entity);
    DialogStarterSetup setup;
    setup.dialogId = dialogId;
    setup.talker = entity;
    setup.camera = camera;
    starter_ = runtime.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
    mode_ = LyrecastMode::of(runtime);
    starting_ = lifeline_.bind<bool()>([this] { return storyStarting(); });
    done_ = lifeline_.bind([this] { storyDone(); });
    deleted_ = lifeline_.bind([this] { stop(); });
    // Chained onto whatever the prop already runs on deletion, so the destructor has to take it
    // out again.
    prop.onDelete = hookFunction(prop.onDelete, deleted_);
}

InterestingObject::~InterestingObject() {
    stop();
    // find() rather than get(), because the prop may have been deleted before this object.
    if (zorv::Entity* prop = runtime_.scene().find(entity_)) prop->onDelete = unhookFunction(prop->onDelete, deleted_);
}

void InterestingObject::start() {
    starter_->start();
    starter_->onStoryDoneDelay = 0;
    starter_->setFocusOffset(offset_);
    // A repeated start() must not hook the routines twice, or one story would run them twice.
    if (!hooked_) {
        hookFunction(starter_.get(), &DialogStarter::onStoryStart, starting_);
        hookFunction(starter_.get(), &DialogStarter::onStoryDone, done_);
        hooked_ = true;
    }
}

void InterestingObject::stop() {
    if (hooked_) {
        unhookFunction(starter_.get(), &DialogStarter::onStoryStart, starting_);
        unhookFunction(starter_.get(), &DialogStarter::onStoryDone, done_);
        hooked_ = false;
    }
    starter_->stop();
}

void InterestingObject::setDialog(const std::string& id) { starter_->setDialog(id); }

bool InterestingObject::storyStarting() {
    safeCall(onStoryStart);
    // Returning false refuses the story. The owner's onStoryStart has run by then, so it hears of
    // refused stories too.
    if (!hero_.userControl || hero_.onlyInterruptIdle || mode_->active()) return false;
    hero_.stopUserInteraction();
    return true;
}

void InterestingObject::storyDone() {
    // The owner is told first, while the hero is still held; her control comes back after it.
    safeCall(onStoryDone);
    hero_.startUserInteraction();
}

void registerInterestingObject(GameRegistry& registry) {
    registry.addPackage<InterestingObject, std::string, std::string, zorv::Vector3, TravellerRezuze*, TravelCamera*>(
        InterestingObject::kPackage, [](Runtime& rt, std::string entity, std::string dialog, zorv::Vector3 offset,
                                        TravellerRezuze* hero, TravelCamera* camera) {
            zorv::check(hero != nullptr, "InterestingObject needs the hero");
            return std::make_shared<InterestingObject>(rt, entity, dialog, offset, *hero, camera);
        });
}

}  // namespace lyrecast
