/*
 * Covers where the combat HUD's buttons and touch areas lie for each hand count and platform, and
 * which slot a finger's press or release reaches. Each test loads the scene first and sets the
 * hand count, where it matters, before the input object is made. makeInput fills the object's four
 * slots with recorders that append to events, so a test drives the touch driver or an entity's own
 * click handlers and compares the list in order. Button places are read back from the entities and
 * from the actions that animate them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "engine/Input.h"
#include "game/combat/CombatRig.h"

using namespace lyrecast;

namespace {

struct InputLayout : combattest::CombatScene {
    std::vector<std::string> events;

    // Needs load() first, since rt is null until then. The object comes back unstarted: a test
    // calls start() itself before it expects touches to arrive. The recorders capture this
    // fixture, and the bare text pointer they keep is good because only literals are passed.
    std::shared_ptr<Combat_UserInput> makeInput() {
        auto input = rt->loadObjectFromPackage<Combat_UserInput>("Combat", "Combat_UserInput");
        auto record = [this](const char* what) { return zorv::Fn<void()>([this, what] { events.push_back(what); }); };
        input->onStartAttack = record("startAttack");
        input->onStopAttack = record("stopAttack");
        input->onStartDefend = record("startDefend");
        input->onStopDefend = record("stopDefend");
        return input;
    }
    // Reads the target of the action's "m" element, so a test can see that the click animations
    // were moved along with the icon; otherwise the first click would slide the icon back to its
    // old place.
    zorv::Vector3 destination(const std::string& action) {
        return zorv::vectorFromValue(
            zorv::actionElement(scene().cutscenes().action(action), "m").params.get("destination"), action);
    }
};

TEST_F(InputLayout, AreasAndPlacesByHands) {
    struct Case {
        const char* platform;
        int hands;
        const char* attackArea;
        const char* defenseArea;
        double w;  // the profile's width adjustment
    };
    // With hands at 0 the plain areas are used as with one hand, but the shield takes its
    // two-handed place on the left, because only a count of 1 sets the flag below.
    for (const Case c : {Case{"PC", 0, "Combat_AttackArea", "Combat_DefenseArea", 0},
                         Case{"iPad", 2, "Combat_AttackArea2", "Combat_DefenseArea2", 0},
                         Case{"iPad", 1, "Combat_AttackArea", "Combat_DefenseArea", 0},
                         Case{"Android", 2, "Combat_AttackArea2", "Combat_DefenseArea2", -64},
                         Case{"Android", 1, "Combat_AttackArea", "Combat_DefenseArea", -64}}) {
        SCOPED_TRACE(std::string(c.platform) + " hands " + std::to_string(c.hands));
        // load() copies the platform into the engine's options, so it has to be set before. Each
        // round gets a new engine, on which the hand count is set again.
        platform = c.platform;
        load();
        engine->input().setHands(c.hands);
        auto input = makeInput();
        EXPECT_EQ(input->attackArea, c.attackArea);
        EXPECT_EQ(input->defenseArea, c.defenseArea);

        rt->loadObjectFromPackage<Combat_ButtonPositions>("Combat", "Combat_ButtonPositions")->start();
        const double w = c.w;
        const bool one = c.hands == 1;
        EXPECT_EQ(entity("AttackIcon").getPosition(), (zorv::Vector3{265 - w, 400, -40}));
        EXPECT_EQ(entity("AttackIconHighlight").getPosition(), (zorv::Vector3{265 - w, 422, -38}));
        // On Android with one hand w is -64, so the sword stands at 265 + 64 = 329 and the shield
        // at 182 + 64 = 246. With two hands the shield moves the other way, to 70 - 64 = 6.
        const double shieldX = one ? 182 - w : 70 + w;
        EXPECT_EQ(entity("DefendIcon").getPosition(), (zorv::Vector3{shieldX, 450, -70}));
        EXPECT_EQ(destination("ClickUpDefendIcon1"), (zorv::Vector3{shieldX, 450, -70}));
        EXPECT_EQ(destination("ClickDefendIcon1"), (zorv::Vector3{shieldX, 435, -70}));
        EXPECT_EQ(entity("DefendIconShadow").getPosition(), (zorv::Vector3{shieldX, 460, -69}));
        EXPECT_EQ(destination("ClickUpDefendIcon2"), (zorv::Vector3{shieldX, 460, -69}));
        EXPECT_EQ(destination("ClickDefendIcon2"), (zorv::Vector3{shieldX, 440, -69}));
        EXPECT_EQ(entity("DefendIconHighlight").getPosition(), (zorv::Vector3{shieldX - 2, 422, -68}));
        EXPECT_EQ(entity("DodgeIcon").getPosition(), (zorv::Vector3{shieldX + 3, 412, -69}));
        // With one hand the plain areas move by the width adjustment; the
        // others stay where the data has them.
        EXPECT_EQ(entity("Combat_AttackArea").getPosition(), (zorv::Vector3{one ? -w : 0, 0, 0}));
        EXPECT_EQ(entity("Combat_DefenseArea").getPosition(), (zorv::Vector3{one ? -w : 0, 0, 0}));
        EXPECT_EQ(entity("Combat_AttackArea2").getPosition(), (zorv::Vector3{0, 0, 0}));

        // Presses on the areas in use: the sword's on the right half, the shield's on the left.
        input->start();
        zorv::InputDriver& touch = engine->input();
        touch.press(0, {900, 400, 0});
        touch.release(0, {900, 400, 0});
        touch.press(0, {100, 400, 0});
        touch.release(0, {100, 400, 0});
        EXPECT_EQ(events, (std::vector<std::string>{"startAttack", "stopAttack", "startDefend", "stopDefend"}));
        input->stop();
        touch.press(0, {900, 400, 0});
        // The press after stop() adds nothing to the four events. The list belongs to the fixture
        // and outlives the round, hence the clearing.
        EXPECT_EQ(events.size(), 4u);
        events.clear();
    }
}

// The two-handed layout puts the buttons at opposite edges: a second finger
// presses and releases the button it is on, alone or while the first holds
// the other one.
TEST_F(InputLayout, EveryFingerPressesAndReleasesTheButtonItIsOn) {
    load();
    engine->input().setHands(2);
    auto input = makeInput();
    input->start();
    zorv::InputDriver& touch = engine->input();
    const zorv::Vector3 sword{900, 400, 0}, shield{100, 400, 0};
    touch.press(1, sword);
    touch.release(1, sword);
    EXPECT_EQ(events, (std::vector<std::string>{"startAttack", "stopAttack"}));
    events.clear();

    // Finger 2 takes the sword after finger 1 has left it and still holds it when finger 0 lets go
    // of the shield, so each release must be matched to its own finger.
    touch.press(0, shield);
    touch.press(1, sword);
    touch.release(1, sword);
    touch.press(2, sword);
    touch.release(0, shield);
    touch.release(2, sword);
    EXPECT_EQ(events, (std::vector<std::string>{"startDefend", "startAttack", "stopAttack", "startAttack",
                                                "stopDefend", "stopAttack"}));
    events.clear();

    // Unbound, no finger reaches the slots.
    input->stop();
    touch.press(1, shield);
    touch.release(1, shield);
    EXPECT_TRUE(events.empty());
}

TEST_F(InputLayout, AReleaseWithoutAPressCallsTheReleaseSlot) {
    load();
    auto input = makeInput();
    input->start();
    // The handlers are called on the entities directly, past the touch driver, so no press comes
    // before these releases.
    entity(input->defenseArea).onClickUp();
    entity(input->attackArea).onClickUp();
    EXPECT_EQ(events, (std::vector<std::string>{"stopDefend", "stopAttack"}));
    // Slots left empty are not called.
    input->onStartAttack.clear();
    entity(input->attackArea).onClick();
    EXPECT_EQ(events.size(), 2u);
}

TEST_F(InputLayout, AMissingLayoutEntityIsLoggedAndTheRestPlaced) {
    load();
    entity("DodgeIcon").deleteThis();
    engine->frame();
    rt->loadObjectFromPackage<Combat_ButtonPositions>("Combat", "Combat_ButtonPositions")->start();
    EXPECT_TRUE(engine->log().contains("log", "missing entity DodgeIcon"));
    // The highlight is still placed at 70 - 2 = 68 although the dodge icon is gone: one missing
    // entity does not end the layout.
    EXPECT_EQ(entity("DefendIconHighlight").getPosition(), (zorv::Vector3{68, 422, -68}));
}

}  // namespace
