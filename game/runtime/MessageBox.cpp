/*
 * Runs a yes/no box whose entities are loaded once and then shown and hidden by page transitions.
 * Opening fills in the texts, sets the touch and Esc listeners and fades in; each way of answering
 * goes through close, which undoes the listeners before fading out. The active flag makes late
 * answers do nothing. Callbacks are bound to the box's lifeline, and the fade events come from the
 * thread's onDead.
 */
#include "game/runtime/MessageBox.h"

#include "engine/Cutscene.h"
#include "engine/Engine.h"
#include "engine/Entity.h"
#include "engine/Input.h"
#include "engine/Platform.h"
#include "engine/Scene.h"
#include "engine/Text.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/Runtime.h"

namespace lyrecast {

namespace {
constexpr const char* kParent = "MessageBox_Parent";
constexpr const char* kBgTop = "MessageBox_BG_Top";
constexpr const char* kBgBottom = "MessageBox_BG_Bottom";
constexpr const char* kDialog = "MessageBox_Dialog";
constexpr const char* kDialogBg = "MessageBox_DialogBG";
constexpr const char* kYes = "MessageBox_Button_Right";
constexpr const char* kNo = "MessageBox_Button_Left";
constexpr const char* kMiddle = "MessageBox_Button_Middle";
}  // namespace

MessageBox::MessageBox(Runtime& rt) : rt_(rt) {
    rt_.loadPackage(kMessageBoxPackage);
    rt_.loadPackage(kPageTransitionsPackage);
    // Every entity the box works with must be there.
    for (const char* name : {kParent, kBgTop, kBgBottom, kDialog, kDialogBg, kYes, kNo, kMiddle}) rt_.scene().get(name);
    yesText = rt_.engine().locale().getString("PROMPT_YES");
    noText = rt_.engine().locale().getString("PROMPT_NO");
    thread_ = &rt_.scene().cutscenes().createThread("messageBoxThread");
    // Kept as a member because unhooking needs the same listener that was hooked.
    escListener_ = lifeline_.bind<void(const std::string&)>([this](const std::string& key) {
        if (key == "esc" && !overrideESCHandler) selectNo();
    });
}

MessageBox::~MessageBox() {
    // Needed when the box is destroyed while still open; after close the listener is already out
    // of the input slot.
    if (listeningEsc_) {
        zorv::InputDriver& input = rt_.engine().input();
        input.onKey = unhookFunction(input.onKey, escListener_);
    }
}

void MessageBox::setTouchSlots(bool open) {
    zorv::Scene& scene = rt_.scene();
    zorv::Entity& yes = scene.get(kYes);
    zorv::Entity& no = scene.get(kNo);
    if (!open) {
        yes.onClickUp = {};
        no.onClickUp = {};
        return;
    }
    yes.onClickUp = lifeline_.bind([this] {
        if (!active) return;
        // Closing comes first, so the box is inactive and dismissCallback has run before
        // yesCallback starts.
        close();
        if (yesCallback) yesCallback();
    });
    no.onClickUp = lifeline_.bind([this] {
        if (active) close();
    });
}

void MessageBox::start() {
    zorv::Scene& scene = rt_.scene();
    const ScreenInfo screen = ScreenInfo::of(rt_.engine().platform());
    const double z = kMessageBoxDepth;
    scene.get(kBgTop).setFollow(kParent, {0, 252, z});
    scene.get(kBgBottom).setFollow(kParent, {screen.uiHeight, 0, z});
    // The panel sits 2 units below the backdrop's depth value: -139 for the backdrop halves, -141
    // for the panel and its background.
    scene.get(kDialog).setFollow(kParent, {160, 240, z - 2});
    scene.get(kDialogBg).setFollow(kParent, {160, 240, z - 2});

    scene.get(kBgTop).setListenerIsBlocking(true);
    scene.get(kBgBottom).setListenerIsBlocking(true);

    scene.get(kDialog).setText(text);
    active = true;

    zorv::Entity& no = scene.get(kNo);
    zorv::Entity& yes = scene.get(kYes);
    zorv::Entity& middle = scene.get(kMiddle);
    no.setText(noText);
    yes.setText(yesText);
    no.setAlpha(1);
    yes.setAlpha(1);
    middle.setText("");
    middle.setAlpha(0);
    setTouchSlots(true);
    // Keeps a second start without a close from hooking the listener twice, since close unhooks it
    // once.
    if (!listeningEsc_) {
        zorv::InputDriver& input = rt_.engine().input();
        input.onKey = hookFunction(input.onKey, escListener_);
        listeningEsc_ = true;
    }
    fade(true);
}

void MessageBox::close() {
    if (listeningEsc_) {
        zorv::InputDriver& input = rt_.engine().input();
        input.onKey = unhookFunction(input.onKey, escListener_);
        listeningEsc_ = false;
    }
    zorv::Scene& scene = rt_.scene();
    scene.get(kBgTop).setListenerIsBlocking(false);
    scene.get(kBgBottom).setListenerIsBlocking(false);
    setTouchSlots(false);
    // Cleared before dismissCallback, so a selectNo called from there finds the box inactive and
    // does not close it again.
    active = false;
    if (dismissCallback) dismissCallback();
    fade(false);
}

void MessageBox::selectNo() {
    if (active) close();
}

// The empty page name marks the side with nothing to show: fading in goes from none to the parent,
// fading out from the parent to none.
void MessageBox::fade(bool in) {
    if (in)
        PageTransition(rt_, "", kParent, "Fade", thread_);
    else
        PageTransition(rt_, kParent, "", "Fade", thread_);
    zorv::CutsceneThread* t = thread_;
    // There is one onDead slot for both directions, so a close during the fade-in replaces its
    // handler, and onFadedOut is then raised without onFadedIn.
    thread_->onDead = lifeline_.bind([this, t, in] {
        t->onDead = {};
        safeCall(in ? onFadedIn : onFadedOut);
    });
}

// The axes are crossed: each corner's first coordinate comes from a height and its second from a
// width. With a height of 320 and a width of 480, the values converted are -640 and 1921 for the
// first corner, 1281 and -960 for the second; the results for -640 and -960 are then doubled.
void adjustQuadToFillscreen(zorv::Entity* quad, const ScreenInfo& screen) {
    if (!quad) return;
    const double h = screen.uiHeight, w = screen.uiWidth;
    const double z = quad->getPosition().z;
    quad->setVertex1({2 * convertY_fromTLtoTR(screen, -2 * h), convertX_fromTLtoTR(screen, 4 * w + 1), z});
    quad->setVertex2({convertY_fromTLtoTR(screen, 4 * h + 1), 2 * convertX_fromTLtoTR(screen, -2 * w), z});
}

}  // namespace lyrecast
