/*
 * Checks the controller that reveals specially tagged entities while its vision is active. Start
 * gathers the tagged entities and hides them, activate queues a showing action for those whose tag
 * rule holds at that moment, and deactivate queues a hiding action for the gathered ones. The
 * rules depend on the moon segment, the collected triangles and a gourd flag, so tests set these
 * before activating. Entities have to be spawned before start, since a later start does not gather
 * again.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Cutscene.h"
#include "engine/Entity.h"
#include "engine/Errors.h"
#include "engine/SceneData.h"
#include "game/hero/HeroTestScene.h"
#include "game/hero/MushroomController.h"
#include "game/runtime/Statistics.h"

using namespace lyrecast;

namespace {

// With no flags the result is an empty table, which still counts as a tag, unlike nil.
zorv::Value record(std::initializer_list<const char*> flags) {
    zorv::Value v = zorv::Value::table();
    for (const char* f : flags) v.set(f, true);
    return v;
}

struct MushroomFixture : herotest::HeroScene {
    std::vector<std::string> events;

    void SetUp() override {
        registerMushroomController(registry);
        load();
    }
    // A nil tag leaves the key out of the entity's data altogether, so an untagged entity can be
    // told from one tagged false.
    zorv::Entity& spawn(const std::string& name, const zorv::Value& tag) {
        zorv::EntityData d;
        d.name = name;
        d.kind = "sprite";
        d.data = zorv::Value::table();
        if (!tag.isNil()) d.data.set(MushroomController::kTag, tag);
        return scene().spawn(d);
    }
    // The fixture's vision entities; returns the started controller.
    MushroomController& withVision() {
        spawn("GourdGlow", true);
        spawn("TrigonGlow", record({"Trigon"}));
        spawn("WellGlow", record({"UnwellWell"}));
        spawn("PathGlow", record({}));
        spawn("Ignored", false);
        spawn("Untagged", zorv::Value());
        // The shared pointer is dropped at the end of this statement; the reference holds because
        // the runtime keeps the controller for the scene.
        MushroomController& m = *MushroomController::of(*rt);
        // The callbacks write to the fixture's list, so tests can check both their order and that
        // repeated calls stay silent.
        m.onActivate = zorv::Fn<void()>([this] { events.push_back("activate"); });
        m.onDeactivate = zorv::Fn<void()>([this] { events.push_back("deactivate"); });
        m.start();
        return m;
    }
    // Names of the vision entities in view, in scene order.
    std::vector<std::string> inView(const MushroomController& m) {
        std::vector<std::string> out;
        for (const std::string& n : m.entities())
            if (scene().get(n).getAlpha() > 0) out.push_back(n);
        return out;
    }
    // Counts the actions in progress or waiting on the controller's thread; a thread that does not
    // exist yet counts as 0.
    std::size_t queued() {
        zorv::CutsceneThread* t = scene().cutscenes().thread(MushroomController::kThread);
        return t ? t->playing().size() : 0;
    }
};

TEST_F(MushroomFixture, OneControllerPerSceneMadeOnRequest) {
    EXPECT_EQ(MushroomController::find(*rt), nullptr) << "nothing before the set-up asks for it";
    auto a = MushroomController::of(*rt);
    EXPECT_EQ(MushroomController::find(*rt), a.get());
    EXPECT_EQ(rt->loadObject<MushroomController>(MushroomController::kPackage), a) << "the package gives the same one";
    // Gives up the test's own hold before the scene is replaced, so the old controller is not kept
    // alive from here.
    a.reset();
    load();
    EXPECT_EQ(MushroomController::find(*rt), nullptr) << "a new scene starts without one";
    EXPECT_NE(MushroomController::of(*rt).get(), nullptr);
}

TEST_F(MushroomFixture, StartGathersTaggedEntitiesOnceAndHidesThem) {
    MushroomController& m = withVision();
    EXPECT_TRUE(m.started());
    // The order is that of spawning. Both true and a table, even an empty one, are gathered; false
    // and a missing tag are not.
    EXPECT_EQ(m.entities(), (std::vector<std::string>{"GourdGlow", "TrigonGlow", "WellGlow", "PathGlow"}));
    EXPECT_TRUE(inView(m).empty());
    EXPECT_EQ(scene().get("Ignored").getAlpha(), 1);
    EXPECT_EQ(scene().get("Untagged").getAlpha(), 1);
    spawn("LateGlow", true);
    m.start();
    EXPECT_EQ(m.entities().size(), 4u) << "gathered once per scene";
}

TEST_F(MushroomFixture, VisionShowsByTagAndHidesEverythingAfter) {
    // Segment 2 is one of those in which the well shows, so the three actions below are for
    // trigon, well and path.
    engine->setMoonSegment(2);
    MushroomController& m = withVision();
    m.activate();
    EXPECT_TRUE(m.active());
    EXPECT_TRUE(engine->audio().isCueActive(MushroomController::kCue));
    EXPECT_EQ(queued(), 3u);
    EXPECT_EQ(events, (std::vector<std::string>{"activate"}));
    run(3);
    EXPECT_EQ(inView(m), (std::vector<std::string>{"TrigonGlow", "WellGlow", "PathGlow"}))
        << "a plain-flag tag waits for a hidden gourd";

    m.activate();
    EXPECT_EQ(events.size(), 1u) << "activating twice does nothing";

    m.deactivate();
    EXPECT_FALSE(m.active());
    // Hiding does not ask the tag rules: the gourd, held back before, gets its action too, which
    // makes 4 instead of 3.
    EXPECT_EQ(queued(), 4u) << "the hiding action is queued for the never-shown entity as well";
    run(3);
    EXPECT_TRUE(inView(m).empty());
    m.deactivate();
    EXPECT_EQ(events, (std::vector<std::string>{"activate", "deactivate"}));

    // The flag is read when the vision is activated, so setting it between two activations is
    // enough.
    m.gourdAvailable = true;
    m.activate();
    run(3);
    EXPECT_EQ(inView(m), (std::vector<std::string>{"GourdGlow", "TrigonGlow", "WellGlow", "PathGlow"}));
}

TEST_F(MushroomFixture, TrigonAndSickWellRules) {
    MushroomController& m = withVision();
    const zorv::Entity& well = scene().get("WellGlow");
    const zorv::Entity& trigon = scene().get("TrigonGlow");
    const std::map<int, bool> wellShows = {{0, true},  {1, false}, {2, true},  {3, false},
                                           {4, false}, {5, false}, {6, true},  {7, false}};
    // The rule reads the moon segment at the call, so no activation is needed between the cases.
    // The well shows in segments 0, 2 and 6.
    for (const auto& [segment, expected] : wellShows) {
        engine->setMoonSegment(segment);
        EXPECT_EQ(m.shows(well), expected) << "segment " << segment;
    }
    EXPECT_TRUE(m.shows(trigon));
    getStats(*rt)->addTriangle(scene().name(), "gold");
    EXPECT_FALSE(m.shows(trigon)) << "the scene's trigon was collected";
    EXPECT_TRUE(m.shows(scene().get("PathGlow")));
    // The loop has left the segment at 7, so the well stays hidden; the trigon is collected and
    // the gourd not available, which leaves the path.
    m.activate();
    run(3);
    EXPECT_EQ(inView(m), (std::vector<std::string>{"PathGlow"}));
}

TEST_F(MushroomFixture, DeletedEntitiesAreSkipped) {
    MushroomController& m = withVision();
    scene().get("PathGlow").deleteThis();
    // The deletion is carried out while frames run, so the entity is gone only after this.
    run(0.1);
    ASSERT_EQ(scene().find("PathGlow"), nullptr);
    engine->setMoonSegment(0);
    m.activate();
    EXPECT_EQ(queued(), 2u) << "the trigon and the well, not the deleted entity";
    m.deactivate();
    // Hiding covers the three entities that are left, the gourd included.
    EXPECT_EQ(queued(), 3u);
}

TEST_F(MushroomFixture, BadTagIsNamed) {
    // Spawned without withVision, which would already call start and throw outside the try block.
    spawn("Odd", zorv::Value("yes"));
    MushroomController& m = *MushroomController::of(*rt);
    try {
        m.start();
        FAIL() << "a text tag must be refused";
    } catch (const zorv::DataError& e) {
        const std::string what = e.what();
        // The message has to lead to the faulty data by itself, so it must quote the entity's
        // name.
        EXPECT_NE(what.find("'Odd'"), std::string::npos) << what;
        EXPECT_NE(what.find("MushroomEntity"), std::string::npos) << what;
        EXPECT_NE(what.find("fixturemeadow"), std::string::npos) << what;
    }
    // A start that throws must not leave the controller marked as started.
    EXPECT_FALSE(m.started());
}

}  // namespace
