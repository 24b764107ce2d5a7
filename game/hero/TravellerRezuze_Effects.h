// Things that happen to the hero's body, started by scenes, quests, characters
// and the bag through this object. Most play on her double, the ghost entity
// "TU_RezuzeGhost" (looked up when an effect needs it: a scene without it is a
// GameError naming it), or on her animation thread. The actions are the
// package data data/packages/TravellerRezuze_Effects.json.
//
// Health look (field routine onHealthChanged, hooked on her health object's
// onHealthChanged when this object is made and applied once then; in oxygen
// mode every count looks like 5): her damage trail and the blood drips stop,
// then by hearts h:
//   h > 3   no trail; her own colour, filter "POINT", no flicker
//   h = 3   trail interval 1, colour (her r, g, b, 128); her colour, "POINT"
//   h = 2   trail interval 0.4, colour (128, 128, 128, 128); tint (128, 128, 128, 255), "POINT"
//   h <= 1  as 2 but the trail filtered; filter "LINEAR", doFlicker(0.4, 1, 15),
//           and dripBlood repeating every r s (r drawn once in [5, 25])
// The trail ("SpriteTrail" on her entity, scale 1, length 1) is her
// damageTrail: it runs while she walks (started at once when she walks at the
// change) and stops when she stops or hides. The drips stop when she is
// stopped (her stopBloodDrip, set here) and come back at her next start, when
// her health object's start reports a count that calls for them.
// dripBlood (field routine): one "Sprite" particle at her position, sheet
// "Rezuze", animation "bloodDrip", scale 1, duration scale 10.
//
// Float and landing. doFloat(h) (nothing while floating) writes the leap
// heights (the `height` element's `offset` of "TU_leapGhost" (0, h, -5),
// "TU_floatGhost" (0, h + 3, -5), "TU_floatGhost2" (0, h, -5)), stops the
// hero, hands her look to the ghost (her alpha 0; the ghost plays
// "mf_state_twinkletoes" + W/E from "Rezuze", looping) and plays "TU_leap" on
// the thread "TU_leap" (TravellerRezuze::leapThread, shared with her song-mode
// side; this object adds its command "TU_height" at every use); when the leap has played the ghost floats
// ("TU_floatGhost" and "TU_floatGhost2" in turn). stopFloat() (nothing unless
// floating) plays "mf_state_falling" + d once on the ghost and "TU_fall",
// followed by the landing for the last leap height:
//   h > 80        "mf_fallingtoonground", "mf_ongroundtositonground",
//                 "KN<d>kneeltostand", "mf_standingWoozy", and with chance
//                 1/9 (a real in [1, 10] of 2 or less) "mf_standingVomitBlood"
//   40 < h <= 80  the first three, and with chance 1/9 "mf_standingDustOff"
//   h <= 40       "mf_fallingtokneeling", "KN<d>kneeltostand"
// (each + d but the KN ones, d = "W" when her direction holds a W, else "E"),
// steps "TU_landGhost1" on, each link rewritten by every landing, then
// "TU_landDeadHack". isFloating is false at once; when the leap thread has
// played everything the ghost's alpha is 0, hers 1, the flower ends and the
// hero is started again.
//
// Sick fit (the hero's field routine onWoozyOrVomit, installed here; kind
// "woozy", "vomit" or none; another kind is a GameError naming it): nothing
// unless she has control; otherwise control and idles stop at once, and the
// fit plays when she stands (at once, or at her first report of speed 0): on
// her animation thread "TU_woozy" or "TU_vomit" + W/E (no kind: woozy when a
// real in [0, 1) is above 0.5). When it has played, control and idles return.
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
// chargedSwordGlow(left): the ghost shows "chargingTglow" at alpha 1, scale
// (-1, 1, 1) and follow offset (3, 5, 1) when left, else (1, 1, 1) and (0, 0, 1),
// and an "Explosion" (speed 0.4, not half) starts at the ghost's position plus
// (-5, 50) when left, else (7, 45). The caller hides the glow again.
//
// petDog(thought): her default idle stops turning, she faces "SW" (a W in her
// direction) or "SE" and plays "TU_pet" + that on her animation thread. With
// a thought, control is taken until the pet has played; then control returns
// and the thought's story starts through the ThoughtStories service (its end
// raises her onDogThoughtsStoryDone once), and onDogThoughtsStoryStart is
// raised. Last her walk is cancelled and onPetDog raised.
//
// One object per scene and hero (TravellerRezuze_Effects::of), made after the
// hero; its emitters are made at construction and kept for the scene.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/hero/TravellerRezuze.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Emitter;
class RezuzeHealth;
class Runtime;

// The story start that a thought of the dog needs: the story starter with no
// talker, the hero's camera, the hero and the facing "N", started at once,
// with no delay after its end. `done` runs once when the story has ended.
class ThoughtStories {
public:
    virtual ~ThoughtStories() = default;
    virtual void startThought(const std::string& dialogId, zorv::Fn<void()> done) = 0;
};

class TravellerRezuze_Effects {
public:
    static constexpr const char* kPackage = "TravellerRezuze_Effects";
    static constexpr const char* kGhost = TravellerRezuze::kGhost;
    static constexpr const char* kLeapThread = TravellerRezuze::kLeapThread;
    static constexpr const char* kSheet = "Rezuze";
    static constexpr double kFlowerTime = 25;
    static constexpr double kMushroomTime = 68;
    static constexpr double kLoopDelay = 2;
    static constexpr double kDripMin = 5, kDripMax = 25;
    static constexpr double kDefaultLeap = 500;
    static constexpr double kHardAbove = 80, kMediumAbove = 40;
    static constexpr const char* kMushroomStart = "QOV/mushroom/mushroomStart";
    static constexpr const char* kMushroomLoop = "QOV/mushroom/mushroomLoop";
    static constexpr const char* kMushroomStop = "QOV/mushroom/mushroomStop";

    static std::shared_ptr<TravellerRezuze_Effects> of(Runtime& runtime, TravellerRezuze& hero);

    TravellerRezuze_Effects(Runtime& runtime, TravellerRezuze& hero);
    ~TravellerRezuze_Effects();
    TravellerRezuze_Effects(const TravellerRezuze_Effects&) = delete;
    TravellerRezuze_Effects& operator=(const TravellerRezuze_Effects&) = delete;

    // ---- field routines (replaceable; call them as effects.dripBlood())
    zorv::Replaceable<void(int)> onHealthChanged;
    zorv::Replaceable<void()> dripBlood;

    void doFloat(double height = kDefaultLeap);
    void stopFloat();
    void eatFlower();
    void stopFlower();
    void eatMushroom();
    void stopMushroom();
    void chargedSwordGlow(bool left = false);
    void petDog(const std::optional<std::string>& thought = std::nullopt);

    // The story service of the dog's thoughts (nullptr: a thought is a GameError).
    void setThoughtStories(ThoughtStories* stories) { stories_ = stories; }

    // ---- reading the effects
    const std::optional<int>& mushroomLoop() const { return loop_; }
    const std::shared_ptr<Emitter>& flowerTrail() const { return flowerTrail_; }
    const std::shared_ptr<Emitter>& mushroomDots() const { return mushroomDots_; }
    bool bloodDripping() const;
    // The ghost animations of the last landing's steps, in order.
    const std::vector<std::string>& landingSteps() const { return landing_; }
    // A sick fit asked for while she walked, waiting for her to stand.
    bool fitWaiting() const { return fitWaiting_; }
    // The last glow's explosion (null before the first glow).
    const std::shared_ptr<Emitter>& glowExplosion() const { return glow_; }

private:
    void applyHealthLook(int health);
    void drip();
    void sickFit(const std::optional<std::string>& kind);
    void playFit();
    void fitSpeed(double speed);
    void actionEnded(const std::string& action);
    void startLoop();
    zorv::Entity& ghost() const;
    zorv::CutsceneThread& leapThread();
    void setHeight(const std::string& action, const zorv::Vector3& offset);
    std::string sideOfHer() const;  // "W" or "E"

    Runtime& runtime_;
    TravellerRezuze& hero_;
    std::shared_ptr<RezuzeHealth> health_;
    zorv::CutsceneThread* animThread_;
    std::string animThreadName_;
    std::shared_ptr<Emitter> flowerTrail_, mushroomDots_, glow_;
    std::optional<int> loop_;
    std::vector<std::string> landing_;
    std::optional<std::string> fitKind_;
    std::string fitAction_, petAction_;
    bool fitWaiting_ = false;
    bool petTakesControl_ = false;
    std::optional<std::string> thought_;
    ThoughtStories* stories_ = nullptr;

    zorv::Fn<void()> flowerTimer_, mushroomTimer_, loopTimer_, dripTimer_, unhookFitSpeed_, stopDrip_;
    zorv::Fn<void(int)> healthListener_;
    zorv::Fn<void(double)> fitSpeed_;
    zorv::Fn<void(std::optional<std::string>)> fitRoutine_;
    zorv::Fn<void(const std::string&)> actionEnd_;
    // Last: every routine handed out does nothing once this object is gone.
    zorv::Lifeline lifeline_;
};

}  // namespace lyrecast
