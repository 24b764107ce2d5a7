/*
 * Plugs one scene object into the hero's effects and her song mode, which then reach it through
 * plain pointers; the destructor takes those pointers back. A request builds its starter through
 * make() the first time, later only changes the dialog, then starts it. A thought also leaves its
 * caller's end routine in pendingDone_, which thoughtDone_ runs from the starter's onStoryDone.
 */
#include "game/story/HeroStories.h"

#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/story/DialogStarter.h"

namespace lyrecast {

std::shared_ptr<HeroStories> HeroStories::of(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera) {
    return runtime.sceneObject<HeroStories>([&] {
        auto effects = TravellerRezuze_Effects::of(runtime, hero);
        auto song = TravellerRezuze_Lyrecast::of(runtime, hero, camera);
        auto made = std::make_shared<HeroStories>(runtime, hero, camera);
        effects->setThoughtStories(made.get());
        song->stories = made.get();
        made->effects_ = effects;
        made->songMode_ = song;
        return made;
    });
}

HeroStories::HeroStories(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera)
    : runtime_(runtime), hero_(hero), camera_(camera) {
    thoughtDone_ = lifeline_.bind([this] {
        // One end per thought: the routine is dropped before it runs.
        zorv::Fn<void()> done = std::move(pendingDone_);
        // A moved-from routine need not be empty, so it is cleared by hand, and before done()
        // runs, because done() may start another thought and store a new routine.
        pendingDone_ = nullptr;
        if (done) done();
    });
}

HeroStories::~HeroStories() {
    if (auto effects = effects_.lock()) effects->setThoughtStories(nullptr);
    // Cleared only while it still names this object, so another one plugged in since is not
    // unplugged.
    if (auto song = songMode_.lock(); song && song->stories == this) song->stories = nullptr;
}

std::shared_ptr<DialogStarter> HeroStories::make(const std::string& dialogId, bool withHero) {
    DialogStarterSetup setup;
    setup.dialogId = dialogId;
    setup.camera = camera_;
    if (withHero) setup.hero = &hero_;
    return runtime_.loadObject<DialogStarter>(DialogStarter::kPackage, std::move(setup));
}

void HeroStories::startThought(const std::string& dialogId, zorv::Fn<void()> done) {
    if (!thought_) {
        thought_ = make(dialogId, true);
        thought_->onStoryDoneDelay = 0;
        thought_->onStoryDone = thoughtDone_;
    } else {
        thought_->setDialog(dialogId);
    }
    // Stored before start(), so the end of the story finds it.
    pendingDone_ = std::move(done);
    thought_->start();
}

void HeroStories::startStory(const std::string& dialogId) {
    if (!song_)
        song_ = make(dialogId, false);
    else
        song_->setDialog(dialogId);
    song_->start();
}

}  // namespace lyrecast
