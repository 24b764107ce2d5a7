/*
 * Places the two letterbox bars for a level. A mode name becomes a level, the level becomes one
 * destination per bar, and setLevel writes both into the scene's move actions, then either jumps
 * the bars there or plays the actions on the thread.
 */
#include "game/runtime/CropBars.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {
constexpr const char* kTop = "CropBars_bar1";
constexpr const char* kBottom = "CropBars_bar2";
constexpr const char* kMoveTop = "CropBars_MoveTop";
constexpr const char* kMoveBottom = "CropBars_MoveBottom";
}  // namespace

CropBars::CropBars(Runtime& rt, CropMode initialMode, zorv::CutsceneThread* thread)
    : rt_(rt), thread_(thread), jumpNext_(!std::holds_alternative<std::monostate>(initialMode)) {
    // The package is loaded before setMode below, because setLevel looks up its bars and actions
    // by name.
    rt_.loadPackage(kCropBarsPackage);
    if (!thread_) thread_ = &rt_.scene().cutscenes().createThread("CropBars");
    // A number is no mode name, so it gives level -1 like any other.
    const auto* mode = std::get_if<std::string>(&initialMode);
    setMode(mode ? *mode : std::string());
}

double CropBars::levelOfMode(const std::string& mode) {
    if (mode == "Rezuze" || mode == "Camera") return 0.4;
    if (mode == "RezuzeCamera") return 1.0;
    return -1;
}

// With a width of 1000 and no adjustment, level 0.4 gives v = 40 and x = -960, while level -1
// gives v = -100 and x = -1100, further out.
zorv::Vector3 CropBars::topDestination(double level) const {
    const zorv::Platform& p = rt_.engine().platform();
    const double w = p.screenWidth(), a = p.widthAdjust();
    const double v = level * kCropBarsMaxLevel * w;
    return {v - (w + a), 0, rt_.scene().get(kTop).getPosition().z};
}

zorv::Vector3 CropBars::bottomDestination(double level) const {
    const zorv::Platform& p = rt_.engine().platform();
    const double w = p.screenWidth(), a = p.widthAdjust();
    const double v = level * kCropBarsMaxLevel * w;
    return {(w + a) - v, 0, rt_.scene().get(kTop).getPosition().z};
}

void CropBars::setLevel(double level) {
    const zorv::Vector3 top = topDestination(level), bottom = bottomDestination(level);
    zorv::CutsceneManager& cm = rt_.scene().cutscenes();
    zorv::actionElement(cm.action(kMoveTop), "move").params.set("destination", zorv::vectorValue(top));
    zorv::actionElement(cm.action(kMoveBottom), "move").params.set("destination", zorv::vectorValue(bottom));
    level_ = level;
    // The flag is spent on the first placement, whatever its level. The actions are not played
    // then, though their destinations are already written.
    if (jumpNext_) {
        jumpNext_ = false;
        rt_.scene().get(kTop).setPosition(top);
        rt_.scene().get(kBottom).setPosition(bottom);
        return;
    }
    // Both destinations must be stored by now, as these actions carry the bars to them.
    thread_->setCurrent(kMoveTop);
    thread_->addCurrent(kMoveBottom);
}

std::shared_ptr<CropBars> loadCropBars(Runtime& rt, CropMode initialMode, zorv::CutsceneThread* thread) {
    return rt.loadObject<CropBars>(kCropBarsPackage, std::move(initialMode), thread);
}

}  // namespace lyrecast
