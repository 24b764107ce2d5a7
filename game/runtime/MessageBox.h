// The modal question box: a backdrop that swallows touches, a panel with a
// text and two buttons (Yes on the right, No on the left), faded in and out
// as one page ("MessageBox_Parent") with the "Fade" page transition on the
// box's thread "messageBoxThread". Its entities come with the package
// "MessageBox"; the button labels are the locale strings "PROMPT_YES" and
// "PROMPT_NO", read when the box is built.
//
// start() opens the box: places the backdrop halves and the panel, makes the
// backdrop block input, shows the text and the two buttons (the middle button
// gets no text and alpha 0), listens to the Esc key and fades the box in,
// raising onFadedIn when the fade has played out. close() stops listening,
// lets input through again, clears `active`, calls dismissCallback and fades
// the box out, raising onFadedOut at the end. A release on Yes, while the box
// is open, closes it and then calls yesCallback; on No (and selectNo, and the
// Esc key unless overrideESCHandler is set) it only closes it, so
// dismissCallback always runs first. The button and backdrop touch slots are
// set only while the box is open, so a closed box takes no touch from the
// scene below it.
#pragma once

#include <memory>
#include <string>

#include "engine/Callback.h"
#include "game/runtime/SceneHelpers.h"

namespace zorv {
class CutsceneThread;
class Entity;
}  // namespace zorv

namespace lyrecast {

class Runtime;

inline constexpr const char* kMessageBoxPackage = "MessageBox";
inline constexpr double kMessageBoxDepth = -139;

class MessageBox {
public:
    explicit MessageBox(Runtime& rt);
    ~MessageBox();
    MessageBox(const MessageBox&) = delete;
    MessageBox& operator=(const MessageBox&) = delete;

    void start();
    void close();
    void selectNo();

    bool active = false;
    std::string text;
    std::string yesText, noText;
    zorv::Fn<void()> yesCallback;
    zorv::Fn<void()> dismissCallback;
    std::string orientation = "h";  // "h" or "H": the landscape box
    bool overrideESCHandler = false;
    zorv::Slot<void()> onFadedIn, onFadedOut;

    zorv::CutsceneThread& thread() const { return *thread_; }

private:
    void fade(bool in);
    void setTouchSlots(bool open);

    Runtime& rt_;
    zorv::CutsceneThread* thread_;
    zorv::Fn<void(const std::string&)> escListener_;
    bool listeningEsc_ = false;
    zorv::Lifeline lifeline_;  // declared last, so its routines end first
};

// Stretches a full-screen quad far beyond every edge of the UI frame (height
// H, width W) so that a fade covers letterboxing too: first corner
// (2 * convertY(-2H), convertX(4W + 1), z), second corner
// (convertY(4H + 1), 2 * convertX(-2W), z), z the quad's own depth. Nothing for
// a missing quad.
void adjustQuadToFillscreen(zorv::Entity* quad, const ScreenInfo& screen);

}  // namespace lyrecast
