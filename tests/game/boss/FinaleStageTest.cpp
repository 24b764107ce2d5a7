// The finale over the fixture boss scene in each colour, played through from
// the rally: the outline steps, the eleven volleys, swings that break
// projectiles, and the mega beam met with a dodge or a shield.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Cutscene.h"
#include "game/boss/FinaleStage.h"
#include "game/boss/PingPongStage.h"
#include "game/boss/TriangleOutline.h"
#include "game/combat/BattleHud.h"
#include "tests/game/boss/FightRig.h"

namespace bosstest {
namespace {

namespace gm = lyrecast::goldmaster;

// Each attack note is turned into text by difference: sound log and projectile pool are compared
// with what earlier notes already accounted for, so an entry in volleys holds only what that note
// added.
struct FinaleTest : FightTest {
    // What attack note k fired: "beam", "shot 3" (ordinary), "slow 1"...
    std::vector<std::vector<std::string>> volleys;
    std::vector<std::pair<int, int>> attackNoteBeats;
    // Identity keys only. The pool reuses its projectiles, so a pointer has to leave this set once
    // its flight is over, or its next launch would go unrecorded.
    std::set<const gm::Projectile*> seen;
    // Beam sounds already credited to earlier notes; the log only gives a running total.
    std::size_t beamSounds = 0;
    zorv::Fn<void()> volleyRecorder;
    std::vector<std::string> hooksCalled;
    std::vector<std::pair<int, int>> filledAt;

    // Null while another stage is current, so callers can also use it to ask whether the finale
    // has begun.
    gm::BattleStage6* finale() { return dynamic_cast<gm::BattleStage6*>(arena->state.get()); }
    gm::TriangleOutlineResources& pool() { return gm::outlineResources(*rt); }

    // Gives the outline's number counted from 1, so grid[2] is 3, and 0 when no outline stands
    // there. The match is nearly exact, so it works only while a projectile is still at its
    // starting point.
    int outlineAt(const zorv::Vector3& at) {
        const auto& grid = arena->Opponent->outlines;
        for (std::size_t i = 0; i < grid.size(); ++i)
            if ((grid[i]->getPosition() - at).magnitude() < 1e-9) return static_cast<int>(i + 1);
        return 0;
    }
    // After the finale's own listener: what this attack note launched.
    void recordVolley() {
        std::vector<std::string> fired;
        const std::size_t beams = sounds("QOV/trigon/tripodHardBeam").size();
        // With 1 beam counted before and 2 in the log now, one "beam" is added. Beams go in ahead
        // of projectiles, which fixes the order the expected lists must use.
        for (std::size_t b = beamSounds; b < beams; ++b) fired.push_back("beam");
        beamSounds = beams;
        // In use but not yet seen means launched since the last note. The walk follows pool order,
        // not launch order.
        for (const auto& p : pool().projectiles)
            if (pool().usedProjectiles.count(p.get()) && !seen.count(p.get())) {
                seen.insert(p.get());
                const int n = outlineAt(p->getEntity().getPosition());
                fired.push_back((p->flight > 2 ? "slow " : "shot ") + std::to_string(n));
            }
        // Pushed even when nothing was fired, so that the index in volleys stays the note's number
        // and matches attackNoteBeats.
        volleys.push_back(fired);
        attackNoteBeats.emplace_back(bar, beatNo);
    }
    // The rally is returned throughout, the hero has hearts to spare, and the
    // volleys are recorded from the finale's first frame on.
    void toFinale(int finaleType) {
        // Has to come first: it creates the arena whose hooks are filled in below.
        fight(5, finaleType);
        arena->hooks["onFinaleOutlinesFilled"] = zorv::Fn<void()>([this] { filledAt.emplace_back(bar, beatNo); });
        // The name is copied into each closure, so each hook reports its own name after the loop
        // is done.
        for (const char* h : {"onFinalePatternStart", "onFinalePatternEnd"}) {
            const std::string name = h;
            arena->hooks[name] = zorv::Fn<void()>([this, name] { hooksCalled.push_back(name); });
        }
        volleyRecorder = zorv::Fn<void()>([this] { recordVolley(); });
        bool hooked = false;
        // The closure owns its copy of hooked, and mutable lets that copy keep its value from one
        // frame to the next; the local above stays false.
        eachFrame = [this, hooked]() mutable {
            if (probe().stateName() == "hittable") swing();
            // A projectile that landed or broke may fly again.
            for (auto it = seen.begin(); it != seen.end();)
                it = pool().usedProjectiles.count(const_cast<gm::Projectile*>(*it)) ? std::next(it) : seen.erase(it);
            // Waiting for the stage to exist puts this recorder behind the finale's own listener,
            // so the note's shots are already launched when it looks. The flag keeps the hook from
            // being added again each frame.
            if (!hooked && finale()) {
                hooked = true;
                hero().health = 100;  // the volleys may wound her freely
                lyrecast::hookFunction(arena->song.get(), &gm::Song::onAttackNote, volleyRecorder);
            }
        };
        // The frame callback must be in place before this run, since its swings are what return
        // the rally.
        runToBar(47, 1);
        ASSERT_NE(finale(), nullptr);
    }
};

std::vector<std::string> v(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }

TEST_F(FinaleTest, TheOutlinesStepOnSynthNotes26To30AndFillAt29) {
    toFinale(0);
    // Comparing the whole list also shows that the end hook has not been called yet.
    EXPECT_EQ(hooksCalled, v({"onFinalePatternStart"}));
    ASSERT_EQ(of("triangle", "flyHigher").size(), 1u);
    runToBar(68, 4);
    ASSERT_EQ(of("triangle", "showOutlines").size(), 1u);
    EXPECT_EQ(of("triangle", "showOutlines")[0].bar, 68);
    const auto& grid = arena->Opponent->outlines;
    ASSERT_EQ(grid.size(), 15u);
    // The corners fade in first.
    run(1.1);
    // Comparing two truth values checks both sides: 1, 7 and 15 must be visible and the other
    // twelve must not be.
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(grid[n - 1]->getEntity().getAlpha() > 0.9, n == 1 || n == 7 || n == 15) << "outline " << n;
    EXPECT_TRUE(grid[0]->phantom.empty());  // yellow: no phantoms
    runToBar(77, 1);
    EXPECT_EQ(filledAt, (std::vector<std::pair<int, int>>{{74, 3}}));
    // Nine remain after the third step, moved out and filled.
    for (int n = 1; n <= 15; ++n) {
        const bool kept = n == 1 || n == 3 || n == 5 || n == 7 || n == 8 || n == 11 || n == 12 || n == 14 || n == 15;
        EXPECT_EQ(grid[n - 1]->getEntity().getAlpha() > 0.9, kept) << "outline " << n;
        if (kept) {
            EXPECT_EQ(grid[n - 1]->getEntity().getAnimation(), "TriangleGridToFull") << "outline " << n;
        }
    }
    EXPECT_EQ(arena->Opponent->stateName(), "outlineAttack");
    EXPECT_EQ(arena->Flicker->baseAmbientAlpha, 0.2);
}

struct VolleyCase {
    int finaleType;
    std::vector<std::vector<std::string>> kinds;  // per attack note: beam / shot / slow (outline numbers left out)
};

// Cuts at the first space, so "slow 1" becomes "slow". "beam" has no space, and substr then keeps
// the whole word.
std::vector<std::string> kindsOf(const std::vector<std::string>& fired) {
    std::vector<std::string> out;
    for (const auto& f : fired) out.push_back(f.substr(0, f.find(' ')));
    return out;
}

struct VolleyTest : FinaleTest, ::testing::WithParamInterface<VolleyCase> {};

// The order inside a pair matters, as the lists are compared element by element: beams are
// recorded first, then projectiles in pool order.
const std::vector<std::string> kBeam = v({"beam"}), kShot = v({"shot"}), kPink = v({"beam", "slow"}),
                               kBlue = v({"slow", "shot"});

// One entry per attack note, counted from 0. Notes 0 and 10 are beams in every colour; only notes
// 2, 4 and 7 differ between the rows.
INSTANTIATE_TEST_SUITE_P(
    Colours, VolleyTest,
    ::testing::Values(VolleyCase{0, {kBeam, kShot, kShot, kShot, kShot, kShot, kShot, kShot, kShot, kShot, kBeam}},
                      VolleyCase{1, {kBeam, kShot, kPink, kShot, kPink, kShot, kShot, kPink, kShot, kShot, kBeam}},
                      VolleyCase{2, {kBeam, kShot, kBlue, kShot, kBlue, kShot, kShot, kBlue, kShot, kShot, kBeam}}),
    [](const ::testing::TestParamInfo<VolleyCase>& info) {
        return std::string(info.param.finaleType == 0 ? "Yellow" : info.param.finaleType == 1 ? "Pink" : "Blue");
    });

TEST_P(VolleyTest, TheElevenVolleysOfTheColour) {
    const VolleyCase& c = GetParam();
    {
        toFinale(c.finaleType);
        // The dodge window of every eye beam opens half a second after its
        // pre-attack note.
        std::vector<double> telegraphs, preAttacks;
        // Both recorders capture local vectors by reference, so they are unhooked at the end of
        // the block, before those vectors go away.
        zorv::Fn<void()> telegraph([&] { telegraphs.push_back(rt->currentTime()); });
        zorv::Fn<void()> preAttack([&] { preAttacks.push_back(rt->currentTime()); });
        lyrecast::hookFunction(arena->Opponent.get(), &gm::TriangleCombatant::onTelegraph, telegraph);
        lyrecast::hookFunction(arena->song.get(), &gm::Song::onPreAttackNote, preAttack);
        runToBar(89, 1);
        ASSERT_EQ(volleys.size(), 11u);
        const std::vector<std::pair<int, int>> beats = {{78, 3}, {80, 3}, {81, 3}, {82, 3}, {83, 3}, {84, 1},
                                                        {84, 3}, {85, 3}, {86, 1}, {86, 3}, {88, 3}};
        EXPECT_EQ(attackNoteBeats, beats);
        std::vector<int> ordinary, corner;
        for (std::size_t k = 0; k < 11; ++k) {
            SCOPED_TRACE("note " + std::to_string(k));
            EXPECT_EQ(kindsOf(volleys[k]), c.kinds[k]);
            for (const auto& f : volleys[k]) {
                if (f == "beam") continue;
                const int n = std::stoi(f.substr(f.find(' ') + 1));
                const bool isCorner = n == 1 || n == 7 || n == 15;
                // Yellow has no special volleys, so its shots on these notes count as ordinary
                // ones.
                if (gm::BattleStage6::isSpecial(static_cast<int>(k)) && c.finaleType > 0) {
                    EXPECT_TRUE(isCorner) << f;
                    // Blue fires twice from one corner on the same note. Skipping a repeat of the
                    // last number makes that one entry, so three special notes give three corners.
                    if (corner.empty() || corner.back() != n) corner.push_back(n);
                } else {
                    ordinary.push_back(n);
                }
            }
        }
        // Every outline of its list fires once; the list's first entry last.
        const std::size_t expected = c.finaleType == 0 ? 9 : 6;
        ASSERT_EQ(ordinary.size(), expected);
        // A set drops duplicates, so equal sizes prove that no outline fired twice.
        EXPECT_EQ(std::set<int>(ordinary.begin(), ordinary.end()).size(), expected);
        EXPECT_EQ(ordinary.back(), 3);
        if (c.finaleType > 0) {
            ASSERT_EQ(corner.size(), 3u);
            EXPECT_EQ(corner.back(), 1);
            EXPECT_EQ(arena->Opponent->outlines[0]->phantom, "triangleGridPhantom1");
        }
        EXPECT_EQ(volleys[0], kBeam);
        EXPECT_EQ(volleys[10], kBeam);
        // Yellow and blue come to 2 beams, pink to 5 because its three special notes each add one.
        std::size_t beams = 0;
        for (const auto& fired : volleys) beams += static_cast<std::size_t>(std::count(fired.begin(), fired.end(), "beam"));
        ASSERT_EQ(telegraphs.size(), beams);
        for (double t : telegraphs) {
            bool found = false;
            // Within the frame: the timer pass runs before the music's notes.
            for (double p : preAttacks) found = found || std::abs(t - p - 0.5) < 1.0 / kFps + 1e-6;
            EXPECT_TRUE(found) << "a telegraph at " << t << " s";
        }
        lyrecast::unhookFunction(arena->Opponent.get(), &gm::TriangleCombatant::onTelegraph, telegraph);
        lyrecast::unhookFunction(arena->song.get(), &gm::Song::onPreAttackNote, preAttack);
    }
}

TEST_F(FinaleTest, TheBlueCornerVolleyWoundsAtMostOnce) {
    toFinale(2);
    // Stops one beat before the blue volley on bar 81, beat 3, so health and blows are counted
    // from just before it.
    runToBar(81, 2);
    const int before = hero().health;
    int blows = 0;
    zorv::Fn<void(lyrecast::Combat_Combatant&, const std::string&)> counter(
        [&blows](lyrecast::Combat_Combatant&, const std::string& d) {
            if (d == "T") ++blows;
        });
    lyrecast::hookFunction(arena->Opponent.get(), &lyrecast::Combat_Combatant::onAttack, counter);
    // The slow and the fast corner shot of bar 81 both reach her; no beam
    // flies in this window and the next shot leaves on bar 82.
    runToBar(82, 2);
    // Two shots arrive but one blow is counted, and the health check confirms that a single heart
    // was lost.
    EXPECT_EQ(blows, 1);
    EXPECT_EQ(hero().health, before - 1);
    lyrecast::unhookFunction(arena->Opponent.get(), &lyrecast::Combat_Combatant::onAttack, counter);
}

TEST_F(FinaleTest, OneSwingBreaksEveryHittableProjectileAndFlashesForEach) {
    toFinale(0);
    // The first volley comes on bar 78, beat 3, so the projectiles here are the ones the test
    // launches itself.
    runToBar(77, 1);
    // Two outlines shoot at once from the same distance, a third one later.
    auto& grid = arena->Opponent->outlines;
    const zorv::Vector3 target = scene().position("RezuzeTarget");
    grid[2]->attack(target, false);
    grid[4]->attack(target, false);
    gm::Projectile* a = grid[2]->projectile;
    gm::Projectile* b = grid[4]->projectile;
    ASSERT_TRUE(a && b && a != b);
    // Both must be hittable in the same frame, because a single swing is meant to break the pair.
    ASSERT_TRUE(runUntil([&] { return a->isHittable() && b->isHittable(); }, 1.5));
    // Launched only now, so it has just left its outline when the swing lands.
    grid[7]->attack(target, false);
    gm::Projectile* far = grid[7]->projectile;
    // The log keeps earlier deflections too, so the check is on the increase: two more, one for
    // each broken projectile.
    const std::size_t deflected = sounds("QOV/trigon/tessTriangleDeflected").size();
    swing();
    EXPECT_EQ(sounds("QOV/trigon/tessTriangleDeflected").size(), deflected + 2);
    EXPECT_FALSE(pool().usedProjectiles.count(a));
    EXPECT_FALSE(pool().usedProjectiles.count(b));
    EXPECT_TRUE(pool().usedProjectiles.count(far));  // out of reach: it flies on
    const auto* ambient = scene().cutscenes().thread("ambientFlicker");
    ASSERT_NE(ambient, nullptr);
    EXPECT_EQ(ambient->playing(), v({"screenFlickerLight"}));
}

struct MegaCase {
    const char* name;
    bool dodge;  // else the shield is up
    // The stage the fight must end in, "victory" or "death"; both predicates are checked against
    // it, so exactly one may hold.
    const char* stage;
};

struct MegaTest : FinaleTest, ::testing::WithParamInterface<MegaCase> {};

INSTANTIATE_TEST_SUITE_P(Replies, MegaTest,
                         ::testing::Values(MegaCase{"Dodge", true, "victory"}, MegaCase{"Shield", false, "death"}),
                         [](const ::testing::TestParamInfo<MegaCase>& info) { return std::string(info.param.name); });

TEST_P(MegaTest, TheMegaBeamDodgedLeadsToVictoryMetWithTheShieldItKills) {
    const MegaCase& c = GetParam();
    {
        toFinale(0);
        runToBar(89, 2);
        // Replaces the large reserve set for the volleys with a known value, so the final health
        // can be checked exactly: 5 after a dodge, 0 after the shield.
        hero().health = 5;
        ASSERT_TRUE(runUntil([&] { return arena->Opponent->stateName() == "megaBeam"; }, 20));
        ASSERT_TRUE(runUntil([&] { return hero().stateName() == "idle"; }, 5));
        // The same button serves both cases and timing decides: pressed from idle ahead of the
        // window it raises the shield, pressed inside the window it dodges.
        if (!c.dodge) arena->pressDefend();
        ASSERT_TRUE(runUntil([&] { return arena->canDodge(); }, 4));
        if (c.dodge) {
            arena->pressDefend();
            EXPECT_EQ(hero().stateName(), "dodge");
        } else {
            EXPECT_EQ(hero().stateName(), "defend");
        }
        runToBar(90, 4);
        EXPECT_EQ(probe().stateName(), "megaBeam");
        // Reads the arena's current stage at each call, so the wait below notices the change in
        // whichever frame it happens.
        auto dead = [&] { return dynamic_cast<gm::RezuzeDeathStage*>(arena->state.get()) != nullptr; };
        auto won = [&] { return dynamic_cast<gm::VictoryStage*>(arena->state.get()) != nullptr; };
        ASSERT_TRUE(runUntil([&] { return dead() || won(); }, 20));
        EXPECT_EQ(dead(), std::string(c.stage) == "death");
        EXPECT_EQ(won(), std::string(c.stage) == "victory");
        EXPECT_EQ(hero().health, c.dodge ? 5 : 0);
        // Each hook was called exactly once and in this order, whichever way the fight ended.
        EXPECT_EQ(hooksCalled, v({"onFinalePatternStart", "onFinalePatternEnd"}));
        if (c.dodge) {
            EXPECT_EQ(of("triangle", "flyLow").size(), 1u);
            EXPECT_EQ(of("triangle", "flyLow")[0].bar, 92);
            EXPECT_EQ(probe().getEntity().getAlpha(), 0);  // the mega flight landed and hid it
        }
    }
}

}  // namespace
}  // namespace bosstest
