#include "Cutscene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Audio.h"
#include "Camera.h"
#include "CountingNew.h"
#include "Engine.h"
#include "Errors.h"
#include "Scene.h"
#include "TestPaths.h"

using namespace zorv;

namespace {

Value T(std::initializer_list<std::pair<const char*, Value>> fields) {
    Value t = Value::table();
    for (const auto& [k, v] : fields) t.set(k, v);
    return t;
}

ActionElementData element(std::string type, double start, double duration, Value params, std::string subject = "") {
    ActionElementData e;
    e.type = std::move(type);
    e.start = start;
    e.duration = duration;
    e.params = params;
    e.subject = std::move(subject);
    return e;
}

ActionData action(std::string name, std::string subject, std::vector<ActionElementData> elements,
                  std::vector<ActionPointData> points = {}, std::string after = "") {
    ActionData a;
    a.name = std::move(name);
    a.subject = std::move(subject);
    a.elements = std::move(elements);
    a.points = std::move(points);
    a.after = std::move(after);
    return a;
}

EntityData cutsceneEntity(std::string name, std::string kind = "sprite") {
    EntityData d;
    d.name = std::move(name);
    d.kind = std::move(kind);
    d.data = Value::table();
    return d;
}

EngineOptions cutsceneOptions() {
    EngineOptions o;
    o.dataDir = LYRECAST_DATA_DIR;
    return o;
}

// A small scene: a box, a screen cover, a camera, two nodes and a named
// position, with actions added per test before build().
class CutsceneFixture : public ::testing::Test {
protected:
    CutsceneFixture() {
        data.name = "cutscenefixture";
        data.file = "cutscenefixture.json";
        data.extra = Value::table();
        data.entities.push_back(cutsceneEntity("box"));
        data.entities.push_back(cutsceneEntity("cover", "quad"));
        data.entities.push_back(cutsceneEntity("MainCamera", "camera"));
        EntityData waver = cutsceneEntity("waver");
        waver.animations["wave"] = AnimationData{"wave", 0.9, false};
        waver.animations["idle"] = AnimationData{"idle", 2.0, true};
        waver.animation = "idle";
        data.entities.push_back(waver);
        data.nodes.push_back(NodeData{1, {100, 50, 0}, 0});
        data.nodes.push_back(NodeData{2, {-20, 5, 0}, 0});
        data.edges.push_back({1, 2});
        data.positions["dock"] = Vector3{7.25, -3.5, 0};
        add(action("slide", "box", {element("move", 0, 1, T({{"destination", vectorValue({10, 0, 0})}}))},
                   {{"half", 0.5}, {"late", 0.8}}));
        add(action("dim", "cover", {element("fade", 0, 0.4, T({{"alpha", 0.0}}))}));
    }

    void add(ActionData a) { data.actions[a.name] = std::move(a); }
    void build() { scene = std::make_unique<Scene>(engine, data); }
    void step(int frames, double dt = 0.1) {
        for (int i = 0; i < frames; ++i) scene->update(dt);
    }
    CutsceneManager& cuts() { return scene->cutscenes(); }
    Entity& get(const std::string& n) { return scene->get(n); }

    // Records every event of a thread as text, in order.
    void watch(CutsceneThread& t) {
        t.onDead = [this] { events.push_back("dead"); };
        t.onActionEnd = [this](const std::string& a) { events.push_back("end " + a); };
        t.onPoint = [this](const std::string& p) { events.push_back("point " + p); };
        t.onOpaque = [this] { events.push_back("opaque"); };
    }

    Engine engine{cutsceneOptions()};
    SceneData data;
    std::unique_ptr<Scene> scene;
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST_F(CutsceneFixture, ReplacingCurrentMidActionStopsItWhereItIsWithoutEvents) {
    build();
    CutsceneThread& t = cuts().createThread("main", "slide");
    watch(t);
    step(3);  // 0.3 s into the 1 s slide
    EXPECT_NEAR(get("box").getPosition().x, 3.0, 1e-9);
    t.setCurrent("dim");
    EXPECT_EQ(t.playing(), std::vector<std::string>{"dim"});
    step(10);
    // The slide stayed where it was replaced; its points and end never came.
    EXPECT_NEAR(get("box").getPosition().x, 3.0, 1e-9);
    EXPECT_EQ(get("cover").getAlpha(), 0.0);
    EXPECT_EQ(events, (Events{"end dim", "dead"}));
}

TEST_F(CutsceneFixture, AddCurrentPlaysBesideTheCurrentActionAndDiesAfterTheLongest) {
    build();
    CutsceneThread& t = cuts().createThread("main", "slide");
    watch(t);
    step(2);
    t.addCurrent("dim");
    EXPECT_EQ(t.playing(), (std::vector<std::string>{"slide", "dim"}));
    step(2);  // both advance in the same frames
    EXPECT_NEAR(get("box").getPosition().x, 4.0, 1e-9);
    EXPECT_NEAR(get("cover").getAlpha(), 0.5, 1e-9);
    step(10);
    EXPECT_EQ(events, (Events{"point half", "end dim", "point late", "end slide", "dead"}));
}

TEST_F(CutsceneFixture, NamedPointsAreRaisedAtTheirTimesThroughTheirSlotAndOnPoint) {
    build();
    CutsceneThread& t = cuts().createThread("main");
    std::vector<int> halfAt;
    int frame = 0;
    // A handler that clears its own slot (as one-shot listeners do) is safe.
    t.point("half") = [&] {
        halfAt.push_back(frame);
        t.point("half").clear();
    };
    t.onPoint = [&](const std::string& p) { events.push_back(p + "@" + std::to_string(frame)); };
    t.setCurrent("slide");
    for (frame = 1; frame <= 12; ++frame) scene->update(0.1);
    EXPECT_EQ(halfAt, std::vector<int>{5});
    EXPECT_EQ(events, (Events{"half@5", "late@8"}));
    // Played again, the cleared slot stays quiet while onPoint still hears it.
    events.clear();
    halfAt.clear();
    t.setCurrent("slide");
    for (frame = 1; frame <= 12; ++frame) scene->update(0.1);
    EXPECT_TRUE(halfAt.empty());
    EXPECT_EQ(events, (Events{"half@5", "late@8"}));
}

TEST_F(CutsceneFixture, AfterChainsPlayOnTheSameThreadAndOnDeadComesOnceAtTheEnd) {
    add(action("first", "box", {element("move", 0, 0.3, T({{"destination", vectorValue({1, 1, 0})}}))}, {}, "second"));
    add(action("second", "box", {element("scale", 0, 0.2, T({{"scale", 2.0}}))}, {}, "dim"));
    build();
    CutsceneThread& t = cuts().createThread("main", "first");
    watch(t);
    step(3);
    EXPECT_EQ(t.playing(), std::vector<std::string>{"second"});
    EXPECT_EQ(get("box").getPosition(), Vector3(1, 1, 0));
    step(30);
    EXPECT_EQ(get("box").getScale(), Vector3(2, 2, 2));
    EXPECT_EQ(events, (Events{"end first", "end second", "end dim", "dead"}));
    EXPECT_FALSE(t.isPlaying());

    // A handler that replaces what plays at an action's end cancels its after
    // action and the onDead of that end.
    events.clear();
    t.onActionEnd = [&](const std::string& a) {
        events.push_back("end " + a);
        if (a == "first") t.setCurrent("slide");
    };
    t.setCurrent("first");
    step(3);
    EXPECT_EQ(t.playing(), std::vector<std::string>{"slide"});
    EXPECT_EQ(events, (Events{"end first"}));
}

TEST_F(CutsceneFixture, OnDeadIsRaisedOncePerEndAndAHandlerMayPlayAgain) {
    build();
    CutsceneThread& t = cuts().createThread("main", "dim");
    int dead = 0;
    t.onDead = [&] {
        if (++dead == 1) t.setCurrent("dim");  // plays once more from the handler
    };
    step(4);
    EXPECT_EQ(dead, 1);
    EXPECT_TRUE(t.isPlaying());
    step(40);
    EXPECT_EQ(dead, 2);
}

TEST_F(CutsceneFixture, DestroyThreadLetsTheRunningActionFinishAndRaiseItsEvents) {
    add(action("slideThenDim", "box", {element("move", 0, 1, T({{"destination", vectorValue({10, 0, 0})}}))}, {{"half", 0.5}},
               "dim"));
    build();
    CutsceneThread* t = &cuts().createThread("fx", "slideThenDim");
    watch(*t);
    step(2);
    cuts().destroyThread("fx");
    EXPECT_EQ(cuts().thread("fx"), nullptr);
    EXPECT_TRUE(cuts().threads().empty());
    step(20);
    EXPECT_EQ(get("box").getPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(get("cover").getAlpha(), 1.0);  // the after action did not start
    EXPECT_EQ(events, (Events{"point half", "end slideThenDim", "dead"}));
    // The name is free again for a new thread.
    CutsceneThread& again = cuts().createThread("fx");
    EXPECT_FALSE(again.isPlaying());
    EXPECT_EQ(cuts().thread("fx"), &again);
}

TEST_F(CutsceneFixture, DestroyingAStoppedThreadWaitsUntilItPlaysAgain) {
    build();
    CutsceneThread& t = cuts().createThread("fade", "dim");
    watch(t);
    t.stop();
    cuts().destroyThread(t);
    step(10);
    EXPECT_EQ(get("cover").getAlpha(), 1.0);
    EXPECT_TRUE(events.empty());
    t.play();
    step(10);
    EXPECT_EQ(get("cover").getAlpha(), 0.0);
    EXPECT_EQ(events, (Events{"end dim", "dead"}));
}

TEST_F(CutsceneFixture, ClearDropsEverythingWithoutAnyEvent) {
    build();
    CutsceneThread& t = cuts().createThread("main", "slide");
    t.addCurrent("dim");
    watch(t);
    step(2);
    t.clear();
    EXPECT_FALSE(t.isPlaying());
    step(20);
    EXPECT_TRUE(events.empty());
    EXPECT_NEAR(get("box").getPosition().x, 2.0, 1e-9);
    EXPECT_NEAR(get("cover").getAlpha(), 0.5, 1e-9);
}

TEST_F(CutsceneFixture, AQueuedActionWaitsForEverythingPlayingAndAClearDropsTheQueue) {
    add(action("blink", "box", {element("fade", 0, 0.2, T({{"alpha", 0.5}}))}));
    struct Case {
        const char* what;
        bool clearAt3;    // clear() 0.3 s in
        bool replaceAt3;  // setCurrent("blink") 0.3 s in
        Events events;
    };
    const std::vector<Case> cases = {
        // The queue waits for the longest side-by-side action, then plays one
        // queued action at a time; onDead only after the last.
        {"waits", false, false, {"end dim", "point half", "point late", "end slide", "end blink", "end dim", "dead"}},
        {"clear", false, false, {}},
        {"replace", false, true, {"end blink", "dead"}},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "clear") c.clearAt3 = true;
        events.clear();
        build();
        CutsceneThread& t = cuts().createThread("main", "slide");
        t.addCurrent("dim");
        watch(t);
        t.queueAction("blink");
        t.queueAction("dim");
        EXPECT_EQ(t.queued(), (std::vector<std::string>{"blink", "dim"}));
        EXPECT_EQ(t.playing(), (std::vector<std::string>{"slide", "dim"}));
        step(3);
        if (c.clearAt3) t.clear();
        if (c.replaceAt3) t.setCurrent("blink");
        if (c.clearAt3 || c.replaceAt3) {
            EXPECT_TRUE(t.queued().empty());
        }
        step(30);
        EXPECT_EQ(events, c.events);
        EXPECT_FALSE(t.isPlaying());
    }
}

TEST_F(CutsceneFixture, AnActionQueuedOnAnIdleThreadPlaysAtOnceAndAnUnknownOneIsNamed) {
    build();
    CutsceneThread& t = cuts().createThread("main");
    t.queueAction("dim");
    EXPECT_EQ(t.playing(), std::vector<std::string>{"dim"});
    EXPECT_TRUE(t.queued().empty());
    try {
        t.queueAction("nosuchaction");
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("nosuchaction"), std::string::npos);
    }
    EXPECT_TRUE(t.queued().empty());
}

TEST_F(CutsceneFixture, RewrittenParametersHoldForTheirPlayOnly) {
    add(action("jump", "box", {element("move", 0.2, 0.5, T({{"name", "Move"}, {"destination", vectorValue({1, 0, 0})}}))}));
    build();
    CutsceneThread& t = cuts().createThread("main");

    // Overrides given with the play: this play only.
    t.setCurrent("jump", T({{"subject", "waver"}, {"Move", T({{"destination", vectorValue({3, 4, 0})}})}}));
    step(10);
    EXPECT_EQ(get("waver").getPosition(), Vector3(3, 4, 0));
    t.setCurrent("jump");
    step(10);
    EXPECT_EQ(get("box").getPosition(), Vector3(1, 0, 0));

    // The shared copy: a rewrite holds for later plays, never for the running
    // one, even before its element has begun.
    t.setCurrent("jump");
    step(1);
    actionElement(cuts().action("jump"), "Move").params.set("destination", vectorValue({-5, 0, 0}));
    step(10);
    EXPECT_EQ(get("box").getPosition(), Vector3(1, 0, 0));
    t.setCurrent("jump");
    step(10);
    EXPECT_EQ(get("box").getPosition(), Vector3(-5, 0, 0));

    // The scene's own data never changes.
    const Value original = scene->data().actions.at("jump").elements[0].params.get("destination");
    EXPECT_EQ(vectorFromValue(original, "destination"), Vector3(1, 0, 0));
}

// A thread plays a new action in the play an ended one leaves: each play
// starts from the action as it stands, never from what overrides or a
// command made of the play before.
TEST_F(CutsceneFixture, APlayStartsFromItsActionNotFromThePlayBefore) {
    add(action("hop", "box", {element("move", 0, 0.2, T({{"name", "Move"}, {"destination", vectorValue({1, 0, 0})}}))}));
    build();
    CutsceneThread& t = cuts().createThread("main");
    const Value relative = T({{"Move", T({{"relative", true}})}});
    struct Case {
        const char* what;
        Value overrides;
        const char* subject;
        Vector3 at;
    };
    const Case cases[] = {
        {"other subject, destination and a new key", T({{"Move", T({{"subject", "waver"}, {"relative", true},
                                                                     {"destination", vectorValue({5, 5, 0})}})}}),
         "waver", {5, 5, 0}},
        {"no overrides: the data's destination, not relative", Value(), "box", {1, 0, 0}},
        {"a new key alone", relative, "box", {2, 0, 0}},
        {"the same overrides again", relative, "box", {3, 0, 0}},
        {"no overrides after them", Value(), "box", {1, 0, 0}},
        // An element renamed by one override is found by its new name by a
        // later one (the overrides apply in the order of their keys).
        {"a renamed element", T({{"Move", T({{"name", "Zed"}})}, {"Zed", T({{"destination", vectorValue({4, 0, 0})}})}}),
         "box", {4, 0, 0}},
        {"its old name again", Value(), "box", {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.setCurrent("hop", c.overrides);
        step(3);
        EXPECT_EQ(get(c.subject).getPosition(), c.at);
        EXPECT_FALSE(t.isPlaying());
    }

    // A command keeps the argument record it was given: the next play of the
    // action gets one of its own.
    add(action("tell", "", {element("command", 0, 0, T({{"command", "keep"}, {"args", T({{"n", 1}})}}))}));
    build();
    CutsceneThread& told = cuts().createThread("told");
    std::vector<Value> kept;
    told.registerCommand("keep", [&](const Value& args) { kept.push_back(args); });
    told.setCurrent("tell");
    step(1);
    actionElement(cuts().action("tell"), "command").params.get("args").set("n", 2);
    told.setCurrent("tell");
    step(1);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].get("n").asNumber(), 1);
    EXPECT_EQ(kept[1].get("n").asNumber(), 2);
}

TEST_F(CutsceneFixture, AThreadPlayingItsActionsFromItsOnDeadAllocatesNothingOnceEachHasPlayed) {
    add(action("left", "box", {element("move", 0, 0.3, T({{"destination", vectorValue({-4, 0, 0})}}))}));
    add(action("right", "box", {element("move", 0, 0.2, T({{"destination", vectorValue({4, 0, 0})}}))}));
    build();
    CutsceneThread& t = cuts().createThread("pacer");
    // The same action again and again, then the two in turns, from onDead.
    struct Case {
        const char* what;
        std::vector<const char*> order;
    };
    const Case cases[] = {
        {"one action again", {"left"}},
        {"two in turns", {"left", "right"}},
        {"one twice, then the other", {"left", "left", "right"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t next = 0, ends = 0;
        const Value none;
        t.onDead = [&] {
            ++ends;
            t.setCurrent(c.order[next++ % c.order.size()], none);
        };
        t.setCurrent(c.order[next++], none);
        step(40);  // every action of the order played and ended
        const std::size_t warmEnds = ends;
        const auto before = counting::allocations();
        step(60);
        EXPECT_EQ(counting::allocations() - before, 0u);
        EXPECT_GT(ends, warmEnds + 10) << "the actions went on ending and starting";
        // Each play still starts from its action: the box goes the whole way.
        t.onDead.clear();
        t.clear();
        t.setCurrent("left");
        step(4);
        EXPECT_EQ(get("box").getPosition(), (Vector3{-4, 0, 0}));
    }
}

TEST_F(CutsceneFixture, APreparedActionPlaysFirstWithoutAllocatingAndPreparingPlaysNothing) {
    add(action("hop", "box", {element("move", 0, 0.2, T({{"name", "Move"}, {"destination", vectorValue({1, 0, 0})}}))}));
    build();
    CutsceneThread& t = cuts().createThread("hopper");
    watch(t);
    t.setCurrent("dim");  // the thread has played before
    step(5);
    events.clear();
    const Value overrides = T({{"subject", "waver"}, {"Move", T({{"destination", vectorValue({2, 3, 0})}})}});
    t.prepare("hop", overrides);
    t.prepare("no such action");  // nothing: the play would name it
    EXPECT_FALSE(t.isPlaying());
    step(3);
    EXPECT_TRUE(events.empty()) << "preparing raises nothing";
    EXPECT_EQ(get("waver").getPosition(), (Vector3{}));
    const auto before = counting::allocations();
    t.setCurrent("hop", overrides);
    EXPECT_EQ(counting::allocations() - before, 0u) << "the copy lands in the prepared play";
    step(3);
    EXPECT_EQ(get("waver").getPosition(), (Vector3{2, 3, 0}));
    EXPECT_EQ(events, (Events{"end hop", "dead"}));
    EXPECT_THROW(t.setCurrent("no such action"), GameError);
}

TEST_F(CutsceneFixture, ElementsLandExactlyOnTheirEndValues) {
    struct Case {
        const char* label;
        ActionElementData element;
        std::function<bool(Scene&)> landed;
    };
    const double d = 0.7;  // not a whole number of frames of 1/30 s
    const std::vector<Case> cases = {
        {"move to vector", element("move", 0, d, T({{"destination", vectorValue({0.1, 0.7, 0.3})}})),
         [](Scene& s) { return s.get("box").getPosition() == Vector3(0.1, 0.7, 0.3); }},
        {"move to named position", element("move", 0.1, d, T({{"destination", "dock"}})),
         [](Scene& s) { return s.get("box").getPosition() == Vector3(7.25, -3.5, 0); }},
        {"move to node", element("move", 0, d, T({{"node", 2}})),
         [](Scene& s) { return s.get("box").getPosition() == Vector3(-20, 5, 0); }},
        {"move relative", element("move", 0, d, T({{"destination", vectorValue({0.1, 0.2, 0})}, {"relative", true}})),
         [](Scene& s) { return s.get("box").getPosition() == Vector3(0.1, 0.2, 0); }},
        {"fade", element("fade", 0, d, T({{"alpha", 0.3}})), [](Scene& s) { return s.get("box").getAlpha() == 0.3; }},
        {"scale by vector", element("scale", 0, d, T({{"scale", vectorValue({0.3, 1.7, 1})}, {"ease", "inout"}})),
         [](Scene& s) { return s.get("box").getScale() == Vector3(0.3, 1.7, 1); }},
        {"rotate", element("rotate", 0, d, T({{"rotation", 33.3}, {"ease", "out"}})),
         [](Scene& s) { return s.get("box").getRotation() == 33.3; }},
        {"colour", element("colour", 0, d, T({{"colour", T({{"r", 10.1}, {"g", 0.3}, {"b", 300}, {"a", 77.7}})}})),
         [](Scene& s) { return s.get("box").getColour() == Colour(10.1, 0.3, 300, 77.7); }},
        {"zoom", element("zoom", 0, d, T({{"zoom", 2.1}, {"ease", "in"}}), "MainCamera"),
         [](Scene& s) { return s.getAs<Camera>("MainCamera").getZoom() == Vector3(2.1, 2.1, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        data.actions.clear();
        add(action("one", "box", {c.element}));
        build();
        cuts().createThread("main", "one");
        step(53, 1.0 / 30);
        EXPECT_TRUE(c.landed(*scene));
        EXPECT_FALSE(cuts().thread("main")->isPlaying());
    }
}

TEST_F(CutsceneFixture, ElementsChangeTheirSubjectFrameByFrame) {
    add(action("easedMove", "box", {element("move", 0.2, 1, T({{"destination", vectorValue({8, 0, 0})}, {"ease", "in"}}))}));
    build();
    cuts().createThread("main", "easedMove");
    step(2);  // the element starts at 0.2 s
    EXPECT_EQ(get("box").getPosition().x, 0.0);
    step(5);  // halfway: an ease-in covers a quarter
    EXPECT_NEAR(get("box").getPosition().x, 2.0, 1e-9);
    step(3);
    EXPECT_NEAR(get("box").getPosition().x, 8 * 0.8 * 0.8, 1e-9);
}

TEST_F(CutsceneFixture, AnimationElementLastsTheAnimationLengthFromTheData) {
    add(action("wave", "waver", {element("animation", 0, 0, T({{"state", "wave"}, {"loop", false}}))}));
    build();
    CutsceneThread& t = cuts().createThread("anim", "wave");
    watch(t);
    step(1);
    EXPECT_EQ(get("waver").getAnimation(), "wave");
    EXPECT_FALSE(get("waver").getAnimationLoop());
    step(7);  // 0.8 s of the 0.9 s animation
    EXPECT_TRUE(events.empty());
    step(1);
    EXPECT_EQ(events, (Events{"end wave", "dead"}));
}

TEST_F(CutsceneFixture, OnOpaqueComesWhenAScreenCoverFadesToFullOpacity) {
    struct Case {
        const char* label;
        std::string subject;
        double alpha;
        int opaque;
    };
    const std::vector<Case> cases = {
        {"cover to opaque", "cover", 1.0, 1},
        {"cover half way", "cover", 0.5, 0},
        {"sprite to opaque", "box", 1.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        add(action("out", c.subject, {element("fade", 0, 0.3, T({{"alpha", c.alpha}}))}));
        build();
        get(c.subject).setAlpha(0);
        CutsceneThread& t = cuts().createThread("fade", "out");
        int opaque = 0;
        t.onOpaque = [&] {
            ++opaque;
            EXPECT_EQ(get(c.subject).getAlpha(), 1.0);  // raised once the cover is drawn opaque
        };
        step(10);
        EXPECT_EQ(opaque, c.opaque);
    }
}

TEST_F(CutsceneFixture, CommandElementsCallTheThreadsCommandWithTheirArguments) {
    add(action("shake", "", {element("command", 0.2, 0, T({{"command", "shortShakeCamera"}, {"args", T({{"intensity", 3}, {"duration", 0.5}})}})),
                            element("command", 0.3, 0, T({{"command", "notThere"}}))}));
    build();
    CutsceneThread& t = cuts().createThread("cine", "shake");
    std::vector<std::pair<double, double>> calls;
    t.registerCommand("shortShakeCamera", [&](const Value& args) {
        calls.push_back({args.get("intensity").asNumber(), args.get("duration").asNumber()});
    });
    step(1);
    EXPECT_TRUE(calls.empty());
    step(3);
    EXPECT_EQ(calls, (std::vector<std::pair<double, double>>{{3, 0.5}}));
    bool logged = false;
    for (const auto& l : engine.log().lines()) logged = logged || l.text.find("no command 'notThere'") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(CutsceneFixture, CreateThreadTakesAnActionOrADefaultSubjectAndNamesWhatIsUnknown) {
    add(action("grow", "", {element("scale", 0, 0.2, T({{"scale", 3.0}}))}));
    build();
    CutsceneThread& t = cuts().createThread("w", "waver");
    EXPECT_EQ(t.defaultSubject(), "waver");
    EXPECT_FALSE(t.isPlaying());
    EXPECT_EQ(&cuts().createThread("w"), &t);  // the live thread is found again by name
    t.setCurrent("grow");
    step(3);
    EXPECT_EQ(get("waver").getScale(), Vector3(3, 3, 3));

    try {
        cuts().createThread("x", "nothingHere");
        FAIL() << "expected an error";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("nothingHere"), std::string::npos);
    }
    try {
        t.setCurrent("noSuchAction");
        FAIL() << "expected an error";
    } catch (const GameError& e) {
        EXPECT_NE(std::string(e.what()).find("noSuchAction"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("cutscenefixture"), std::string::npos);
    }
}

}  // namespace

namespace {

TEST_F(CutsceneFixture, ASoundParamElementRampsTheEventsParameterFromWhereItStands) {
    add(action("ramp", "", {element("soundparam", 0, 1, T({{"name", "s"}, {"param", "intensity"}, {"paramValue", 1.0}}))}));
    build();
    AudioDriver& audio = engine.audio();
    const int wind = audio.playEvent("QOV/envWind/envWind");
    audio.setParam(wind, "intensity", 0.2);
    CutsceneThread& t = cuts().createThread("wind");
    watch(t);
    t.setCurrent("ramp", T({{"s", T({{"soundEvent", wind}})}}));
    step(5);
    EXPECT_NEAR(*audio.getParameter(wind, "intensity"), 0.2 + 0.8 * 0.5, 1e-9);
    step(5);
    EXPECT_EQ(audio.getParameter(wind, "intensity"), 1.0);
    EXPECT_EQ(events, (Events{"end ramp", "dead"}));
    const int rampLines = static_cast<int>(std::count_if(engine.log().lines().begin(), engine.log().lines().end(),
        [](const auto& l) { return l.channel == "sound" && l.text == "ramp #1 intensity to 1 over 1 s"; }));
    EXPECT_EQ(rampLines, 1) << "the ramp is logged once, not at every step";

    // A stopped event: the element does nothing, the action still takes its time.
    audio.stopEvent(wind);
    events.clear();
    t.setCurrent("ramp", T({{"s", T({{"soundEvent", wind}})}}));
    step(10);
    EXPECT_EQ(events, (Events{"end ramp", "dead"}));
    EXPECT_FALSE(audio.getParameter(wind, "intensity").has_value());
}

}  // namespace

namespace {

// ---- a pass visits the threads that play

TEST_F(CutsceneFixture, AnIdleThreadGivenAnActionPlaysItFromItsTurn) {
    // "m" plays a command at 0.1 s that hands "slide" (the box, 10 along x in
    // 1 s) to idle threads before and after it by name, and makes a new one.
    add(action("cue", "", {element("command", 0.1, 0, T({{"command", "handOut"}}))}));
    build();
    CutsceneThread& early = cuts().createThread("a");
    CutsceneThread& late = cuts().createThread("z");
    CutsceneThread& m = cuts().createThread("m");
    step(3);  // the threads have been idle for frames
    m.registerCommand("handOut", [&](const Value&) {
        late.setCurrent("slide");
        cuts().createThread("n").setCurrent("slide", T({{"subject", "waver"}}));
        early.setCurrent("slide", T({{"subject", "cover"}}));
    });
    m.setCurrent("cue");
    step(1);
    // The later thread's turn came after: it played a frame; the earlier
    // one's had passed and the new one has no place in this pass.
    EXPECT_DOUBLE_EQ(get("box").getPosition().x, 1);
    EXPECT_DOUBLE_EQ(get("cover").getPosition().x, 0);
    EXPECT_DOUBLE_EQ(get("waver").getPosition().x, 0);
    step(1);
    EXPECT_DOUBLE_EQ(get("box").getPosition().x, 2);
    EXPECT_DOUBLE_EQ(get("cover").getPosition().x, 1);
    EXPECT_DOUBLE_EQ(get("waver").getPosition().x, 1);
    // Played out, they go idle; given an action again, they play it.
    step(10);
    EXPECT_FALSE(late.isPlaying());
    late.setCurrent("slide", T({{"move", T({{"destination", vectorValue({20, 0, 0})}})}}));
    step(5);
    EXPECT_DOUBLE_EQ(get("box").getPosition().x, 15);
}

TEST_F(CutsceneFixture, AnElementFollowsItsSubjectByNameWhenTheEntitiesChange) {
    build();
    CutsceneThread& t = cuts().createThread("mover", "slide");
    step(2);
    EXPECT_DOUBLE_EQ(get("box").getPosition().x, 2);
    // The box goes; a new one of that name takes the rest of the slide.
    get("box").deleteThis();
    step(1);
    EntityData again;
    again.name = "box";
    again.kind = "sprite";
    again.data = Value::table();
    Entity& box = scene->spawn(again);
    step(2);
    EXPECT_DOUBLE_EQ(box.getPosition().x, 5);
    EXPECT_TRUE(t.isPlaying());
}

}  // namespace

// setCurrentAnimation plays as setCurrent with the overrides {subject,
// [element] = {state, view}} would, whatever the calls before it left in the
// thread's kept table: another subject, element, state, or no view.
TEST_F(CutsceneFixture, AnAnimationPlayIsTheOverriddenPlayWhateverCameBefore) {
    EntityData other = cutsceneEntity("other");
    other.animations["wave"] = AnimationData{"wave", 0.3, false};
    other.animations["idle"] = AnimationData{"idle", 0.5, false};
    data.entities.push_back(other);
    data.sheets["walker"]["stride"] = AnimationData{"stride", 0.4, false};
    add(action("pose", "box", {element("animation", 0, 0, T({{"name", "Pose"}, {"state", "none"}}))}));
    add(action("turn", "box", {element("animation", 0, 0, T({{"name", "Turn"}, {"state", "none"}}))}));
    build();
    CutsceneThread& t = cuts().createThread("main");
    struct Case {
        const char* what;
        const char* action;
        const char* subject;
        const char* element;
        const char* state;
        const char* view;   // none when null
        int frames;         // of 10 ms: the play lasts the animation it finds
        const char* sheet;  // the subject's sheet after it (a view sets it)
    };
    const Case cases[] = {
        {"the first play", "pose", "waver", "Pose", "wave", nullptr, 90, ""},
        {"the same strings again", "pose", "waver", "Pose", "wave", nullptr, 90, ""},
        {"a view", "pose", "box", "Pose", "stride", "walker", 40, "walker"},
        // A view left in the table would give the other its sheet.
        {"the view dropped", "pose", "other", "Pose", "wave", nullptr, 30, ""},
        {"another state", "pose", "other", "Pose", "idle", nullptr, 50, ""},
        {"another action and element", "turn", "other", "Turn", "wave", "walker", 30, "walker"},
        {"back to the first", "pose", "waver", "Pose", "idle", nullptr, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string subject = c.subject, element = c.element, state = c.state;
        const std::string view = c.view ? c.view : "";
        t.setCurrentAnimation(c.action, subject, element, state, c.view ? &view : nullptr);
        step(1, 0.01);
        EXPECT_EQ(get(c.subject).getAnimation(), c.state);
        EXPECT_EQ(get(c.subject).getAnimationSheet(), c.sheet);
        if (c.frames > 0) {
            step(c.frames - 3, 0.01);
            EXPECT_TRUE(t.isPlaying());
            step(3, 0.01);
        }
        EXPECT_FALSE(t.isPlaying());
    }
    // An element the action lacks is the error setCurrent gives; the next
    // play is whole again.
    const std::string waver = "waver", wrong = "Turn", pose = "Pose", wave = "wave";
    EXPECT_THROW(t.setCurrentAnimation("pose", waver, wrong, wave, nullptr), GameError);
    t.setCurrentAnimation("pose", waver, pose, wave, nullptr);
    step(1, 0.01);
    EXPECT_TRUE(t.isPlaying());
}

// setCurrentAnimation repeating the play before it (a walker's animation
// played again from its end) reuses that play's copy of the action; whatever
// changed since still reaches the new play.
TEST_F(CutsceneFixture, AnAnimationPlayedAgainSeesWhatChangedSinceThePlayBefore) {
    data.sheets["walker"]["stride"] = AnimationData{"stride", 0.05, false};
    add(action("gait", "", {element("animation", 0, 0, T({{"name", "Gait"}, {"state", "none"}})),
                            element("command", 0, 0, T({{"command", "count"}, {"args", T({{"n", 1}})}}))}));
    build();
    CutsceneThread& t = cuts().createThread("walk");
    watch(t);
    std::vector<Value> records;  // the argument records the command kept
    t.registerCommand("count", [&](const Value& args) { records.push_back(args); });
    const std::string box = "box", gait = "Gait", stride = "stride", walker = "walker";
    struct Case {
        const char* what;
        std::function<void()> before;
        double n;  // the argument the command is given
    };
    const Case cases[] = {
        {"the first play", [] {}, 1},
        {"the same play again", [] {}, 1},
        {"the subject's animation changed meanwhile", [&] { get("box").setAnimation("idle"); }, 1},
        {"the command wrote the record it kept", [&] { records.back().set("n", 7); }, 1},
        {"the action rewritten",
         [&] { actionElement(cuts().action("gait"), "command").params.get("args").set("n", 3); }, 3},
        {"the same play after the rewrite", [] {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        events.clear();
        t.setCurrentAnimation("gait", box, gait, stride, &walker);
        step(1, 0.01);
        EXPECT_EQ(get("box").getAnimation(), "stride");
        EXPECT_EQ(get("box").getAnimationSheet(), "walker");
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.back().get("n").asNumber(), c.n);
        step(3, 0.01);
        EXPECT_TRUE(t.isPlaying());  // the stride lasts 5 frames
        step(1, 0.01);
        EXPECT_EQ(events, (Events{"end gait", "dead"}));
    }
    EXPECT_EQ(records.size(), std::size(cases));
}

// An animation element without a duration of its own lasts the subject's
// animation as it stands when the play starts, also when the play repeats
// the one before it: a package's new sheet state, a new entity of the
// subject's name and, with no view given, the subject's own sheet count.
TEST_F(CutsceneFixture, AnAnimationPlayedAgainLastsWhatTheSubjectsAnimationLastsNow) {
    data.sheets["walker"]["other"] = AnimationData{"other", 1.0, false};
    data.sheets["runner"]["stride"] = AnimationData{"stride", 0.02, false};
    add(action("gait", "", {element("animation", 0, 0, T({{"name", "Gait"}, {"state", "none"}}))}));
    build();
    CutsceneThread& t = cuts().createThread("walk");
    watch(t);
    const std::string box = "box", gait = "Gait", stride = "stride", walker = "walker";
    // The frames of 0.01 s the play lasts, from its first.
    const auto framesPlayed = [&](const std::string* view) {
        events.clear();
        t.setCurrentAnimation("gait", box, gait, stride, view);
        int frames = 0;
        while (frames < 20 && events.empty()) {
            step(1, 0.01);
            ++frames;
        }
        return frames;
    };
    struct Case {
        const char* what;
        std::function<void()> before;
        const std::string* view;
        int frames;
    };
    const Case cases[] = {
        {"no length known yet: it ends on its first frame", [] {}, &walker, 1},
        {"the same play again", [] {}, &walker, 1},
        {"a package brings the sheet's state",
         [&] {
             SceneData package;
             package.name = "strides";
             package.sheets["walker"]["stride"] = AnimationData{"stride", 0.05, false};
             scene->mergePackage(package);
         },
         &walker, 5},
        {"the same play after the package", [] {}, &walker, 5},
        {"a new box of its own animations",
         [&] {
             get("box").deleteThis();
             step(1, 0.01);
             EntityData again = cutsceneEntity("box");
             again.animations["stride"] = AnimationData{"stride", 0.03, false};
             scene->spawn(again);
         },
         &walker, 3},
        {"the old box's length is not kept", [] {}, &walker, 3},
        {"no view: the box's own sheet", [&] { get("box").setAnimation("runner", "none"); }, nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        EXPECT_EQ(framesPlayed(c.view), c.frames);
        EXPECT_EQ(events, (Events{"end gait", "dead"}));
    }
    // A box without animations of its own: with no view, the sheet it shows counts.
    get("box").deleteThis();
    step(1, 0.01);
    Entity& plain = scene->spawn(cutsceneEntity("box"));
    plain.setAnimation("walker", "none");
    EXPECT_EQ(framesPlayed(nullptr), 5);
    plain.setAnimation("runner", "none");
    EXPECT_EQ(framesPlayed(nullptr), 2);
}
