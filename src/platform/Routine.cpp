/*
 * Drives coroutine chains through one RoutineEntry per started routine. Start takes over the frame
 * and runs it; each awaiter then records in the entry which frame to resume and what it waits for,
 * and Tick resumes the entries that Ready lets through. Nested routines share the entry of their
 * parent, so the scheduler sees a chain as one unit. Finish is the single place where a chain is
 * torn down, whether it completed, failed or was stopped.
 */
#include "platform/Routine.h"

#include <algorithm>
#include <exception>

#include "platform/Log.h"
#include "platform/Time.h"
#include "platform/scene/Component.h"

namespace engine {

bool Wait::KeepWaiting() const {
    switch (kind_) {
        case Kind::Until:
            return condition_ ? !condition_() : false;
        case Kind::While:
            return condition_ ? condition_() : false;
        case Kind::Custom:
            return customRaw_ ? customRaw_->KeepWaiting() : false;
        default:
            return false;
    }
}

// A condition that throws here does so inside the coroutine body, so it can be caught there or
// reaches unhandled_exception. Once suspended, the scheduler polls it instead and ConditionLetsGo
// handles the throw.
bool detail::WaitAwaiter::await_ready() const {
    switch (wait.kind()) {
        case Wait::Kind::Until:
        case Wait::Kind::While:
        case Wait::Kind::Custom:
            return !wait.KeepWaiting();
        default:
            return false;
    }
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    detail::RoutineEntry* e = h.promise().entry;
    e->leaf = h;
    // The awaiter lives in the suspended coroutine frame, so this pointer holds only until the
    // frame goes on. Resume clears it first for that reason.
    e->wait = &wait;
    e->suspendFrame = Time::frameCount();
    if (wait.kind() == Wait::Kind::Seconds) {
        e->until = Time::timeAsDouble() + wait.seconds();
    } else if (wait.kind() == Wait::Kind::RealSeconds) {
        e->until = Time::unscaledTimeAsDouble() + wait.seconds();
    }
}

// No wait object: the scheduler lets a routine without one go on the next frame.
void detail::NextFrameAwaiter::await_suspend(Routine::Handle h) noexcept {
    detail::RoutineEntry* e = h.promise().entry;
    e->leaf = h;
    e->wait = nullptr;
    e->suspendFrame = Time::frameCount();
}

std::coroutine_handle<> detail::ChildAwaiter::await_suspend(Routine::Handle parent) noexcept {
    auto& p = child.h_.promise();
    p.entry = parent.promise().entry;
    p.continuation = parent;
    // Returning the child's handle transfers control straight into it, without a trip through the
    // scheduler. The child's own awaits then set leaf to the child, while the parent waits as its
    // continuation.
    return child.h_;
}

std::coroutine_handle<> detail::FinalAwaiter::await_suspend(Routine::Handle h) noexcept {
    auto& p = h.promise();
    detail::RoutineEntry* e = p.entry;
    // A finished child goes back to its parent within the same Resume call. After an exception
    // done is already set, so the parent stays suspended and control falls back to Resume, which
    // destroys the chain.
    if (p.continuation && !(e && e->done)) return p.continuation;
    if (e) e->done = true;
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    const std::string owner = entry && entry->owner ? entry->owner->name() : std::string("?");
    try {
        throw;
    } catch (const std::exception& ex) {
        Log::Error("Routine of '", owner, "' failed: ", ex.what());
    } catch (...) {
        Log::Error("Routine of '", owner, "' failed with an unknown exception");
    }
    // Ends the whole chain: the final awaiter sees done and does not resume the awaiting parent.
    if (entry) entry->done = true;
}

namespace detail {

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_) {
        if (!e->dead) {
            // Cleared so that Stop destroys the frame now; with the flag set it would only record
            // a request.
            e->running = false;
            Stop(e.get());
        }
    }
}

uint64_t RoutineScheduler::Start(Component& owner, Routine r) {
    std::unique_ptr<RoutineEntry> entry;
    if (!spare_.empty()) {
        entry = std::move(spare_.back());
        spare_.pop_back();
        *entry = RoutineEntry{};
    } else {
        entry = std::make_unique<RoutineEntry>();
    }
    RoutineEntry* e = entry.get();
    e->id = nextId_++;
    e->owner = &owner;
    // Taking the handle out of r leaves its destructor nothing to destroy; from here the entry
    // owns the frame.
    e->top = std::exchange(r.h_, {});
    e->leaf = e->top;
    Routine::Handle::from_address(e->top.address()).promise().entry = e;
    // Both lists are filled before the first Resume, so code in the body can already find and stop
    // this routine through its owner.
    owner.routines_.push_back(e);
    entries_.push_back(std::move(entry));
    ++live_;
    uint64_t id = e->id;
    Resume(e);
    return e->dead ? 0 : id;
}

void RoutineScheduler::Resume(RoutineEntry* e) {
    e->running = true;
    e->wait = nullptr;
    e->leaf.resume();
    e->running = false;
    if (e->done || e->stopRequested) Finish(e);
}

// A coroutine must not be destroyed while it runs. A stop from inside the body is only noted, and
// Resume acts on it once control returns.
void RoutineScheduler::Stop(RoutineEntry* e) {
    if (e->dead) return;
    if (e->running) {
        e->stopRequested = true;
        return;
    }
    Finish(e);
}

void RoutineScheduler::Finish(RoutineEntry* e) {
    if (e->dead) return;
    // Set before anything is destroyed, so a Stop from a local's destructor returns at once and
    // live_ drops only once. The entry itself stays in entries_ until Tick removes it.
    e->dead = true;
    --live_;
    if (e->owner) {
        auto& list = e->owner->routines_;
        auto it = std::find(list.begin(), list.end(), e);
        if (it != list.end()) list.erase(it);
    }
    // Destroying the frame runs RAII locals (of every nested routine), which may call back here.
    auto top = std::exchange(e->top, {});
    e->leaf = {};
    e->wait = nullptr;
    // Destroying the top frame is enough: each awaiting frame holds its child's Routine, whose
    // destructor destroys the next frame down.
    if (top) top.destroy();
}

namespace {

// The condition waits, kept out of line: the clock waits above are the common case.
bool ConditionLetsGo(RoutineEntry& e) {
    try {
        return !e.wait->KeepWaiting();
    } catch (const std::exception& ex) {
        Log::Error("Wait condition of a routine of '", e.owner ? e.owner->name() : "?",
                   "' threw: ", ex.what());
    } catch (...) {
        Log::Error("Wait condition of a routine of '", e.owner ? e.owner->name() : "?", "' threw");
    }
    // Returning false with done set sends Tick to its Finish branch, so the routine ends without
    // being resumed.
    e.done = true;
    return false;
}

}  // namespace

inline bool RoutineScheduler::Ready(RoutineEntry& e) {
    if (Time::frameCount() <= e.suspendFrame) return false;
    if (!e.wait) return true;
    switch (e.wait->kind()) {
        case Wait::Kind::NextFrame:
            return true;
        case Wait::Kind::Seconds:
            // The small tolerance absorbs rounding in the summed clock. A 1.5 second wait begun at
            // 10.0 has until 11.5 and is let go from 11.499999 on.
            return Time::timeAsDouble() >= e.until - 1e-6;
        case Wait::Kind::RealSeconds:
            return Time::unscaledTimeAsDouble() >= e.until - 1e-6;
        default:
            return ConditionLetsGo(e);
    }
}

void RoutineScheduler::Tick() {
    ticking_ = true;
    // Index loop: routines started during the tick are appended and are not due this frame.
    for (size_t i = 0; i < entries_.size(); ++i) {
        // A raw pointer to the entry, because Resume may start routines and make the vector
        // reallocate; the entries themselves do not move.
        RoutineEntry* e = entries_[i].get();
        if (e->dead) continue;
        if (Ready(*e)) {
            Resume(e);
        } else if (e->done) {
            Finish(e);
        }
    }
    ticking_ = false;
    // Drop finished entries, keeping a few for reuse; most frames finish none.
    if (live_ == entries_.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < entries_.size(); ++r) {
        if (entries_[r]->dead) {
            // Beyond 1024 spares the entry stays in its slot and is freed when a later one moves
            // over it or resize cuts it off. With A, dead B and C, C moves to slot 1 and the size
            // becomes 2, keeping the order.
            if (spare_.size() < 1024) spare_.push_back(std::move(entries_[r]));
            continue;
        }
        if (w != r) entries_[w] = std::move(entries_[r]);
        ++w;
    }
    entries_.resize(w);
}

}  // namespace detail
}  // namespace engine
