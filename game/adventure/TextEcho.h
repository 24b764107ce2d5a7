// Texts in the world: an echo shown when the hero first reaches a node.
//
// A TextEcho plays "TextEcho_ShowAndHide" on its thread "TextEcho_" + the
// text entity's name (whose default subject is the text) the first time the
// hero reaches the trigger node, with an optional sound. Show modes:
//   0  once per scene visit   (no flag)
//   1  once per launch        flag in the scene's volatile branch
//   2  once for ever          flag among the scene's saved keys
// The flag key is "TextEcho_shown" + the text entity's name.
#pragma once

#include <optional>
#include <string>

#include "engine/Callback.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;
class TravellerRezuze;

class TextEcho {
public:
    static constexpr const char* kPackage = "TextEcho";
    static constexpr const char* kAction = "TextEcho_ShowAndHide";
    static constexpr const char* kFlagPrefix = "TextEcho_shown";

    // A mode other than 0, 1 or 2 is a GameError naming the text.
    TextEcho(Runtime& runtime, zorv::Entity& text, TravellerRezuze& hero, int node, int mode = 0,
             std::optional<std::string> sound = std::nullopt);
    ~TextEcho();
    TextEcho(const TextEcho&) = delete;
    TextEcho& operator=(const TextEcho&) = delete;

    void start();

    bool isActive() const { return active_; }
    bool triggered() const { return triggered_; }
    const std::string& flagKey() const { return key_; }

private:
    void arrived(int node);
    bool flagSet() const;

    Runtime& runtime_;
    zorv::Entity& text_;
    TravellerRezuze& hero_;
    int node_;
    int mode_;
    std::optional<std::string> sound_;
    std::string key_;
    zorv::CutsceneThread* thread_;
    zorv::Fn<void(int, int)> listener_;
    bool active_ = false;
    bool triggered_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TextEcho" (Entity*, TravellerRezuze*, int node, int mode,
// std::optional<std::string> sound); the echo is made with setupObject.
void registerTextEcho(GameRegistry& registry);

}  // namespace lyrecast
