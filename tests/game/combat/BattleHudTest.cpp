/*
 * Checks the combat widgets by driving them in a loaded scene and looking at what they leave
 * behind: actions on cutscene threads, entity properties and public flags. SetUp loads the scene,
 * a test hands its widget to the runtime through keep, calls it, lets time pass with run, and
 * compares. The ended list collects finished actions in order, but just for threads passed to
 * watch beforehand, so watch has to come before the actions of interest. The playing helper shows
 * what is still under way, which separates an action begun from one completed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Gadgets.h"
#include "game/combat/BattleCamera.h"
#include "game/combat/BattleHud.h"
#include "game/combat/CombatRig.h"

using namespace lyrecast;

namespace {

struct Hud : combattest::CombatScene {
    std::vector<std::string> ended;  // actions ended, as "thread:action"

    void SetUp() override { load(); }
    // Sets the thread's single end handler, tagging each finished action with the thread name so
    // that several watched threads can share one list. The lambda copies the name but points back
    // at the fixture.
    void watch(const std::string& thread) {
        scene().cutscenes().createThread(thread).onActionEnd = zorv::Fn<void(const std::string&)>(
            [this, thread](const std::string& a) { ended.push_back(thread + ":" + a); });
    }
    // Goes through createThread, which hands back the existing thread with its actions, as the
    // pulse check in the first test shows.
    std::vector<std::string> playing(const std::string& thread) {
        return scene().cutscenes().createThread(thread).playing();
    }
    // The runtime takes over the shared pointer, so the returned reference stays usable after the
    // caller's temporary is gone.
    template <class T>
    T& keep(std::shared_ptr<T> p) {
        return *rt->keep(std::move(p));
    }
};

TEST_F(Hud, ButtonsIgnoreARepeatedCommand) {
    auto& shield = keep(std::make_shared<bear::DefendIcon>(*rt));
    auto& sword = keep(std::make_shared<bear::AttackIcon>(*rt));
    watch("DefendIconAlpha");
    watch("DefendIconMove");
    // The shield's pulse thread plays from construction.
    EXPECT_EQ(playing("DefendIconPulse"), (std::vector<std::string>{"dodgePulse1"}));
    shield.show();
    // The repeat must add no second action: after 0.5 s the list holds one ShowDefendIcon.
    shield.show();
    run(0.5);
    EXPECT_EQ(ended, (std::vector<std::string>{"DefendIconAlpha:ShowDefendIcon"}));
    shield.onClick();  // any other command makes the next show effective again
    shield.show();
    run(0.5);
    // The click runs as a chain of three actions on the move thread, and it finishes before the
    // second fade-in does.
    EXPECT_EQ(ended, (std::vector<std::string>{"DefendIconAlpha:ShowDefendIcon", "DefendIconMove:ClickDefendIcon",
                                               "DefendIconMove:ClickDefendIcon1", "DefendIconMove:ClickDefendIcon2",
                                               "DefendIconAlpha:ShowDefendIcon"}));
    shield.hide();
    shield.hide();
    // No time has passed since the two calls, so a repeat that queued or restarted something would
    // show up here.
    EXPECT_EQ(playing("DefendIconAlpha"), (std::vector<std::string>{"HideDefendIcon"}));

    sword.onClick();
    EXPECT_TRUE(entity("AttackIcon").isPressed());
    sword.onClickUp();
    EXPECT_FALSE(entity("AttackIcon").isPressed());
    // Presses the entity behind the button's back. The last command is still "clickUp", so the
    // next onClickUp is dropped and the entity stays pressed, which proves the repeat had no
    // effect.
    entity("AttackIcon").pressed();
    sword.onClickUp();  // a repeat: nothing
    EXPECT_TRUE(entity("AttackIcon").isPressed());
    EXPECT_EQ(sword.last(), "clickUp");
}

TEST_F(Hud, DodgeWindowOpensAtItsPointAndClosesOnUndodge) {
    auto& shield = keep(std::make_shared<bear::DefendIcon>(*rt));
    shield.dodge();
    EXPECT_FALSE(shield.canDodge);
    run(0.45);  // the point lies 0.5 s in
    EXPECT_FALSE(shield.canDodge);
    // Now 0.55 s in, just past the point at 0.5 s; the two checks bracket it.
    run(0.1);
    EXPECT_TRUE(shield.canDodge);
    shield.dodge();  // a repeat does not close it
    EXPECT_TRUE(shield.canDodge);
    run(2);
    EXPECT_TRUE(shield.canDodge);  // open until undodge
    shield.undodge();
    EXPECT_FALSE(shield.canDodge);
    EXPECT_EQ(playing("DefendIconColour"), (std::vector<std::string>{"UndodgeDefendIcon"}));
    // The flag can also be set directly, with no dodge command and no wait for the point.
    shield.setDodge(true);
    EXPECT_TRUE(shield.canDodge);
}

TEST_F(Hud, BossShieldIndicatesTheHealWithoutAWindow) {
    auto& shield = keep(std::make_shared<boss::DefendIcon>(*rt));
    watch("DefendIconColour");
    shield.dodge();
    shield.indicateHeal();
    shield.indicateHeal();
    // Both actions finish one after the other on the same thread, and the doubled heal request
    // yields a single healTextIn. The window stays shut throughout, unlike the bear's shield
    // above.
    run(1.5);
    EXPECT_FALSE(shield.canDodge);
    EXPECT_EQ(ended, (std::vector<std::string>{"DefendIconColour:DodgeDefendIcon", "DefendIconColour:healTextIn"}));
    shield.unindicateHeal();
    run(1);
    EXPECT_EQ(ended.back(), "DefendIconColour:healTextOut");
}

TEST_F(Hud, WolfButtonsFlashUntilUnflashed) {
    auto& sword = keep(std::make_shared<wolf::AttackIcon>(*rt));
    auto& shield = keep(std::make_shared<wolf::DefendIcon>(*rt));
    watch("AttackIconFlash");
    sword.flash();
    shield.flash();
    // Flashes end at 0.4, 0.8 and 1.2 s, so three are complete and a fourth is 0.1 s old.
    run(1.3);  // 0.4 s a flash
    EXPECT_EQ(ended.size(), 3u);
    sword.unflash();
    run(1);
    EXPECT_EQ(ended.size(), 4u);  // the flash in progress ended by itself
    EXPECT_TRUE(playing("AttackIconFlash").empty());
    // The shield was never told to stop, so it still flashes after 2.3 s; unflashing one button
    // leaves the other alone.
    EXPECT_EQ(playing("DefendIconFlash"), (std::vector<std::string>{"FlashDefendIcon"}));
    // Asks with thread, which can answer null, because playing would go through createThread.
    EXPECT_EQ(scene().cutscenes().thread("DefendIconPulse"), nullptr);
    EXPECT_EQ(scene().cutscenes().thread("DefendIconMove")->defaultSubject(), "");
}

TEST_F(Hud, StarsByFamily) {
    // "F" opaque full, "E" empty, "-" transparent.
    auto stars = [this](const std::string& owner, int n) {
        std::string s;
        for (int k = 1; k <= n; ++k) {
            const zorv::Entity& e = entity(owner + "Health" + std::to_string(k));
            // Transparency is tested first, so a star with alpha 0 reads "-" whatever its
            // animation is.
            s += e.getAlpha() == 0 ? '-' : e.getAnimation() == "healthStar" ? 'F' : 'E';
        }
        return s;
    };
    // An alpha that is neither 0 nor 1 serves as a marker: if the boss HUD wrote to its full
    // stars, the last check of this test would notice.
    for (int k = 1; k <= 5; ++k) entity("TriangleHealth" + std::to_string(k)).setAlpha(0.5);

    auto& boor = keep(std::make_shared<bear::HealthHud>(*rt));
    EXPECT_EQ(stars("Boor", 5), "FFFFF");
    boor.setHealth(3);
    EXPECT_EQ(stars("Boor", 5), "FFFEE");
    boor.setHealth(5);  // an emptied star is never refilled
    EXPECT_EQ(stars("Boor", 5), "FFFEE");

    // The bone HUD is to be built on a scene that lacks the fifth star, so the star goes first and
    // a frame runs before construction.
    entity("BoneHealth5").deleteThis();
    engine->frame();
    auto& bone = keep(std::make_shared<bone::HealthHud>(*rt));
    EXPECT_EQ(stars("Bone", 4), "FFF-");
    // Stars 2 and 3 turn empty, while the fourth stays transparent instead of appearing as an
    // empty one.
    bone.setHealth(1);
    EXPECT_EQ(stars("Bone", 4), "FEE-");

    keep(std::make_shared<wolf::HealthHud>(*rt)).setHealth(2);
    EXPECT_EQ(stars("Wolf", 3), "FFE");

    keep(std::make_shared<boss::HealthHud>(*rt)).setHealth(2);
    EXPECT_EQ(entity("TriangleHealth3").getAnimation(), "bloodParticleEmpty");
    EXPECT_EQ(entity("TriangleHealth1").getAlpha(), 0.5);  // full stars are left as they are
}

TEST_F(Hud, PhantomFadesThreeSecondsAfterItsLastUpdate) {
    watch(battlehud::Phantom::kThread);
    auto& phantom = keep(std::make_shared<bear::Phantom>(*rt, "BoorPhantom", 5));
    auto& ghost = scene().getAs<zorv::Phantom>("BoorPhantom");
    EXPECT_EQ(ghost.getHealth(), 5);
    run(1);
    phantom.setHealth(4);
    EXPECT_EQ(ghost.getHealth(), 4);
    // The update at 1 s restarted the wait. This is 3.95 s after construction, when a wait counted
    // from there would already have run out, but 2.95 s after the update; the next 0.1 s crosses
    // the limit.
    run(2.95);
    EXPECT_TRUE(playing(battlehud::Phantom::kThread).empty());
    run(0.1);
    EXPECT_EQ(playing(battlehud::Phantom::kThread), (std::vector<std::string>{"FadeOutPhantom"}));
    run(1);
    EXPECT_EQ(ended, (std::vector<std::string>{"fadeOutPhantom:FadeOutPhantom"}));
    EXPECT_EQ(ghost.getAlpha(), 0);

    // Two phantoms fading together both fade; the doing-nothing versions show nothing.
    entity("BoorPhantom").setAlpha(1);
    entity("RezuzePhantom").setAlpha(1);
    // Starts the bear phantom's wait again just before the wolf's begins at construction, so both
    // run out together on the shared fade thread. Four seconds cover the 3 s wait and the fade.
    phantom.setHealth(3);
    keep(std::make_shared<wolf::Phantom>(*rt, "RezuzePhantom", 2));
    run(4);
    EXPECT_EQ(entity("BoorPhantom").getAlpha(), 0);
    EXPECT_EQ(entity("RezuzePhantom").getAlpha(), 0);
    keep(std::make_shared<bone::Phantom>(*rt, std::vector<std::string>{"BonePhantom1", "BonePhantom2"}, 3));
    keep(std::make_shared<boss::Phantom>(*rt, "RezuzePhantom", 1)).setHealth(0);
    // Still the 2 given by the wolf phantom: neither the boss version's constructor value 1 nor
    // its setHealth(0) reached the entity.
    EXPECT_EQ(scene().getAs<zorv::Phantom>("RezuzePhantom").getHealth(), 2);
}

TEST_F(Hud, ShadowsAndOverlay) {
    auto& hers = keep(std::make_shared<bear::CombatShadow>(*rt, "CombatShadowRezuze", "ShadowRezuze"));
    auto& his = keep(std::make_shared<bear::CombatShadow>(*rt, "CombatShadowBoor", "ShadowBoor"));
    EXPECT_FALSE(hers.hidden);
    EXPECT_TRUE(his.hidden);
    // Hiding what is hidden must not start an action, so the shadow's thread stays empty.
    his.hide();  // already hidden
    EXPECT_TRUE(playing("ShadowBoor").empty());
    hers.hide();
    his.show();
    run(0.5);
    EXPECT_EQ(entity("CombatShadowRezuze").getAlpha(), 0);
    EXPECT_EQ(entity("CombatShadowBoor").getAlpha(), 1);

    auto& blood = keep(std::make_shared<bear::BloodOverlay>(*rt, "BloodOverlay", "BloodOverlay"));
    watch("BloodOverlay");
    blood.pulse();
    // Pulses end at 0.5, 1.0, 1.5 and 2.0 s, beginning with the second of the pair, and a fifth
    // has just started.
    run(2.1);  // 0.5 s a pulse, alternating
    EXPECT_EQ(ended, (std::vector<std::string>{"BloodOverlay:BloodOverlayPulse2", "BloodOverlay:BloodOverlayPulse1",
                                               "BloodOverlay:BloodOverlayPulse2", "BloodOverlay:BloodOverlayPulse1"}));
    blood.stopPulse();
    run(1);
    EXPECT_EQ(ended.back(), "BloodOverlay:BloodOverlayStopPulse");
    EXPECT_TRUE(playing("BloodOverlay").empty());
    EXPECT_EQ(entity("BloodOverlay").getAlpha(), 0);
}

TEST_F(Hud, StatusStarFollowsTheBearsPositionAndState) {
    auto bearFighter = rt->loadObjectFromPackage<Combat_Combatant>("Combat", "Combat_Combatant", std::string("Boor"),
                                                                    std::string("Boor"), std::string());
    auto& star = keep(std::make_shared<bear::BoorStatusIcon>(*rt, "Star", "BoorStar"));
    struct Case {
        const char* position;
        const char* state;
        double alphaBefore;
        double alphaAfter;
    };
    // The star shows while the bear is down, except when it is walking up. Starting alphas of both
    // 0 and 1 cover a needed fade as well as a star that is already right, such as "down attackLR"
    // from 1 to 1.
    for (const Case c : {Case{"down", "idle", 0, 1}, Case{"down", "attackLR", 1, 1}, Case{"up", "idle", 1, 0},
                         Case{"down", "walkUp", 1, 0}, Case{"down", "attackLR", 0, 1}}) {
        SCOPED_TRACE(std::string(c.position) + " " + c.state);
        entity("Star").setAlpha(c.alphaBefore);
        // The position is written before setState because the star decides from the combatant's
        // field together with the state name.
        bearFighter->fields.set("BoorPosition", c.position);
        star.setState(*bearFighter, c.state);
        run(0.5);
        EXPECT_EQ(entity("Star").getAlpha(), c.alphaAfter);
    }
    EXPECT_EQ(entity("Star").getAnimationSheet(), "AdventureUI");
    // A request during a fade does nothing.
    bearFighter->fields.set("BoorPosition", "up");
    star.setState(*bearFighter, "idle");
    run(0.1);
    star.setState(*bearFighter, "idle");
    bearFighter->fields.set("BoorPosition", "down");
    // With the bear down this would call for a fade-in, but the fade-out begun 0.1 s earlier is
    // still running and wins.
    star.setState(*bearFighter, "idle");
    EXPECT_EQ(playing("BoorStar"), (std::vector<std::string>{"StarFadeOut"}));
}

TEST_F(Hud, CameraFollowsTheFocusAndTheWolfsCloseUp) {
    auto& cam = scene().getAs<zorv::Camera>("MainCamera");
    // These values differ from the ones start has to write, so each later check can fail if start
    // leaves a setting untouched.
    cam.setBandSpeed(1);
    cam.setBandTautLength(30);
    cam.setFollowForward(true);
    cam.startUserControl();
    cam.stop();
    auto& melee = keep(std::make_shared<bear::BattleCamera>(*rt));
    melee.start();
    EXPECT_TRUE(melee.active);
    EXPECT_EQ(cam.getFollow(), "CameraFocus");
    EXPECT_FALSE(cam.getFollowForward());
    EXPECT_EQ(cam.getBandSpeed(), 4);
    EXPECT_EQ(cam.getBandTautLength(), 0);
    EXPECT_TRUE(cam.isRubberbandOn());
    EXPECT_FALSE(cam.isStarted());  // the bear's camera leaves the entity's own start alone
    melee.setMauling(true);         // not the wolf's: nothing
    EXPECT_EQ(cam.getShakeSpeed(), 0.3);
    melee.stop();
    EXPECT_FALSE(melee.active);

    auto& wolfCam = keep(std::make_shared<wolf::BattleCamera>(*rt));
    wolfCam.start();
    EXPECT_TRUE(cam.isStarted());
    EXPECT_FALSE(cam.hasUserControl());
    EXPECT_TRUE(cam.isCurrentCamera());
    watch("CameraZoom");
    watch("CameraMove");

    wolfCam.setMauling(false);  // without a preceding true: nothing
    run(0.5);
    EXPECT_TRUE(ended.empty());
    wolfCam.setMauling(true);
    // A second request must not queue another pair of actions; the list after 0.5 s holds one move
    // and one zoom.
    wolfCam.setMauling(true);  // once only
    EXPECT_EQ(cam.getShakeSpeed(), 8);
    EXPECT_EQ(cam.getShakeRange(), 2);
    run(0.5);
    EXPECT_EQ(ended, (std::vector<std::string>{"CameraMove:CameraFocusMove", "CameraZoom:CameraZoom"}));
    EXPECT_EQ(cam.getZoomX(), 8);
    EXPECT_EQ(entity("CameraFocus").getPosition(), (zorv::Vector3{-60, 10, 0}));
    wolfCam.setMauling(false);
    run(0.5);
    EXPECT_EQ(cam.getZoomX(), 4);
    EXPECT_EQ(cam.getShakeSpeed(), 0.3);
    // Leaving the close-up restores the shake speed from 8 to 0.3, but the range keeps its
    // close-up value of 2.
    EXPECT_EQ(cam.getShakeRange(), 2);
    EXPECT_EQ(entity("CameraFocus").getPosition(), (zorv::Vector3{0, 40, 0}));
    // Two actions on the way in and two on the way out.
    EXPECT_EQ(ended.size(), 4u);
}

}  // namespace
