// The hero's own stories: the dog's thoughts when she pets it and the stories
// of song mode. Both are dialog starters with no talker on her camera. A
// thought is told with the hero (her control is taken and she turns to face
// "N") and no delay after its end; a song-mode story is told on its own,
// without touching her control. Each kind has one starter for the scene, made
// at its first story and given the new dialog for every later one.
//
// HeroStories::of(runtime, hero, camera) makes the scene's object and plugs
// it into the hero's body effects (setThoughtStories) and song mode
// (TravellerRezuze_Lyrecast::stories).
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze_Lyrecast.h"

namespace lyrecast {

class DialogStarter;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class HeroStories : public ThoughtStories, public SongStories {
public:
    static std::shared_ptr<HeroStories> of(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera);

    HeroStories(Runtime& runtime, TravellerRezuze& hero, TravelCamera* camera);
    ~HeroStories() override;
    HeroStories(const HeroStories&) = delete;
    HeroStories& operator=(const HeroStories&) = delete;

    void startThought(const std::string& dialogId, zorv::Fn<void()> done) override;
    void startStory(const std::string& dialogId) override;

    DialogStarter* thoughtStarter() const { return thought_.get(); }
    DialogStarter* songStarter() const { return song_.get(); }

private:
    std::shared_ptr<DialogStarter> make(const std::string& dialogId, bool withHero);

    Runtime& runtime_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    std::shared_ptr<DialogStarter> thought_, song_;
    // The parts it is plugged into (made before it, so they outlive it).
    std::weak_ptr<TravellerRezuze_Effects> effects_;
    std::weak_ptr<TravellerRezuze_Lyrecast> songMode_;
    zorv::Fn<void()> thoughtDone_;
    zorv::Fn<void()> pendingDone_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
