// Texts in the world: an inscription the hero reads by kneeling at its node.
//
// Arriving at the node gives her a CrossText_IdleController: a walk request
// that ends there (or a tap on the node she stands on) kneels her ("TU_kneel"
// + direction), zooms the camera in to level 3, stops it leading ahead and
// fades the text in ("CrossText_FadeIn"). A walk request while she kneels
// stands her up first ("TU_kneelToStand" + direction, zoom level 2, leading
// again), then walks; the text fades out ("CrossText_FadeOut") 2 seconds
// after she stands. A request while she is kneeling down or standing up is
// dropped. Arriving anywhere from the node gives her back the default idles.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/hero/IdleController.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravelCamera;
class TravellerRezuze;

class CrossText {
public:
    static constexpr const char* kPackage = "CrossText";

    // The camera may be null (no zoom then); the thread is the owner's.
    CrossText(Runtime& runtime, zorv::Entity& text, TravellerRezuze& hero, TravelCamera* camera,
              std::string direction, int node, zorv::CutsceneThread& thread);
    ~CrossText();
    CrossText(const CrossText&) = delete;
    CrossText& operator=(const CrossText&) = delete;

    void start();
    void show();
    void hide();
    // Hides the text after the delay (a later call replaces an earlier one).
    void hideAfter(double seconds);

    Runtime& runtime() const { return runtime_; }

private:
    void arrived(int node, int from);

    Runtime& runtime_;
    zorv::Entity& text_;
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    std::string direction_;
    int node_;
    zorv::CutsceneThread& thread_;
    zorv::Fn<void(int, int)> listener_;
    zorv::Fn<void()> hideLater_;
    bool hooked_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

class CrossText_IdleController : public IdleController {
public:
    static constexpr double kHideDelay = 2;

    CrossText_IdleController(TravellerRezuze& hero, TravelCamera* camera, CrossText& inscription,
                             std::string direction);
    ~CrossText_IdleController() override;

    void start(zorv::CutsceneThread& thread) override;
    void stop() override;
    void requestInterrupt(const zorv::Fn<void()>& callback) override;
    void onStopped() override;
    void doAction() override;

    // "stand", "kneeling", "kneel" or "standing".
    const std::string& state() const { return state_; }

private:
    TravellerRezuze& hero_;
    TravelCamera* camera_;
    CrossText& inscription_;
    std::string direction_;
    zorv::CutsceneThread* thread_ = nullptr;
    std::string state_ = "stand";
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "CrossText" (Entity*, TravellerRezuze*, TravelCamera*, std::string
// direction, int node, CutsceneThread*); made with setupObject.
void registerCrossText(GameRegistry& registry);

}  // namespace lyrecast
