// The one shared caption of a scene for hints: the entity "TutorialText_text"
// with its thread "TutorialText_thread", faded in at a position or above a
// path node and faded out on request. A fadeIn while a caption shows fades
// the old one out first.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "engine/Callback.h"

#include "engine/Math.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class TutorialText {
public:
    static constexpr const char* kPackage = "TutorialText";
    static constexpr const char* kEntity = "TutorialText_text";
    static constexpr const char* kThread = "TutorialText_thread";
    static constexpr const char* kInAction = "TutorialText_textIn";
    static constexpr const char* kOutAction = "TutorialText_textOut";
    static constexpr double kDefaultDuration = 2;
    static constexpr double kNodeRaise = 5;

    using Position = std::variant<zorv::Vector3, int>;  // a point or a node

    // The scene (or the package) must hold the entity: a GameError naming it otherwise.
    explicit TutorialText(Runtime& runtime);
    TutorialText(const TutorialText&) = delete;
    TutorialText& operator=(const TutorialText&) = delete;

    void start() {}
    void stop() {}
    void fadeIn(const std::string& text, const Position& position, const std::string& anchor = "",
                std::optional<double> duration = std::nullopt);
    void fadeOut();
    void setAnchor(const zorv::Vector3& anchor);

    zorv::Entity& text() const { return *text_; }
    zorv::CutsceneThread& thread() const { return *thread_; }

private:
    void show(const std::string& text, const Position& position, const std::string& anchor, double duration);

    Runtime& runtime_;
    zorv::Entity* text_;
    zorv::CutsceneThread* thread_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "TutorialText" (no arguments); made with setupObject.
void registerTutorialText(GameRegistry& registry);

}  // namespace lyrecast
