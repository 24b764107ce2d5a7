/*
 * Steers one named camera entity and, in the maul version, switches it between a close-up and a
 * neutral view. start() attaches the camera to its focus entity, and setMauling() then sets the
 * shake directly while zoom and focus run as scene actions on two separate threads, so both can
 * play together.
 */
#include "game/combat/BattleCamera.h"

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Scene.h"
#include "game/runtime/Runtime.h"

namespace lyrecast::battlecamera {

BattleCamera::BattleCamera(Runtime& runtime, std::string entity, Options options)
    : runtime_(runtime), entity_(std::move(entity)), options_(options) {
    camera();  // GameError naming a missing or wrong entity
    if (options_.maul) {
        runtime_.scene().cutscenes().createThread("CameraMove");
        runtime_.scene().cutscenes().createThread("CameraZoom");
    }
}

// The entity is looked up on each use, so no reference to it is held between calls.
zorv::Camera& BattleCamera::camera() const { return runtime_.scene().getAs<zorv::Camera>(entity_); }

void BattleCamera::start() {
    active = true;
    zorv::Camera& cam = camera();
    if (options_.maul) cam.start();
    cam.setFollow("CameraFocus");
    cam.setFollowForward(false);
    cam.setBandSpeed(4);
    cam.setBandTautLength(0);
    if (options_.maul) cam.stopUserControl();
    cam.startRubberband();
    if (options_.maul) cam.setCurrentCamera();
}

// The flag filters repeats, which would otherwise restart both moves. As it begins false, a first
// setMauling(false) does nothing.
void BattleCamera::setMauling(bool mauling) {
    if (!options_.maul || mauling == isMauling) return;
    isMauling = mauling;
    zorv::Camera& cam = camera();
    if (mauling) {
        cam.setShakeSpeed(8);
        cam.setShakeRange(2);
        zoomTo(8, 0.2);
        focusTo("MaulPosition", 0.2);
    } else {
        cam.setShakeSpeed(0.3);
        zoomTo(4, 0.4);
        focusTo("NeutralCamera", 0.2);
    }
}

// The new values go into the shared action before it is played. A zoom of 8 becomes the vector (8,
// 8, 1), leaving the third component at 1.
void BattleCamera::zoomTo(double zoom, double seconds) {
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    zorv::Value& z = zorv::actionElement(cutscenes.action("CameraZoom"), "z").params;
    z.set("zoom", zorv::vectorValue({zoom, zoom, 1}));
    zorv::actionElement(cutscenes.action("CameraZoom"), "z").duration = seconds;
    cutscenes.createThread("CameraZoom").setCurrent("CameraZoom");
}

// The named position is read once, at the call, and written into the action as a fixed
// destination.
void BattleCamera::focusTo(const std::string& position, double seconds) {
    zorv::CutsceneManager& cutscenes = runtime_.scene().cutscenes();
    zorv::ActionElementData& m = zorv::actionElement(cutscenes.action("CameraFocusMove"), "m");
    m.params.set("destination", zorv::vectorValue(runtime_.scene().position(position)));
    m.duration = seconds;
    cutscenes.createThread("CameraMove").setCurrent("CameraFocusMove");
}

}  // namespace lyrecast::battlecamera
