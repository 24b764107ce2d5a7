/*
 * Drives a message box and the page transitions through a small scene, with the engine's time
 * advanced by hand. The fixture writes and loads the scene, then gives the box and the sign
 * callbacks that append a word to one shared journal, so a test can compare which calls came and
 * in what order. A test opens the box, lets the fade finish, acts by tap, key or direct call, and
 * then reads the journal, the alphas and the positions. Opening adds "faded in" to the journal, so
 * tests that measure a later step clear it first.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/Input.h"
#include "game/runtime/MessageBox.h"
#include "game/runtime/PageTransitions.h"
#include "game/runtime/ScreenRig.h"

using namespace lyrecast;

namespace {

// A touchable sign under where the box opens.
const char* const kHall = R"({"entities": [
  {"name": "Sign", "kind": "sprite", "screenSpace": true, "position": [0, 100], "hitBox": [-50, -50, 100, 100]},
  {"name": "PageA", "kind": "sprite", "screenSpace": true, "alpha": 0},
  {"name": "PageB", "kind": "sprite", "screenSpace": true},
  {"name": "Bystander", "kind": "sprite", "screenSpace": true, "alpha": 0.5},
  {"name": "Cover", "kind": "quad", "position": [0, 0, -7]}
]})";

// The scene has to be written before the engine loads it, and the box is loaded once the scene is
// there. The callbacks capture this, so what they write lands in the journal of the running test.
struct BoxFixture : ::testing::Test, screentest::ScreenRig {
    std::vector<std::string> journal;
    std::shared_ptr<MessageBox> box;

    BoxFixture() {
        writeScene("hall", kHall);
        makeEngine(20);
        engine->loadScene("hall");
        scene().get("Sign").onClick = zorv::Fn<void()>([this] { journal.push_back("sign"); });
        box = rt().loadObject<MessageBox>(kMessageBoxPackage);
        box->text = "Quit to the title screen?";
        box->yesCallback = zorv::Fn<void()>([this] { journal.push_back("yes"); });
        box->dismissCallback = zorv::Fn<void()>([this] { journal.push_back("dismiss"); });
        box->onFadedIn = zorv::Fn<void()>([this] { journal.push_back("faded in"); });
        box->onFadedOut = zorv::Fn<void()>([this] { journal.push_back("faded out"); });
    }

    // The box fades in over time, and one second is enough for the fade to end. Afterwards the
    // journal holds "faded in".
    void openAndSettle() {
        box->start();
        engine->runFor(1.0);
    }
    // Buttons are children of the box's group: their screen-space point is their world position.
    void tapEntity(const std::string& name) { tapScreenSpace(scene().get(name).worldPosition()); }
};

}  // namespace

TEST_F(BoxFixture, OpeningShowsTheTextTheButtonsAndFadesIn) {
    EXPECT_FALSE(box->active);
    EXPECT_EQ(box->yesText, "Yes");
    EXPECT_EQ(box->noText, "No");
    EXPECT_EQ(box->orientation, "h");
    box->start();
    EXPECT_TRUE(box->active);
    EXPECT_EQ(scene().get("MessageBox_Dialog").getText(), "Quit to the title screen?");
    EXPECT_EQ(scene().get("MessageBox_Button_Right").getText(), "Yes");
    EXPECT_EQ(scene().get("MessageBox_Button_Left").getText(), "No");
    // With two answers the middle button stays in the scene, but its text is empty and its alpha
    // is 0.
    EXPECT_EQ(scene().get("MessageBox_Button_Middle").getText(), "");
    EXPECT_DOUBLE_EQ(alpha("MessageBox_Button_Middle"), 0);
    EXPECT_EQ(scene().get("MessageBox_BG_Top").getFollowOffset(), zorv::Vector3(0, 252, kMessageBoxDepth));
    EXPECT_EQ(scene().get("MessageBox_BG_Bottom").getFollowOffset(), zorv::Vector3(768, 0, kMessageBoxDepth));
    // The dialog's z is 2 less than that of the two backdrop panels, so the text and the backdrop
    // do not share a depth.
    EXPECT_EQ(scene().get("MessageBox_Dialog").getFollowOffset(), zorv::Vector3(160, 240, kMessageBoxDepth - 2));
    EXPECT_TRUE(scene().get("MessageBox_BG_Top").isListenerBlocking());
    EXPECT_EQ(box->thread().name(), "messageBoxThread");
    // The box is already active and blocking here, but onFadedIn waits for the fade, which needs
    // engine time. Nothing may be in the journal until runFor.
    EXPECT_TRUE(journal.empty());
    engine->runFor(1.0);
    EXPECT_EQ(journal, std::vector<std::string>{"faded in"});
    EXPECT_DOUBLE_EQ(alpha("MessageBox_Parent"), 1);
}

TEST_F(BoxFixture, YesDismissesFirstThenRunsItsCallbackAndASecondReleaseDoesNothing) {
    openAndSettle();
    journal.clear();
    tapEntity("MessageBox_Button_Right");
    EXPECT_FALSE(box->active);
    EXPECT_EQ(journal, (std::vector<std::string>{"dismiss", "yes"}));
    // No engine time has passed since the first tap, so the button is still where it was. The box
    // has already gone inactive, and that is what keeps a double tap from running "yes" twice.
    tapEntity("MessageBox_Button_Right");  // during the fade-out
    EXPECT_EQ(journal, (std::vector<std::string>{"dismiss", "yes"}));
    engine->runFor(1.0);
    EXPECT_EQ(journal, (std::vector<std::string>{"dismiss", "yes", "faded out"}));
    EXPECT_DOUBLE_EQ(alpha("MessageBox_Parent"), 0);
    EXPECT_FALSE(scene().get("MessageBox_BG_Top").isListenerBlocking());
}

TEST_F(BoxFixture, NoSelectNoAndEscOnlyDismiss) {
    struct Case {
        const char* how;
        std::function<void(BoxFixture&)> act;
    };
    const std::vector<Case> cases = {
        {"No button", [](BoxFixture& f) { f.tapEntity("MessageBox_Button_Left"); }},
        {"selectNo", [](BoxFixture& f) { f.box->selectNo(); }},
        {"Esc key", [](BoxFixture& f) { f.engine->input().key("esc"); }},
    };
    // One box serves the three cases in turn, so the loop also shows that a closed box can be
    // started again. The second at the end of a pass lets the fade-out finish before the next
    // start, and the "faded out" it adds is cleared before the next act.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        openAndSettle();
        journal.clear();
        c.act(*this);
        EXPECT_FALSE(box->active);
        EXPECT_EQ(journal, std::vector<std::string>{"dismiss"});
        engine->runFor(1.0);
    }
    // A closed box ignores selectNo and the Esc key.
    journal.clear();
    box->selectNo();
    engine->input().key("esc");
    EXPECT_TRUE(journal.empty());
}

TEST_F(BoxFixture, AnOwnerHandlingTheKeyboardKeepsEscFromTheBox) {
    // Set before the box starts, so it is in force for the whole time the box is open.
    box->overrideESCHandler = true;
    openAndSettle();
    engine->input().key("esc");
    EXPECT_TRUE(box->active);
}

TEST_F(BoxFixture, TheOpenBoxSwallowsTouchesAndTheClosedOneTakesNone) {
    tapScreenSpace({0, 100});
    EXPECT_EQ(journal, std::vector<std::string>{"sign"}) << "nothing of the box takes touches before it opens";
    journal.clear();
    openAndSettle();
    journal.clear();
    tapScreenSpace({0, 100});
    // This point is away from the sign and belongs to no button. A tap on it neither reaches the
    // scene nor dismisses the box.
    tapScreenSpace({300, -300});
    EXPECT_TRUE(journal.empty()) << "the backdrop blocks the sign below it";
    EXPECT_TRUE(box->active);
    // Closing also fades, and the journal is cleared once that is over. The taps below therefore
    // meet a box that is fully closed.
    box->close();
    engine->runFor(1.0);
    journal.clear();
    tapScreenSpace({0, 100});
    tapEntity("MessageBox_Button_Right");
    EXPECT_EQ(journal, std::vector<std::string>{"sign"}) << "a closed box takes no touch";
}

TEST_F(BoxFixture, TheQuadIsStretchedBeyondEveryEdge) {
    const ScreenInfo screen = ScreenInfo::of(engine->platform());
    zorv::Entity& cover = scene().get("Cover");
    adjustQuadToFillscreen(&cover, screen);
    // H = 768, W = 1024; convertY(y) = y, convertX(x) = 1024 - x.
    EXPECT_EQ(cover.getVertex1(), zorv::Vector3(2 * -1536.0, 1024 - 4097.0, -7));
    EXPECT_EQ(cover.getVertex2(), zorv::Vector3(3073, 2 * (1024 + 2048.0), -7));
    adjustQuadToFillscreen(nullptr, screen);  // nothing to stretch
}

// ----------------------------------------------------------- page transitions

TEST_F(BoxFixture, PagesComeAndGoAgainstTheDummyPage) {
    zorv::CutsceneThread& t = PageTransition(rt(), "", "PageA");
    EXPECT_EQ(t.name(), kPageTransitionThread);
    EXPECT_EQ(t.playing(), std::vector<std::string>{"PageTrans_Fade1_"});
    engine->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha("PageA"), 1);
    // PageB was visible from the start and is not named in the call, so it keeps its alpha of 1.
    EXPECT_DOUBLE_EQ(alpha("PageB"), 1);
    EXPECT_DOUBLE_EQ(alpha("Bystander"), 0.5) << "only the named page changes";

    zorv::CutsceneThread& again = PageTransition(rt(), "PageA", "");
    EXPECT_EQ(&again, &t) << "the shared thread is found again";
    engine->runFor(1.0);
    EXPECT_DOUBLE_EQ(alpha("PageA"), 0);
    EXPECT_DOUBLE_EQ(alpha("PageB"), 1);
    EXPECT_DOUBLE_EQ(alpha("Bystander"), 0.5);
}

TEST_F(BoxFixture, ASecondCallReplacesTheFirstAndSwipesMovePages) {
    PageTransition(rt(), "PageB", "PageA", "Fade");
    engine->runFor(0.1);
    // The fade is 0.1 seconds in when this call comes. The new call takes over the shared thread,
    // so just the swipe is left in its list of playing cutscenes.
    zorv::CutsceneThread& t = PageTransition(rt(), "PageB", "PageA", "SwipeUp");
    EXPECT_EQ(t.playing(), std::vector<std::string>{"PageTrans_SwipeUp1_"});
    // The call itself moves nothing. The page jumps to its starting place, one screen height of
    // 768 down, when the engine next advances.
    EXPECT_DOUBLE_EQ(scene().get("PageA").getPosition().y, 0);
    engine->runFor(0.03);
    EXPECT_DOUBLE_EQ(scene().get("PageA").getPosition().y, -768) << "the incoming page waits below";
    engine->runFor(1.5);
    EXPECT_EQ(scene().get("PageA").getPosition(), zorv::Vector3(0, 0));
    EXPECT_DOUBLE_EQ(alpha("PageA"), 1);
    EXPECT_DOUBLE_EQ(alpha("PageB"), 0) << "the outgoing page is gone";
    EXPECT_FALSE(t.isPlaying());
}

TEST_F(BoxFixture, OwnThreadUnknownKindAndMissingPage) {
    zorv::CutsceneThread& own = scene().cutscenes().createThread("mine");
    int dead = 0;
    // The count shows that the end is reported once, on the thread that was handed in.
    own.onDead = zorv::Fn<void()>([&] { ++dead; });
    EXPECT_EQ(&PageTransition(rt(), "", "PageA", "", &own), &own);
    EXPECT_EQ(own.playing(), std::vector<std::string>{"PageTrans_Fade1_"}) << "no kind is a fade";
    engine->runFor(1.0);
    EXPECT_EQ(dead, 1) << "owners see the end on their thread";

    // An unknown kind is no error: the caller still gets a thread back, but an idle one. A page
    // that does not exist is an error and throws, as the last line shows.
    zorv::CutsceneThread& t = PageTransition(rt(), "PageA", "PageB", "Spin");
    EXPECT_FALSE(t.isPlaying()) << "an unknown kind starts nothing";
    EXPECT_FALSE(isPageTransitionKind("Spin"));
    EXPECT_THROW(PageTransition(rt(), "Nowhere", "PageA"), zorv::GameError);
}
