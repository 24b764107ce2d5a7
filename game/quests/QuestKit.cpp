/*
 * Keeps existing save fields and earlier slot claims intact, and wraps the runtime's timer and
 * achievements for the quests.
 */
#include "game/quests/QuestKit.h"

#include <cmath>

#include "game/runtime/ProgressAchievements.h"
#include "game/runtime/Timer.h"

namespace lyrecast {

void giveDefaults(const zorv::Value& data, std::initializer_list<QuestDefault> defaults) {
    for (const auto& d : defaults)
        if (data.get(d.field).isNil()) data.set(d.field, d.value);
}

bool claim(SetupSlots& slots, const std::string& slot, zorv::Fn<void()> routine) {
    auto it = slots.find(slot);
    // A name stored with an empty routine does not block the claim; it is overwritten.
    if (it != slots.end() && it->second) return false;
    slots[slot] = std::move(routine);
    return true;
}

void nextFrame(QuestManager& manager, zorv::Fn<void()> routine) {
    manager.runtime().timer().setTimeout(routine, 0);
}

void unlockProgress(QuestManager& manager, const std::string& id) {
    ProgressAchievements::of(manager.runtime())->unlock(id);
}

int intField(const zorv::Value& data, const std::string& field) {
    // Rounds to the nearest whole number instead of cutting off, so 2.6 gives 3.
    return static_cast<int>(std::lround(data.get(field).numberOr(0)));
}

}  // namespace lyrecast
