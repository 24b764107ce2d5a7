/*
 * Checks who keeps a routine alive and what a call does once its owner is gone. Copies of an Fn
 * share one callable, and a Slot holds either such a routine or a dispatcher of several. Lifeline
 * and bindWeak tie a routine to an object, so that holders may keep and call it after the object
 * has died. The tests watch lifetimes through counters and journals that outlive the objects under
 * test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Callback.h"
#include "Entity.h"
#include "Engine.h"
#include "Scene.h"

using namespace zorv;

// ------------------------------------------------------------ routines

namespace {

// A capture that counts how many copies of itself are alive.
struct CopyCount {
    // Here alive is the parameter, so the count itself goes up; in the constructors below it is
    // the member pointer, hence the star.
    explicit CopyCount(int& alive) : alive(&alive) { ++alive; }
    CopyCount(const CopyCount& o) : alive(o.alive) { ++*alive; }
    // A move counts as one more, because the object moved from is still destroyed and takes one
    // off.
    CopyCount(CopyCount&& o) noexcept : alive(o.alive) { ++*alive; }
    CopyCount& operator=(const CopyCount&) = delete;
    ~CopyCount() { --*alive; }
    int* alive;
};

}  // namespace

TEST(Fn, TheCallableLivesWhileAHandleDoesAndIsFreedOnceAfterTheLast) {
    int alive = 0;
    int calls = 0;
    {
        std::optional<Fn<void()>> first;
        first.emplace([probe = CopyCount(alive), &calls] { ++calls; });
        // The temporaries made on the way in are gone, which leaves the one stored callable.
        ASSERT_EQ(alive, 1);
        Fn<void()> second = *first;
        Slot<void()> slot = second;
        first.reset();
        EXPECT_EQ(alive, 1);
        slot();
        second();
        EXPECT_EQ(calls, 2);
        // The slot now holds the last handle, and the callable must live on for it.
        second = nullptr;
        EXPECT_EQ(alive, 1);
    }
    // A second destruction would take the count to -1.
    EXPECT_EQ(alive, 0);
}

TEST(Fn, ARoutineThatDropsItsLastOtherHandleWhileItRunsFinishes) {
    std::optional<Fn<std::string()>> held;
    // The routine destroys the only handle to itself and then reads its own capture. Forty
    // characters are more than common string types store in place, so the text lives on the heap
    // and an early release would show.
    held.emplace([&held, text = std::string(40, 'x')] {
        held.reset();
        return text + "!";
    });
    EXPECT_EQ((*held)(), std::string(40, 'x') + "!");
    EXPECT_FALSE(held.has_value());
}

TEST(Fn, ArgumentsReachTheCallableAsDeclaredAndResultsConvert) {
    int counter = 1;
    Fn<void(int&)> bump([](int& n) { n += 4; });
    bump(counter);
    EXPECT_EQ(counter, 5);

    const std::string text = "a long enough text to live on the heap";
    const std::string* seen = nullptr;
    Fn<void(const std::string&)> look([&seen](const std::string& s) { seen = &s; });
    look(text);
    // Equal addresses prove that the reference went through without a copy.
    EXPECT_EQ(seen, &text);

    Fn<int(std::unique_ptr<int>)> take([](std::unique_ptr<int> p) { return *p * 2; });
    EXPECT_EQ(take(std::make_unique<int>(21)), 42);

    Fn<double(int)> half([](int n) { return n / 2; });
    // The callable divides as int, 7 / 2 = 3, and only the result is converted to double.
    EXPECT_EQ(half(7), 3.0);
    int discarded = 0;
    Fn<void()> drop([&discarded] { return ++discarded; });
    drop();
    EXPECT_EQ(discarded, 1);
}

TEST(Fn, CopiesAreOneRoutineAndSeparateMakesAreTwo) {
    auto body = [] {};
    Fn<void()> a(body), b(body);
    const Fn<void()> a2 = a;
    EXPECT_TRUE(a == a2);
    EXPECT_EQ(a.id(), a2.id());
    EXPECT_TRUE(a != b);
    EXPECT_NE(a.id(), b.id());
    // Exactly one of the two may hold, as an ordering of different routines requires.
    EXPECT_NE((a < b), (b < a));
    EXPECT_FALSE(a < a2 || a2 < a);
    EXPECT_FALSE(Fn<void()>());
    EXPECT_EQ(Fn<void()>().id(), nullptr);
}

TEST(Fn, AnEmptyTargetIsARoutineWhoseCallThrows) {
    // The routine counts as present, so testing it before the call does not prevent the throw.
    const Fn<void()> fromNullPointer(static_cast<void (*)()>(nullptr));
    EXPECT_TRUE(fromNullPointer);
    EXPECT_THROW(fromNullPointer(), std::bad_function_call);
    const Fn<int(int)> fromEmptyFunction(std::function<int(int)>{});
    EXPECT_TRUE(fromEmptyFunction);
    EXPECT_THROW(fromEmptyFunction(1), std::bad_function_call);
}

TEST(Slot, ResultOnlyWhileOneRoutine) {
    Slot<int()> s = Fn<int()>([] { return 7; });
    ASSERT_TRUE(s().has_value());
    EXPECT_EQ(*s(), 7);
    auto d = std::make_shared<CallbackDispatcher<int()>>();
    d->add(Fn<int()>([] { return 1; }));
    // Even with a single routine in it, a dispatcher gives no result through the slot.
    s = d;
    EXPECT_FALSE(s().has_value());
}

// ------------------------------------------------------------ owner-bound routines

namespace {

// An object that hands out routines bound to its life and counts its calls
// in a counter that outlives it.
struct Lamp {
    // Bound in the body: the lifeline, the last member, is made by then.
    explicit Lamp(int& calls) : calls(calls) {
        // The constructor's parameter hides the member, so this-> is needed to reach the one that
        // lasts.
        tick = life.bind([this] { ++this->calls; });
        brighter = life.bind<int(int)>([this](int by) { return level += by; });
    }
    int& calls;
    int level = 3;
    Fn<void()> tick;
    Fn<int(int)> brighter;
    // Being last, it is also destroyed first, so the bound routines are dead before the members
    // they use go away.
    Lifeline life;
};

}  // namespace

TEST(Lifeline, ABoundRoutineHeldPastItsOwnerDoesNothing) {
    int calls = 0;
    auto lamp = std::make_unique<Lamp>(calls);
    const Fn<void()> tick = lamp->tick;
    const Fn<int(int)> brighter = lamp->brighter;
    CallbackDispatcher<void()> dispatcher;
    dispatcher.add(tick);
    dispatcher();
    EXPECT_EQ(brighter(2), 5);
    EXPECT_EQ(calls, 1);
    lamp.reset();
    // The holders still have them: the calls come to nothing, a result is the
    // type's default.
    dispatcher();
    tick();
    // While the lamp lived, the same call gave 3 + 2 = 5.
    EXPECT_EQ(brighter(2), 0);
    EXPECT_EQ(calls, 1);
}

TEST(Lifeline, AnOwnerFreedInsideADispatchIsNotCalledLaterInIt) {
    // A listener that drops another listener's owner: the unhook waits for the
    // dispatch's end, so the owner's routine is still due in this dispatch.
    int calls = 0;
    auto lamp = std::make_unique<Lamp>(calls);
    CallbackDispatcher<void()> dispatcher;
    // A copy of the handle, since the lamp's own member goes with the lamp.
    const Fn<void()> tick = lamp->tick;
    dispatcher.add(Fn<void()>([&] {
        dispatcher.remove(tick);
        lamp.reset();
    }));
    dispatcher.add(tick);
    dispatcher();
    EXPECT_EQ(calls, 0);
    // The removal has taken effect by now, and only the first listener remains.
    EXPECT_EQ(dispatcher.size(), 1u);
}

TEST(Lifeline, CutEndsTheRoutinesBoundSoFarOnly) {
    int calls = 0;
    Lamp lamp(calls);
    const Fn<void()> before = lamp.tick;
    lamp.life.cut();
    const Fn<void()> after = lamp.life.bind([&calls] { calls += 10; });
    before();
    after();
    // A count of 11 would mean that the routine bound before the cut still ran.
    EXPECT_EQ(calls, 10);
}

TEST(BindWeak, TheOwnerLivesUntilTheCallThatDropsItReturnsAndNotAfter) {
    struct Stage {
        explicit Stage(std::vector<std::string>& j) : journal(j) {}
        ~Stage() { journal.push_back("freed"); }
        std::vector<std::string>& journal;
        std::string name = "rally";
    };
    std::vector<std::string> journal;
    auto owner = std::make_shared<Stage>(journal);
    // A plain pointer on purpose: capturing the shared one would keep the stage alive for as long
    // as the routine.
    Stage* self = owner.get();
    const Fn<void()> step = bindWeak(std::weak_ptr<Stage>(owner), [&journal, &owner, self] {
        owner.reset();  // the last owner goes while the step runs
        journal.push_back("step of " + self->name);  // the stage is still there
    });
    step();
    // The order shows that the call itself held the stage until the step had returned.
    EXPECT_EQ(journal, (std::vector<std::string>{"step of rally", "freed"}));
    step();  // gone: nothing
    EXPECT_EQ(journal.size(), 2u);
}
