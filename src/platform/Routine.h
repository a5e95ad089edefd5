#pragma once
// Routines: C++20 coroutines owned by a component, resumed once per frame by the engine.
//
//     Routine Blink() {
//         co_await WaitSeconds(1.5f);       // game time (stops while Time::timeScale() is 0)
//         co_await WaitRealSeconds(1);      // real time
//         co_await NextFrame();
//         co_await WaitUntil([&] { return ready; });
//         co_await WaitWhile([&] { return busy; });
//         co_await Other();                 // another routine, runs to completion first
//     }
//     RoutineHandle h = StartRoutine(Blink());   // a Component member
//
// - StartRoutine runs the body at once up to its first suspension. A suspended routine resumes in
//   the routine phase of a later frame (never the frame it suspended in), after Update.
// - WaitUntil / WaitWhile / custom waits test their condition when awaited (no suspension when it
//   already lets go) and then once per frame.
// - Disabling the component, deactivating or destroying its object, StopRoutine and
//   StopAllRoutines destroy the coroutine frames: RAII locals of every nested routine run.
//   A routine that stops itself (directly or by disabling its owner) is destroyed at its next
//   suspension.
// - An exception never escapes: it is logged as an error and the whole routine (with the
//   routines it awaits or that await it) ends.
// - Wait is a value type (copy, store, return it from a Generator) and is awaited like the above.
// - After every co_await, read other objects again through their Refs.
// - Make routines from member functions, free functions or captureless lambdas taking
//   parameters: a capturing lambda's captures die with the lambda object, before the routine ends.

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;

// A poll-able wait: the routine stays suspended while KeepWaiting() returns true.
class CustomWait {
public:
    virtual ~CustomWait() = default;
    virtual bool KeepWaiting() = 0;
};

// A wait instruction as a value.
class Wait {
public:
    enum class Kind : uint8_t { NextFrame, Seconds, RealSeconds, Until, While, Custom };

    Wait() = default;  // next frame
    static Wait NextFrame() { return {}; }
    static Wait Seconds(float seconds) { return Wait(Kind::Seconds, seconds); }
    static Wait RealSeconds(float seconds) { return Wait(Kind::RealSeconds, seconds); }
    static Wait Until(std::function<bool()> condition) { return Wait(Kind::Until, std::move(condition)); }
    static Wait While(std::function<bool()> condition) { return Wait(Kind::While, std::move(condition)); }
    // Owns the wait object.
    static Wait Custom(std::shared_ptr<CustomWait> wait) {
        Wait w;
        w.kind_ = Kind::Custom;
        w.customRaw_ = wait.get();
        w.customOwned_ = std::move(wait);
        return w;
    }
    // Borrows the wait object: it must outlive the wait.
    static Wait Custom(CustomWait& wait) {
        Wait w;
        w.kind_ = Kind::Custom;
        w.customRaw_ = &wait;
        return w;
    }

    Kind kind() const { return kind_; }
    float seconds() const { return seconds_; }
    // For Until/While/Custom: whether the condition still holds the routine (may throw).
    bool KeepWaiting() const;

private:
    Wait(Kind k, float s) : kind_(k), seconds_(s) {}
    Wait(Kind k, std::function<bool()> c) : kind_(k), condition_(std::move(c)) {}
    Kind kind_ = Kind::NextFrame;
    float seconds_ = 0;
    std::function<bool()> condition_;
    CustomWait* customRaw_ = nullptr;
    std::shared_ptr<CustomWait> customOwned_;
};

// The next-frame wait as a type of its own: awaiting it sets up no Wait (the common case, once
// per frame in many routines). It converts to a Wait wherever one is stored or passed.
struct NextFrameWait {
    operator Wait() const { return Wait::NextFrame(); }
};
inline NextFrameWait NextFrame() {
    return {};
}
inline Wait WaitSeconds(float seconds) {
    return Wait::Seconds(seconds);
}
inline Wait WaitRealSeconds(float seconds) {
    return Wait::RealSeconds(seconds);
}
inline Wait WaitUntil(std::function<bool()> condition) {
    return Wait::Until(std::move(condition));
}
inline Wait WaitWhile(std::function<bool()> condition) {
    return Wait::While(std::move(condition));
}

// Identifies a started routine on its owner component; empty when nothing was started.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
struct RoutineEntry;
class RoutineScheduler;
}  // namespace detail

namespace detail {
struct WaitAwaiter;
struct NextFrameAwaiter;
struct ChildAwaiter;
struct FinalAwaiter;
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    bool valid() const { return static_cast<bool>(h_); }

private:
    friend class detail::RoutineScheduler;
    friend struct detail::ChildAwaiter;
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const;
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
struct ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return !child.h_ || child.h_.done(); }
    std::coroutine_handle<> await_suspend(Routine::Handle parent) noexcept;
    void await_resume() const noexcept {}
};
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Routine::Handle h) noexcept;
    void await_resume() const noexcept {}
};
}  // namespace detail

struct Routine::promise_type {
    detail::RoutineEntry* entry = nullptr;
    std::coroutine_handle<> continuation;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    detail::FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    detail::WaitAwaiter await_transform(Wait w) { return detail::WaitAwaiter{std::move(w)}; }
    detail::NextFrameAwaiter await_transform(NextFrameWait) noexcept { return {}; }
    detail::WaitAwaiter await_transform(CustomWait& w) { return detail::WaitAwaiter{Wait::Custom(w)}; }
    detail::WaitAwaiter await_transform(std::shared_ptr<CustomWait> w) {
        return detail::WaitAwaiter{Wait::Custom(std::move(w))};
    }
    detail::ChildAwaiter await_transform(Routine&& r) noexcept { return detail::ChildAwaiter{std::move(r)}; }
};

namespace detail {

// One started routine chain (scheduler bookkeeping; not for game code).
struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::coroutine_handle<> top;   // owned frame of the started routine
    std::coroutine_handle<> leaf;  // innermost suspended frame, resumed next
    const Wait* wait = nullptr;    // lives in the suspended awaiter
    double until = 0;
    int64_t suspendFrame = 0;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
    bool dead = false;
};

// Runs every routine of one engine. Main thread only.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts r for owner, running it to its first suspension. Returns 0 when it finished already.
    uint64_t Start(Component& owner, Routine r);
    // Destroys the routine's frames now, or at its next suspension when it is running.
    void Stop(RoutineEntry* e);
    // Resumes every routine whose wait is over (the engine's routine phase).
    void Tick();
    size_t liveCount() const { return live_; }

private:
    void Resume(RoutineEntry* e);
    void Finish(RoutineEntry* e);
    bool Ready(RoutineEntry& e);
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    std::vector<std::unique_ptr<RoutineEntry>> spare_;
    uint64_t nextId_ = 1;
    size_t live_ = 0;
    bool ticking_ = false;
};

}  // namespace detail
}  // namespace engine
