/*
 * Plays clips on numbered tracks, where a track has a current entry, possibly an older one it
 * fades from, and a queue of followers. Update moves the track times on and hands over between
 * entries; Apply then poses the skeleton from those times, lower tracks first. Track changes only
 * post notices, and Drain delivers them to the listeners once the tracks are settled. Notices hold
 * plain pointers, so replaced entries go to a retired list that is emptied at the start of a later
 * call made outside a delivery.
 */
#include "platform/skeleton/AnimationState.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/Log.h"
#include "platform/skeleton/Skeleton.h"

namespace engine {

namespace {
// A frame longer than this many passes of a looping clip only reports the last ones: a paused
// game resuming with a huge dt must not stall on millions of notices.
constexpr int64_t kMaxPassesPerUpdate = 1000;
// Tracks are small indices; a bigger one is a programming error.
constexpr int kMaxTracks = 64;
}  // namespace

// ---- TrackEntry ----

float TrackEntry::AnimationTime() const {
    // For a section from 1 to 3 and a track time of 5, a looping entry gives 1 + fmod(5, 2) = 2,
    // while a non-looping one stays at its end, 3. An empty section would make fmod divide by
    // zero, hence the early return.
    double span = animationEnd - animationStart;
    if (span <= 0) return animationStart;
    double t = loop ? std::fmod(trackTime_, span) : std::min(trackTime_, span);
    return animationStart + static_cast<float>(t);
}

// An entry with nothing to fade from, or with no mix duration, counts as fully mixed in at once.
float TrackEntry::MixAlpha() const {
    if (!from_ || mixDuration <= 0) return 1;
    return std::min(1.0f, mixTime_ / mixDuration);
}

// ---- set-up and queries ----

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    assert(data_);
}

AnimationState::~AnimationState() = default;

// Creates the missing tracks up to this index, which may move the existing ones, so do not hold a
// Track reference across another call.
AnimationState::Track& AnimationState::TrackAt(int track) {
    assert(track >= 0 && track < kMaxTracks);
    track = std::clamp(track, 0, kMaxTracks - 1);
    if (track >= static_cast<int>(tracks_.size())) tracks_.resize(track + 1);
    return tracks_[track];
}

TrackEntry* AnimationState::GetCurrent(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[track].current.get();
}

const TrackEntry* AnimationState::GetCurrent(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[track].current.get();
}

// The entry keeps a pointer to the clip, so the clip must outlive it. The fields set here are
// starting values; the playing code reads them again on each step.
std::unique_ptr<TrackEntry> AnimationState::NewEntry(int track, const Animation& clip, bool loop) {
    auto e = std::make_unique<TrackEntry>();
    e->animation_ = &clip;
    e->trackIndex_ = track;
    e->loop = loop;
    e->mixDuration = defaultMix;
    e->animationEnd = clip.duration;
    return e;
}

// ---- changing tracks ----

TrackEntry* AnimationState::SetAnimation(int track, std::string_view clip, bool loop) {
    const Animation* a = data_->FindAnimation(clip);
    if (!a) {
        Log::Error("skeleton ", data_->name(), ": no clip \"", clip, "\"");
        return nullptr;
    }
    return SetAnimation(track, *a, loop);
}

// Queued entries are dropped without notices, since they never started. The returned entry stays
// valid even if a listener replaces it during Drain, because it is then retired and not freed
// until a later call.
TrackEntry* AnimationState::SetAnimation(int track, const Animation& clip, bool loop) {
    BeginCall();
    Track& t = TrackAt(track);
    for (auto& q : t.queue) Retire(std::move(q));
    t.queue.clear();
    t.idleTime = 0;
    auto e = NewEntry(track, clip, loop);
    TrackEntry* raw = e.get();
    MakeCurrent(t, std::move(e));
    Drain();
    return raw;
}

TrackEntry* AnimationState::AddAnimation(int track, std::string_view clip, bool loop, float delay) {
    const Animation* a = data_->FindAnimation(clip);
    if (!a) {
        Log::Error("skeleton ", data_->name(), ": no clip \"", clip, "\"");
        return nullptr;
    }
    return AddAnimation(track, *a, loop, delay);
}

TrackEntry* AnimationState::AddAnimation(int track, const Animation& clip, bool loop, float delay) {
    BeginCall();
    Track& t = TrackAt(track);
    auto e = NewEntry(track, clip, loop);
    TrackEntry* raw = e.get();
    TrackEntry* last = !t.queue.empty() ? t.queue.back().get() : t.current.get();
    if (!last) {
        // On an empty track there is no predecessor to time against: the entry starts right now,
        // or waits in the queue until the track's idle time reaches the delay.
        if (delay <= 0) {
            MakeCurrent(t, std::move(e));
            Drain();
            return raw;
        }
        e->delay_ = delay;
        t.idleTime = 0;
    } else if (delay <= 0) {
        // Without a positive delay the entry follows at the end of the previous one. If that is
        // the current entry and it loops, this means the end of the pass now playing: with span 2
        // and track time 5, (floor(2.5) + 1) * 2 = 6. A looping entry still in the queue gets one
        // full pass.
        double span = last->animationEnd - last->animationStart;
        double end = std::max(span, 0.0);
        if (last == t.current.get() && last->loop && span > 0)
            end = (std::floor(last->trackTime_ / span) + 1) * span;
        e->delay_ = end;
    } else {
        // A positive delay is measured on the previous entry's track time, so that entry's time
        // scale stretches it too.
        e->delay_ = delay;
    }
    t.queue.push_back(std::move(e));
    return raw;
}

void AnimationState::ClearTrack(int track) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return;
    BeginCall();
    Track& t = tracks_[track];
    for (auto& q : t.queue) Retire(std::move(q));
    t.queue.clear();
    t.idleTime = 0;
    if (t.current) {
        Post(Notice::End, t.current.get());
        Retire(std::move(t.current));
    }
    Drain();
}

void AnimationState::ClearTracks() {
    // The size is read again on each round because ClearTrack runs listeners, which may add
    // tracks.
    for (int i = 0; i < static_cast<int>(tracks_.size()); ++i) ClearTrack(i);
}

// Posts End for the old entry before Start for the new one. An entry that becomes the fade source
// first gives up its own source, so the chain is never deeper than one, which is all that Apply
// reads.
void AnimationState::MakeCurrent(Track& t, std::unique_ptr<TrackEntry> entry) {
    if (t.current) {
        TrackEntry* old = t.current.get();
        Post(Notice::End, old);
        if (!old->applied_) {
            // Never shown: keep fading from what is actually on screen.
            entry->from_ = std::move(old->from_);
            Retire(std::move(t.current));
        } else {
            Retire(std::move(old->from_));
            entry->from_ = std::move(t.current);
        }
    }
    t.current = std::move(entry);
    Post(Notice::Start, t.current.get());
}

void AnimationState::Retire(std::unique_ptr<TrackEntry> entry) {
    if (entry) retired_.push_back(std::move(entry));
}

// Entries retired by an earlier call are no longer referenced by anyone.
void AnimationState::BeginCall() {
    // During a delivery, notices still waiting may point at retired entries, so nothing is freed
    // then.
    if (draining_ == 0) retired_.clear();
}

// ---- time ----

void AnimationState::Update(float dt) {
    assert(draining_ == 0 && "AnimationState::Update called from one of its listeners");
    if (draining_) return;
    BeginCall();
    // Time never runs backwards: a negative step or time scale counts as zero.
    double d = std::max(0.0, static_cast<double>(dt) * timeScale);
    for (Track& t : tracks_) UpdateTrack(t, d);
    Drain();
}

void AnimationState::UpdateTrack(Track& t, double dt) {
    if (!t.current) {
        if (t.queue.empty()) return;
        t.idleTime += dt;
        double wait = t.queue.front()->delay_;
        if (t.idleTime < wait) return;
        // The new entry receives the time beyond its delay: idle for 0.4, a step of 0.3 and a
        // delay of 0.5 leave it 0.2.
        dt = t.idleTime - wait;
        t.idleTime = 0;
        auto next = std::move(t.queue.front());
        t.queue.pop_front();
        MakeCurrent(t, std::move(next));
    }
    // A round that does not return takes an entry from the queue or ends the current one, so a
    // long step can cross several short entries and the loop still finishes.
    while (t.current) {
        TrackEntry& e = *t.current;
        double speed = std::max(0.0f, e.timeScale);
        double from = e.trackTime_, to = from + dt * speed;
        double startNext =
            t.queue.empty() ? std::numeric_limits<double>::infinity() : t.queue.front()->delay_;
        double stop = std::min(startNext, e.trackEnd);
        if (to < stop) {
            Advance(e, from, to);
            e.trackTime_ = to;
            // The fade is timed in the new entry's track time, so its time scale also speeds up
            // the fade. The old entry moves at its own speed but without Advance, so it fires no
            // more events or completions.
            e.mixTime_ += static_cast<float>(to - from);
            if (e.from_) e.from_->trackTime_ += dt * std::max(0.0f, e.from_->timeScale);
            return;
        }
        // The entry hands over (or ends) part-way through this step.
        double reach = std::max(from, stop);
        // Converts the track time used back into step time. At speed 2, going from 1.8 to a stop
        // at 2 uses 0.1 of a 0.5 step and leaves 0.4 for the next entry. A stop already passed
        // uses nothing.
        double used = speed > 0 ? (reach - from) / speed : 0;
        double leftover = speed > 0 ? std::max(0.0, dt - used) : 0;
        Advance(e, from, reach);
        e.trackTime_ = reach;
        e.mixTime_ += static_cast<float>(reach - from);
        if (e.from_) e.from_->trackTime_ += (dt - leftover) * std::max(0.0f, e.from_->timeScale);
        // Only for an entry that runs out before its follower is due; in a normal handover
        // MakeCurrent posts the End, and doing it here too would report it twice. The follower
        // then starts at once, with nothing to fade from.
        if (reach >= e.trackEnd && !(startNext <= e.trackEnd)) {
            Post(Notice::End, &e);
            Retire(std::move(t.current));
        }
        if (!t.queue.empty()) {
            auto next = std::move(t.queue.front());
            t.queue.pop_front();
            MakeCurrent(t, std::move(next));
        }
        dt = leftover;
    }
}

void AnimationState::Advance(TrackEntry& e, double from, double to) {
    // Steps are half-open, so an event lying exactly on the border between two steps fires once,
    // in the later one.
    if (to <= from) return;
    const auto& events = e.animation_->events;
    const double start = e.animationStart;
    // Events whose section time lies in [lo, hi), or [lo, hi] when `closed`.
    auto fire = [&](double lo, double hi, bool closed) {
        auto it = std::lower_bound(events.begin(), events.end(), start + lo,
                                   [](const EventKey& k, double t) { return k.time < t; });
        for (; it != events.end(); ++it) {
            double t = it->time - start;
            if (t > hi || (!closed && t >= hi)) break;
            Post(Notice::Event, &e, &*it);
        }
    };
    double span = e.animationEnd - e.animationStart;
    if (span <= 0) {
        // An empty section: a looping entry passes it once per step, another one once ever.
        if (!e.loop && e.completed_ > 0) return;
        fire(0, 0, true);
        ++e.completed_;
        Post(Notice::Complete, &e);
        return;
    }
    if (!e.loop) {
        if (e.completed_ > 0) return;
        if (to < span) {
            fire(from, to, false);
            return;
        }
        // The last stretch is closed because no later step would pick up an event at the very end.
        // Once completed_ is set, the entry holds its end and reports nothing more.
        fire(from, span, true);
        e.completed_ = 1;
        Post(Notice::Complete, &e);
        return;
    }
    // With span 1, a step from 0.7 to 2.2 fires 0.7..1, then 0..1, then 0 up to but not including
    // 0.2, with a Complete after each of the first two.
    int64_t passFrom = static_cast<int64_t>(std::floor(from / span));
    int64_t passTo = static_cast<int64_t>(std::floor(to / span));
    if (passTo - passFrom > kMaxPassesPerUpdate) {
        passFrom = passTo - kMaxPassesPerUpdate;
        from = static_cast<double>(passFrom) * span;
    }
    for (int64_t p = passFrom; p <= passTo; ++p) {
        double base = static_cast<double>(p) * span;
        double lo = std::max(from - base, 0.0);
        if (p < passTo) {
            fire(lo, span, true);
            ++e.completed_;
            Post(Notice::Complete, &e);
        } else {
            fire(lo, to - base, false);
        }
    }
}

// ---- posing ----

void AnimationState::Apply(Skeleton& skeleton) {
    for (size_t i = 0; i < tracks_.size(); ++i) {
        TrackEntry* e = tracks_[i].current.get();
        if (!e) continue;
        // Track 0 lays its clip over the set-up pose, higher tracks over the tracks below.
        MixBase base = i == 0 ? MixBase::Setup : MixBase::Current;
        if (e->from_) {
            float a = e->MixAlpha();
            TrackEntry& f = *e->from_;
            // Properties keyed by both clips get the old clip in full and then the new one blended
            // over it; two partial weights would let the pose below show through. At a = 0.25 that
            // is 75% old and 25% new. Properties of one clip alone fade out with 1 - a or in with
            // a.
            f.animation_->Apply(skeleton, f.AnimationTime(), {e->animation_, {1, base}, {1 - a, base}});
            e->animation_->Apply(skeleton, e->AnimationTime(),
                                 {f.animation_, {a, MixBase::Current}, {a, base}});
            // The old clip is applied one last time at weight 0, which on track 0 returns its own
            // properties to the set-up pose. It is retired, not freed, as a notice may still point
            // at it.
            if (a >= 1) Retire(std::move(e->from_));
        } else {
            e->animation_->Apply(skeleton, e->AnimationTime(), {nullptr, {}, {1, base}});
        }
        // MakeCurrent reads this to decide whether the entry can serve as a fade source.
        e->applied_ = true;
    }
}

// ---- listeners ----

int AnimationState::AddListener(Listener l) {
    l.id = nextListenerId_++;
    listeners_.push_back(std::move(l));
    return listeners_.back().id;
}

int AnimationState::OnStart(EntryListener listener) {
    return AddListener({0, Notice::Start, std::move(listener), {}});
}
int AnimationState::OnComplete(EntryListener listener) {
    return AddListener({0, Notice::Complete, std::move(listener), {}});
}
int AnimationState::OnEnd(EntryListener listener) {
    return AddListener({0, Notice::End, std::move(listener), {}});
}
int AnimationState::OnEvent(EventListener listener) {
    return AddListener({0, Notice::Event, {}, std::move(listener)});
}

void AnimationState::RemoveListener(int id) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) return;
    // Erasing now would shift the indices Drain is walking and could destroy the callback that is
    // running.
    if (draining_) {
        it->id = 0;  // erased once the notices are delivered
        listenersRemoved_ = true;
    } else {
        listeners_.erase(it);
    }
}

void AnimationState::Post(Notice type, const TrackEntry* entry, const EventKey* event) {
    pending_.push_back({type, entry, event});
}

void AnimationState::Drain() {
    if (draining_) return;  // the outer Drain delivers what a listener caused
    if (pending_.empty() && !listenersRemoved_) return;  // most frames: nothing to tell
    struct Guard {
        // Runs on an exception as well: undelivered notices are dropped and the delivery count is
        // restored, so later calls are not blocked.
        AnimationState& s;
        explicit Guard(AnimationState& state) : s(state) { ++s.draining_; }
        ~Guard() {
            s.pending_.clear();
            --s.draining_;
            if (s.listenersRemoved_) {
                std::erase_if(s.listeners_, [](const Listener& l) { return l.id == 0; });
                s.listenersRemoved_ = false;
            }
        }
    } guard(*this);
    // Listeners may post more notices, so the size is checked each time and the notice is copied
    // before pending_ can grow.
    for (size_t i = 0; i < pending_.size(); ++i) {
        Pending p = pending_[i];
        size_t count = listeners_.size();  // listeners added now hear from the next notice on
        for (size_t k = 0; k < count; ++k) {
            Listener& l = listeners_[k];
            if (l.id == 0 || l.type != p.type) continue;
            if (p.type == Notice::Event)
                l.onEvent(*p.entry, *p.event);
            else
                l.onEntry(*p.entry);
        }
    }
}

}  // namespace engine
