// Things that happen to the hero's body, started by scenes, quests and the
// bag through this object: the flower and the mushroom (her other body effects are not built here yet).
//
// eatFlower(): beingAffectedByFlower for 25 s (eating again restarts the
// time) with her flower trail ("SpriteTrail" on her entity, interval 0.3).
// eatMushroom(): one mushroom counted in the statistics, beingAffectedByMushroom
// for 68 s (eating again restarts the time), the mushroom dots and the flower
// trail, the scene's mushroom vision on (MushroomController), her hearts
// refilled, "QOV/mushroom/mushroomStart" and, 2 s later, the loop
// "QOV/mushroom/mushroomLoop". A mushroom eaten while the effect runs keeps a
// single loop: a loop already playing goes on, one still waiting to start is
// not started twice. stopMushroom() ends all of it, the loop included, and
// plays "QOV/mushroom/mushroomStop".
//
// One object per scene and hero (TravellerRezuze_Effects::of), made after the
// hero; its emitters are made at construction and kept for the scene.
#pragma once

#include <memory>
#include <optional>

#include "engine/Callback.h"

namespace lyrecast {

class Emitter;
class Runtime;
class TravellerRezuze;

class TravellerRezuze_Effects {
public:
    static constexpr const char* kPackage = "TravellerRezuze_Effects";
    static constexpr double kFlowerTime = 25;
    static constexpr double kMushroomTime = 68;
    static constexpr double kLoopDelay = 2;
    static constexpr const char* kMushroomStart = "QOV/mushroom/mushroomStart";
    static constexpr const char* kMushroomLoop = "QOV/mushroom/mushroomLoop";
    static constexpr const char* kMushroomStop = "QOV/mushroom/mushroomStop";

    static std::shared_ptr<TravellerRezuze_Effects> of(Runtime& runtime, TravellerRezuze& hero);

    TravellerRezuze_Effects(Runtime& runtime, TravellerRezuze& hero);
    ~TravellerRezuze_Effects();
    TravellerRezuze_Effects(const TravellerRezuze_Effects&) = delete;
    TravellerRezuze_Effects& operator=(const TravellerRezuze_Effects&) = delete;

    void eatFlower();
    void stopFlower();
    void eatMushroom();
    void stopMushroom();

    const std::optional<int>& mushroomLoop() const { return loop_; }
    const std::shared_ptr<Emitter>& flowerTrail() const { return flowerTrail_; }
    const std::shared_ptr<Emitter>& mushroomDots() const { return mushroomDots_; }

private:
    void startLoop();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    std::shared_ptr<Emitter> flowerTrail_, mushroomDots_;
    std::optional<int> loop_;
    zorv::Fn<void()> flowerTimer_, mushroomTimer_, loopTimer_;
};

}  // namespace lyrecast
