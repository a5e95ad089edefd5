/*
 * Moves values, timers and timelines forward with the frame time and calls game callbacks as they
 * start, change and end. Tweens live in pooled nodes found by index and generation, which the
 * handles resolve again at each use. Update moves the root tweens through Goto; a sequence moves
 * its own children. Setters run at once, while completions and timeline callbacks are queued,
 * sorted by their time in the frame and run by FlushEvents after the tweens have moved. Compact
 * then recycles dead nodes, and the updating_ and flushing_ flags keep these phases from nesting.
 */
#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "platform/Log.h"

namespace engine {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
// Frames that cross more loops of a tiny sequence than this skip ahead instead of replaying all.
constexpr int64_t kMaxCyclesPerFrame = 1000;

// NaN, infinity, zero and negatives all become 0, so time cannot run backwards and an infinite
// duration counts as none.
float Sanitize(float v) {
    return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// Tween callbacks are game code: a throw is logged and the tweens go on.
template <class F>
void Guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Log::Error("Tween ", what, " threw: ", e.what());
    } catch (...) {
        Log::Error("Tween ", what, " threw an unknown exception");
    }
}
// A link that throws counts as dead.
bool Alive(const std::function<bool()>& link) {
    if (!link) return true;
    // Starts as false so that a link that throws leaves it so.
    bool alive = false;
    Guarded("link", [&] { alive = link(); });
    return alive;
}
}  // namespace

// One pooled tween or sequence. Nodes are held by pointer, so a Node reference stays valid when a
// callback creates tweens and nodes_ grows.
struct TweenManager::Node {
    // Raised each time the slot is freed, so that an old handle to a reused index no longer
    // resolves.
    uint32_t generation = 1;
    bool used = false;   // the slot holds a tween (possibly dead, freed at the next compaction)
    bool alive = false;  // waiting or playing
    bool sequence = false;
    bool inSequence = false;  // owned by a sequence, advanced by it
    bool started = false;     // delay over, start value read
    bool completed = false;   // reached its end (inside a sequence: in the current loop)
    bool paused = false;
    bool realTime = false;
    Ease ease = Ease::Linear;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    float delay = 0;
    float duration = 0;
    // The tween's own clock, delay included. For a child it counts from its entry's `at` in the
    // current loop.
    float elapsed = 0;
    const void* target = nullptr;
    std::function<void()> onStart;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    std::function<bool()> link;

    // Sequences only.
    struct Entry {
        float at = 0;
        uint32_t child = 0;  // 0: a callback entry
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Entry> entries;  // ordered by `at`, insertion order among equals
    // The time of one loop. It can reach past the last entry, since AppendInterval adds time
    // without an entry.
    float length = 0;
    // Where Join places a tween; moved by Append, but not by Join or Insert.
    float lastStart = 0;
    // The loop being played, counted from 0; GotoSequence rewinds when it passes to a later one.
    int64_t cycle = 0;

    // Inside a sequence an endless tween counts as one play, otherwise the timeline would have no
    // end.
    int PlayLoops() const { return inSequence && loops < 0 ? 1 : loops; }
    float Length() const { return sequence ? length : duration; }
};

// A callback waiting for FlushEvents. It carries its own copies of the function and the link, so
// it does not depend on the node any more.
struct TweenManager::Event {
    float fraction = 0;  // when in the frame it happened, 0..1
    uint64_t order = 0;
    std::function<void()> fn;
    std::function<bool()> link;
};

TweenManager::TweenManager() {
    nodes_.push_back(std::make_unique<Node>());
}  // index 0 = no tween
TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Default() {
    static TweenManager manager;
    return manager;
}

// ---------------------------------------------------------------------------------------------
// creation and handles

Tween TweenManager::Create(float duration, std::function<void()> onStart, std::function<void(float)> apply) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(nodes_.size());
        nodes_.push_back(std::make_unique<Node>());
    }
    Node& n = *nodes_[index];
    // The generation has to survive the reset, or handles from the slot's earlier use could match
    // again.
    uint32_t generation = n.generation;
    n = Node{};
    n.generation = generation;
    n.used = n.alive = true;
    n.duration = Sanitize(duration);
    n.onStart = std::move(onStart);
    n.apply = std::move(apply);
    roots_.push_back(index);
    return Tween(this, index, generation);
}

Tween TweenManager::Delay(float seconds) {
    return Create(seconds, nullptr, nullptr);
}

Sequence TweenManager::NewSequence() {
    Tween t = Create(0, nullptr, nullptr);
    nodes_[t.index_]->sequence = true;
    return Sequence(this, t.index_, t.generation_);
}

// Gives nullptr for a tween that has ended or was killed, even before its slot is freed. A
// completed child of a sequence still resolves, as the next loop may play it again.
TweenManager::Node* TweenManager::Resolve(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= nodes_.size()) return nullptr;
    Node* n = nodes_[index].get();
    return n->used && n->alive && n->generation == generation ? n : nullptr;
}
const TweenManager::Node* TweenManager::Resolve(uint32_t index, uint32_t generation) const {
    return const_cast<TweenManager*>(this)->Resolve(index, generation);
}

// The whole time on a timeline: a delay of 0.5 and 3 loops of 2 seconds give 6.5.
float TweenManager::Span(const Node& n) const {
    int loops = n.PlayLoops();
    return n.delay + (loops < 0 ? kInf : float(loops) * n.Length());
}

// ---------------------------------------------------------------------------------------------
// playing

void TweenManager::Update(float gameDelta, float realDelta) {
    if (updating_ || flushing_) return;  // called from a callback: ignore rather than recurse
    gameDelta = Sanitize(gameDelta);
    realDelta = Sanitize(realDelta);
    updating_ = true;
    const size_t count = roots_.size();  // tweens made during this update start on the next
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = roots_[i];
        // Indexing again at each turn matters, because callbacks run below can make roots_ grow.
        Node& n = *nodes_[index];
        if (!n.alive || n.inSequence) continue;
        if (!Alive(n.link)) {
            KillNode(index, false);
            continue;
        }
        if (n.paused) continue;
        float dt = n.realTime ? realDelta : gameDelta;
        Goto(index, n.elapsed + dt, n.elapsed, dt);
    }
    // Cleared before the flush, so that a Kill from a callback is not taken for one inside the
    // update. Compact comes last because it refuses to work during either phase.
    updating_ = false;
    FlushEvents();
    Compact();
}

// `t` is the new position on the tween's own clock. frameStart and frameDt are the old position
// and the step, used to place events within the frame.
void TweenManager::Goto(uint32_t index, float t, float frameStart, float frameDt) {
    if (nodes_[index]->sequence)
        GotoSequence(index, t, frameStart, frameDt);
    else
        GotoLeaf(index, t, frameStart, frameDt);
}

// A root dies here, but a child stays alive for the next loop, which is also why onComplete is
// copied instead of moved. With at = 1, frameStart = 0.95 and frameDt = 0.1 the event falls at
// fraction 0.5.
void TweenManager::QueueComplete(uint32_t index, float at, float frameStart, float frameDt) {
    Node& n = *nodes_[index];
    if (!n.inSequence) n.alive = false;
    if (!n.onComplete) return;
    float f = frameDt > 0 ? std::clamp((at - frameStart) / frameDt, 0.0f, 1.0f) : 0.0f;
    events_.push_back({f, eventOrder_++, n.onComplete, n.link});
}

void TweenManager::GotoLeaf(uint32_t index, float t, float frameStart, float frameDt) {
    Node& n = *nodes_[index];
    n.elapsed = t;
    if (t < n.delay) return;
    if (!n.started) {
        n.started = true;
        if (n.onStart) Guarded("start", n.onStart);
        // The start callback may have killed this tween, and then its setter must not run.
        if (!n.alive) return;
    }
    const float local = t - n.delay;
    const int loops = n.PlayLoops();
    // A tween without duration ends at once, even when set to loop forever; this also keeps the
    // divisions below from dividing by zero.
    if (n.duration <= 0 || (loops > 0 && local >= float(loops) * n.duration)) {
        // Yoyo with an even number of plays ends back at the start.
        float k = n.loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0 ? 0.0f : 1.0f;
        n.completed = true;
        if (n.apply) Guarded("setter", [&] { n.apply(k); });
        if (!n.alive) return;
        QueueComplete(index, n.delay + (n.duration <= 0 ? 0 : float(std::max(loops, 1)) * n.duration),
                      frameStart, frameDt);
        return;
    }
    // With duration 2 and local 5, cycle is 2 and phase 0.5. Yoyo plays the odd cycles backwards.
    float cycle = std::floor(local / n.duration);
    float phase = std::clamp((local - cycle * n.duration) / n.duration, 0.0f, 1.0f);
    bool back = n.loopType == LoopType::Yoyo && std::fmod(cycle, 2.0f) == 1.0f;
    float k = EaseValue(n.ease, back ? 1 - phase : phase);
    if (n.apply) Guarded("setter", [&] { n.apply(k); });
}

void TweenManager::GotoSequence(uint32_t index, float t, float frameStart, float frameDt) {
    Node& s = *nodes_[index];
    s.elapsed = t;
    if (t < s.delay) return;
    // Set before any entry plays. From here on AddToSequence and InsertCallback refuse, so
    // PlayEntries can keep references into `entries`.
    s.started = true;
    const float local = t - s.delay;
    const float prev = std::max(0.0f, frameStart - s.delay);
    const int loops = s.PlayLoops();
    const float total = loops < 0 ? kInf : float(loops) * s.length;
    const bool finished = loops > 0 && local >= total;
    if (s.length > 0) {
        float end = std::min(local, total);
        int64_t c0 = int64_t(std::floor(prev / s.length));
        // With 3 loops of 2 seconds, end / length is 3 at the finish, while the last loop is
        // number 2. An unfinished frame from 1.9 to 4.1 covers loops 0 to 2.
        int64_t c1 = finished ? loops - 1 : int64_t(std::floor(end / s.length));
        // Loops before the current one are not played again.
        c0 = std::max(c0, s.cycle);
        // The loops in between are dropped, their callbacks included; the last one is still
        // played.
        if (c1 - c0 > kMaxCyclesPerFrame) c0 = c1;
        for (int64_t c = c0; c <= c1; ++c) {
            if (c > s.cycle) {
                Rewind(index);
                s.cycle = c;
            }
            float base = float(c) * s.length;
            // Earlier loops in the frame play to their full length and the last one to the rest:
            // in the frame from 1.9 to 4.1 loop 2 gets 4.1 - 4 = 0.1. The frame start is shifted
            // by the same base and may be negative.
            PlayEntries(index, std::min(end - base, s.length), frameStart - s.delay - base, frameDt);
            if (!s.alive) return;
        }
    } else {
        // All entries sit at 0 here; they play once and the sequence completes, whatever its loop
        // count.
        PlayEntries(index, 0, frameStart - s.delay, frameDt);
        if (!s.alive) return;
    }
    if (finished || s.length <= 0) {
        s.completed = true;
        QueueComplete(index, s.delay + (s.length > 0 ? total : 0), frameStart, frameDt);
    }
}

// Plays one loop up to cycleT: children move now, callbacks are queued once per loop. Children
// follow the sequence's clock; their own paused and realTime settings are read by Update, which
// skips them.
void TweenManager::PlayEntries(uint32_t index, float cycleT, float cycleFrameStart, float frameDt) {
    Node& s = *nodes_[index];
    for (size_t i = 0; i < s.entries.size(); ++i) {
        Node::Entry& e = s.entries[i];
        // The entries are sorted by time, so nothing later is due either.
        if (cycleT < e.at) break;
        if (e.child == 0) {
            if (e.fired) continue;
            e.fired = true;
            if (e.callback) {
                // In a 2.2 second frame that began 0.1 before this loop, a callback at 0.5 falls
                // at (0.5 + 0.1) / 2.2, about 0.27.
                float f = frameDt > 0 ? std::clamp((e.at - cycleFrameStart) / frameDt, 0.0f, 1.0f) : 0.0f;
                events_.push_back({f, eventOrder_++, e.callback, s.link});
            }
            continue;
        }
        Node& c = *nodes_[e.child];
        if (!c.alive || c.completed) continue;
        if (!Alive(c.link)) {
            KillNode(e.child, false);
            continue;
        }
        Goto(e.child, cycleT - e.at, cycleFrameStart - e.at, frameDt);
        if (!s.alive) return;
    }
}

// Back to the start of the timeline for the next loop: later tweens first, so the earliest
// start value of a shared property wins.
void TweenManager::Rewind(uint32_t index) {
    Node& s = *nodes_[index];
    for (size_t i = s.entries.size(); i-- > 0;) {
        Node::Entry& e = s.entries[i];
        e.fired = false;
        if (e.child == 0) continue;
        Node& c = *nodes_[e.child];
        if (!c.alive) continue;
        // `started` stays set, so onStart does not run again and later loops reuse the start value
        // of the first.
        c.completed = false;
        c.elapsed = 0;
        if (c.sequence) {
            Rewind(e.child);
            // A nested sequence has to count its own loops from 0 again, or it would take its
            // first loops as already played.
            c.cycle = 0;
        } else if (c.started && c.apply) {
            Guarded("setter", [&] { c.apply(0); });
        }
    }
}

// Ends the tween and its children; the slot is left for Compact. With `complete` the tween first
// plays to its full span, with a step of 0, so its events share fraction 0 and run in the order
// queued.
void TweenManager::KillNode(uint32_t index, bool complete) {
    Node& n = *nodes_[index];
    if (!n.alive) return;
    if (complete) {
        // Play to the end: the last value is set and OnComplete (and any sequence callbacks
        // still ahead) are queued. A tween looping forever ends its current loop.
        if (n.PlayLoops() < 0) {
            float len = n.Length();
            float local = std::max(0.0f, n.elapsed - n.delay);
            // With length 2 and local 5 this gives floor(2.5) + 1 = 3 loops, so the tween ends at
            // 6. The cap keeps the conversion to int in range.
            n.loops = len > 0 ? int(std::min(std::floor(local / len) + 1, 1e9f)) : 1;
        }
        Goto(index, Span(n), n.elapsed, 0);
    }
    n.alive = false;
    for (const auto& e : n.entries)
        if (e.child) KillNode(e.child, false);
    // During an update the events wait for its flush. During a flush this call returns at once and
    // the running loop picks up what was added.
    if (!updating_) FlushEvents();
}

void TweenManager::FlushEvents() {
    if (flushing_ || events_.empty()) return;
    flushing_ = true;
    // Callbacks run in the order their moments came within the frame, whichever tween was moved
    // first; equal moments keep the order of queueing.
    std::stable_sort(events_.begin(), events_.end(), [](const Event& a, const Event& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.order < b.order;
    });
    // Callbacks may queue more (Kill(true) from a callback); they run after, in queue order.
    for (size_t i = 0; i < events_.size(); ++i) {
        // Moved out first, because a callback may queue more events and make the vector
        // reallocate.
        Event e = std::move(events_[i]);
        // Asked again just before the call, as an earlier callback may have ended what the link
        // stands for.
        if (!Alive(e.link)) continue;
        if (e.fn) Guarded("callback", e.fn);
    }
    events_.clear();
    flushing_ = false;
}

// Frees the children too, since roots_ no longer accounts for them once they belong to a sequence.
void TweenManager::Free(uint32_t index) {
    Node& n = *nodes_[index];
    for (const auto& e : n.entries)
        if (e.child) Free(e.child);
    uint32_t generation = n.generation + 1;
    n = Node{};
    n.generation = generation;
    free_.push_back(index);
}

// Waits until no update or flush is running, because those hold references to nodes. A sequence
// killed before its first update may be freed here while its child is still listed; that child is
// then unused, and the `used` test stops a second free.
void TweenManager::Compact() {
    if (updating_ || flushing_) return;
    size_t keep = 0;
    for (uint32_t index : roots_) {
        Node& n = *nodes_[index];
        if (n.inSequence) continue;  // the sequence owns it now
        if (n.alive) {
            roots_[keep++] = index;
        } else if (n.used) {
            Free(index);
        }
    }
    roots_.resize(keep);
}

// Null is the default target, so it matches nothing. Children are passed over: the target of their
// sequence decides. The list size is read again at each turn because completing a tween can run
// callbacks that add more.
int TweenManager::KillTarget(const void* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    for (size_t i = 0; i < roots_.size(); ++i) {
        uint32_t index = roots_[i];
        Node& n = *nodes_[index];
        if (n.alive && !n.inSequence && n.target == target) {
            KillNode(index, complete);
            ++killed;
        }
    }
    return killed;
}

void TweenManager::KillAll(bool complete) {
    for (size_t i = 0; i < roots_.size(); ++i) {
        uint32_t index = roots_[i];
        if (nodes_[index]->alive && !nodes_[index]->inSequence) KillNode(index, complete);
    }
}

// Counts a sequence as one, without its children; paused and delayed tweens count as well.
int TweenManager::ActiveCount() const {
    int count = 0;
    for (uint32_t index : roots_)
        if (nodes_[index]->alive && !nodes_[index]->inSequence) ++count;
    return count;
}

bool TweenManager::AddToSequence(uint32_t seq, uint32_t child, float at, bool join) {
    Node& s = *nodes_[seq];
    // `elapsed` also catches a sequence still in its delay, whose clock already runs though
    // `started` is false.
    if (s.started || s.elapsed > 0 || seq == child) return false;
    Node& c = *nodes_[child];
    if (c.inSequence || c.started || c.elapsed > 0) return false;
    // Set before Span is asked below, so that an endless child counts as one play and the length
    // stays finite.
    c.inSequence = true;
    if (!std::isfinite(at) || at < 0) at = 0;
    // Finds the place after equal times: a new entry at 1 among 0, 1, 1, 2 goes before the 2.
    auto pos = std::upper_bound(s.entries.begin(), s.entries.end(), at,
                                [](float v, const Node::Entry& e) { return v < e.at; });
    Node::Entry e;
    e.at = at;
    e.child = child;
    s.entries.insert(pos, std::move(e));
    // With length 2, a child at 1.5 spanning 1 second extends it to 2.5; a child that fits inside
    // changes nothing.
    s.length = std::max(s.length, at + Span(c));
    if (!join) s.lastStart = at;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tween handle

bool Tween::IsActive() const {
    return manager_ && manager_->Resolve(index_, generation_);
}

Tween& Tween::SetEase(Ease ease) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) n->ease = ease;
    return *this;
}
// Refused inside a sequence, because the delay was counted into the timeline when the tween was
// added.
Tween& Tween::SetDelay(float seconds) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr)
        if (!n->inSequence) n->delay = Sanitize(seconds);
    return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) {
        if (n->inSequence) return *this;  // its span is already on the timeline
        // A negative count means forever and is stored as -1; 0 becomes 1.
        n->loops = loops < 0 ? -1 : std::max(loops, 1);
        // GotoSequence has no backward play, so a sequence restarts whatever type was asked for.
        n->loopType = n->sequence ? LoopType::Restart : type;
    }
    return *this;
}
Tween& Tween::SetUpdate(bool realTime) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) n->realTime = realTime;
    return *this;
}
Tween& Tween::OnComplete(std::function<void()> callback) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr)
        n->onComplete = std::move(callback);
    return *this;
}
Tween& Tween::SetLink(std::function<bool()> alive) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) n->link = std::move(alive);
    return *this;
}
Tween& Tween::SetTarget(const void* target) {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) n->target = target;
    return *this;
}
void Tween::Kill(bool complete) {
    if (manager_ && manager_->Resolve(index_, generation_)) manager_->KillNode(index_, complete);
}
// Has no effect on how a sequence moves its child; pause the sequence instead.
void Tween::Pause() {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) n->paused = true;
}
void Tween::Play() {
    if (auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr) n->paused = false;
}
bool Tween::IsPlaying() const {
    auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    return n && !n->paused;
}
// All loops without the delay, unlike Elapsed, whose clock includes it.
float Tween::Duration() const {
    auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    if (!n) return 0;
    return n->loops < 0 ? kInf : float(n->loops) * n->Length();
}
float Tween::Elapsed() const {
    auto* n = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    return n ? n->elapsed : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Sequence handle

Sequence& Sequence::Add(const Tween& tween, At where, float at) {
    auto* s = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    bool added = false;
    // An index has meaning within one manager, so both handles must share it and both must still
    // resolve.
    if (s && tween.manager_ == manager_ && manager_->Resolve(tween.index_, tween.generation_)) {
        float when = where == At::End ? s->length : where == At::LastStart ? s->lastStart : at;
        added = manager_->AddToSequence(index_, tween.index_, when, where != At::End);
    }
    // One refused step keeps ok_ false for the rest of the chain.
    ok_ = ok_ && added;
    return *this;
}
Sequence& Sequence::Append(Tween tween) {
    return Add(tween, At::End, 0);
}
Sequence& Sequence::Join(Tween tween) {
    return Add(tween, At::LastStart, 0);
}
Sequence& Sequence::Insert(float atSeconds, Tween tween) {
    return Add(tween, At::Given, atSeconds);
}
Sequence& Sequence::AppendInterval(float seconds) {
    auto* s = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    if (s && !s->started) s->length += Sanitize(seconds);
    return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto* s = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    return s ? InsertCallback(s->length, std::move(callback)) : *this;
}
// Leaves lastStart alone, so a Join after a callback still lines up with the last appended tween.
// A callback past the end lengthens the loop to its own time.
Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    auto* s = manager_ ? manager_->Resolve(index_, generation_) : nullptr;
    if (!s || s->started) {
        ok_ = false;
        return *this;
    }
    float at = std::isfinite(atSeconds) && atSeconds > 0 ? atSeconds : 0.0f;
    auto pos = std::upper_bound(s->entries.begin(), s->entries.end(), at,
                                [](float v, const TweenManager::Node::Entry& e) { return v < e.at; });
    TweenManager::Node::Entry e;
    e.at = at;
    e.callback = std::move(callback);
    s->entries.insert(pos, std::move(e));
    s->length = std::max(s->length, at);
    return *this;
}

}  // namespace engine
