#pragma once
// AnimationState: plays clips on numbered tracks and poses a Skeleton with them.
//
// - Each track has a current entry and a queue. Higher tracks are applied over lower ones.
// - A new entry fades in over its mixDuration (default 0.1 s) from the entry it replaces, so a
//   change of clip does not pop. Properties only the old clip keyed fade back to the set-up pose
//   on track 0 (to the lower tracks' pose on higher tracks).
// - Update(dt) advances time and fires listeners; Apply(skeleton) only poses. Both are
//   deterministic: the same calls give the same poses and the same listener calls.
// - Listeners: Start (an entry became current), Complete (an entry reached the end of its clip,
//   once per loop), End (an entry stopped being current: replaced, cleared or past its trackEnd;
//   it may still fade out), and named events (in time order, once per pass, also when one frame
//   skips over them; a fading-out entry fires none).
// - Listeners may call SetAnimation, AddAnimation and ClearTrack(s); the calls take effect at
//   once and their own notices follow the ones already due.
// - A TrackEntry pointer returned or passed to a listener is valid for the current call only;
//   look entries up again with GetCurrent.

#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/skeleton/Animation.h"
#include "platform/skeleton/SkeletonData.h"

namespace engine {

class Skeleton;

class TrackEntry {
public:
    const Animation& animation() const { return *animation_; }
    int trackIndex() const { return trackIndex_; }

    // Settings; change them right after SetAnimation/AddAnimation (or any time for timeScale).
    bool loop = false;
    float timeScale = 1;       // this entry's speed on top of the state's timeScale
    float mixDuration = 0.1f;  // fade-in time from the entry this one replaces (entry seconds)
    float animationStart = 0;  // the clip section played, in clip seconds
    float animationEnd = 0;    // set to the clip's duration
    // Track time at which the entry ends by itself; never by default (a clip that does not loop
    // then holds its last pose).
    double trackEnd = std::numeric_limits<double>::infinity();

    // Seconds the entry has played, scaled by its timeScale (0 when it became current).
    double trackTime() const { return trackTime_; }
    // Current time inside the clip.
    float AnimationTime() const;
    // For a queued entry: the previous entry's track time at which this one starts.
    double delay() const { return delay_; }
    // How far the fade-in has come, 0..1 (1 when nothing is being faded out).
    float MixAlpha() const;
    // Completed passes through the clip.
    int completedLoops() const { return completed_; }

private:
    friend class AnimationState;
    const Animation* animation_ = nullptr;
    int trackIndex_ = 0;
    double trackTime_ = 0;
    double delay_ = 0;
    float mixTime_ = 0;
    int completed_ = 0;
    bool applied_ = false;
    std::unique_ptr<TrackEntry> from_;  // the entry being faded out
};

class AnimationState {
public:
    using EntryListener = std::function<void(const TrackEntry&)>;
    using EventListener = std::function<void(const TrackEntry&, const EventKey&)>;

    // `data` resolves clip names; clips passed by reference must belong to it.
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const SkeletonData& data() const { return *data_; }

    // Speed of every track.
    float timeScale = 1;
    // mixDuration given to new entries.
    float defaultMix = 0.1f;

    // Replaces the track's current entry (fading from it) and drops its queue.
    // Returns nullptr (and logs) for an unknown clip name.
    TrackEntry* SetAnimation(int track, std::string_view clip, bool loop);
    TrackEntry* SetAnimation(int track, const Animation& clip, bool loop);
    // Queues a clip after the track's last entry. delay > 0: starts when the previous entry has
    // played `delay` seconds of its own time; delay <= 0: when it reaches the end of its clip (of
    // the pass in progress for a looping current entry). On an empty track it starts after
    // `delay` seconds, or at once.
    TrackEntry* AddAnimation(int track, std::string_view clip, bool loop, float delay);
    TrackEntry* AddAnimation(int track, const Animation& clip, bool loop, float delay);

    // Removes the track's entries (End for the current one); the pose is left as it is.
    void ClearTrack(int track);
    void ClearTracks();

    // The track's current entry, or nullptr.
    TrackEntry* GetCurrent(int track);
    const TrackEntry* GetCurrent(int track) const;
    int trackCount() const { return static_cast<int>(tracks_.size()); }

    // Advances every track by dt seconds (times timeScale) and fires listeners.
    void Update(float dt);
    // Poses the skeleton from every track; does not recompute world transforms.
    void Apply(Skeleton& skeleton);

    // Listeners return an id for RemoveListener.
    int OnStart(EntryListener listener);
    int OnComplete(EntryListener listener);
    int OnEnd(EntryListener listener);
    int OnEvent(EventListener listener);
    void RemoveListener(int id);

private:
    enum class Notice : uint8_t { Start, Complete, End, Event };
    struct Pending {
        Notice type;
        const TrackEntry* entry;
        const EventKey* event;
    };
    struct Listener {
        int id;
        Notice type;
        EntryListener onEntry;
        EventListener onEvent;
    };
    struct Track {
        std::unique_ptr<TrackEntry> current;
        std::deque<std::unique_ptr<TrackEntry>> queue;
        double idleTime = 0;  // time spent empty while something is queued
    };

    Track& TrackAt(int track);
    std::unique_ptr<TrackEntry> NewEntry(int track, const Animation& clip, bool loop);
    void MakeCurrent(Track& t, std::unique_ptr<TrackEntry> entry);
    void UpdateTrack(Track& t, double dt);
    void Advance(TrackEntry& e, double from, double to);
    void Retire(std::unique_ptr<TrackEntry> entry);
    void Post(Notice type, const TrackEntry* entry, const EventKey* event = nullptr);
    void Drain();
    void BeginCall();
    int AddListener(Listener l);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Track> tracks_;
    std::vector<Pending> pending_;
    // Entries removed while notices about them may still be pending; freed once drained.
    std::vector<std::unique_ptr<TrackEntry>> retired_;
    std::deque<Listener> listeners_;  // stable while listeners add listeners
    bool listenersRemoved_ = false;
    int nextListenerId_ = 1;
    int draining_ = 0;
};

}  // namespace engine
