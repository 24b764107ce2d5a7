// Both duck families over the animals fixture: the lead with its followers,
// and the lake's reunion of the babies with their mother through a set-up
// that follows the lake's calling order.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AnimalRig.h"
#include "engine/Audio.h"
#include "engine/Errors.h"
#include "engine/Gadgets.h"
#include "game/runtime/Callbacks.h"
#include "game/songmagic/DuckAI.h"
#include "game/songmagic/DuckPuzzleAI.h"

using namespace lyrecast;

namespace animaltest {
namespace {

// The rig loads the animals scene and tests two duck families on the same four entities.
// swimming() builds the lead with its followers, while the derived lake rig builds a mother and
// three babies there instead. In the lake, a tap in song mode selects a baby, and a baby that
// comes into the mother's range joins her and advances the puzzle. The third one shows the gourd
// and starts a timer for the family's departure. The hooks share the selected index and read each
// baby's state by name.
struct Ducks : AnimalRig {
    std::shared_ptr<DuckAI_LeadDuck> lead;
    std::vector<std::shared_ptr<DuckAI_FollowDuck>> followers;

    void SetUp() override {
        AnimalRig::SetUp();
        load();
    }
    // The lead comes first because each follower is handed a plain pointer to it. The lead is also
    // started before the followers, which join its list in their own start().
    void swimming() {
        lead = rt().loadObjectFromPackage<DuckAI_LeadDuck>(DuckAI_LeadDuck::kPackage, "DuckAI_LeadDuck", &get("LeadDuck"),
                                                           static_cast<zorv::CutsceneThread*>(nullptr),
                                                           scene().position("duckDest"), scene().position("duckPoked"), 20.0);
        // This order decides the places, not the numbers in the names: FollowDuck3 joins first and
        // takes the nearest offset, -13, then FollowDuck1 takes -23 and FollowDuck2 -35.
        for (const char* name : {"FollowDuck3", "FollowDuck1", "FollowDuck2"}) {
            get(name).setFollow("LeadDuck");
            followers.push_back(rt().loadObjectFromPackage<DuckAI_FollowDuck>(DuckAI_LeadDuck::kPackage, "DuckAI_FollowDuck",
                                                                              &get(name), lead.get()));
        }
        lead->start();
        for (auto& f : followers) f->start();
    }
};

TEST_F(Ducks, FollowersTakeTheOffsetsOfTheirJoiningOrder) {
    swimming();
    EXPECT_EQ(get("FollowDuck3").getFollowOffset(), zorv::Vector3(-13, 0, 0));
    EXPECT_EQ(get("FollowDuck1").getFollowOffset(), zorv::Vector3(-23, 2, 0));
    EXPECT_EQ(get("FollowDuck2").getFollowOffset(), zorv::Vector3(-35, -1, 0));
    frames(1);
    const zorv::Vector3 at = get("LeadDuck").worldPosition();  // the followers trail it by one frame's move
    // At 20 units a second one frame moves the lead 20 / 30, about 0.67 units, so a tolerance of 1
    // covers the lag.
    EXPECT_NEAR((get("FollowDuck1").worldPosition() - at - zorv::Vector3(-23, 2, 0)).magnitude2d(), 0, 1);
    ASSERT_EQ(lead->followers.size(), 3u);
    auto fourth = rt().loadObjectFromPackage<DuckAI_FollowDuck>(DuckAI_LeadDuck::kPackage, "DuckAI_FollowDuck",
                                                                &get("rabbit1"), lead.get());
    // There are three offsets to give. A fourth follower can be built, but its start() is refused
    // and the lead's list stays at three.
    EXPECT_THROW(fourth->start(), zorv::AssertionFailure);
    EXPECT_EQ(lead->followers.size(), 3u);
}

TEST_F(Ducks, TheLeadHurriesOffAtTheFirstTapOnly) {
    swimming();
    EXPECT_EQ(lead->moveSpeed(), 20);
    EXPECT_EQ(get("LeadDuck").getAnimation(), "duckMamaR");
    run(2);
    EXPECT_NEAR(get("LeadDuck").getPosition().x, 20 * 2, 1.0) << "20 units a second toward its destination";
    tap("LeadDuck");
    EXPECT_TRUE(lead->wasClicked);
    EXPECT_EQ(lead->moveSpeed(), 80);
    EXPECT_EQ(get("LeadDuck").getAnimation(), "duckMamaR_paddle");
    const double x = get("LeadDuck").getPosition().x;
    run(1);
    // The difference is taken as old minus new because the poked point lies to the left: 20 * 4 =
    // 80 units in one second, against the rightward swim before the tap.
    EXPECT_NEAR(x - get("LeadDuck").getPosition().x, 80, 3) << "four times as fast toward the poked point";
    tap("LeadDuck");
    EXPECT_EQ(lead->moveSpeed(), 80) << "later taps change nothing";
    EXPECT_EQ(get("FollowDuck1").getFollowOffset(), zorv::Vector3(-23, 2, 0)) << "followers keep their offsets";
}

// The lake's reunion set-up, in the lake's calling order.
struct Lake : Ducks {
    std::shared_ptr<MamaDuck> mama;
    std::array<std::shared_ptr<BabyDuck>, 3> babies;
    // Index of the baby that follows the finger, empty when none is selected.
    std::optional<int> selected;
    int advanced = 0, resets = 0;
    bool familyLeft = false;
    zorv::Fn<void()> leave;

    std::shared_ptr<LyrecastMode> mode() { return LyrecastMode::of(rt()); }
    // A duck without a state reads as "-", which equals none of the names the hooks compare with.
    std::string state(int i) { return babies[i]->getStateName().value_or("-"); }

    // Sends back to idle only babies that follow the finger, so one already with her mother stays
    // there. The sound plays only if a baby was selected, and at most once, since just one index
    // can match.
    void deselectAll(bool sound) {
        for (int i = 0; i < 3; ++i) {
            if (selected == i && sound) engine->audio().playEvent("QOV/Lyrecast/Deselect");
            if (state(i) == "FollowCursor") babies[i]->setStateWithName("IdleState");
        }
        selected.reset();
    }
    void SetUp() override {
        Ducks::SetUp();
        zorv::Scene& s = scene();
        // The mother is placed and started before she is given a state, and the babies below go
        // through the same order. She is built before the hooks that reach her through this
        // member.
        mama = rt().loadObjectFromPackage<MamaDuck>(BabyDuck::kPackage, "MamaDuck", &get("LeadDuck"), std::string("W"));
        mama->setPosition(s.position("mamaStart"));
        mama->start();
        mama->setStateWithName("IdleState");
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            babies[i] = rt().loadObjectFromPackage<BabyDuck>(BabyDuck::kPackage, "BabyDuck", &get("FollowDuck" + n),
                                                             std::string("R"));
            babies[i]->setPosition(s.position("baby" + n + "Start"));
            babies[i]->setConfines(s.position("lakeTL"), s.position("lakeBR"));
            babies[i]->start();
            babies[i]->setStateWithName("IdleState");
            hookFunction(babies[i].get(), &BabyDuck::onClick, zorv::Fn<void()>([this, i] {
                             // Set before the checks, so a tap on a baby counts as a tap on the
                             // puzzle even when it selects nothing.
                             mode()->tappedPuzzle = true;
                             // A selection needs song mode, a baby other than the selected one,
                             // and the idle state. A baby with her mother or swimming off with her
                             // therefore cannot be picked up again.
                             if (!mode()->active() || selected == i || state(i) != "Idle") return;
                             // The old selection is dropped first, because deselectAll() empties
                             // the index that the next line fills.
                             deselectAll(true);
                             selected = i;
                             babies[i]->setStateWithName("FollowCursorState");
                         }));
        }
        leave = zorv::Fn<void()>([this] {
            // The babies are attached before the mother is sent off, so they keep the places they
            // have beside her when she starts to move.
            for (auto& b : babies) b->setStateWithName("FollowMamaState", {mama->getEntity().name()});
            mama->setStateWithName("SwimOffScreen", {zorv::vectorValue(scene().position("LeadDuckDest"))});
            familyLeft = true;
        });
        hookFunction(mama.get(), &MamaDuck::onInRange,
                     zorv::Fn<void(const std::string&, const zorv::Vector3&)>([this](const std::string& range, const zorv::Vector3&) {
                         for (int i = 0; i < 3; ++i) {
                             // Range names count from 1 and the array from 0: "baby1Close" belongs
                             // to babies[0].
                             if (range != "baby" + std::to_string(i + 1) + "Close") continue;
                             // A baby that leaves the range and comes back is already counted;
                             // without this return it would advance the puzzle again.
                             if (state(i) == "WithMama" || state(i) == "FollowMama") return;
                             // Silent, since the collecting sound follows below. It drops the
                             // selection whichever baby has arrived, so a baby on the finger goes
                             // idle when another one drifts in.
                             deselectAll(false);
                             babies[i]->setStateWithName("WithMamaState");
                             mode()->advancePuzzle();
                             int together = 0;
                             // Counted after the new baby's state is set, so it includes her. The
                             // total runs from 1 to 3 and picks the sound, DuckCollected1 to
                             // DuckCollected3.
                             for (int j = 0; j < 3; ++j) together += state(j) == "WithMama" ? 1 : 0;
                             engine->audio().playEvent("QOV/Lyrecast/DuckCollected" + std::to_string(together));
                             if (together == 3) {
                                 scene().getAs<zorv::GourdGadget>("LakeGourd").appear();
                                 // The departure waits one second after the third reunion, so the
                                 // babies are still in the with-mother state when the gourd
                                 // appears.
                                 rt().timer().setTimeout(leave, 1);
                             }
                         }
                     }));
        hookFunction(mode().get(), &LyrecastMode::onModeStop, zorv::Fn<void()>([this] {
                         deselectAll(true);
                         mode()->resetPuzzle();
                     }));
        hookFunction(mode().get(), &LyrecastMode::onPuzzleAdvanced, zorv::Fn<void()>([this] { ++advanced; }));
        hookFunction(mode().get(), &LyrecastMode::onPuzzleResetted, zorv::Fn<void()>([this] { ++resets; }));
    }
    // Carries baby i's entity to the mother (as a finger or its own swim would).
    void toMama(int i) {
        // toMama(0) moves FollowDuck1. The places beside the mother differ by 5 units in height,
        // so the babies do not land on one point.
        const std::string n = "FollowDuck" + std::to_string(i + 1);
        scene().cutscenes().thread("BabyDuck_" + n + "move")->clear();  // its swim has ended there
        get(n).setPosition(get("LeadDuck").worldPosition() + zorv::Vector3(-10, 5 * i, 0));
        // One frame lets the engine notice the new position and report the range to the mother's
        // hook.
        frames(1);
    }
};

TEST_F(Lake, TheIdleCycleSwimsFeedsAndTurnsAndTapsFeedOnlyBetweenSwims) {
    frames(1);
    EXPECT_EQ(playing("BabyDuck_FollowDuck1move"), std::vector<std::string>{"DuckPuzzle_shortMove"}) << "stage 0 swims left";
    EXPECT_EQ(babies[0]->facing(), "L");
    tap("FollowDuck1");
    EXPECT_NE(get("FollowDuck1").getAnimation(), "duckBabyLFeed") << "a swimming baby ignores taps";
    // The first swim is over after about 4 s and has moved the baby 7 units left. Only then does a
    // tap make it feed.
    run(4.1);
    EXPECT_TRUE(playing("BabyDuck_FollowDuck1move").empty());
    EXPECT_NEAR(get("FollowDuck1").getPosition().x, scene().position("baby1Start").x - 7, 1e-6);
    tap("FollowDuck1");
    frames(1);
    EXPECT_EQ(get("FollowDuck1").getAnimation(), "duckBabyLFeed");
    EXPECT_EQ(state(0), "Idle") << "outside song mode a tap only feeds";
}

TEST_F(Lake, ASongModeTapSelectsABabyThatFollowsTheFingerWithinTheLake) {
    songMode(true);
    tap("FollowDuck2");
    EXPECT_TRUE(mode()->tappedPuzzle);
    EXPECT_EQ(state(1), "FollowCursor");
    tap("FollowDuck3");
    EXPECT_EQ(state(1), "Idle") << "another selected: back to idle";
    EXPECT_EQ(state(2), "FollowCursor");
    // One sound for two selections: the first tap had nothing to deselect.
    EXPECT_EQ(count("sound", "play QOV/Lyrecast/Deselect"), 1);

    zorv::InputDriver& in = engine->input();
    std::vector<std::string> seen;
    hookFunction(babies[2].get(), &BabyDuck::onDirectionChanged,
                 zorv::Fn<void(const std::string&)>([&](const std::string& d) { seen.push_back(d); }));
    // The finger stays down through the moves below, as a drag would, until the release at the
    // end.
    in.press(0, in.worldToScreen(get("FollowDuck3").worldPosition()));
    frames(1);
    in.move(0, in.worldToScreen({-1000, 280, 0}));
    frames(2);
    // The finger is at x = -1000, but the baby stops exactly on the lake's left edge, so the
    // comparison needs no tolerance.
    EXPECT_EQ(get("FollowDuck3").worldPosition().x, scene().position("lakeTL").x) << "held within the lake";
    EXPECT_EQ(babies[2]->facing(), "L") << "a direction with W turns it left";
    in.move(0, in.worldToScreen({-250, 210, 0}));
    frames(2);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.back(), "SE");
    EXPECT_EQ(babies[2]->facing(), "R") << "SE holds no W: right (it is not taken as left for its S)";
    in.release(0);
    frames(1);
}

TEST_F(Lake, TheReunionCountsEachBabyOnceAndTheFamilyLeavesTogether) {
    songMode(true);
    tap("FollowDuck1");
    toMama(0);
    EXPECT_EQ(state(0), "WithMama");
    EXPECT_FALSE(selected.has_value());
    EXPECT_EQ(count("sound", "play QOV/Lyrecast/DuckCollected1"), 1);
    get("FollowDuck1").setPosition({-300, 300, 0});
    frames(1);
    toMama(0);
    // The text has no number at its end, so it matches all three collecting sounds and would catch
    // a second count under any total.
    EXPECT_EQ(count("sound", "play QOV/Lyrecast/DuckCollected"), 1) << "already with her: no second count";
    toMama(1);  // drifted near on its own
    EXPECT_EQ(count("sound", "play QOV/Lyrecast/DuckCollected2"), 1);
    EXPECT_FALSE(scene().getAs<zorv::GourdGadget>("LakeGourd").appeared());
    toMama(2);
    EXPECT_EQ(count("sound", "play QOV/Lyrecast/DuckCollected3"), 1);
    EXPECT_EQ(advanced, 3);
    EXPECT_TRUE(scene().getAs<zorv::GourdGadget>("LakeGourd").appeared()) << "the gourd appears at the third";
    // 0.9 s is 27 frames and 0.2 s six more, which brackets the 30 frames of the one-second timer.
    run(0.9);
    EXPECT_FALSE(familyLeft);
    run(0.2);
    EXPECT_TRUE(familyLeft);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(state(i), "FollowMama");
    // Taken once the babies follow her, as the reference for the comparison after three seconds of
    // swimming.
    const zorv::Vector3 offset = get("FollowDuck2").worldPosition() - get("LeadDuck").worldPosition();
    run(3);
    EXPECT_GT(get("LeadDuck").worldPosition().x, scene().position("mamaStart").x + 50) << "she swims off";
    EXPECT_NEAR((get("FollowDuck2").worldPosition() - get("LeadDuck").worldPosition() - offset).magnitude2d(), 0, 1e-9)
        << "the babies keep their places beside her";
}

TEST_F(Lake, LeavingSongModeDeselectsWithTheSoundAndResetsThePuzzle) {
    songMode(true);
    // The reunion comes before the tap, because a reunion clears any selection and would leave
    // nothing to deselect on leaving song mode.
    toMama(1);
    tap("FollowDuck1");
    songMode(false);
    EXPECT_EQ(state(0), "Idle");
    EXPECT_EQ(state(1), "WithMama") << "a reunited baby stays with her";
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(count("sound", "play QOV/Lyrecast/Deselect"), 1);
    tap("FollowDuck1");
    EXPECT_EQ(state(0), "Idle") << "outside song mode no selection";
}

}  // namespace
}  // namespace animaltest
