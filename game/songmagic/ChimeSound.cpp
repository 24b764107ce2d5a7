/*
 * Turns wind crossings and flower use into chime sounds and hero floating. Two listeners on one
 * wind both end in heavyWind, which acts only between start() and stop(), while useItem covers a
 * flower eaten after the wind has already risen. The chimes hold the wind weakly and keep at most
 * one playing chime handle.
 */
#include "game/songmagic/ChimeSound.h"

#include <cmath>
#include <memory>

#include "engine/Audio.h"
#include "engine/Errors.h"
#include "game/hero/TravellerRezuze.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Runtime.h"
#include "game/story/Inventory.h"

namespace lyrecast {

ChimeSound::ChimeSound(Runtime& runtime, TravellerRezuze& hero, const zorv::Vector3& where, HeightInfo heights,
                       double level)
    : position(where), heightInfo(heights), volume(level), runtime_(runtime), hero_(hero) {
    heavy_ = lifeline_.bind<void(bool)>([this](bool falling) { heavyWind(falling); });
    // Negating the flag lets heavyWind treat both wind directions alike: a fall through -0.85
    // arrives as falling = true and is passed on as a rise.
    mirrored_ = lifeline_.bind<void(bool)>([this](bool falling) { heavyWind(!falling); });
    itemUsed_ = lifeline_.bind<void(const std::string&)>([this](const std::string& item) { useItem(item); });
    makeRezuzeFloat = lifeline_.bind<void()>(
        [this] { TravellerRezuze_Effects::of(runtime_, hero_)->doFloat(heightInfo.maxHeight); });
    makeRezuzeStopFloating = lifeline_.bind([this] { TravellerRezuze_Effects::of(runtime_, hero_)->stopFloat(); });
}

// The bag may already be gone with the scene: the chimes leave its slot alone.
ChimeSound::~ChimeSound() { unregisterToWind(); }

// A second start() returns before hooking again, so one item use is not handled twice. It does not
// register to a wind, so after a stop() registerToWind must be called again.
void ChimeSound::start() {
    isActive = true;
    if (bag_) return;
    bag_ = dynamic_cast<Inventory*>(hero_.inventory);
    hookFunction(bag_, &Inventory::onUseItem, itemUsed_);
}

void ChimeSound::stop() {
    unhookFunction(bag_, &Inventory::onUseItem, itemUsed_);
    bag_ = nullptr;
    unregisterToWind();
    stopChime();
    isActive = false;
}

void ChimeSound::registerToWind(const std::shared_ptr<WindManager>& wind) {
    // Dropping the former wind first keeps the chimes on one wind at a time; passing null
    // therefore just unregisters.
    unregisterToWind();
    if (!wind) return;
    wind->addListener(heavy_, wind->strong);
    wind->addListener(mirrored_, -wind->strong);
    wind_ = wind;
}

void ChimeSound::unregisterToWind() {
    const auto wind = wind_.lock();
    wind_.reset();
    if (!wind) return;
    wind->removeListener(heavy_);
    wind->removeListener(mirrored_);
}

void ChimeSound::ringChimes() {
    stopChime();
    zorv::AudioDriver& audio = runtime_.engine().audio();
    chime_ = audio.playEvent(kChime, position);
    audio.setVolume(*chime_, volume);
}

void ChimeSound::useItem(const std::string& item) {
    if (item != kFlower) return;
    TravellerRezuze_Effects::of(runtime_, hero_)->eatFlower();
    const auto wind = wind_.lock();
    if (!wind) return;
    const std::optional<double> intensity = wind->getIntensity();
    // The rise that would start the float has already passed, so the strength is tested here. The
    // absolute value covers both directions: -0.9 gives 0.9, which reaches 0.85. Without an
    // intensity nothing floats.
    if (intensity && std::fabs(*intensity) >= wind->strong) makeRezuzeFloat();
}

void ChimeSound::heavyWind(bool falling) {
    if (!isActive) return;
    if (!falling) {
        ringChimes();
        if (hero_.beingAffectedByFlower) makeRezuzeFloat();
        return;
    }
    if (hero_.isFloating) makeRezuzeStopFloating();
    stopChime();
}

void ChimeSound::stopChime() {
    if (chime_) runtime_.engine().audio().stopEvent(*chime_);
    chime_.reset();
}

void registerChimeSound(GameRegistry& registry) {
    registry.addPackage<ChimeSound, TravellerRezuze*, zorv::Vector3, ChimeSound::HeightInfo, double>(
        ChimeSound::kPackage,
        [](Runtime& rt, TravellerRezuze* hero, zorv::Vector3 position, ChimeSound::HeightInfo heights, double volume) {
            zorv::check(hero != nullptr, "ChimeSound needs the hero");
            return std::make_shared<ChimeSound>(rt, *hero, position, heights, volume);
        });
}

}  // namespace lyrecast
