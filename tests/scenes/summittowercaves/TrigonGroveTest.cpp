// The trigon grove as the game plays it, its starters called by a quest of
// the test's own: the pedestals restored by their keys and the trigons won,
// the strikes and visions, the warp's stages; the dog by its entry state and
// Dedaruva by his stage.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "engine/Particles.h"
#include "engine/Persistence.h"
#include "game/SceneRig.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/AdventureSword.h"
#include "game/hero/InterestLine.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/TravellerRezuze_Effects.h"
#include "game/hero/TravellerRezuze.h"
#include "game/quests/StarterTable.h"
#include "game/runtime/Callbacks.h"
#include "game/runtime/QuestManager.h"
#include "game/runtime/Runtime.h"
#include "game/story/LogbookDatabase.h"
#include "scenes/shared/LyrecastStone.h"
#include "scenes/summittowercaves/SummitTowerCaves.h"
#include "scenes/summittowercaves/TrigonGrove.h"

namespace {

using lyrecast::QuestManager;
using lyrecast::SetupSlots;
using CB = std::shared_ptr<lyrecast::StarterCallbacks>;
using State = std::optional<std::string>;

// Indices into Stones::byIndex. In the tests below the hero strikes pink from node 5, gold from
// node 27 and blue from node 21.
constexpr int kPink = 0, kGold = 1, kBlue = 2;

// The fields dogEntry, withDedaruva, pedestalRezuze and order are read while the scene is being
// set up, so a test sets them before load(); a later change has no effect until the next load.
struct Grove : scenerig::SceneRig {
    QuestManager* manager = nullptr;
    std::optional<int> dogEntry;  // the dog with this state; none: no dog
    bool withDedaruva = false, pedestalRezuze = false;
    // The slots' names, in the order of grave, pedestals, dog, Dedaruva and
    // the resumed hero; slots run in their names' order.
    std::string order = "abcde";
    // The states passed to onStateChanged, oldest first. Neither prepare() nor load() empties the
    // list, so a test that loads in a loop clears it itself.
    std::vector<int> dogStates;
    // A name that was never raised reads as 0 through operator[], so a test can expect 0 without
    // an entry. The counts run on across loads.
    std::map<std::string, int> raised;  // WarpEvents and onCompleted, by slot

    // Held weakly so that the fixture does not keep a dog alive past its scene. The helpers lock
    // it without a check, so they need a load with dogEntry set first.
    std::weak_ptr<lyrecast::TravellerDog> dog;  // the last one made

    void SetUp() override {
        SceneRig::SetUp();
        // The factory builds the dog itself so that the fixture can keep a handle on it; the tests
        // read its state and thoughts through that handle.
        registry.addPackage<lyrecast::TravellerDog, lyrecast::TravellerRezuze*>(
            lyrecast::TravellerDog::kPackage, [this](lyrecast::Runtime& rt, lyrecast::TravellerRezuze* hero) {
                auto made = std::make_shared<lyrecast::TravellerDog>(rt, *hero);
                dog = made;
                return made;
            });
        // Called with the name of the scene being set up; for any other scene it adds no slots and
        // leaves manager alone. In the grove manager is renewed at each load, so a pointer got
        // from an earlier load must not be kept.
        registry.addQuest("GroveVisit", lyrecast::Quest([this](const std::string& at, SetupSlots& s, QuestManager& m) {
                              if (at != lyrecast::kTrigonGroveScene) return;
                              manager = &m;
                              // Each starter's slot is named by one letter of order, and the
                              // letter decides when it runs. With "edcba" the grave gets "e" and
                              // so runs after the pedestals ("d"), the dog ("c") and Dedaruva
                              // ("b").
                              s[order.substr(0, 1)] = zorv::Fn<void()>([&m] { m.runtime().callStarter<CB>("startGraveGhost", m); });
                              s[order.substr(1, 1)] = zorv::Fn<void()>([this, &m] {
                                  CB c = m.runtime().callStarter<CB>("startLyrecastBlocks", m);
                                  c->set("onCompleted", count("onCompleted"));
                                  // WarpEvents is looked up after startLyrecastBlocks has
                                  // returned. The counters are therefore hooked on after the
                                  // pedestals are built, and an event raised during the build is
                                  // not counted.
                                  auto* events = m.get<lyrecast::StarterCallbacks>("WarpEvents");
                                  for (const char* e : {"onActivated", "onSwordCharge", "onWarpOut"}) {
                                      lyrecast::CallbackSlot& slot = events->slot(e);
                                      // The slot is given what hookFunction makes of its present
                                      // content and the counter, instead of being overwritten with
                                      // the counter alone.
                                      slot = lyrecast::hookFunction(slot, count(e));
                                  }
                              });
                              // Without an entry state the slot is not added at all, which is how
                              // a test gets a grove with no dog. The dereference inside the slot
                              // relies on this check.
                              if (dogEntry)
                                  s[order.substr(2, 1)] = zorv::Fn<void()>([this, &m] {
                                      CB c = m.runtime().callStarter<CB>("startLeadingDog", m, static_cast<int>(*dogEntry));
                                      c->set("onStateChanged", [this](const lyrecast::CallbackArgs& a) {
                                          dogStates.push_back(static_cast<int>(a[0].asNumber()));
                                      });
                                  });
                              if (withDedaruva)
                                  s[order.substr(3, 1)] =
                                      zorv::Fn<void()>([&m] { m.runtime().callStarter<CB>("startAscentDedaruva", m); });
                              if (pedestalRezuze)
                                  s[order.substr(4, 1)] =
                                      zorv::Fn<void()>([&m] { m.runtime().callStarter<void>("startPedestalRezuze", m); });
                          }));
        // Gives a test a save with the quest list and nothing won, even if it does not call
        // prepare() itself.
        prepare({}, {});
    }
    // Makes a callback that adds one to raised[name] and ignores its arguments. The overload with
    // two arguments further down is unrelated: it counts log lines.
    lyrecast::CallbackRoutine count(const std::string& name) {
        return lyrecast::CallbackRoutine([this, name](const lyrecast::CallbackArgs&) { ++raised[name]; });
    }
    // A fresh save: the quests, the trigons won (by colour) and the
    // pedestals' keys in the grove's branch.
    using Keys = std::vector<std::pair<const char*, zorv::Value>>;
    // Must come before load(), since the pedestals are restored from the save while the scene is
    // built. A colour that is not in the table makes where.at throw.
    void prepare(const std::vector<const char*>& won, const Keys& keys) {
        static const std::map<std::string, std::string> where = {
            {"gold", "mountainmeadow"}, {"pink", "islandcave"}, {"blue", "hugetree"}};
        zorv::Persistence& p = engine->persistence();
        // The reset comes first, so nothing from the previous case of a loop remains; the quest
        // list has to be written again after it, or GroveVisit would not be in the save's list.
        p.reset();
        zorv::Value list = zorv::Value::table();
        for (const char* q : {"Base", "GroveVisit"}) list.asTable().push(zorv::Value(q));
        p.common().set(lyrecast::kQuestListKey, list);
        zorv::Value triangles = zorv::Value::table(), stats = zorv::Value::table();
        // The trigons are stored by the scene they were won in, with the colour as the value:
        // "gold" becomes triangles["mountainmeadow"] = "gold".
        for (const char* c : won) triangles.set(where.at(c), c);
        stats.set("triangles", triangles);
        p.common().set("statdata", stats);
        // With no keys the grove's branch is left untouched, as on a save that has not been to the
        // grove.
        if (keys.empty()) return;
        zorv::Value branch = p.setScene(lyrecast::kTrigonGroveScene);
        for (const auto& [key, v] : keys) branch.set(key, v);
    }
    void load() { engine->loadScene(lyrecast::kTrigonGroveScene); }
    lyrecast::Stones& stones() { return *manager->get<lyrecast::Stones>("Stones"); }
    // Takes kPink, kGold or kBlue and needs a loaded grove, since the stones are fetched from the
    // current manager.
    State stoneState(int i) { return stones().byIndex[i]->getStateName(); }
    lyrecast::AdventureSword& sword() { return *manager->get<lyrecast::AdventureSword>("AdvSword"); }
    lyrecast::TravellerRezuze& hero() { return *manager->getRezuze(); }
    // She arrives at the node; place() only puts her there.
    void at(int node) {
        // The hook gets the same node for both of its arguments. It is called by hand after the
        // snap, so that whatever listens for arrivals hears of this one.
        place(node);
        lyrecast::safeCall(hero().onNode, node, node);
    }
    // No onNode call here: a test uses this to move her without an arrival, for example to strike
    // elsewhere while a vision is still showing.
    void place(int node) {
        hero().snapToNode(node);
        hero().currentNode = node;
    }
    void strike() { lyrecast::safeCall(sword().swordCallback); }
    // The same callback serves the draw and the sheathing; false is the sheathing.
    void sheathe() { lyrecast::safeCall(sword().callback, false); }
    void charge() { lyrecast::safeCall(sword().onSwordCharge); }
    // Counts over the whole test, since the log is not cleared in these tests. An expected count
    // therefore includes what earlier steps logged.
    int count(const std::string& channel, const std::string& text) {
        return static_cast<int>(logTexts(channel, text).size());
    }
    // Visions' thread, which also plays the highlights and the warp-out; the result is empty when
    // nothing is playing on it.
    std::vector<std::string> groveThread() { return scene().cutscenes().thread("vision")->playing(); }
    // Reads the save afresh at each call; a key that was never written comes back as nil, which is
    // different from false.
    zorv::Value key(const char* k) { return engine->persistence().sceneBranch(lyrecast::kTrigonGroveScene).get(k); }
    State dogState() { return dog.lock()->getStateName(); }
    // How often the book holds "DUVOZIDI_TRUTHBOMB".
    int book(const char* name) {
        const zorv::Value entries = lyrecast::getLogbook(*engine).get(name).get("entries");
        int n = 0;
        // The entries are numbered from 1 and the count stops at the first gap. A missing book has
        // no table of entries and counts as 0.
        for (std::size_t i = 1; entries.isTable() && !entries.get(i).isNil(); ++i)
            n += entries.get(i) == zorv::Value("DUVOZIDI_TRUTHBOMB") ? 1 : 0;
        return n;
    }
};

TEST_F(Grove, EachPedestalIsRestoredByItsKeyAndItsTrigon) {
    struct Case {
        const char* says;
        std::vector<const char*> won;
        Keys keys;
        State pink, gold, blue;
    };
    const State stone("Stone"), lit_("Active"), dark("Inactive");
    // Gold is the gate. With gold and pink won and no keys, gold is "Stone" (waiting to be struck)
    // and pink stays "Inactive"; once goldActive is true, pink becomes "Stone" as well. A key
    // makes a pedestal "Active" only when it is exactly true.
    const Case cases[] = {
        {"nothing won", {}, {}, dark, dark, dark},
        {"gold won: only gold waits", {"gold", "pink"}, {}, dark, stone, dark},
        {"gold lit gates the others in", {"gold", "pink"}, {{"goldActive", true}}, stone, lit_, dark},
        {"all lit", {"gold", "pink", "blue"},
         {{"goldActive", true}, {"pinkActive", true}, {"blueActive", true}}, lit_, lit_, lit_},
        {"a key false is unlit", {"gold", "blue"}, {{"goldActive", true}, {"blueActive", false}}, dark, lit_, stone},
        {"a key neither true nor false is unlit", {"gold", "pink"},
         {{"goldActive", true}, {"pinkActive", zorv::Value("yes")}}, stone, lit_, dark},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        prepare(c.won, c.keys);
        load();
        EXPECT_EQ(stoneState(kPink), c.pink);
        EXPECT_EQ(stoneState(kGold), c.gold);
        EXPECT_EQ(stoneState(kBlue), c.blue);
        // The dark triangle of the first pedestal is expected to be opaque in each case, also when
        // that pedestal is lit.
        EXPECT_EQ(scene().get("triangle1dark").getAlpha(), 1);
    }
    // Checked after the loop, so one message covers the six loads: the last case alone saves
    // "yes", and neither a missing key nor false is complained about.
    EXPECT_EQ(count("log", "summittowercaves: the saved pinkActive is neither true nor false"), 1);
    EXPECT_EQ(key("pinkActive"), zorv::Value("yes")) << "nothing of the save is rewritten";
}

TEST_F(Grove, StrikesLightOnlyAWaitingPedestalAndShowOneVisionAtATime) {
    // Gold is won but pink and blue are not, so strikes at nodes 5 and 21 can show a vision but
    // cannot light anything.
    prepare({"gold"}, {});
    load();
    // A dark pedestal with a vision shows it; the other's vision waits while it shows.
    at(5);
    strike();
    run(0.2);
    // place() and not at(): an arrival would be measured against the distance that ends a vision,
    // and the first vision has to be still showing for the second strike.
    place(21);
    strike();
    run(1.5);
    // One sound after two strikes: the strike at node 21 was dropped, not put off until later.
    EXPECT_EQ(count("sound", "play QOV/trigon/groveVision"), 1);
    EXPECT_EQ(scene().get("vision1").getAlpha(), 1);
    EXPECT_EQ(scene().get("vision2").getAlpha(), 0) << "no second vision during the first";
    EXPECT_EQ(stoneState(kPink), State("Inactive"));
    // Its end: the first arrival farther than 60 from the vision.
    at(5);
    run(1.5);
    EXPECT_EQ(scene().get("vision1").getAlpha(), 1) << "still within 60";
    // Node 6 is beyond the 60 units, so this arrival starts the fade, and 1.1 s are enough for it
    // to reach 0.
    at(6);
    run(1.1);
    EXPECT_EQ(scene().get("vision1").getAlpha(), 0);
    // The gold pedestal lights; a second strike on it, lit, only makes sparks.
    at(27);
    strike();
    EXPECT_EQ(stoneState(kGold), State("Active"));
    EXPECT_EQ(key("goldActive"), zorv::Value(true));
    // The music's parameter follows the number of lit pedestals: 1 here, 3 when the last one is
    // lit.
    EXPECT_EQ(engine->audio().getParameter("trigonState"), 1);
    strike();
    run(1);
    // Still the one sound from the first strike at node 5, so striking a lit pedestal starts no
    // vision.
    EXPECT_EQ(count("sound", "play QOV/trigon/groveVision"), 1);
    EXPECT_EQ(stoneState(kPink), State("Inactive")) << "its trigon is not won";
    // Sheathing plays the grave's highlight once, then nothing more is due.
    sheathe();
    EXPECT_EQ(groveThread(), std::vector<std::string>{"graveHighlight"});
    // The highlight takes control from her while it plays; the 4 s that follow are enough for it
    // to end and give control back.
    EXPECT_FALSE(hero().userControl);
    run(4);
    EXPECT_TRUE(hero().userControl);
    sheathe();
    EXPECT_TRUE(groveThread().empty()) << "nothing more is due";
}

TEST_F(Grove, ADarkPedestalWithoutAVisionOnlyMakesSparks) {
    prepare({}, {});
    load();
    at(27);
    run(1);
    // The spot where the sparks are expected, relative to her. The second before it lets any
    // particles from her arrival grow older than fresh() accepts.
    const zorv::Vector3 above = hero().getPosition() + zorv::Vector3{4.5, 12, 0};
    const auto fresh = [&] {
        int n = 0;
        for (const zorv::Particle* p : scene().particles().particles()) {
            const zorv::Vector3 d = p->vPosition - above;
            // Counts particles younger than 0.1 s within 5 units of the spot (25 is 5 squared).
            // Depth is left out of the distance.
            if (p->age() < 0.1 && d.x * d.x + d.y * d.y < 25) ++n;
        }
        return n;
    };
    EXPECT_EQ(fresh(), 0);
    strike();
    // A single frame and no longer run, since the sparks must still be younger than 0.1 s when
    // they are counted.
    engine->frame();
    EXPECT_GT(fresh(), 0) << "the sparks above her";
    run(1);
    EXPECT_EQ(stoneState(kGold), State("Inactive"));
    // Nil and not false: the strike left no key in the save.
    EXPECT_TRUE(key("goldActive").isNil());
    EXPECT_EQ(count("sound", "play QOV/trigon/groveVision"), 0);
    EXPECT_TRUE(groveThread().empty());
}

// A double tap within 24 units of a pedestal's triangle aims her line at the
// triangle itself; one farther off marks the path as any walk does.
TEST_F(Grove, AWalkAskedNearATriangleAimsTheLineAtIt) {
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}, {"pinkActive", true}, {"blueActive", true}});
    load();
    const zorv::Vector3 triangle = scene().get("triangle2").worldPosition();
    struct Case {
        const char* says;
        zorv::Vector3 offset;
        bool aimed;
    };
    // The two offsets lie on either side of the limit of 24 units: 20 is inside and 30 outside.
    for (const Case& c : {Case{"20 units off", {20, 0, 0}, true}, Case{"30 units off", {0, -30, 0}, false}}) {
        SCOPED_TRACE(c.says);
        run(4);
        // The first walk ends on node 27, so she is put back on node 12 to start the second from
        // the same place.
        at(12);
        run(2);
        doubleTap(triangle + c.offset);
        const zorv::Vector3 point = scene().get(lyrecast::TravellerRezuze_Line::kPoint).worldPosition();
        // An exact comparison without tolerance: when the line is aimed, its point is expected to
        // take the triangle's own x and y, not merely come close.
        EXPECT_EQ(point.x == triangle.x && point.y == triangle.y, c.aimed) << point.x << "," << point.y;
        run(6);
        EXPECT_EQ(hero().currentNode, 27) << "the walk goes on either way";
    }
}

TEST_F(Grove, TheHighlightsComeOnePerSheathingInTheOrderGraveDogWarp) {
    prepare({"gold", "pink", "blue"}, {});
    load();
    at(27);
    // Gold has to be first, because pink and blue do not wait for a strike until gold is lit. She
    // does not sheathe between the three strikes, so three highlights are due together.
    strike();  // gold: the grave's highlight due
    at(5);
    strike();  // pink while blue is dark: the dog's
    at(21);
    strike();  // the third: the warp's
    EXPECT_EQ(engine->audio().getParameter("trigonState"), 3);
    EXPECT_EQ(raised["onActivated"], 1);
    EXPECT_EQ(raised["onCompleted"], 1);
    EXPECT_NEAR(scene().get("rainbow1").getAlpha(), 0.588, 1e-9);
    for (const char* highlight : {"graveHighlight", "dogHighlight", "warpHighlight"}) {
        SCOPED_TRACE(highlight);
        sheathe();
        // Each sheathing takes one highlight from those due. If none had started, the list would
        // be empty and at(0) would throw, which fails the test too.
        EXPECT_EQ(groveThread().at(0), highlight);
        // The highlight must have ended before the next sheathing, so that the next one can start.
        run(6);
        EXPECT_TRUE(hero().userControl);
    }
}

TEST_F(Grove, TheWarpChargesOnlyOnItsNodeWithAllLitThenStrikesAndCarriesHerOut) {
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}, {"pinkActive", true}});
    load();
    at(31);
    charge();
    // Waiting 4 s, longer than the 3.5 s of the charge, shows that the refused charge does not
    // take effect late either.
    run(4);
    EXPECT_EQ(raised["onSwordCharge"], 0) << "not all lit";
    at(21);
    strike();  // the third
    at(27);
    charge();
    EXPECT_EQ(raised["onSwordCharge"], 0) << "away from node 31";
    at(31);
    charge();
    EXPECT_EQ(raised["onSwordCharge"], 1);
    charge();
    EXPECT_EQ(raised["onSwordCharge"], 1) << "charged once";
    sheathe();
    EXPECT_EQ(raised["onWarpOut"], 0) << "not struck yet";
    // The time counts from the accepted charge on node 31. At 3.4 s the boom is not yet heard and
    // at 3.7 s it is, which brackets the 3.5 s.
    run(3.4);
    EXPECT_EQ(count("sound", "play QOV/trigonGrove/trifectaBoom"), 0);
    run(0.3);
    EXPECT_EQ(count("sound", "play QOV/trigonGrove/trifectaBoom"), 1) << "the sword's own swing 3.5 s on";
    // The same gesture as before the boom, which then did nothing; now that the sword has struck,
    // it starts the warp-out.
    sheathe();
    EXPECT_EQ(raised["onWarpOut"], 1);
    EXPECT_EQ(groveThread(), std::vector<std::string>{"warpOut"});
    run(5);
    EXPECT_EQ(count("sound", "play QOV/Finale/TeleportOut-Finale"), 1);
    EXPECT_EQ(logTexts("fade", "fade to summittemple5 through White").size(), 1u);
}

TEST_F(Grove, AllLitAtTheLoadTheWarpStandsOpenAndNoHighlightPlays) {
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}, {"pinkActive", true}, {"blueActive", true}});
    load();
    EXPECT_EQ(raised["onActivated"], 0) << "raised at the build, before anyone listens";
    EXPECT_EQ(engine->audio().getParameter("trigonState"), 3);
    // The three pedestals were lit by the save and not by a strike, so no highlight is due.
    sheathe();
    EXPECT_TRUE(groveThread().empty());
    at(31);
    charge();
    EXPECT_EQ(raised["onSwordCharge"], 1);
}

// The dog by its entry state: where it ends and what it reports.
TEST_F(Grove, TheDogComesToWhatWaitsByItsEntryState) {
    struct Case {
        const char* says;
        int entry;
        std::vector<const char*> won;
        Keys keys;
        int node;
        State dog;
        std::vector<int> reported;
    };
    // The last column lists changes only. Entry 0 with gold waiting becomes 1 and reports it,
    // while entry 1 is already right and reports nothing. With nothing waiting the dog stays at
    // node 0 and has no state at all.
    const Case cases[] = {
        {"0, gold waiting", 0, {"gold"}, {}, 12, State("Bark"), {1}},
        {"0, pink first", 0, {"gold", "pink"}, {{"goldActive", true}}, 6, State("Bark"), {4}},
        {"0, blue first", 0, {"gold", "blue"}, {{"goldActive", true}}, 20, State("Bark"), {5}},
        {"0, nothing waits", 0, {}, {}, 0, std::nullopt, {}},
        {"1", 1, {"gold"}, {}, 12, State("Bark"), {}},
        {"3", 3, {"gold"}, {{"goldActive", true}}, 36, State("Sit"), {}},
        {"4, left barking at pink", 4, {"gold", "pink"}, {{"goldActive", true}}, 6, State("Bark"), {}},
        {"5, left barking at blue", 5, {"gold", "blue"}, {{"goldActive", true}}, 20, State("Bark"), {}},
        {"6", 6, {"gold", "pink", "blue"},
         {{"goldActive", true}, {"pinkActive", true}, {"blueActive", true}}, 22, State("BarkWander"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        dogEntry = c.entry;
        dogStates.clear();
        prepare(c.won, c.keys);
        load();
        // Long enough for the dog to reach its node. The position is then compared exactly, so it
        // has to stand on the node and not just near it.
        run(8);
        EXPECT_EQ(scene().get(lyrecast::TravellerDog::kEntity).worldPosition().x,
                  scene().splineMap().getPosition(c.node).x);
        EXPECT_EQ(dogStates, c.reported);
        EXPECT_EQ(dogState(), c.dog);
    }
}

TEST_F(Grove, TheDogSitsOnceItsPedestalIsLitAndBarksAtTheWarpWhenAllAre) {
    dogEntry = 4;
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}});
    load();
    run(5);
    at(5);
    strike();  // pink lit: to the seat
    run(6);
    // From 4 to 3: blue still waits to be struck, yet the dog goes to its seat at node 36 and not
    // on to node 20.
    EXPECT_EQ(dogStates, (std::vector<int>{3}));
    EXPECT_EQ(scene().get(lyrecast::TravellerDog::kEntity).worldPosition().x,
              scene().splineMap().getPosition(36).x);
    at(21);
    strike();  // all lit: to the warp
    run(5);
    // The list still holds the 3 from the first strike, so this also shows that nothing else was
    // reported in between.
    EXPECT_EQ(dogStates, (std::vector<int>{3, 6}));
}

TEST_F(Grove, AfterGoldTheSheathingSendsTheDogToBarkAtSeventeenThenToSit) {
    dogEntry = 1;
    prepare({"gold"}, {});
    load();
    run(2);
    at(27);
    strike();
    sheathe();
    // State 3 is reported at the sheathing itself, before the dog has moved. It is at node 17
    // within 4 s and reaches its seat at node 36 in the 8 s after that.
    EXPECT_EQ(dogStates, (std::vector<int>{3}));
    run(4);
    EXPECT_EQ(scene().get(lyrecast::TravellerDog::kEntity).worldPosition().x,
              scene().splineMap().getPosition(17).x);
    run(8);
    EXPECT_EQ(scene().get(lyrecast::TravellerDog::kEntity).worldPosition().x,
              scene().splineMap().getPosition(36).x);
}

TEST_F(Grove, DedaruvaGoesThroughHisStagesToTheWarpOut) {
    withDedaruva = true;
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}, {"pinkActive", true}});
    load();
    // Reads the saved stage each time it is called, so the expectations below follow the save and
    // not a copy of it.
    auto stage = [this] { return key("ascentDedaruva"); };
    EXPECT_TRUE(stage().isNil());
    at(3);
    // The stage is saved as soon as she arrives at node 3, while his walk to node 11 takes part of
    // the 12 s that follow.
    EXPECT_EQ(stage(), zorv::Value(1));
    run(12);
    auto* w = manager->get<lyrecast::TravellerDedaruva>("Dedaruva");
    EXPECT_EQ(scene().get("DedAruva_fella").worldPosition().x, scene().splineMap().getPosition(11).x);
    EXPECT_EQ(w->getStateName(), State("standingTalk"));
    at(21);
    strike();  // the warp opens: he goes to sit
    EXPECT_EQ(stage(), zorv::Value(2));
    run(15);
    EXPECT_EQ(w->getStateName(), State("Sit"));
    at(31);
    charge();
    EXPECT_EQ(stage(), zorv::Value(3));
    // Past the 3.5 s after which the sword strikes. Without this wait the sheathing below would
    // not start the warp-out, and the stage would remain 3.
    run(4);
    EXPECT_EQ(w->getStateName(), State("Upset"));
    sheathe();  // struck by now: the warp-out
    EXPECT_EQ(stage(), zorv::Value(4));
    EXPECT_EQ(w->getStateName(), State("Stand"));
}

// A reload while he stands upset or looks at the warp seats him again.
TEST_F(Grove, DedaruvaReloadedUpsetOrLookingIsSeatedAgain) {
    withDedaruva = true;
    for (int saved : {3, 4}) {
        SCOPED_TRACE(saved);
        prepare({"gold", "pink", "blue"}, {{"goldActive", true}, {"pinkActive", true}, {"blueActive", true},
                                           {"ascentDedaruva", saved}});
        load();
        // Checked before any time has run: the saved 3 or 4 is set back to 2 during the load
        // itself, and he then sits at node 10.
        EXPECT_EQ(key("ascentDedaruva"), zorv::Value(2));
        run(3);
        EXPECT_EQ(manager->get<lyrecast::TravellerDedaruva>("Dedaruva")->getStateName(), State("Sit"));
        EXPECT_EQ(scene().get("DedAruva_fella").worldPosition().x, scene().splineMap().getPosition(10).x);
    }
}

// The dog glows at the dog's highlight; petted while it sits, it stands and
// barks through its thoughts and sits again with the entry in its book;
// petted while it is not sitting, nothing changes.
TEST_F(Grove, TheDogGlowsAtItsHighlightAndAPettedSeatedDogBarksThenSitsAgain) {
    dogEntry = 4;
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}});
    load();
    run(5);
    at(5);
    strike();  // pink lit while blue is dark: the dog's highlight due
    run(1);
    sheathe();
    zorv::Entity& glow = scene().get("TD_DogGlow");
    // Still 0 right after the sheathing, since the glow belongs to a point inside the highlight
    // and not to its start. It is visible 2.5 s later.
    EXPECT_EQ(glow.getAlpha(), 0);
    run(2.5);
    EXPECT_GT(glow.getAlpha(), 0) << "at the point onDogGlow";
    run(6);
    EXPECT_EQ(dogState(), State("Sit"));
    EXPECT_EQ(dog.lock()->thoughts, State("DUVOZIDI_THREETRIGONS")) << "its thoughts set again at the glow";
    EXPECT_EQ(book("DUVOZIDI"), 0);
    // Her pet with its thoughts, the story told as her own.
    lyrecast::TravellerRezuze_Effects::of(rt(), hero())->petDog(dog.lock()->thoughts);
    run(3);
    EXPECT_EQ(stories("DUVOZIDI_THREETRIGONS"), 1);
    EXPECT_EQ(dogState(), State("Bark"));
    // The end of the story is signalled by hand. Only then does the dog sit down again and the
    // entry go into the book.
    lyrecast::safeCall(hero().onDogThoughtsStoryDone);
    EXPECT_EQ(dogState(), State("Sit"));
    EXPECT_EQ(book("DUVOZIDI"), 1);
    // All lit: off to bark at the warp; a thought story now adds nothing.
    at(21);
    strike();
    run(5);
    // Both hooks are called as a told story would call them. The dog is in "BarkWander" and not
    // sitting, so the book keeps its one entry.
    lyrecast::safeCall(hero().onDogThoughtsStoryStart);
    lyrecast::safeCall(hero().onDogThoughtsStoryDone);
    EXPECT_EQ(book("DUVOZIDI"), 1);
    EXPECT_EQ(dogState(), State("BarkWander"));
}

// Resumed on the final save: on the warp pedestal facing south-west with
// control at zoom level 1, though the entrance walk had begun.
TEST_F(Grove, ResumedSheStandsOnTheWarpPedestalWithControl) {
    pedestalRezuze = true;
    prepare({"gold", "pink", "blue"}, {{"goldActive", true}, {"pinkActive", true}, {"blueActive", true}});
    load();
    // Gives the entrance walk time to carry her off, had it not been stopped; she must still be on
    // node 31 afterwards.
    run(5);
    EXPECT_EQ(hero().currentNode, 31);
    // Her entity's place is checked as well as currentNode, since the two could disagree if the
    // walk had moved her.
    EXPECT_EQ(scene().get("TU_Rezuze").worldPosition().x, scene().splineMap().getPosition(31).x);
    EXPECT_EQ(hero().currentDirection, "SW");
    EXPECT_TRUE(hero().userControl);
    EXPECT_EQ(manager->getCamera()->zoomLevel(), 1);
    EXPECT_EQ(scene().getAs<zorv::Camera>("MainCamera").getZoomX(), 1) << "the camera's zoom and its level agree";
}

// Whatever order the set-up's slots run in, each starter waits for what it
// asks for and builds once.
TEST_F(Grove, EverySetUpOrderBuildsTheSameGrove) {
    dogEntry = 0;
    withDedaruva = true;
    // In "dacbe" the pedestals come first, then Dedaruva, the dog and the grave; pedestalRezuze is
    // off, so the last letter goes unused.
    for (const char* o : {"abcde", "edcba", "dacbe"}) {
        SCOPED_TRACE(o);
        order = o;
        dogStates.clear();
        prepare({"gold", "pink"}, {{"goldActive", true}});
        load();
        run(8);
        EXPECT_EQ(stoneState(kPink), State("Stone"));
        EXPECT_EQ(stoneState(kBlue), State("Inactive"));
        // Pink is won and waiting and blue is not won, so from entry 0 the dog reports 4 and goes
        // to node 6, whichever order was used.
        EXPECT_EQ(dogStates, (std::vector<int>{4}));
        EXPECT_EQ(scene().get(lyrecast::TravellerDog::kEntity).worldPosition().x,
                  scene().splineMap().getPosition(6).x);
        EXPECT_NE(manager->get<lyrecast::TravellerDedaruva>("Dedaruva", true), nullptr);
    }
    // Checked after the loop, so that a warning or an error from any of the three loads fails the
    // test.
    EXPECT_TRUE(logTexts("log", "QuestManager warning").empty()) << "nothing registered twice";
    EXPECT_TRUE(logTexts("log", "error").empty());
}

}  // namespace
