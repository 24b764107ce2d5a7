// The beam of light between the moon and its reflection ("MoonLine3"), built
// hidden. fadeIn (only while hiding) plays "fadeInMoonLine" on its own thread
// (named after the entity, the entity its subject) and starts the entity's
// pulse once that has played out; fadeOut (only while shown) stops the
// pulse, plays "fadeOutMoonLine" and drops the end hook.
#pragma once

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

class MoonLine {
public:
    static constexpr const char* kFadeIn = "fadeInMoonLine";
    static constexpr const char* kFadeOut = "fadeOutMoonLine";

    MoonLine(Runtime& runtime, zorv::Entity& entity);
    MoonLine(const MoonLine&) = delete;
    MoonLine& operator=(const MoonLine&) = delete;

    void fadeIn();
    void fadeOut();

    bool hiding = true;

private:
    zorv::Entity& entity_;
    zorv::CutsceneThread& thread_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

}  // namespace lyrecast
