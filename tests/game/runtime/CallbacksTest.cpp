/*
 * Checks the callback slots and the small script-style helpers that come with them. A slot is
 * empty, holds one routine, or holds a dispatcher with a list of listeners; hooking and unhooking
 * return the slot's new content, which the caller stores back. The dispatch tests fix what happens
 * when listeners change that list, throw, or empty the slot while it is being called. The same
 * hooking, replacing and redirecting is then tried on DynObject, whose fields are found by name
 * and may hold plain values. The remaining tests cover value, math, list, string and
 * table-printing helpers, and each test builds its own state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Log.h"
#include "game/runtime/Callbacks.h"

using namespace lyrecast;
using zorv::Fn;
using zorv::Slot;
using zorv::Value;

namespace {

// Listeners that write their name into a shared journal.
struct Journal {
    // Filled in call order, so comparing the whole vector checks both who ran and in which
    // sequence.
    std::vector<std::string> calls;
    // The routine keeps a pointer to this journal, so the journal must outlive each slot that
    // holds it and must not be moved. The tests declare it first, which makes it the last to be
    // destroyed.
    Fn<void()> make(const std::string& name) {
        return Fn<void()>([this, name] { calls.push_back(name); });
    }
};

}  // namespace

// ---------------------------------------------------------------- hooking

TEST(HookFunction, EmptyThenRoutineThenDispatcher) {
    Journal j;
    auto a = j.make("A"), b = j.make("B"), c = j.make("C");
    Slot<void()> s;
    s = hookFunction(s, a);
    ASSERT_TRUE(s.holdsRoutine());
    // A single listener is stored as it is, with no dispatcher around it, so the slot's routine
    // compares equal to the one that was hooked.
    EXPECT_EQ(s.routine(), a);

    // The second listener turns the slot into a dispatcher, with the routine already held placed
    // in front of the new one.
    s = hookFunction(s, b);
    ASSERT_TRUE(s.holdsDispatcher());
    auto d = s.dispatcher();
    s = hookFunction(s, c);
    EXPECT_EQ(s.dispatcher(), d) << "a third listener goes into the same dispatcher";
    s();
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A", "B", "C"}));

    // Unhooking everything leaves an empty dispatcher that does nothing.
    s = unhookFunction(s, a);
    s = unhookFunction(s, b);
    s = unhookFunction(s, c);
    // The change to a dispatcher is one-way: removing listeners down to none does not turn the
    // slot back into a routine or an empty slot. Code that wants to know whether anyone listens
    // cannot rely on the slot being empty.
    ASSERT_TRUE(s.holdsDispatcher());
    EXPECT_EQ(s.dispatcher()->size(), 0u);
    j.calls.clear();
    s();
    EXPECT_TRUE(j.calls.empty());
}

TEST(HookFunction, SameListenerTwiceRunsTwiceAndUnhooksOneEntry) {
    Journal j;
    auto a = j.make("A");
    Slot<void()> s;
    s = hookFunction(s, a);
    // A repeated listener is not filtered out: the slot goes from the routine to a dispatcher with
    // two equal entries, and each unhook takes away one of them.
    s = hookFunction(s, a);
    s();
    EXPECT_EQ(j.calls.size(), 2u);
    s = unhookFunction(s, a);
    j.calls.clear();
    s();
    EXPECT_EQ(j.calls.size(), 1u);
}

TEST(HookFunction, UnhookOfOtherRoutineAndMissingListenerKeepSlot) {
    Journal j;
    auto a = j.make("A"), other = j.make("other");
    Slot<void()> s(a);
    EXPECT_EQ(unhookFunction(s, other), s);
    EXPECT_EQ(unhookFunction(s, Fn<void()>()), s);
    EXPECT_EQ(hookFunction(s, Fn<void()>()), s);
    // Here the slot does become empty, because it held the routine directly; a dispatcher that
    // loses its last listener stays in place.
    EXPECT_TRUE(unhookFunction(s, a).empty());
    EXPECT_TRUE(unhookFunction(Slot<void()>(), a).empty());
}

TEST(HookFunction, ObjectFormOnSlotMember) {
    struct Door {
        Slot<void()> onOpened;
    };
    Journal j;
    auto a = j.make("A"), b = j.make("B");
    Door door;
    // The object form writes the result back into the member itself, so there is no slot to assign
    // as in the tests above.
    hookFunction(&door, &Door::onOpened, a);
    EXPECT_TRUE(door.onOpened.holdsRoutine()) << "an empty slot receives the listener itself";
    EXPECT_EQ(door.onOpened.routine(), a);
    hookFunction(&door, &Door::onOpened, b);
    door.onOpened();
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A", "B"}));
    unhookFunction(&door, &Door::onOpened, a);
    j.calls.clear();
    door.onOpened();
    EXPECT_EQ(j.calls, (std::vector<std::string>{"B"}));

    Door* none = nullptr;
    hookFunction(none, &Door::onOpened, a);  // does nothing
    unhookFunction(none, &Door::onOpened, a);
}

TEST(HookFunction, ResultOnlyWhileOneRoutine) {
    Slot<bool()> veto;
    veto = hookFunction(veto, Fn<bool()>([] { return false; }));
    // safeCall wraps the result in an optional, so a listener that returned false can be told from
    // no answer at all.
    auto r = safeCall(veto);
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(*r);
    // With a second listener the slot holds a dispatcher and the answers of both are dropped. A
    // veto through a return value therefore works for one listener at most.
    veto = hookFunction(veto, Fn<bool()>([] { return true; }));
    EXPECT_FALSE(safeCall(veto).has_value()) << "a dispatch returns no value";
    EXPECT_FALSE(safeCall(Slot<bool()>()).has_value());
}

// ---------------------------------------------------------- deferred dispatch

TEST(Dispatch, ChangesDuringADispatchWaitForItsEnd) {
    std::vector<std::string> calls;
    Slot<void()> s;
    // Declared before they are assigned because the lambdas refer to one another, and self even to
    // itself, by reference.
    Fn<void()> self, later, added;
    bool addOnce = true;
    added = Fn<void()>([&] { calls.push_back("added"); });
    // "self" unhooks itself, unhooks "later" (whose turn has not come) and hooks "added".
    self = Fn<void()>([&] {
        calls.push_back("self");
        s = unhookFunction(s, self);
        s = unhookFunction(s, later);
        if (addOnce) s = hookFunction(s, added);
        addOnce = false;
    });
    later = Fn<void()>([&] { calls.push_back("later"); });
    s = hookFunction(s, self);
    s = hookFunction(s, later);

    // The first call walks the list self, later. The two removals and the one addition made inside
    // self are held back, so later still gets its turn. When the call ends they are applied and
    // the list is just added, which is what the second call runs.
    s();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "later"}))
        << "a later listener removed during the dispatch is still called; one added is not";
    calls.clear();
    s();
    EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
    EXPECT_FALSE(s.dispatcher()->dispatching());
}

TEST(Dispatch, NestedDispatchDefersChangesToTheOutermost) {
    std::vector<std::string> calls;
    Slot<void(int)> s;
    Fn<void(int)> late([&](int depth) { calls.push_back("late " + std::to_string(depth)); });
    Fn<void(int)> outer([&](int depth) {
        calls.push_back("outer " + std::to_string(depth));
        if (depth == 0) {
            // Calls the slot again from inside its own dispatch. The inner call runs outer 1,
            // which hooks late, and then tail 1; back here the outer call is still under way, so
            // late is not in the list yet. It goes in once tail 0 has run.
            s(1);
            EXPECT_TRUE(s.dispatcher()->dispatching());
            EXPECT_EQ(s.dispatcher()->size(), 2u) << "the inner dispatch's hook still waits";
        } else {
            s = hookFunction(s, late);
        }
    });
    s = hookFunction(s, outer);
    // The second listener is needed for more than the journal: it makes the slot hold a
    // dispatcher, which outer asks for while it runs.
    s = hookFunction(s, Fn<void(int)>([&](int depth) { calls.push_back("tail " + std::to_string(depth)); }));
    s(0);
    EXPECT_EQ(calls, (std::vector<std::string>{"outer 0", "outer 1", "tail 1", "tail 0"}));
    EXPECT_EQ(s.dispatcher()->size(), 3u);
    EXPECT_EQ(s.dispatcher()->listeners().back(), late);
}

TEST(Dispatch, ImmediateModeRestoredAfterAThrow) {
    Journal j;
    auto a = j.make("A"), b = j.make("B"), c = j.make("C");
    Slot<void()> s;
    Fn<void()> thrower([&] {
        // Hooked during the dispatch, so c is still waiting when the exception leaves this
        // listener.
        s = hookFunction(s, c);
        throw zorv::GameError("boom");
    });
    s = hookFunction(s, a);
    s = hookFunction(s, thrower);
    s = hookFunction(s, b);
    // The exception reaches the caller, but the dispatcher still closes the dispatch on the way
    // out. Otherwise it would count as dispatching for good and later changes would wait without
    // end.
    EXPECT_THROW(s(), zorv::GameError);
    EXPECT_EQ(j.calls, (std::vector<std::string>{"A"})) << "later listeners of that dispatch are skipped";
    auto d = s.dispatcher();
    EXPECT_FALSE(d->dispatching());
    // The hook made before the throw took effect, and adds are immediate again.
    ASSERT_EQ(d->size(), 4u);
    EXPECT_EQ(d->listeners().back(), c);
    // Four entries are a, thrower, b and c. The size falls to three at once, which shows that the
    // removal was not put off.
    d->remove(thrower);
    EXPECT_EQ(d->size(), 3u);
}

TEST(Dispatch, ListenerMayReplaceTheSlotItIsCalledFrom) {
    // The slot drops its dispatcher and routine while they run: the call keeps
    // them alive until it returns.
    int after = 0;
    Slot<void()> s;
    // The first listener empties the slot in mid-dispatch, yet the second one still runs, since
    // the list being walked does not depend on the slot any more.
    s = hookFunction(s, Fn<void()>([&] { s = nullptr; }));
    s = hookFunction(s, Fn<void()>([&] { ++after; }));
    s();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(s.empty());

    std::string captured = "kept alive";
    std::string seen;
    // The same case with one routine and no dispatcher: the string is captured by value and lives
    // inside the lambda, so it can be read after clear() only if the running call holds on to the
    // routine.
    s = Fn<void()>([&s, &seen, captured] {
        s.clear();
        seen = captured;  // reads the lambda's own state after its slot let go
    });
    s();
    EXPECT_EQ(seen, "kept alive");
}

// ------------------------------------------------------- replace and redirect

TEST(ReplaceFunction, WrappersChainNewestFirstAndUndo) {
    std::vector<std::string> calls;
    zorv::Replaceable<void(int)> walk(Fn<void(int)>([&](int n) { calls.push_back("base " + std::to_string(n)); }));
    // An exit handles node 7 and passes the rest on.
    Fn<void(int)> baseWalk;
    // replaceFunction returns the routine that was in place, and the wrapper reaches it through
    // baseWalk by reference. That variable is still empty while the wrapper is being installed, so
    // walk must not be called before the assignment is done.
    baseWalk = replaceFunction(walk, Fn<void(int)>([&](int n) {
                                   if (n == 7) calls.push_back("exit");
                                   else baseWalk(n);
                               }));
    Fn<void(int)> exitWalk;
    exitWalk = replaceFunction(walk, Fn<void(int)>([&](int n) {
                                   calls.push_back("door sees " + std::to_string(n));
                                   exitWalk(n);
                               }));
    // Node 7 passes the door wrapper and stops at the exit, so the base never sees it. Node 3 goes
    // through the door and the exit and ends at the base.
    walk(7);
    walk(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"door sees 7", "exit", "door sees 3", "base 3"}));

    calls.clear();
    // Undoing means putting back the routine the door had replaced; the call then hands out the
    // door's wrapper. This fits while the door is the newest wrapper, as anything installed above
    // it would be dropped too.
    auto doorWalk = replaceFunction(walk, exitWalk);  // undo the door
    walk(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"base 3"}));
    EXPECT_TRUE(static_cast<bool>(doorWalk));
}

TEST(RedirectSafeFunctions, ForwardersReadTheTargetAtEveryCall) {
    struct Hooks {
        Slot<void(int)> onKill;
        Slot<void()> onDone;
    };
    Hooks starter, quest;
    // Puts a forwarder into each named slot of starter. It can be done before quest has listeners,
    // because the target slot is looked up when the call is made.
    redirectSafeFunctions(starter, quest, &Hooks::onKill, &Hooks::onDone);
    starter.onKill(1);  // target empty: nothing
    starter.onDone();
    std::vector<int> kills;
    int done = 0;
    quest.onKill = Fn<void(int)>([&](int n) { kills.push_back(n); });
    quest.onDone = hookFunction(quest.onDone, Fn<void()>([&] { ++done; }));
    // The second listener turns the target slot into a dispatcher, and the forwarder set up
    // earlier reaches both.
    quest.onDone = hookFunction(quest.onDone, Fn<void()>([&] { ++done; }));
    starter.onKill(4);
    starter.onDone();
    EXPECT_EQ(kills, (std::vector<int>{4}));
    EXPECT_EQ(done, 2);
}

// -------------------------------------------------------------- DynObject

TEST(DynObject, InheritReadsAndWritesThroughTheBase) {
    auto base = DynObject::make();
    base->set("speed", Value(2));
    auto obj = DynObject::make();
    obj->set("name", Value("own"));
    // From here a field missing on obj is read from base, and a write goes to base unless obj
    // holds the field itself. So name stays with obj, while speed and fresh end up in base.
    inherit(*obj, base);
    EXPECT_EQ(obj->super(), base);
    EXPECT_EQ(std::get<Value>(obj->get("speed")), Value(2));
    EXPECT_TRUE(isNil(rawField(obj.get(), "speed"))) << "rawField never looks into the base";

    obj->set("speed", Value(5));  // absent on the object: lands in the base
    EXPECT_EQ(std::get<Value>(base->get("speed")), Value(5));
    obj->set("fresh", Value(true));  // first assigned after inherit: seen through both
    EXPECT_EQ(std::get<Value>(base->get("fresh")), Value(true));
    EXPECT_FALSE(obj->holds("fresh"));
    obj->set("name", Value("changed"));  // held by the object: stays there
    EXPECT_TRUE(isNil(base->get("name")));

    // base is already the base of obj, so this would make a lookup go round from obj to base to
    // obj without end. The loop is refused when it is made.
    EXPECT_THROW(inherit(*base, obj), zorv::AssertionFailure) << "a base chain may not loop";
}

TEST(DynObject, HookErrorsOnPlainValues) {
    zorv::EventLog log;
    auto obj = DynObject::make();
    int calls = 0;
    ScriptHandler h([&](const ScriptArgs&) { ++calls; });
    hookFunction(obj.get(), "onDone", h, log);
    EXPECT_TRUE(std::get<DynSlot>(obj->raw("onDone")).holdsRoutine());
    // Same rule as for a typed slot: the second hook of one handler gives a dispatcher with two
    // entries, and after both are unhooked the field still holds that dispatcher.
    hookFunction(obj.get(), "onDone", h, log);
    obj->call("onDone");
    EXPECT_EQ(calls, 2);
    unhookFunction(obj.get(), "onDone", h);
    unhookFunction(obj.get(), "onDone", h);
    EXPECT_TRUE(std::get<DynSlot>(obj->raw("onDone")).holdsDispatcher());

    struct Case {
        Value held;
        std::string hookError, unhookError;
    };
    auto tbl = Value::table();
    tbl.set("x", Value(1));
    for (const Case& c : {Case{Value(3), "cannot hook into type number", "cannot unhook of type number"},
                          Case{Value("t"), "cannot hook into type string", "cannot unhook of type string"},
                          Case{tbl, "cannot hook into type table", "cannot unhook of type table"}}) {
        obj->set("onX", c.held);
        // The exact text is compared, which EXPECT_THROW cannot do. Reaching the line after the
        // call means that nothing was thrown, so it reports a failure itself.
        try {
            hookFunction(obj.get(), "onX", h, log);
            ADD_FAILURE() << "no error for " << c.hookError;
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), c.hookError);
        }
        try {
            unhookFunction(obj.get(), "onX", h);
            ADD_FAILURE() << "no error for " << c.unhookError;
        } catch (const zorv::GameError& e) {
            EXPECT_EQ(std::string(e.what()), c.unhookError);
        }
    }
    EXPECT_TRUE(log.contains("log", "\tx\t1")) << "hooking into a table prints its entries first";
    hookFunction(nullptr, "onX", h, log);  // a missing object does nothing
}

TEST(DynObject, ReplaceAndRedirect) {
    auto target = DynObject::make();
    auto source = DynObject::make();
    redirectSafeFunctions(*source, target, {"onHit"});
    std::vector<double> hits;
    target->set("onHit", DynSlot(ScriptHandler([&](const ScriptArgs& a) { hits.push_back(a.at(0).asNumber()); })));
    source->call("onHit", {Value(3)});
    EXPECT_EQ(hits, (std::vector<double>{3}));
    // Hands back what the field held before, here the routine that recorded 3, so that a caller
    // could wrap it or restore it later.
    auto old = replaceFunction(*target, "onHit", ScriptHandler([&](const ScriptArgs&) { hits.push_back(-1); }));
    EXPECT_TRUE(std::get<DynSlot>(old).holdsRoutine());
    source->call("onHit", {Value(4)});
    EXPECT_EQ(hits, (std::vector<double>{3, -1})) << "the forwarder reads the target's field at every call";
    // Drops the last owner of the target. The forwarder does not keep the object alive, and it
    // finds it gone when called: the next call adds no hit.
    target.reset();
    source->call("onHit", {Value(5)});  // target gone: nothing
    EXPECT_EQ(hits.size(), 2u);
    source->set("n", Value(1));
    // Calling a field that holds a plain number is an error, unlike calling a forwarder whose
    // target is gone.
    EXPECT_THROW(source->call("n"), zorv::GameError);
}

// ------------------------------------------------------ small value helpers

TEST(InitObject, RoutineIsCalledOtherValuesReturned) {
    zorv::Vector3 p{1, 2, 3};
    // A plain value comes back unchanged, while a routine is run and its result returned, with
    // further arguments passed on, as in twice(21) giving 42. This lets a setting be given either
    // as a value or as a way to work it out.
    EXPECT_EQ(initObject(p).x, 1);
    Fn<zorv::Vector3()> moving([] { return zorv::Vector3{4, 5, 6}; });
    EXPECT_EQ(initObject(moving).y, 5);
    Fn<int(int)> twice([](int n) { return 2 * n; });
    EXPECT_EQ(initObject(twice, 21), 42);
    EXPECT_EQ(initObject(Fn<int()>()), 0) << "an empty routine gives the default";
    auto record = Value::table();
    EXPECT_EQ(initObject(record), record);

    // Nil as the first argument matches anything, like a filter left unset; a first argument with
    // a value must equal the second.
    EXPECT_TRUE(equalsOrNil(Value(), Value(3)));
    EXPECT_TRUE(equalsOrNil(Value(3), Value(3)));
    EXPECT_FALSE(equalsOrNil(Value(4), Value(3)));
    EXPECT_TRUE(equalsOrNil(std::optional<int>(), 3));
    EXPECT_FALSE(equalsOrNil(std::optional<int>(2), 3));
}

TEST(MathHelpers, ClampIsBetweenAbs) {
    struct Case {
        double a, b, v;
        double clamped;
        bool between;
    };
    // The value comes last, after both bounds, unlike in std::clamp. Both bounds count as inside:
    // 3 and 1 lie between 1 and 3, whereas 5 against 1 and 2 is clamped to 2 and is not between.
    for (const Case& c : {Case{1, 2, 5, 2, false}, Case{1, 3, 3, 3, true}, Case{1, 3, 0, 1, false},
                          Case{1, 3, 2.5, 2.5, true}, Case{1, 3, 1, 1, true}}) {
        EXPECT_EQ(math::clamp(c.a, c.b, c.v), c.clamped) << c.a << " " << c.b << " " << c.v;
        EXPECT_EQ(math::isBetween(c.a, c.b, c.v), c.between) << c.a << " " << c.b << " " << c.v;
        EXPECT_EQ(math::isBetween(c.b, c.a, c.v), c.between) << "bounds in either order";
    }
    EXPECT_EQ(math::abs(-2.5), 2.5);
}

TEST(MathHelpers, RandomFormsUseTheEngineDraws) {
    zorv::Random rng(7);
    for (int i = 0; i < 200; ++i) {
        // The forms differ by their bounds: none gives 0 up to but not including 1, one gives 1 to
        // that bound, and two give the range between them in either order, as with 7 and 5.
        double u = math::random(rng);
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0);
        double one = math::random(rng, 4);
        EXPECT_TRUE(math::isBetween(1, 4, one));
        double two = math::random(rng, 7, 5);
        EXPECT_TRUE(math::isBetween(5, 7, two));
        auto k = math::randInt(rng, 2, 4);
        EXPECT_TRUE(k >= 2 && k <= 4);
    }
    // Real draws are never rounded: a queued draw comes back as it stands.
    rng.queueFloat(5.25);
    EXPECT_EQ(math::random(rng, 5, 7), 5.25);
    rng.queueInt(3);
    EXPECT_EQ(math::randInt(rng, 1, 9), 3);
}

TEST(ListHelpers, VectorsAndValueLists) {
    std::vector<int> v{1, 4, 4, 2, 4};
    // Positions in a vector count from 0, so the first 4 is at 1; in the value lists below they
    // count from 1, so the first b is at 2.
    EXPECT_EQ(table::find(v, 4), std::optional<std::size_t>(1));
    EXPECT_FALSE(table::find(v, 9).has_value());
    EXPECT_EQ(table::countValues(v, 4), 3u);
    table::findAndRemove(v, 4);
    EXPECT_EQ(v, (std::vector<int>{1, 2})) << "adjacent equal elements are both removed";

    auto list = Value::table();
    for (Value e : {Value("a"), Value("b"), Value("b"), Value("c")}) list.asTable().push(e);
    auto f = table::find(list, Value("b"));
    ASSERT_TRUE(f.has_value());
    EXPECT_EQ(f->position, 2u);
    EXPECT_FALSE(table::find(Value(), Value("b")).has_value());
    list.set("key", Value("b"));
    // Counting covers the list part and the named fields: two b entries in the list and one under
    // key make three.
    EXPECT_EQ(table::countValues(list, Value("b")), 3u);
    EXPECT_EQ(table::countValues(Value(), Value("b")), 0u);
    EXPECT_EQ(table::findvalue(list, Value("c")), Value(4));
    // Removal touches the list part alone. Both b entries go and c moves from 4 to 2, but the b
    // stored under key remains, and so findvalue now answers with that key.
    table::findAndRemove(list, Value("b"));
    EXPECT_EQ(list.asTable().list.size(), 2u);
    EXPECT_EQ(list.get(2), Value("c"));
    EXPECT_EQ(table::findvalue(list, Value("b")), Value("key"));
    table::findAndRemove(Value(), Value("b"));  // nil: nothing

    // find stops at the first gap.
    auto gap = Value::table();
    gap.asTable().list = {Value(1), Value(), Value(3)};
    EXPECT_FALSE(table::find(gap, Value(3)).has_value());
}

TEST(SplitString, SlashRules) {
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
    };
    // One separator at the start is skipped and one at the end adds no piece, while two in a row
    // enclose an empty piece. So "//A" loses its first slash and the rest gives an empty piece and
    // A, and "/" gives nothing at all.
    for (const Case& c : {Case{"A/B", {"A", "B"}}, Case{"/A", {"A"}}, Case{"A//B", {"A", "", "B"}},
                          Case{"A/", {"A"}}, Case{"", {}}, Case{"A", {"A"}}, Case{"/", {}},
                          Case{"//A", {"", "A"}}, Case{"QOV/env/envForestDusk", {"QOV", "env", "envForestDusk"}}}) {
        EXPECT_EQ(splitString(c.text, "/"), c.pieces) << "text: " << c.text;
    }
    EXPECT_EQ(splitString("a::b", "::"), (std::vector<std::string>{"a", "b"}));
    EXPECT_THROW(splitString("a", ""), zorv::AssertionFailure);
}

TEST(PrintTable, HeadingEntriesAndRecursion) {
    zorv::EventLog log;
    auto t = Value::table();
    t.asTable().push(Value("first"));
    t.set("b", Value(2));
    auto inner = Value::table();
    inner.set("deep", Value(true));
    inner.set("back", t);  // a cycle: not entered twice
    t.set("c", inner);

    printTable(log, t, std::string("quests"));
    auto lines = log.texts("log");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "dumping table: quests");
    // List entries come first under their position, then the named fields. Without recursion an
    // inner table is shown as the word table.
    EXPECT_EQ(lines[1], "\t1\tfirst");
    EXPECT_EQ(lines[2], "\tb\t2");
    EXPECT_EQ(lines[3], "\tc\ttable");

    log.clear();
    // With recursion the inner table's entries take the place of its own line, so the count is
    // again four: heading, first, b and deep. The back field leads to a table already being
    // printed and adds no line.
    printTable(log, t, std::nullopt, true);
    lines = log.texts("log");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "dumping table: ");
    EXPECT_EQ(lines[3], "\tdeep\ttrue");
    inner.set("back", Value());  // let the tables go
}
