/*
 * Ties the lake glow's fade and scale to the moon's distance and passes on the engine's
 * "moonClose" report while started.
 */
#include "scenes/lakecrosspedestal/MoonGlow.h"

#include <string>

#include "engine/Entity.h"

namespace lyrecast {

MoonGlow::MoonGlow(zorv::Entity& entity, zorv::Entity& moon) : entity_(entity), moon_(moon) {}

void MoonGlow::start() {
    entity_.setFadeNearAlphas(0.8, 0.1);
    entity_.setFadeNearDistances(40, 150);
    entity_.setNearScales({1.1, 0.1, 1}, {0.8, 0.1, 1});
    entity_.setNearScaleDistances(20, 100);
    entity_.setNearEntity(moon_.name());
    // Bound through the lifeline because the handler captures this and the entity may outlive the
    // glow.
    entity_.onInRange = lifeline_.bind<void(const std::string&, const zorv::Vector3&)>(
        [this](const std::string& range, const zorv::Vector3&) {
            if (range == kRange) onMoonClose();
        });
}

void MoonGlow::stop() {
    entity_.onInRange = {};
    entity_.setNearEntity("");
}

zorv::Vector3 MoonGlow::getPosition() const { return entity_.getPosition(); }

}  // namespace lyrecast
