// Routines with identity, callback dispatchers and callback slots.
//
// Fn<Sig> is a cheap shared handle to a callable. Copies of one Fn are the same
// routine (compare equal, key the same timer, unhook the same listener); two Fn
// made separately from the same lambda are two routines.
//
// Slot<Sig> is a callback field: it holds nothing, one routine, or a
// CallbackDispatcher that calls a list of listeners. Engine objects and game
// objects both keep their "on..." fields as slots, so every slot accepts a
// dispatcher wherever it accepts a routine.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace zorv {

template <class Sig>
class Fn;

namespace detail {
// The callable behind a routine. Every callable type adds only its own small
// class (a call and a destructor) to the program; the handle's sharing is one
// shared pointer type for each signature.
template <class R, class... A>
struct FnTarget {
    FnTarget() = default;
    FnTarget(const FnTarget&) = delete;
    FnTarget& operator=(const FnTarget&) = delete;
    virtual ~FnTarget() = default;
    virtual R call(A&&... a) = 0;
};

template <class F, class R, class... A>
struct FnTargetOf final : FnTarget<R, A...> {
    template <class G>
    explicit FnTargetOf(G&& g) : f(std::forward<G>(g)) {}
    R call(A&&... a) override {
        if constexpr (std::is_pointer_v<F> || std::is_member_pointer_v<F>) {
            if (f == nullptr) throw std::bad_function_call();
        }
        if constexpr (std::is_void_v<R>)
            std::invoke(f, std::forward<A>(a)...);
        else
            return std::invoke(f, std::forward<A>(a)...);
    }
    F f;
};
}  // namespace detail

template <class R, class... A>
class Fn<R(A...)> {
    using Target = detail::FnTarget<R, A...>;

public:
    using Signature = R(A...);
    Fn() = default;
    Fn(std::nullptr_t) {}
    template <class F,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Fn> &&
                                       !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                       std::is_invocable_v<F&, A...>>>
    Fn(F&& f)
        : f_(static_cast<Target*>(new detail::FnTargetOf<std::decay_t<F>, R, A...>(std::forward<F>(f)))) {}

    // The call holds its own reference to the callable, so a routine that
    // drops the last other handle to itself while it runs (clears the slot or
    // the timer that held it) finishes safely.
    R operator()(A... a) const {
        const auto keep = f_;
        return keep->call(std::forward<A>(a)...);
    }
    // The call without that extra reference, for a caller that itself keeps
    // this very handle alive and in place until the call returns (a timer
    // pass, a dispatch, which change their lists only afterwards).
    R callHeld(A... a) const { return f_->call(std::forward<A>(a)...); }
    explicit operator bool() const { return f_ != nullptr; }
    bool operator==(const Fn& o) const { return f_ == o.f_; }
    bool operator!=(const Fn& o) const { return f_ != o.f_; }
    bool operator<(const Fn& o) const { return std::less<const void*>{}(id(), o.id()); }
    // Identity of the routine, usable as a map key.
    const void* id() const { return f_.get(); }

private:
    std::shared_ptr<Target> f_;
};

// A callable list of listeners. Listeners added or removed while a dispatch
// runs take effect when that dispatch has finished: an added one is first called
// at the next dispatch; a removed one is still called in the running dispatch
// if its turn has not come, and never afterwards.
// A listener may dispatch the same dispatcher again: the inner dispatch calls
// the listeners as they stood when it began, and what was hooked or unhooked
// during it waits until the outermost dispatch has finished.
template <class Sig>
class CallbackDispatcher;

template <class R, class... A>
class CallbackDispatcher<R(A...)> {
public:
    using Listener = Fn<R(A...)>;

    void add(const Listener& l) {
        if (!l) return;
        if (frames_.empty())
            listeners_.push_back(l);
        else
            frames_.back().toAdd.push_back(l);
    }
    void remove(const Listener& l) {
        if (frames_.empty())
            removeFirst(l);
        else
            frames_.back().toRemove.push_back(l);
    }

    // Calls every listener in list order with the arguments; results are
    // discarded. Immediate add/remove is restored even when a listener throws;
    // the listeners hooked or unhooked before the throw still take effect.
    void operator()(A... a) {
        frames_.push_back({});
        struct Restore {
            CallbackDispatcher* d;
            ~Restore() { d->endDispatch(); }
        } restore{this};
        // Hooks and unhooks made by the listeners wait in frames_ until the
        // outermost dispatch has finished, so the list stays as it is while
        // it is walked and needs no copy. The count is taken first all the
        // same: the list is walked by place, never by a kept iterator.
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) listeners_[i].callHeld(a...);
    }

    const std::vector<Listener>& listeners() const { return listeners_; }
    std::size_t size() const { return listeners_.size(); }
    bool dispatching() const { return !frames_.empty(); }

private:
    struct Frame {
        std::vector<Listener> toAdd, toRemove;
    };

    void removeFirst(const Listener& l) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
            if (*it == l) {
                listeners_.erase(it);
                return;
            }
        }
    }
    void endDispatch() {
        Frame f = std::move(frames_.back());
        frames_.pop_back();
        for (auto& l : f.toAdd) add(l);
        for (auto& l : f.toRemove) remove(l);
    }

    std::vector<Listener> listeners_;
    std::vector<Frame> frames_;
};

template <class Sig>
class Slot;

template <class R, class... A>
class Slot<R(A...)> {
public:
    using Routine = Fn<R(A...)>;
    using Dispatcher = CallbackDispatcher<R(A...)>;
    using DispatcherPtr = std::shared_ptr<Dispatcher>;

    Slot() = default;
    Slot(std::nullptr_t) {}
    Slot(Routine f) { if (f) v_ = std::move(f); }
    Slot(DispatcherPtr d) { if (d) v_ = std::move(d); }
    template <class F,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Slot> &&
                                       !std::is_same_v<std::decay_t<F>, Routine> &&
                                       !std::is_same_v<std::decay_t<F>, DispatcherPtr> &&
                                       !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                       std::is_invocable_v<F&, A...>>>
    Slot(F&& f) : v_(Routine(std::forward<F>(f))) {}

    bool empty() const { return v_.index() == 0; }
    explicit operator bool() const { return !empty(); }
    bool holdsRoutine() const { return v_.index() == 1; }
    bool holdsDispatcher() const { return v_.index() == 2; }
    Routine routine() const { return holdsRoutine() ? std::get<1>(v_) : Routine{}; }
    DispatcherPtr dispatcher() const { return holdsDispatcher() ? std::get<2>(v_) : nullptr; }
    void clear() { v_ = std::monostate{}; }

    // Identity comparison: same routine or same dispatcher.
    bool operator==(const Slot& o) const {
        if (v_.index() != o.v_.index()) return false;
        if (holdsRoutine()) return std::get<1>(v_) == std::get<1>(o.v_);
        if (holdsDispatcher()) return std::get<2>(v_) == std::get<2>(o.v_);
        return true;
    }
    bool operator!=(const Slot& o) const { return !(*this == o); }

    // Calls what the slot holds. For a slot with a result type, the result is
    // returned only while the slot holds a single routine; a dispatch returns
    // nothing.
    // The call works on a copy of what the slot holds, so a listener may store
    // a new value in the slot (or clear it) while the slot is being called.
    auto operator()(A... a) const {
        if constexpr (std::is_void_v<R>) {
            if (holdsRoutine()) {
                const Routine f = std::get<1>(v_);
                f.callHeld(a...);
            } else if (holdsDispatcher()) {
                const DispatcherPtr d = std::get<2>(v_);
                (*d)(a...);
            }
        } else {
            std::optional<R> out;
            if (holdsRoutine()) {
                const Routine f = std::get<1>(v_);
                out = f.callHeld(a...);
            } else if (holdsDispatcher()) {
                const DispatcherPtr d = std::get<2>(v_);
                (*d)(a...);
            }
            return out;
        }
    }

private:
    std::variant<std::monostate, Routine, DispatcherPtr> v_;
};

// A field routine that owners may replace with a wrapper. replace() stores the
// new routine and returns the one it held, so the wrapper can pass requests on;
// wrappers chain, the newest running first.
// Routines bound to their owner's life.
//
// A callback an object hands out (to the timer, a dispatcher, a thread, the
// input, an entity or another object's slot) dies with that object. The
// holder may keep the routine longer than the object lives: a clear asked for
// during a timer pass or a dispatch waits until it ends, an entity outlives
// the game objects of its scene, and another object forgets to unhook. So an
// object never hands out a routine that captures a plain `this`; it hands out
// a bound one:
//
//   Lifeline::bind<Sig>(f)   the object keeps a Lifeline as its LAST member
//                            (destroyed first, right after its destructor's
//                            body). While the lifeline lives the routine calls
//                            f; once it is gone (or cut()) the routine does
//                            nothing and returns its result type's default.
//   bindWeak<Sig>(weak, f)   for an object owned by shared pointers: the call
//                            locks the weak pointer, does nothing when the
//                            object is gone, and otherwise holds it until the
//                            call returns, so a routine whose own work drops
//                            the object's last owner (a state or a stage
//                            replaced from its own handler) finishes safely.
//
// A bound routine is an ordinary routine (its identity as for Fn: keep the
// one made to set, clear or unhook it again). Binding allocates once, where
// the routine is made; a call allocates nothing. The owner still clears its
// timers and unhooks its listeners when it stops, so nothing dead is kept
// running; the binding is what makes a late call harmless.
namespace detail {
template <class Sig>
struct BoundCall;
template <class R, class... A>
struct BoundCall<R(A...)> {
    template <class W, class F>
    static Fn<R(A...)> make(W weak, F&& f) {
        return Fn<R(A...)>([weak = std::move(weak), f = std::forward<F>(f)](A... a) mutable -> R {
            const auto keep = weak.lock();
            if (!keep) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R{};
            }
            return f(std::forward<A>(a)...);
        });
    }
};
}  // namespace detail

template <class Sig = void(), class T, class F>
Fn<Sig> bindWeak(std::weak_ptr<T> owner, F&& f) {
    return detail::BoundCall<Sig>::make(std::move(owner), std::forward<F>(f));
}

class Lifeline {
public:
    Lifeline() : token_(std::make_shared<char>(0)) {}
    Lifeline(const Lifeline&) = delete;
    Lifeline& operator=(const Lifeline&) = delete;

    template <class Sig = void(), class F>
    Fn<Sig> bind(F&& f) const {
        return detail::BoundCall<Sig>::make(std::weak_ptr<const char>(token_), std::forward<F>(f));
    }
    // Ends every routine bound so far (they do nothing from now on); routines
    // bound afterwards live again, until the next cut or the lifeline's end.
    void cut() { token_ = std::make_shared<char>(0); }

private:
    std::shared_ptr<const char> token_;
};

template <class Sig>
class Replaceable;

template <class R, class... A>
class Replaceable<R(A...)> {
public:
    using Routine = Fn<R(A...)>;
    Replaceable() = default;
    Replaceable(Routine f) : f_(std::move(f)) {}

    Routine replace(Routine f) {
        Routine old = std::move(f_);
        f_ = std::move(f);
        return old;
    }
    const Routine& get() const { return f_; }
    explicit operator bool() const { return static_cast<bool>(f_); }
    // Calls the current routine; does nothing (or returns a default result)
    // when none is set.
    R operator()(A... a) const {
        if (!f_) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R{};
        }
        return f_(a...);
    }

private:
    Routine f_;
};

}  // namespace zorv
