#include "game/adventure/TextEcho.h"

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "game/hero/TravellerRezuze.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/Registry.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

TextEcho::TextEcho(Runtime& runtime, zorv::Entity& text, TravellerRezuze& hero, int node, int mode,
                   std::optional<std::string> sound)
    : runtime_(runtime),
      text_(text),
      hero_(hero),
      node_(node),
      mode_(mode),
      sound_(std::move(sound)),
      key_(std::string(kFlagPrefix) + text.name()) {
    if (mode < 0 || mode > 2)
        throw zorv::GameError("TextEcho '" + text.name() + "' of scene '" + runtime.scene().name() +
                              "': unknown show mode " + std::to_string(mode) + " (0, 1 or 2)");
    runtime.loadPackage(kPackage);
    thread_ = &runtime.scene().cutscenes().createThread("TextEcho_" + text.name(), text.name());
    listener_ = lifeline_.bind<void(int, int)>([this](int n, int) { arrived(n); });
}

TextEcho::~TextEcho() {
    if (active_) unhookFunction(&hero_, &TravellerRezuze::onNode, listener_);
}

bool TextEcho::flagSet() const {
    auto& p = runtime_.engine().persistence();
    if (mode_ == 1) return p.volatileScene().get(key_).truthy();
    if (mode_ == 2) return p.root().get(key_).truthy();
    return false;
}

void TextEcho::start() {
    if (active_ || flagSet()) return;
    hookFunction(&hero_, &TravellerRezuze::onNode, listener_);
    active_ = true;
}

void TextEcho::arrived(int node) {
    if (triggered_ || node != node_) return;
    triggered_ = true;
    thread_->setCurrent(kAction);
    auto& p = runtime_.engine().persistence();
    if (mode_ == 1) p.volatileScene().set(key_, true);
    if (mode_ == 2) p.root().set(key_, true);
    if (sound_) runtime_.engine().audio().playEvent(*sound_);
}

void registerTextEcho(GameRegistry& registry) {
    registry.addPackage<TextEcho, zorv::Entity*, TravellerRezuze*, int, int, std::optional<std::string>>(
        TextEcho::kPackage, [](Runtime& rt, zorv::Entity* text, TravellerRezuze* hero, int node, int mode,
                               std::optional<std::string> sound) {
            zorv::check(text && hero, "TextEcho needs its text entity and the hero");
            return std::make_shared<TextEcho>(rt, *text, *hero, node, mode, std::move(sound));
        });
}

}  // namespace lyrecast
