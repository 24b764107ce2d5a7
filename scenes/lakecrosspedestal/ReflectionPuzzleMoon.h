// The moon's image in the lake ("MoonReflection"): it handles the entity's
// four touch events itself (no states). selectable (false at first) lets a
// touch select it in song mode: selected, spotlight 2 shown while
// useSpotlight, "QOV/miracles/sunSelected"; the lift deselects it (the
// spotlight hidden, with its sound unless asked not to). A multi-finger
// touch sets multiTouching and its lift clears it. Each handler then raises
// the reflection's own slot of the same name.
#pragma once

#include <memory>

#include "engine/Callback.h"
#include "engine/Math.h"

namespace zorv {
class Entity;
}

namespace lyrecast {

class LyrecastMode;
class Runtime;
class Spotlight;

class ReflectionPuzzleMoon {
public:
    ReflectionPuzzleMoon(Runtime& runtime, zorv::Entity& entity, Spotlight* spotlight,
                         std::shared_ptr<LyrecastMode> mode);
    ReflectionPuzzleMoon(const ReflectionPuzzleMoon&) = delete;
    ReflectionPuzzleMoon& operator=(const ReflectionPuzzleMoon&) = delete;

    void start();
    void stop();
    void select();
    void deselect(bool useSound = true);
    zorv::Vector3 getPosition() const;
    zorv::Entity& getEntity() const { return entity_; }

    bool selectable = false;
    bool multiTouching = false;
    bool selected = false;
    bool useSpotlight = true;

    zorv::Slot<void()> onClick, onClickUp;
    zorv::Slot<void(int)> onMultiTouch, onMultiTouchUp;

private:
    Runtime& runtime_;
    zorv::Entity& entity_;
    Spotlight* spotlight_;
    std::shared_ptr<LyrecastMode> mode_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
