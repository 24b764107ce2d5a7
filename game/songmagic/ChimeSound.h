// Wind chimes at a world position. Registered to a wind, they
// listen at the wind's `strong` (0.85) and at minus `strong` (the reversed
// wind counts its fall to -1 as a rise); while started, a rise rings them
// ("QOV/chimes/chime1" at their position, at their volume) and floats a hero
// who is under the flower's effect (makeRezuzeFloat: doFloat at the height
// table's maxHeight); a fall lands a floating hero (makeRezuzeStopFloating)
// and silences a ringing chime. Started, they also take the hero's flower from
// the bag (its onUseItem): she eats it, and floats at once when the wind
// already blows at least at `strong`. The two float routines are replaceable
// fields, so a scene can steer the float across its gap.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "engine/Math.h"
#include "game/songmagic/WindManager.h"

namespace lyrecast {

class GameRegistry;
class Inventory;
class Runtime;
class TravellerRezuze;

// The chimes' height table: only maxHeight, the height the hero floats to.
struct ChimeHeightInfo {
    double maxHeight = 150;
};

class ChimeSound {
public:
    static constexpr const char* kPackage = "ChimeSound";
    static constexpr const char* kChime = "QOV/chimes/chime1";
    static constexpr const char* kFlower = "flowerItem";

    using HeightInfo = ChimeHeightInfo;

    ChimeSound(Runtime& runtime, TravellerRezuze& hero, const zorv::Vector3& position, HeightInfo heightInfo = {},
               double volume = 1);
    ~ChimeSound();
    ChimeSound(const ChimeSound&) = delete;
    ChimeSound& operator=(const ChimeSound&) = delete;

    void start();
    void stop();
    void registerToWind(const std::shared_ptr<WindManager>& wind);
    void unregisterToWind();
    void ringChimes();

    // The bag's item use (hooked on the hero's bag's onUseItem while started).
    void useItem(const std::string& item);

    // Replaceable (call them as chimes.makeRezuzeFloat()).
    zorv::Replaceable<void()> makeRezuzeFloat;
    zorv::Replaceable<void()> makeRezuzeStopFloating;

    const zorv::Vector3 position;
    const HeightInfo heightInfo;
    const double volume;
    bool isActive = false;
    std::shared_ptr<WindManager> wind() const { return wind_.lock(); }
    std::optional<int> chimeHandle() const { return chime_; }
    // The bag whose item uses the chimes hear (nullptr while stopped or without a bag).
    Inventory* bag() const { return bag_; }

private:
    void heavyWind(bool falling);
    void stopChime();

    Runtime& runtime_;
    TravellerRezuze& hero_;
    std::weak_ptr<WindManager> wind_;
    std::optional<int> chime_;
    Inventory* bag_ = nullptr;
    WindManager::Listener heavy_, mirrored_;
    zorv::Fn<void(const std::string&)> itemUsed_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "ChimeSound" (TravellerRezuze* hero, zorv::Vector3 position,
// ChimeSound::HeightInfo heightInfo, double volume).
void registerChimeSound(GameRegistry& registry);

}  // namespace lyrecast
