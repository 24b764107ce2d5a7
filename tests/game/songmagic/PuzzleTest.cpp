// The song-mode puzzles on the gourd fixture's pieces and spotlights: the
// three kinds as tables of taps and swipes against the events they raise and
// the spotlight sounds they play, and the spotlights of the base.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SongRig.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "game/particles/ParticleEmitters.h"
#include "game/particles/PointRingSpawners.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/LyrecastMode.h"
#include "game/songmagic/OrderedTapPuzzle.h"
#include "game/songmagic/Waterfall.h"

namespace songtest {
namespace {

using namespace lyrecast;
using Journal = std::vector<std::string>;

// Taps and swipes four fixture entities and compares the journal of callbacks with an expected
// list, which checks the order of events as well as their content. PuzzleTest loads a bare scene
// whose start function turns the entities into pieces and hooks the song mode's events; ordered(),
// paired() and strum() then build a puzzle and hook its own. Tests that compare the journal clear
// it after building, then call sing(), because taps count in song mode alone. SpotlightTest drives
// the puzzle base directly, without a puzzle kind.
const char* const kA = "GourdPiece1";
const char* const kB = "GourdPiece2";
const char* const kC = "GourdPiece3";
const char* const kD = "Gate_trigger";

// The pieces and the mode belong to the loaded scene. Each loadBare() fills them again through
// onStart, so a puzzle has to be built after the load whose pieces it uses.
struct PuzzleTest : SongRig {
    std::map<std::string, Piece> piece;  // by entity name
    std::shared_ptr<LyrecastMode> mode;

    void SetUp() override {
        SongRig::SetUp();
        onStart = [this](Runtime& r) {
            mode = LyrecastMode::of(r);
            for (const char* name : {kA, kB, kC, kD}) piece[name] = PuzzlePiece::of(r.scene().get(name));
            // This form of hookFunction returns the new callback, which must be stored back or the
            // note would not be made.
            mode->onPuzzleAdvanced = hookFunction(mode->onPuzzleAdvanced, zorv::Fn<void()>([this] { note("advance"); }));
            mode->onPuzzleResetted = hookFunction(mode->onPuzzleResetted, zorv::Fn<void()>([this] { note("reset"); }));
        };
        loadBare();
    }
    // A null piece becomes "-", the mark of a failure that no particular piece caused, such as
    // leaving song mode.
    std::string nameOf(const Piece& p) { return p ? p->getName() : std::string("-"); }
    void hookBase(PuzzleKind& k) { k.onFailed = zorv::Fn<void()>([this] { note("failed"); }); }
    std::shared_ptr<OrderedTapPuzzle> ordered(bool useOrder) {
        auto p = rt().loadObjectFromPackage<OrderedTapPuzzle>(PuzzleBase::kPackage, "OrderedTapPuzzle",
                                                              std::vector<Piece>{piece[kA], piece[kB], piece[kC]}, useOrder);
        hookBase(*p);
        p->onSuccessfulTap = zorv::Fn<void(const Piece&)>([this](const Piece& x) { note("tap " + nameOf(x)); });
        p->onFailedTap = zorv::Fn<void(const Piece&)>([this](const Piece& x) { note("failedTap " + nameOf(x)); });
        p->onCompleted = zorv::Fn<void()>([this] { note("completed"); });
        p->start();
        return p;
    }
    // Does not start the puzzle, unlike ordered() and strum(), so that a test can change the
    // highlight settings first.
    std::shared_ptr<PairedTapPuzzle> paired() {
        // Pairs (1, 5) and (2, 8) on the fixture's four tappable entities.
        auto p = rt().loadObjectFromPackage<PairedTapPuzzle>(
            PuzzleBase::kPackage, "PairedTapPuzzle",
            std::vector<PiecePair>{{piece[kA], piece[kB]}, {piece[kC], piece[kD]}});
        hookBase(*p);
        p->onSuccessfulTap = zorv::Fn<void(const Piece&, const PiecePair*)>([this](const Piece& x, const PiecePair* pair) {
            // The pair is null when the tapped piece belongs to a pair already done, so such a tap
            // reads "tap 5" without a pair.
            note("tap " + label(x) + (pair ? " pair " + label((*pair)[0]) + label((*pair)[1]) : ""));
        });
        p->onSuccessfulPair = zorv::Fn<void(const PiecePair&)>([this](const PiecePair& pair) {
            note("pair " + label(pair[0]) + label(pair[1]));
        });
        p->onFailedTap = zorv::Fn<void(const Piece&)>([this](const Piece& x) { note("failedTap " + label(x)); });
        p->onCompleted = zorv::Fn<void()>([this] { note("completed"); });
        return p;
    }
    // Short labels keep the expected journals readable: "pair 15" is the pair of pieces 1 and 5.
    // at() throws for an entity outside the four.
    std::string label(const Piece& p) {
        static const std::map<std::string, std::string> labels = {{kA, "1"}, {kB, "5"}, {kC, "2"}, {kD, "8"}};
        return p ? labels.at(p->getName()) : std::string("-");
    }
    std::shared_ptr<StrumPuzzle> strum(std::vector<Piece> pieces) {
        auto p = rt().loadObjectFromPackage<StrumPuzzle>(PuzzleBase::kPackage, "StrumPuzzle", std::move(pieces));
        hookBase(*p);
        p->onSuccessfulStrum = zorv::Fn<void(const Piece&)>([this](const Piece& x) { note("strum " + nameOf(x)); });
        p->onFailedStrum = zorv::Fn<void(const Piece&)>([this](const Piece& x) { note("failedStrum " + nameOf(x)); });
        p->onCompleted = zorv::Fn<void()>([this] { note("completed"); });
        p->start();
        return p;
    }
    void sing(bool on = true) { mode->setIsInLyrecastMode(on); }
    // A running count, so tests that loop over cases take its value beforehand and compare the
    // difference.
    std::size_t deselects() { return played(PuzzleBase::kDeselectSound); }
    std::size_t selects() { return played(PuzzleBase::kSelectSound); }
};

// A successful tap is noted before its advance, and on the last piece the completion falls between
// the two. A failure gives failedTap, reset and failed, in that order.
TEST_F(PuzzleTest, OrderedAndAnyOrderTapsRaiseTheirEventsInOrder) {
    struct Case {
        std::string name;
        bool useOrder;
        std::vector<const char*> taps;
        Journal expected;
        std::size_t deselects;
    };
    // The deselect count equals the spotlights lit when the puzzle fails: none for B first, two
    // when A is repeated after B and A, three when a tap follows completion. The any-order case
    // also shows that a failed puzzle can be solved at once from the beginning.
    const std::vector<Case> cases = {
        {"B first", true, {kB}, {"failedTap GourdPiece2", "reset", "failed"}, 0},
        {"A, B, C", true, {kA, kB, kC},
         {"tap GourdPiece1", "advance", "tap GourdPiece2", "advance", "tap GourdPiece3", "completed", "advance"}, 0},
        {"any order B, A, A then C, B, A", false, {kB, kA, kA, kC, kB, kA},
         {"tap GourdPiece2", "advance", "tap GourdPiece1", "advance", "failedTap -", "reset", "failed",
          "tap GourdPiece3", "advance", "tap GourdPiece2", "advance", "tap GourdPiece1", "completed", "advance"},
         2},
        {"a tap after completion restarts", true, {kA, kB, kC, kA},
         {"tap GourdPiece1", "advance", "tap GourdPiece2", "advance", "tap GourdPiece3", "completed", "advance",
          "failedTap GourdPiece1", "reset", "failed"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadBare();
        auto puzzle = ordered(c.useOrder);
        journal.clear();
        sing();
        const std::size_t before = deselects();
        for (const char* t : c.taps) {
            // Cleared by hand before each tap, which proves that every tap on a piece sets the
            // mark, the failing ones included.
            mode->tappedPuzzle = false;
            tap(t);
            EXPECT_TRUE(mode->tappedPuzzle) << t;
        }
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(deselects() - before, c.deselects);
    }
}

TEST_F(PuzzleTest, AnOrderedPuzzleBuiltWithoutUseOrderIsOrdered) {
    OrderedTapPuzzle puzzle(rt(), {piece[kA], piece[kB]});
    EXPECT_TRUE(puzzle.useOrder);
    EXPECT_EQ(puzzle.getNextEntity(), piece[kA]);
}

TEST_F(PuzzleTest, PairedTapsTakeBothMembersOfAPairAndRepeatsOfADonePair) {
    struct Case {
        std::string name;
        std::vector<const char*> taps;
        Journal expected;
    };
    // Once a piece is taken, its partner must follow: another pair's piece fails, and so does the
    // same piece again. Within a pair the order is free, as 5 before 1 shows. Here the advance is
    // noted before the tap, the reverse of the ordered puzzle.
    const std::vector<Case> cases = {
        {"1 then 8", {kA, kD}, {"advance", "tap 1 pair 15", "failedTap 8", "reset", "failed"}},
        {"1 then 1", {kA, kA}, {"advance", "tap 1 pair 15", "failedTap 1", "reset", "failed"}},
        {"1, 5 and a later 5", {kA, kB, kB},
         {"advance", "tap 1 pair 15", "advance", "tap 5 pair 15", "pair 15", "tap 5"}},
        {"both pairs", {kC, kD, kB, kA},
         {"advance", "tap 2 pair 28", "advance", "tap 8 pair 28", "pair 28", "advance", "tap 5 pair 15", "advance",
          "tap 1 pair 15", "pair 15", "completed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadBare();
        auto puzzle = paired();
        puzzle->start();
        journal.clear();
        sing();
        for (const char* t : c.taps) tap(t);
        EXPECT_EQ(journal, c.expected);
    }
    // A completed paired puzzle takes every further tap as a repeat.
    journal.clear();
    tap(kC);
    EXPECT_EQ(journal, Journal{"tap 2"});
}

TEST_F(PuzzleTest, BreathingHighlightsGrowInAndThenBreatheOnTheExterior) {
    auto puzzle = paired();
    // Only breathing is switched on; the two empty values leave offset and scale as they are. It
    // is done before start().
    puzzle->setHighlightSettings(std::nullopt, std::nullopt, true);
    puzzle->start();
    sing();
    tap(kA);
    tap(kB);
    Spotlight* first = puzzle->getSpotlight(1);
    Spotlight* second = puzzle->getSpotlight(2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    run(0.6);  // the grow-in has ended
    for (Spotlight* s : {first, second}) {
        EXPECT_TRUE(s->breathing());
        EXPECT_EQ(s->eThread.playing(), std::vector<std::string>{PuzzleBase::kBreathing1});
    }
    const double grown = first->exterior.getScale().x;
    // By now the first breathing phase has given way to the second, and the exterior is near 1.1
    // times its grown scale of 1.
    run(1.6);
    EXPECT_EQ(first->eThread.playing(), std::vector<std::string>{PuzzleBase::kBreathing2});
    EXPECT_NEAR(first->exterior.getScale().x, 1.1 * 1, 0.05);
    EXPECT_NEAR(grown, 1, 0.1);
    // Hidden, it stops breathing.
    sing(false);
    run(0.5);
    EXPECT_FALSE(first->breathing());
    EXPECT_TRUE(first->eThread.playing().empty());
}

// The first swipe passes over one piece twice, the second over the three in order. The second also
// shows that the puzzle starts afresh after the failure.
TEST_F(PuzzleTest, AStrumCountsAPassThroughInOrderAndFailsOnARepeat) {
    auto puzzle = strum({piece[kA], piece[kB], piece[kC]});
    journal.clear();
    sing();
    mode->tappedPuzzle = false;
    swipe({kA, kA}, {-150, 200, 0});
    EXPECT_EQ(journal, (Journal{"advance", "strum GourdPiece1", "failedStrum GourdPiece1", "reset", "failed"}));
    // One piece had been taken, so one spotlight goes out. Unlike a tap, a strum leaves the
    // tappedPuzzle mark unset.
    EXPECT_EQ(deselects(), 1u);
    EXPECT_FALSE(mode->tappedPuzzle);
    journal.clear();
    swipe({kA, kB, kC}, {-150, 200, 0});
    EXPECT_EQ(journal, (Journal{"advance", "strum GourdPiece1", "advance", "strum GourdPiece2", "advance",
                                "strum GourdPiece3", "completed"}));
}

TEST_F(PuzzleTest, AWaterfallSwipedOutsideSongModeSpraysButDoesNotCount) {
    auto water = rt().setupObject<Waterfall>(Waterfall::kPackage, &scene().get(kA));
    auto puzzle = strum({PuzzlePiece::of(water)});
    Journal relayed;
    water->onPassThroughStart = hookFunction(water->onPassThroughStart, zorv::Fn<void()>([&] { relayed.push_back("start"); }));
    journal.clear();
    const zorv::Vector3 off = in().worldToScreen({-150, 200, 0});
    // The swipe is written out step by step because the spray has to be looked at in the middle,
    // while the pointer is on the water, and again once it has left.
    in().press(0, off);
    frames(1);
    in().move(0, screenOf(kA));
    frames(1);
    EXPECT_TRUE(water->spray()->armed());
    in().move(0, off);
    frames(1);
    EXPECT_FALSE(water->spray()->armed());
    in().release(0, off);
    frames(1);
    // The water reports the pass outside song mode too; it is the puzzle that ignores it, so its
    // journal stays empty.
    EXPECT_EQ(relayed, Journal{"start"});
    EXPECT_TRUE(journal.empty());
    // In song mode the same swipe completes the one-piece puzzle, and its
    // spotlight follows the water.
    sing();
    swipe({kA}, {-150, 200, 0});
    EXPECT_EQ(journal, (Journal{"advance", "strum GourdPiece1", "completed"}));
    EXPECT_EQ(puzzle->getSpotlight(1)->exterior.getFollow(), kA);
}

TEST_F(PuzzleTest, LeavingSongModeFailsEveryKindWhateverItsProgress) {
    struct Case {
        std::string name;
        // A function instead of a finished puzzle, since each case reloads the scene and must
        // build from the new pieces.
        std::function<std::shared_ptr<PuzzleKind>()> make;
        std::vector<const char*> taps;
        Journal expected;
        std::size_t deselects;
    };
    const std::vector<Case> cases = {
        {"ordered, nothing taken", [this] { return ordered(true); }, {}, {"failedTap -", "reset", "failed"}, 0},
        {"paired, nothing taken",
         [this] {
             auto p = paired();
             p->start();
             return p;
         },
         {},
         {"failedTap -", "reset", "failed"},
         0},
        {"strum, nothing taken", [this] { return strum({piece[kA]}); }, {}, {"failedStrum -", "reset", "failed"}, 0},
        {"ordered, two taken", [this] { return ordered(true); }, {kA, kB},
         {"tap GourdPiece1", "advance", "tap GourdPiece2", "advance", "failedTap -", "reset", "failed"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadBare();
        auto puzzle = c.make();
        journal.clear();
        sing();
        for (const char* t : c.taps) tap(t);
        // Taken after the taps and just before song mode ends, so the difference counts the
        // spotlights put out by leaving: two for the case with two pieces taken, otherwise none.
        const std::size_t before = deselects() ;
        sing(false);
        EXPECT_EQ(journal, c.expected);
        EXPECT_EQ(deselects() - before, c.deselects);
        // The count is the number of the next spotlight to use, so 1 means that none is in use.
        EXPECT_EQ(puzzle->highlightCount, 1);
    }
}

TEST_F(PuzzleTest, TapsOutsideSongModeAreIgnoredAndLeaveTheMarkAlone) {
    auto puzzle = ordered(true);
    auto pairs = paired();
    journal.clear();
    // Both values are tried because an ignored tap must neither set the mark nor clear it.
    for (bool mark : {false, true}) {
        mode->tappedPuzzle = mark;
        tap(kA);
        tap(kB);
        EXPECT_EQ(mode->tappedPuzzle, mark);
    }
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(puzzle->index, 1);
    EXPECT_EQ(selects(), 0u);
}

// Progress does not depend on a spotlight being available. Three taps complete the puzzle and
// bring the index to 3 + 1 = 4, while two highlights bring the highlight count to 2 + 1 = 3.
TEST_F(PuzzleTest, AThirdHighlightWithTwoSpotlightPairsIsSkippedAndNotCounted) {
    scene().get("OTPuzz_spotlight3").deleteThis();
    frames(1);
    auto puzzle = ordered(true);
    journal.clear();
    sing();
    tap(kA);
    tap(kB);
    tap(kC);
    EXPECT_EQ(journal.back(), "advance");
    EXPECT_EQ(puzzle->index, 4);
    EXPECT_EQ(puzzle->highlightCount, 3);
    EXPECT_EQ(puzzle->super->spotlightsBuilt(), 2u);
    EXPECT_EQ(selects(), 2u);
    EXPECT_EQ(puzzle->getSpotlight(3), nullptr);
}

// Neither way of stopping plays a deselect sound. After two taps the count is 3 and stays so when
// the spotlights are kept; otherwise they shrink and it returns to 1.
TEST_F(PuzzleTest, StoppingShrinksTheSpotlightsSilentlyUnlessAskedToKeepThem) {
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        loadBare();
        auto puzzle = ordered(true);
        sing();
        tap(kA);
        tap(kB);
        const std::size_t before = deselects();
        if (keep)
            puzzle->stop(false);
        else
            puzzle->stop();
        EXPECT_FALSE(puzzle->isActive);
        EXPECT_EQ(deselects(), before);
        EXPECT_EQ(puzzle->highlightCount, keep ? 3 : 1);
        EXPECT_EQ(puzzle->getSpotlight(1)->hiding, !keep);
        // Stopped, its pieces take no taps.
        journal.clear();
        tap(kC);
        EXPECT_TRUE(journal.empty());
    }
}

struct SpotlightTest : PuzzleTest {
    std::shared_ptr<PuzzleBase> base;
    // The parent's set-up has to run first: it loads the scene in which the base is then created.
    void SetUp() override {
        PuzzleTest::SetUp();
        base = rt().loadObjectFromPackage<PuzzleBase>(PuzzleBase::kPackage, PuzzleBase::kConstructor);
        base->start();
    }
};

TEST_F(SpotlightTest, AShowTakesTheRecordsSettingsElseTheBasesAndGrowsIn) {
    base->setHighlightSettings(zorv::Vector3{3, 4, 5}, 2.0);
    Spotlight* s = base->getSpotlight(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(base->getSpotlight(1), s);  // built once
    s->setFollow(kA);
    s->show();
    EXPECT_EQ(s->exterior.getFollowOffset(), zorv::Vector3(3, 4, 5));
    // The interior takes the same offset with z turned round, 5 to -5.
    EXPECT_EQ(s->interior.getFollowOffset(), zorv::Vector3(3, 4, -5));
    // The exterior begins at 1.8 times its final scale, 1.8 * 2 = 3.6, and closes in to 2, while
    // the interior grows from 0 to 1.
    EXPECT_EQ(s->exterior.getScale(), zorv::Vector3(3.6, 3.6, 1));
    EXPECT_EQ(s->interior.getScale(), zorv::Vector3(0, 0, 1));
    EXPECT_EQ(selects(), 1u);
    run(0.6);
    EXPECT_EQ(s->exterior.getScale(), zorv::Vector3(2, 2, 1));
    EXPECT_EQ(s->interior.getScale(), zorv::Vector3(1, 1, 1));
    EXPECT_TRUE(s->particles->armed());
    EXPECT_TRUE(s->exterior.isPulsing());
    EXPECT_EQ(s->exterior.pulse().period, 9);
    EXPECT_EQ(s->interior.pulse().period, 7);
    // The interior's pulse starts with a full period of 7 already behind it.
    EXPECT_EQ(s->interior.pulseAge(), 7);
    // A second show does nothing and plays nothing.
    s->show();
    EXPECT_EQ(selects(), 1u);

    // A record's own settings win over the base's.
    s->hide();
    // Its own scale of 0.5 replaces the base's 2, so the exterior starts at 1.8 * 0.5 = 0.9.
    Piece record = PuzzlePiece::record(piece[kB], zorv::Vector3{0, 10, 0}, 0.5);
    base->addHighlight(record);
    EXPECT_EQ(s->exterior.getFollow(), kB);
    EXPECT_EQ(s->exterior.getFollowOffset(), zorv::Vector3(0, 10, 0));
    EXPECT_EQ(s->exterior.getScale(), zorv::Vector3(0.9, 0.9, 1));
    // The count rises through addHighlight() and not through the earlier show() on the spotlight,
    // which is why the record was given spotlight 1.
    EXPECT_EQ(base->highlightCount, 2);
}

TEST_F(SpotlightTest, HidingDuringTheGrowInStartsNothingAndShrinksFromTheScaleReached) {
    Piece record = PuzzlePiece::record(piece[kA]);
    int shown = 0;
    record->onHighlightShown = zorv::Fn<void()>([&] { ++shown; });
    base->addHighlight(record);
    Spotlight* s = base->getSpotlight(1);
    // Interrupts the grow-in, which needs up to 0.6 s, so nothing due at its end may happen: no
    // call, no particles, no pulse.
    run(0.2);
    const double reached = s->exterior.getScale().x;
    s->hide();
    EXPECT_EQ(deselects(), 1u);
    run(1);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(s->particles->armed());
    EXPECT_FALSE(s->exterior.isPulsing());
    // Hiding widens the exterior again to 1.8 times the scale it had at that moment, not 1.8 times
    // the full scale: had it reached 1.5, it would end at 2.7.
    EXPECT_NEAR(s->exterior.getScale().x, 1.8 * reached, 1e-9);
    s->hide();
    EXPECT_EQ(deselects(), 1u);
    // An entity piece gets no call; a record gets one per show.
    base->highlightCount = 1;
    base->addHighlight(record);
    run(0.6);
    EXPECT_EQ(shown, 1);
}

TEST_F(SpotlightTest, AFadeOutPlaysOneDeselectSoundPerShownSpotlight) {
    // The count returns to 1 after a fade, so the second round lights the same three spotlights,
    // this time to go out in silence.
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound);
        for (const char* p : {kA, kB, kC}) base->addHighlight(piece[p]);
        const std::size_t before = deselects();
        base->fadeOutSpotlights(sound);
        EXPECT_EQ(deselects() - before, sound ? 3u : 0u);
        EXPECT_EQ(base->highlightCount, 1);
    }
}

TEST_F(SpotlightTest, HighlightSettingsChangeOnlyWhatIsGiven) {
    base->setHighlightSettings(std::nullopt, 0.4);
    EXPECT_EQ(base->spotlightScale, 0.4);
    EXPECT_EQ(base->spotlightOffset, zorv::Vector3());
    base->setHighlightSettings(zorv::Vector3{1, 2, 3});
    EXPECT_EQ(base->spotlightScale, 0.4);
    EXPECT_EQ(base->spotlightOffset, zorv::Vector3(1, 2, 3));
    // Passing false empties the optional setting instead of storing a false value in it.
    base->setHighlightSettings(std::nullopt, std::nullopt, false);
    EXPECT_FALSE(base->breathing.has_value());
}

// Values written through the puzzle are read back through super, so the two share one set of
// fields and do not hold copies.
TEST_F(SpotlightTest, AKindsFieldsAreItsBasesFields) {
    auto puzzle = ordered(true);
    puzzle->selectSound = "";
    puzzle->spotlightScale = 3;
    EXPECT_EQ(puzzle->super->selectSound, "");
    EXPECT_EQ(puzzle->super->spotlightScale, 3);
    sing();
    tap(kA);
    EXPECT_EQ(selects(), 0u);  // an unset select sound plays nothing
    // Read while the exterior is still closing in from 1.8 * 3 = 5.4 to 3, so it must lie strictly
    // between the two.
    const double growing = puzzle->getSpotlight(1)->exterior.getScale().x;
    EXPECT_GT(growing, 3);
    EXPECT_LT(growing, 5.4);
    run(0.6);
    EXPECT_EQ(puzzle->getSpotlight(1)->exterior.getScale(), zorv::Vector3(3, 3, 1));
}

}  // namespace
}  // namespace songtest
