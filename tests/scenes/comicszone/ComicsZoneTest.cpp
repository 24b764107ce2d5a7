// The comics gallery as the game plays it: the exit button's stages under
// presses, the back key and camera drags, and what a visit saves.
#include <gtest/gtest.h>

#include <string>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Persistence.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "game/SceneRig.h"
#include "game/runtime/Runtime.h"
#include "scenes/comicszone/ComicsZone.h"

namespace {

using lyrecast::ExitButton;

struct Gallery : scenerig::SceneRig {
    void SetUp() override {
        SceneRig::SetUp();
        open();
    }
    void open() {
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "UnwellWell"}) list.asTable().push(zorv::Value(q));
        engine->persistence().common().set("Quest_quests", list);
        engine->loadScene("comicszone");
        run(1);
    }
    ExitButton& button() { return *ExitButton::of(rt()); }
    int stage() { return button().stage(); }
    void press() {
        zorv::InputDriver& in = engine->input();
        const zorv::Vector3 at = in.worldToScreen(scene().get("exitButton").worldPosition());
        in.press(0, at);
        engine->frame();
        in.release(0, at);
        engine->frame();
    }
    // A drag of the camera with one finger, 40 units, held; let go with release().
    void drag() {
        zorv::InputDriver& in = engine->input();
        const zorv::Vector3 from{-200, 100, 0};
        in.press(1, from);
        engine->frame();
        for (int i = 1; i <= 4; ++i) {
            in.move(1, from + zorv::Vector3{10.0 * i, 0, 0});
            engine->frame();
        }
    }
    void release() {
        engine->input().release(1, zorv::Vector3{-160, 100, 0});
        engine->frame();
    }
    bool left() { return engine->log().contains("fade", "fade to titlescreen through Black"); }
};

TEST_F(Gallery, AVisitMarksTheBonusSeenAndKeepsTheWideView) {
    EXPECT_EQ(engine->persistence().common().get("Quest_Data").get("UnwellWell").get("notificationState"),
              zorv::Value(2));
    EXPECT_EQ(engine->persistence().common().get("cameraZoomLevel"), zorv::Value(1));
    EXPECT_TRUE(engine->audio().isCueActive("Moar"));
    EXPECT_EQ(stage(), ExitButton::Peeking);
}

TEST_F(Gallery, ThePressSlidesTheButtonInASecondLeavesAndTwoSecondsSlideItBack) {
    press();
    EXPECT_EQ(stage(), ExitButton::SlidingIn);
    press();  // while sliding in: nothing
    run(0.6);
    EXPECT_EQ(stage(), ExitButton::Shown);
    EXPECT_FALSE(left());
    const double shown = engine->time().getRunningTimeInSeconds();
    while (stage() == ExitButton::Shown && engine->time().getRunningTimeInSeconds() - shown < 3) engine->frame();
    EXPECT_NEAR(engine->time().getRunningTimeInSeconds() - shown, 2 - 0.2, 0.25) << "two seconds after the slide in";
    EXPECT_EQ(stage(), ExitButton::SlidingBack);
    press();  // while sliding back: nothing
    run(0.6);
    EXPECT_EQ(stage(), ExitButton::Peeking);
    EXPECT_FALSE(left());
    // The back key is a press: in, then out of the gallery.
    engine->input().key("back");
    run(0.6);
    EXPECT_EQ(stage(), ExitButton::Shown);
    engine->input().key("back");
    engine->frame();
    EXPECT_TRUE(left());
}

struct DragCase {
    const char* name;
    int pressesBefore;  // presses, then the wait, before the drag
    double waitBefore;
};

// A drag at any stage hides the button; nothing moves it back while the
// finger is down, and it peeks again at the first 5 s tick after the release.
TEST_F(Gallery, ADragHidesTheButtonAtEveryStageUntilFiveSecondsAfterItsRelease) {
    const DragCase cases[] = {
        {"peeking", 0, 0}, {"sliding in", 1, 0.1}, {"shown", 1, 0.6}, {"sliding back", 1, 2.8}};
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        for (int i = 0; i < c.pressesBefore; ++i) press();
        run(c.waitBefore);
        drag();
        EXPECT_EQ(stage(), ExitButton::Hidden);
        EXPECT_TRUE(button().movingCamera());
        run(6);  // the slide's end and the 2 s timeout find a hidden button
        EXPECT_EQ(stage(), ExitButton::Hidden);
        press();  // hidden: nothing
        EXPECT_EQ(stage(), ExitButton::Hidden);
        release();
        EXPECT_FALSE(button().movingCamera());
        run(4.9);
        EXPECT_EQ(stage(), ExitButton::Hidden);
        run(0.3);
        EXPECT_EQ(stage(), ExitButton::Peeking);
        EXPECT_FALSE(left());
    }
}

}  // namespace
