// A scene may delete any of its entities (a theme or the quality culling
// removes them, scene code calls deleteThis). Every game object that holds an
// entity it did not make goes on living after the engine has dropped that
// entity: its timed paths, its handlers and its destructor must not reach
// freed memory (the sanitizer presets catch it), and an object the Part gives
// an onDelete hook stops there and touches the entity no more.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PropRig.h"
#include "engine/Camera.h"
#include "engine/Cutscene.h"
#include "game/hero/ExplorationPackages.h"
#include "game/hero/InterestLine.h"
#include "game/hero/PickupableItem.h"
#include "game/hero/PickupableMushroom.h"
#include "game/hero/SimpleTouchable.h"
#include "game/hero/TravelCamera.h"
#include "game/hero/UnlockableDoor.h"
#include "game/particles/ParticleEmitters.h"
#include "game/runtime/Callbacks.h"
#include "game/adventure/CrossText.h"
#include "game/adventure/TextEcho.h"

using namespace lyrecast;
using proptest::FakeBag;
using proptest::FakeLogbook;

namespace {

struct DeletedEntities : proptest::PropScene {
    FakeBag bag{journal};
    FakeLogbook logbook;
    void SetUp() override {
        PropScene::SetUp();
        registerExplorationPackages(registry);
    }
};

struct Case {
    const char* name;  // the test's name
    const char* holder;
    const char* entity;                                  // the entity the scene deletes
    std::function<std::shared_ptr<void>(DeletedEntities&)> make;  // the holder, kept alive by the test
    std::function<void(DeletedEntities&)> before;        // what runs on it before the deletion
    std::function<void(DeletedEntities&)> after;         // what reaches it afterwards
};

void nothing(DeletedEntities&) {}

std::vector<Case> holders() {
    return {
        {"Plant", "a plant", "Shrub",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(t.rt->setupObject<SimpleTouchable>(SimpleTouchable::kPackage, &t.scene().get("Shrub")));
         },
         [](DeletedEntities& t) {  // touched and let go: it settles on its thread
             safeCall(t.scene().get("Shrub").onClick);
             safeCall(t.scene().get("Shrub").onClickUp);
         },
         nothing},
        {"Item", "an item", "Key",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(t.rt->setupObject<PickupableItem>(
                 PickupableItem::kPackage, &t.scene().get("Key"), t.hero, std::string("NE"), 3,
                 static_cast<ItemInventory*>(&t.bag), std::vector<int>{7}));
         },
         nothing, [](DeletedEntities& t) { t.doubleTap(t.screenOf(7)); }},
        {"Mushroom", "a mushroom", "Mushroom",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(t.rt->setupObject<PickupableMushroom>(
                 PickupableMushroom::kPackage, &t.scene().get("Mushroom"), t.hero, std::string("NE"), 3,
                 static_cast<ItemInventory*>(&t.bag), static_cast<LogbookWriter*>(&t.logbook), std::vector<int>{}));
         },
         nothing, [](DeletedEntities& t) { t.doubleTap(t.screenOf(3)); }},
        {"LockedDoor", "a locked door", "Door",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(t.rt->setupObject<UnlockableDoor>(
                 UnlockableDoor::kPackage, &t.scene().get("Door"), t.hero, 5, 6, false, static_cast<ItemInventory*>(&t.bag)));
         },
         nothing, [](DeletedEntities& t) { t.doubleTap(t.screenOf(5)); }},
        {"EchoText", "an echo text", "EchoText",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(t.rt->setupObject<TextEcho>(TextEcho::kPackage, &t.scene().get("EchoText"), t.hero, 2,
                                                                      0, std::optional<std::string>()));
         },
         nothing, [](DeletedEntities& t) { t.hero->moveToNode(3); }},
        {"Inscription", "an inscription", "Inscription",
         [](DeletedEntities& t) {
             zorv::CutsceneThread& fades = t.scene().cutscenes().createThread("CrossFades");
             return std::shared_ptr<void>(t.rt->setupObject<CrossText>(CrossText::kPackage, &t.scene().get("Inscription"),
                                                                       t.hero, static_cast<TravelCamera*>(nullptr),
                                                                       std::string("NW"), 7, &fades));
         },
         [](DeletedEntities& t) { t.hero->snapToNode(3, false); },
         [](DeletedEntities& t) { t.doubleTap(t.screenOf(7)); }},
        {"InterestLine", "her interest line", TravellerRezuze_Line::kLine,
         [](DeletedEntities& t) { return std::shared_ptr<void>(t.hero->interestLine); },
         nothing, [](DeletedEntities& t) { t.doubleTap(t.screenOf(7)); }},
        {"TravelCamera", "the travel camera", "MainCamera",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(setupTravelCamera(*t.rt, t.scene().getAs<zorv::Camera>("MainCamera"), t.hero));
         },
         nothing,
         [](DeletedEntities& t) {
             t.doubleTap(t.screenOf(7));
             t.run(2);
             t.tap(t.screenOf(3));
         }},
        {"Trail", "a trail on an entity", "Stone",
         [](DeletedEntities& t) {
             return std::shared_ptr<void>(sceneEmitters(*t.rt).setup("SpriteTrail", {&t.scene().get("Stone"), 0.2}));
         },
         nothing, nothing},
        {"Hero", "the hero", "TU_Rezuze",
         [](DeletedEntities&) { return std::shared_ptr<void>(); },
         [](DeletedEntities& t) { t.hero->moveToNode(3); },
         [](DeletedEntities& t) { t.doubleTap(t.screenOf(7)); }},
    };
}

struct DeletedEntity : DeletedEntities, ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(DeletedEntity, ItsHolderOutlivesItSafely) {
    const Case& c = GetParam();
    SCOPED_TRACE(c.holder);
    load();
    std::shared_ptr<void> holder = c.make(*this);
    c.before(*this);
    run(0.2);
    scene().get(c.entity).deleteThis();
    engine->frame();  // the engine drops the entity at the end of this frame
    EXPECT_EQ(scene().find(c.entity), nullptr);
    c.after(*this);
    run(16);  // zero-second unhooks, thread ends, the mushroom's 15 s look
    holder.reset();
    load();  // the old scene's objects go, then the scene
    engine->frame();
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DeletedEntity, ::testing::ValuesIn(holders()),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The plant's onDelete stops it: from then on nothing of it touches the
// entity, neither the settling on its thread nor the zero-second unhook.
TEST_F(DeletedEntities, ADeletedPlantIsTouchedNoMore) {
    load();
    auto plant = rt->setupObject<SimpleTouchable>(SimpleTouchable::kPackage, &scene().get("Shrub"));
    zorv::Entity& shrub = scene().get("Shrub");
    safeCall(shrub.onClick);
    safeCall(shrub.onClickUp);
    run(0.2);
    shrub.deleteThis();
    EXPECT_DOUBLE_EQ(shrub.getAlpha(), 0);  // stopped by the hook: hidden
    const std::string showing = shrub.getAnimation();
    const bool loops = shrub.getAnimationLoop();
    run(2);
    EXPECT_EQ(shrub.getAnimation(), showing);
    EXPECT_EQ(shrub.getAnimationLoop(), loops);
    plant.reset();
}
