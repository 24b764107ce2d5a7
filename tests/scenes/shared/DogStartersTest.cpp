// The dog members on the family rig's scenes with a dog, a woodcutter and a
// gourd added: where each member puts the dog, in which state, what it
// registers, and the stage machines driven by arrivals, stand-ups, the gourd
// and the woodcutter's readiness.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "FamilyRig.h"
#include "engine/Errors.h"
#include "engine/Persistence.h"
#include "engine/Random.h"
#include "engine/Walker.h"
#include "game/characters/TravellerDedaruva.h"
#include "game/characters/TravellerDog.h"
#include "game/hero/TravelCamera.h"
#include "game/songmagic/Gourd.h"
#include "scenes/shared/DogStarters.h"

namespace {

using lyrecast::TravellerDog;
using zorv::Value;

constexpr int kDogStart = 60;  // where the scene has the dog before a member places it

const char* const kDogScenes[] = {"cabin", "estate", "homecoming", "mountainmeadow", "upslopewoods1", "waterfalls"};

std::string dogScene() {
    nlohmann::json scene = nlohmann::json::parse(familytest::familyScene());
    // The rig's own companions give way to these (the dog's start, the gourd's entities).
    auto& entities = scene["entities"];
    for (auto it = entities.begin(); it != entities.end();)
        it = (*it)["name"] == "TD_Dog" || (*it)["name"] == "DedAruva_fella" ? entities.erase(it) : it + 1;
    for (const char* e : {
             R"({ "name": "TD_Dog", "kind": "walker", "speed": 200, "startNode": 60, "drawOrder": 8,
                  "sheet": "Dog", "animation": "travelStandingW" })",
             R"({ "name": "DedAruva_fella", "kind": "walker", "speed": 100, "startNode": 70, "drawOrder": 8,
                  "sheet": "Dedaruva", "animation": "travelStandingE" })",
             R"({ "name": "Gourd_base", "kind": "sprite", "position": [80, 170] })",
             R"({ "name": "Gourd_gourd", "kind": "gadget", "gadget": "gourd", "position": [80, 170], "alpha": 0,
                  "hitBox": [-20, -20, 40, 40], "drawOrder": 8, "sheet": "gourd", "animation": "float" })"})
        scene["entities"].push_back(nlohmann::json::parse(e));
    scene["ranges"] = nlohmann::json::parse(R"([
        { "name": "wait", "owner": "TD_Dog", "watched": "TU_Rezuze", "radius": 12 },
        { "name": "fetch", "owner": "TD_Dog", "watched": "TU_Rezuze", "radius": 5 },
        { "name": "near", "owner": "DedAruva_fella", "watched": "TU_Rezuze", "radius": 12 } ])");
    return scene.dump();
}

struct Dogs : familytest::FamilyRig {
    TravellerDog* dog = nullptr;  // the last dog a member made
    lyrecast::TravellerDedaruva* dedaruva = nullptr;
    lyrecast::Gourd* gourd = nullptr;
    bool withDedaruva = true, withGourd = true;
    std::function<void(lyrecast::Runtime&, lyrecast::QuestManager&)> member;
    std::optional<std::string> failure;

    void SetUp() override {
        FamilyRig::SetUp();
        // The package records the dog it makes, so a member's unregistered dog is seen too.
        registry.addPackage<TravellerDog, lyrecast::TravellerRezuze*>(
            TravellerDog::kPackage, [this](lyrecast::Runtime& rt, lyrecast::TravellerRezuze* h) {
                auto made = std::make_shared<TravellerDog>(rt, *h);
                dog = made.get();
                return made;
            });
        const std::string file = dogScene();
        for (const char* scene : kDogScenes) {
            dir.write(std::string("scenes/") + scene + ".json", file);
            lyrecast::registerDogStarters(registry, scene);
        }
        onQuests = [this](lyrecast::Runtime& rt, lyrecast::QuestManager& m) {
            if (withDedaruva) {
                auto d = rt.setupObject<lyrecast::TravellerDedaruva>(lyrecast::TravellerDedaruva::kPackage, hero,
                                                                     m.getCamera(), std::optional<zorv::Colour>());
                dedaruva = d.get();
                m.set("Dedaruva", d);
            }
            if (withGourd) {
                auto g = rt.loadObject<lyrecast::Gourd>(lyrecast::Gourd::kPackage, &scene().get("Gourd_gourd"),
                                                        m.getCamera(), &scene().get("Gourd_base"),
                                                        std::vector<zorv::Vector3>{{0, 150, 0}}, std::string("gold"));
                gourd = g.get();
                m.set("Gourd", g);
            }
            try {
                if (member) member(rt, m);
            } catch (const zorv::GameError& e) {
                failure = e.what();
            }
        };
    }
    template <class... Args>
    void play(const std::string& scene, const std::string& starter, Args... args) {
        dog = nullptr;
        failure.reset();
        member = [starter, args...](lyrecast::Runtime& rt, lyrecast::QuestManager& m) {
            rt.callStarter<void>(starter, m, args...);
        };
        load(scene);
    }
    Value common() { return engine->persistence().common(); }
    Value root() { return engine->persistence().root(); }
    zorv::Walker& dogWalker() { return scene().getAs<zorv::Walker>(TravellerDog::kEntity); }
    std::string state() { return dog ? dog->getStateName().value_or("") : "(no dog)"; }
    // Runs until the test holds (at most the seconds given); whether it held.
    bool runUntil(const std::function<bool()>& test, double seconds = 5) {
        for (int i = 0; i < seconds * kFps; ++i) {
            if (test()) return true;
            frames(1);
        }
        return test();
    }
    bool inState(const char* name) {
        return runUntil([&] { return state() == name && !dogWalker().isMoving(); });
    }
    // The node the dog's walker stands on (-1 between nodes).
    int dogNode() {
        for (int n = 0; n <= 90; ++n)
            if ((scene().splineMap().getPosition(n) - dogWalker().getPosition()).magnitude2d() < 0.5) return n;
        return -1;
    }
    bool registered(const char* name) { return manager->has(name); }
};

// Where each member puts the dog and in which state, where it is once it has
// walked what it walks on its own, and under which name it is registered.
TEST_F(Dogs, EveryMemberPlacesTheDog) {
    constexpr int kWalksOn = -1;  // it goes on towards the hero: no resting node
    struct Case {
        const char* scene;
        const char* starter;
        std::optional<int> stage;       // the member's integer argument
        std::optional<bool> flag;       // its boolean argument
        std::optional<int> enterNode;   // persistence.common.enterNode
        std::optional<int> savedStage;  // the cabin's tutorialDogStage
        int placed;                     // the dog's node right after the member
        const char* state;              // and its state ("" none)
        int rests = kWalksOn;           // where its own walk ends
        const char* restsIn = nullptr;  // in which state
        const char* registers = nullptr;
    };
    const std::vector<Case> cases = {
        {"cabin", "startCabinDuvozidi", {}, {}, {}, {}, 15, "Sit", 15, "Sit", "Dog"},
        {"cabin", "startWellDuvozidi", {}, {}, {}, {}, 10, "Sit", 10, "Sit", "Dog"},
        {"estate", "startSittingDog", {}, {}, {}, {}, 4, "Sit", 4, "Sit", "Dog"},
        {"cabin", "startWaitingDog", {}, {}, {}, {}, 34, "Sit", 34, "Sit", "Duvozidi"},
        {"cabin", "startMeetDog", {}, {}, {}, {}, 4, "Lead", kWalksOn, nullptr, "Duvozidi"},
        {"cabin", "startPuzzleFetchDog", 0, {}, {}, {}, 40, "Sit", 40, "Sit"},
        {"cabin", "startPuzzleFetchDog", 1, {}, {}, {}, 1, "Travel", 40, "Sit"},
        {"cabin", "startPuzzleFetchDog", 2, {}, {}, {}, 30, "Travel", 40, "Sit"},
        {"cabin", "startPuzzleFetchDog", 7, {}, {}, {}, kDogStart, "", kDogStart, ""},
        {"cabin", "startKeyDog", {}, {}, 0, {}, 15, "Sit", 15, "Sit"},
        {"cabin", "startKeyDog", {}, {}, 31, {}, 31, "", 31, ""},
        {"cabin", "startTutorialDuvozidi", {}, {}, {}, {}, 15, "Travel", 40, "Sit"},
        {"cabin", "startTutorialDuvozidi", {}, {}, {}, 1, 40, "Sit", 40, "Sit"},
        {"cabin", "startTutorialDuvozidi", {}, {}, {}, 2, kDogStart, "", kDogStart, ""},
        {"cabin", "startTutorialDuvozidi", {}, {}, {}, 3, kDogStart, "", kDogStart, ""},
        {"cabin", "startLeadGateDog", 1, {}, {}, {}, 29, "Fetch"},
        {"cabin", "startLeadGateDog", 2, {}, {}, {}, 13, "Fetch"},
        {"cabin", "startUpslope1Duvozidi", {}, {}, {}, {}, 15, "Sit"},
        {"upslopewoods1", "startKeyDog", {}, false, {}, {}, 5, "Bark", 5, "Bark"},
        {"upslopewoods1", "startKeyDog", {}, true, {}, {}, 52, "Sit", 52, "Sit"},
        {"upslopewoods1", "startPuzzleFetchDog", {}, {}, {}, {}, kDogStart, "", kDogStart, "", "Duvozidi"},
        {"homecoming", "startBrightMoonDog", {}, {}, 0, {}, 3, "Fetch"},
        {"homecoming", "startBrightMoonDog", {}, {}, 44, {}, 41, "Fetch"},
        {"homecoming", "startBrightMoonDog", {}, {}, 14, {}, kDogStart, "Fetch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.starter + " " + std::to_string(c.stage.value_or(-1)) + " " +
                     std::to_string(c.enterNode.value_or(-1)) + " " + std::to_string(c.savedStage.value_or(-1)));
        engine->persistence().reset();
        if (c.enterNode) common().set("enterNode", *c.enterNode);
        if (c.savedStage) engine->persistence().setScene(c.scene).set("tutorialDogStage", *c.savedStage);
        if (c.stage)
            play(c.scene, c.starter, *c.stage);
        else if (c.flag)
            play(c.scene, c.starter, *c.flag);
        else
            play(c.scene, c.starter);
        ASSERT_FALSE(failure) << *failure;
        ASSERT_NE(dog, nullptr);
        EXPECT_EQ(dogNode(), c.placed);
        EXPECT_EQ(state(), c.state);
        if (c.restsIn) {
            EXPECT_TRUE(inState(c.restsIn));
            EXPECT_EQ(dogNode(), c.rests);
        }
        for (const char* name : {"Dog", "Duvozidi"})
            EXPECT_EQ(registered(name), c.registers && std::string(c.registers) == name) << name;
    }
}

TEST_F(Dogs, SittingDogsFaceTheirWay) {
    struct Case {
        const char* scene;
        const char* starter;
        const char* standUp;  // the stand-up its sitting side plays
    };
    for (const Case& c : std::vector<Case>{{"cabin", "startCabinDuvozidi", "SittingEtotravelStandingE"},
                                           {"estate", "startSittingDog", "SittingEtotravelStandingE"},
                                           {"cabin", "startWaitingDog", "SittingWtotravelStandingW"}}) {
        SCOPED_TRACE(c.starter);
        play(c.scene, c.starter);
        run(0.2);
        dog->getUp();
        frames(2);
        EXPECT_EQ(dogWalker().getAnimation(), c.standUp);
    }
}

TEST_F(Dogs, TheCabinTutorialDogSavesItsStageOnlyOnceTheGourdIsThere) {
    withGourd = false;
    play("cabin", "startTutorialDuvozidi");
    ASSERT_TRUE(failure);
    EXPECT_TRUE(root().get("tutorialDogStage").isNil());  // the retried slot still walks it in
    EXPECT_EQ(dog, nullptr);
}

TEST_F(Dogs, TheWoodcutterMustBeThereForTheCabinDogsThatWaitForHim) {
    withDedaruva = false;
    for (const char* starter : {"startMeetDog", "startWaitingDog"}) {
        play("cabin", starter);
        EXPECT_TRUE(failure) << starter;
        EXPECT_EQ(dog, nullptr) << starter;
    }
}

// The woodcutter's readiness sends the dog to the woods exit once: a sitting
// dog after it has stood up, a dog still leading at once.
TEST_F(Dogs, TheWoodcutterGettingReadySendsTheDogToTheWoods) {
    play("cabin", "startWaitingDog");
    run(0.2);
    lyrecast::safeCall(dedaruva->onGotReady);
    EXPECT_EQ(state(), "Sit");  // standing up first
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }));
    ASSERT_TRUE(inState("Stand"));
    EXPECT_EQ(dogNode(), lyrecast::dogs::kCabinWoodsExit);
    lyrecast::safeCall(dog->onStand);  // raised again later: no second walk
    EXPECT_EQ(state(), "Stand");

    play("cabin", "startMeetDog");
    frames(2);
    ASSERT_EQ(state(), "Lead");
    lyrecast::safeCall(dedaruva->onGotReady);  // still leading: off at once
    EXPECT_EQ(state(), "Travel");
    ASSERT_TRUE(inState("Stand"));
    EXPECT_EQ(dogNode(), lyrecast::dogs::kCabinWoodsExit);
}

TEST_F(Dogs, TheMeetingDogSitsWhereItLeads) {
    play("cabin", "startMeetDog");
    lyrecast::safeCall(dog->onNode, 33, 32);
    EXPECT_EQ(state(), "Lead");
    lyrecast::safeCall(dog->onNode, 34, 33);
    EXPECT_EQ(state(), "Sit");
    lyrecast::safeCall(dedaruva->onGotReady);
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }));
}

TEST_F(Dogs, TheCabinKeyDogFetchesAndLeavesByStage) {
    play("cabin", "startKeyDog");
    arrive(21);  // only from the woods
    arrive(23);
    run(0.5);
    EXPECT_EQ(state(), "Sit");
    arrive(51);
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }));
    ASSERT_TRUE(runUntil([&] { return state() == "Fetch"; }));
    EXPECT_EQ(dogNode(), 18);
    EXPECT_EQ(dog->leadDestination, 30);
    arrive(23);
    EXPECT_EQ(state(), "Travel");
    ASSERT_TRUE(inState("Stand"));
    EXPECT_EQ(dogNode(), 31);

    common().set("enterNode", 31);
    play("cabin", "startKeyDog");
    arrive(51);
    run(3);
    EXPECT_EQ(dogNode(), 31);
    EXPECT_EQ(state(), "");
    arrive(21);
    EXPECT_EQ(state(), "Fetch");
    EXPECT_EQ(dog->leadDestination, 30);
}

TEST_F(Dogs, TheTutorialDogRunsAboutWithTheGourdNeverToItsOwnNode) {
    play("cabin", "startTutorialDuvozidi");
    ASSERT_TRUE(inState("Sit"));
    ASSERT_EQ(dogNode(), 40);
    lyrecast::safeCall(gourd->onAppear);
    EXPECT_EQ(root().get("tutorialDogStage").asNumber(), 2);
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }, 8));
    // Every 4 s it runs on: each tick finds it barking somewhere new.
    std::vector<int> rests;
    for (int i = 0; i < 38 * kFps; ++i) {
        frames(1);
        const int at = dogNode();
        if (state() == "Bark" && at >= 0 && (rests.empty() || rests.back() != at)) rests.push_back(at);
    }
    EXPECT_EQ(rests.size(), 10u);  // the first run and nine more ticks
    for (int node : rests) EXPECT_TRUE(node == 12 || node == 11 || node == 9) << node;
    lyrecast::safeCall(gourd->onCollected);
    EXPECT_EQ(root().get("tutorialDogStage").asNumber(), 3);
    ASSERT_TRUE(inState("Sit"));
    run(9);  // no running about any more
    EXPECT_EQ(dogNode(), 10);
    EXPECT_EQ(state(), "Sit");

    // Stage 3 saved: no dog placed, the gourd still drives it.
    play("cabin", "startTutorialDuvozidi");
    EXPECT_EQ(dogNode(), kDogStart);
    lyrecast::safeCall(gourd->onAppear);
    engine->random().queueInt(2);  // 9
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }, 5));
    ASSERT_TRUE(inState("Bark"));
    EXPECT_EQ(dogNode(), 9);
}

TEST_F(Dogs, TheLeadGateDogComesInOrToursFromTheDoor) {
    play("cabin", "startLeadGateDog", 0);  // from the left, shown after 8 s
    EXPECT_EQ(dogWalker().getAlpha(), 0);
    run(7.8);
    EXPECT_EQ(dogWalker().getAlpha(), 0);
    EXPECT_EQ(state(), "");
    run(0.4);
    EXPECT_EQ(dogWalker().getAlpha(), 1);
    EXPECT_EQ(state(), "Fetch");
    EXPECT_EQ(dog->leadDestination, 0);

    // By the door: up after 0.8 s and to node 12 barking; the tour's pairs
    // strictly in order; node 20 ends the tour with a fetch.
    play("cabin", "startLeadGateDog", 3);
    EXPECT_EQ(dogNode(), 15);
    EXPECT_EQ(state(), "Sit");
    EXPECT_FALSE(dog->isPettable);
    run(0.7);
    EXPECT_EQ(state(), "Sit");
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }));
    ASSERT_TRUE(inState("Bark"));
    EXPECT_EQ(dogNode(), 12);
    arrive(12);  // not the first pair
    EXPECT_EQ(state(), "Bark");
    arrive(13);
    ASSERT_TRUE(inState("Stand"));
    EXPECT_EQ(dogNode(), 11);
    arrive(9);  // the third pair before the second: nothing
    run(0.5);
    EXPECT_EQ(dogNode(), 11);
    arrive(12);
    ASSERT_TRUE(inState("Stand"));
    EXPECT_EQ(dogNode(), 45);
    arrive(20);
    EXPECT_EQ(state(), "Fetch");
    EXPECT_TRUE(dog->isPettable);
    arrive(9);  // the tour is over
    EXPECT_EQ(state(), "Fetch");
}

TEST_F(Dogs, TheUpslopeDogLeadsToTheWoodsAfterASecond) {
    play("cabin", "startUpslope1Duvozidi");
    run(0.9);
    EXPECT_EQ(state(), "Sit");
    ASSERT_TRUE(runUntil([&] { return state() == "Lead"; }));
    run(0.3);
    EXPECT_GT(dogWalker().getPosition().x, scene().splineMap().getPosition(15).x);  // off towards node 31
}

TEST_F(Dogs, TheWoodsKeyDogGoesToTheDoorAndSitsWhenItOpens) {
    play("upslopewoods1", "startKeyDog", false);
    lyrecast::safeCall(hero->onOpenDoor);  // before she reached node 4: still barking at 5
    EXPECT_EQ(state(), "Bark");
    EXPECT_EQ(dogNode(), 5);
    arrive(4);
    EXPECT_EQ(state(), "Travel");
    ASSERT_TRUE(inState("Bark"));
    EXPECT_EQ(dogNode(), 11);
    lyrecast::safeCall(hero->onOpenDoor);
    ASSERT_TRUE(runUntil([&] { return state() == "Travel"; }));
    ASSERT_TRUE(inState("Sit"));
    EXPECT_EQ(dogNode(), 52);
}

TEST_F(Dogs, TheCollectedGourdSendsTheDogToFetch) {
    play("mountainmeadow", "startPuzzleFetchDog");
    EXPECT_EQ(dog, nullptr);
    lyrecast::safeCall(gourd->onCollected);
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(dogNode(), lyrecast::dogs::kMeadowCabinExit);
    EXPECT_EQ(state(), "Fetch");
    EXPECT_EQ(dog->leadDestination, lyrecast::dogs::kMeadowCabinExit);

    play("upslopewoods1", "startPuzzleFetchDog");
    lyrecast::safeCall(gourd->onCollected);
    EXPECT_EQ(dogNode(), 0);
    EXPECT_EQ(state(), "Fetch");
    EXPECT_EQ(dog->leadDestination, 0);
}

TEST_F(Dogs, TheBrightMoonDogBarksAtTheDoorAndRaisesTheSharedStage) {
    for (auto [before, after] :
         std::vector<std::pair<std::optional<int>, int>>{{{}, 4}, {2, 4}, {4, 4}, {5, 5}, {7, 7}}) {
        engine->persistence().reset();
        if (before) common().set("brightDogStage", *before);
        play("homecoming", "startBrightMoonDog");
        EXPECT_EQ(common().get("brightDogStage").asNumber(), after);
    }
    lyrecast::safeCall(dog->onNode, 23, 24);
    EXPECT_EQ(dogNode(), 23);
    EXPECT_EQ(state(), "Bark");
}

// The falls' bright-moon dog by the shared stage: the tour at 0 (a stage
// outside 0 to 6 reads as 0), the fetch at 1 to 4 two seconds on, none at 5
// and 6, which stay.
TEST_F(Dogs, TheFallsBrightMoonDogToursOrFetchesByStageAndNeverLowersFiveOrSix) {
    struct Case {
        std::optional<int> before;
        const char* state;  // once placed ("" for no dog shown)
        int node;           // where it is placed
        int after;
        std::size_t tourPairs;  // pairs of the tour (0: none)
    };
    const std::vector<Case> cases = {
        {{}, "Travel", 6, 1, 4},  {0, "Travel", 6, 1, 4},  {-3, "Travel", 6, 1, 4}, {9, "Travel", 6, 1, 4},
        {1, "Fetch", 4, 1, 0},    {4, "Fetch", 4, 1, 0},   {5, "", -1, 5, 0},      {6, "", -1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? std::to_string(*c.before) : std::string("none"));
        engine->persistence().reset();
        if (c.before) common().set("brightDogStage", *c.before);
        play("waterfalls", "startBrightMoonDog");
        EXPECT_EQ(common().get("brightDogStage").asNumber(), c.after);
        if (std::string(c.state).empty()) {
            run(3);
            EXPECT_EQ(dog ? dogWalker().getAlpha() : 0, 0);
            continue;
        }
        if (std::string(c.state) == "Fetch") {
            run(1.5);
            EXPECT_NE(state(), "Fetch") << "not before its 2 s";
            run(0.6);
            EXPECT_EQ(dog->leadDestination, 4);
        }
        EXPECT_EQ(state(), c.state);
        EXPECT_EQ(dogNode(), c.node);
        if (c.tourPairs == 0) continue;
        // The tour: her arrival at 7 sends the dog on to 12.
        arrive(7);
        EXPECT_TRUE(runUntil([&] { return dogNode() == 12; }));
    }
}

}  // namespace
