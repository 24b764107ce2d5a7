// The protocol of the hero's idle controllers.
//
// While the hero stands, one idle controller decides what she does. The hero
// (TravellerRezuze) calls these operations on her current controller:
//   start(thread)        idles start or the controller is installed; the thread
//                        is her animation thread "TU_animThread"
//   stop()               idles stop or another controller replaces it: end
//                        everything started (timers, thread routines)
//   onGo(), onStopped()  she started to move / she stopped
//   requestInterrupt(cb) before a walk that starts while she stands: call cb
//                        once she may walk (at once, or after an animation
//                        that brings her back on her feet); exactly once
//   onClick(), onClickUp()  a press on her and its release while she stands
//   look(direction)      the camera left her range on that side ("left"/"right")
//   stopLook()           the camera came back
//   doAction()           a walk request named the node she stands on
// Every operation but start, stop and requestInterrupt does nothing unless a
// controller overrides it.
//
// The default controller is made by the hero at construction through the
// package "TravellerRezuze_IdleController", whose constructor is registered as
//   registry.addPackage<IdleController, TravellerRezuze*>(
//       "TravellerRezuze_IdleController", [](Runtime& rt, TravellerRezuze* hero) {...});
// (the hero passes herself; her entity and her thread come from getEntity()
// and getThread()). Custom controllers are installed with setCustomIdle.
#pragma once

#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
}

namespace lyrecast {

class IdleController {
public:
    virtual ~IdleController() = default;

    virtual void start(zorv::CutsceneThread& thread) = 0;
    virtual void stop() = 0;
    virtual void requestInterrupt(const zorv::Fn<void()>& callback) = 0;

    virtual void onGo() {}
    virtual void onStopped() {}
    virtual void onClick() {}
    virtual void onClickUp() {}
    virtual void look(const std::string& /*direction*/) {}
    virtual void stopLook() {}
    virtual void doAction() {}
};

}  // namespace lyrecast
