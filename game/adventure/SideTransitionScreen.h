// The interlude between chapters: a vinyl record turning from one side to the
// other, with a label naming the side, the game's logo and optionally a story.
//
// Its owner advances it one stage at a time with step(), usually on timers
// matched to the music. Forward stages: 2 label in (flip only), 3 the flip
// (flip only), 4 label in (flip only), 5 logo in, 6 the story (story only;
// its end runs stage 7 by itself, then onStoryDone), 7 the record out, then
// onDone. Reverse stages (start(true)): -1 record in, -2 the flip (flip only),
// -3 label in (flip only), -4 everything out, -5 onDone. A stage that does
// not apply is skipped within the same step; a step after the last stage of
// its direction does nothing.
//
// Scene entities "STScreen_sideDisplay", "STScreen_sideDisplayContainer" and
// "STScreen_Logo"; actions "STScreen_recordIn", "_recordOut", "_flipIn",
// "_flipOut", "_displayContainerIn", "_displayContainerOut", "_displayIn",
// "_displayOut", "_logoIn", "_logoOut" (package "SideTransitionScreen"),
// played on the thread "STScreen". Labels: the locale strings "SIDE_A" and
// "SIDE_B".
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/Callback.h"
#include "game/runtime/StoryOverlay.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class GameRegistry;
class Runtime;

class SideTransitionScreen {
public:
    static constexpr const char* kPackage = "SideTransitionScreen";
    static constexpr const char* kThread = "STScreen";
    static constexpr const char* kSheet = "Estate";

    // The side is "A" or "B" (anything else is a GameError); the story maker
    // is needed only with a dialog.
    SideTransitionScreen(Runtime& runtime, std::string side, std::optional<std::string> dialog, zorv::Entity& record,
                         bool background, bool flip, bool fadeLogo = false, StoryMaker makeStory = {});
    ~SideTransitionScreen();
    SideTransitionScreen(const SideTransitionScreen&) = delete;
    SideTransitionScreen& operator=(const SideTransitionScreen&) = delete;

    void start(bool reverse = false);
    void step();
    void stop() {}

    int stage() const { return stage_; }
    bool reverse() const { return reverse_; }
    const std::string& otherSide() const { return otherSide_; }
    const std::shared_ptr<StoryOverlay>& story() const { return story_; }

    zorv::Slot<void()> onStoryDone;
    zorv::Slot<void()> onDone;

private:
    // Runs the stage; false when it does not apply (skipped).
    bool runStage(int stage);
    void doFlip();
    std::string labelOf(const std::string& side) const;

    Runtime& runtime_;
    std::string side_;
    std::optional<std::string> dialog_;
    zorv::Entity& record_;
    bool flip_, fadeLogo_;
    StoryMaker makeStory_;
    std::shared_ptr<StoryOverlay> story_;
    zorv::CutsceneThread* thread_;
    zorv::Entity* label_;
    zorv::Entity* container_;
    zorv::Entity* logo_;
    int stage_ = 1;
    bool reverse_ = false;
    std::string otherSide_;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Registers "SideTransitionScreen" (std::string side, std::optional<std::string>
// dialog, Entity* record, bool background, bool flip, bool fade logo, StoryMaker).
void registerSideTransitionScreen(GameRegistry& registry);

}  // namespace lyrecast
