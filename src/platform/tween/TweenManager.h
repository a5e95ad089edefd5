#pragma once
// Tweens: values that move from a start to an end over time along an easing curve.
//
//   TweenManager tweens;
//   tweens.To<float>([&] { return alpha; }, [&](float a) { alpha = a; }, 0.0f, 0.2f)
//       .SetEase(Ease::OutQuad).SetDelay(0.1f).OnComplete([&] { Hide(); });
//   ...each frame: tweens.Update(gameDelta, realDelta);
//
// - A tween is driven by a setter: any value that has a setter can be tweened (float, Vec2, Vec3,
//   Color). To() reads its start value with the getter when it starts (after its delay), FromTo()
//   takes a fixed start. On the frame it finishes the setter receives the end value exactly.
// - Game time by default (frozen at time scale 0); SetUpdate(true) runs it on real time.
// - Loops: SetLoops(n) plays n times (-1 = forever), restarting or going back and forth (Yoyo).
// - OnComplete runs once, after the frame's setters, in the order the tweens finished (within one
//   Update, a tween that ended earlier in the frame is called back first). A tween that loops
//   forever never completes unless killed with complete = true.
// - Lifetime: SetLink(alive) is asked before each step; once it returns false the tween is killed
//   silently (no setter, no callback). Use it so a tween dies with the object it animates.
//   SetTarget(ptr) tags a tween so KillTarget(ptr) can stop every tween of that object.
// - Tween handles are checked: a handle to a finished or killed tween is inactive and every call
//   on it does nothing.
// - Sequences place tweens on a timeline (Append, Join, Insert, intervals and callbacks) and play
//   as one tween; a tween put in a sequence belongs to it. Sequences loop by restarting.
// Callbacks may create and kill tweens freely; tweens created during Update start on the next one.
// Main thread only.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Math.h"
#include "platform/tween/Easing.h"

namespace engine {

enum class LoopType : uint8_t { Restart, Yoyo };

class TweenManager;

// Types a tween can carry: anything with Lerp(a, b, t).
template <class T>
concept Tweenable = std::copyable<T> && requires(T a, T b, float t) {
    { Lerp(a, b, t) } -> std::convertible_to<T>;
};

class Tween {
public:
    Tween() = default;

    // Still waiting or playing (not finished, not killed).
    bool IsActive() const;
    explicit operator bool() const { return IsActive(); }

    Tween& SetEase(Ease ease);
    // Seconds before the tween starts (the start value is read then).
    Tween& SetDelay(float seconds);
    // loops < 0: forever; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // true: real time, unaffected by the time scale (menus on a paused game).
    Tween& SetUpdate(bool realTime);
    Tween& OnComplete(std::function<void()> callback);
    // The tween is killed silently as soon as alive() returns false.
    Tween& SetLink(std::function<bool()> alive);
    Tween& SetTarget(const void* target);

    // Stops the tween. complete = true first jumps to the end value and calls OnComplete.
    void Kill(bool complete = false);
    void Pause();
    void Play();
    bool IsPlaying() const;
    // Seconds of one play (without delay) times the loops; infinite when looping forever.
    float Duration() const;
    // Seconds since it was created, delay included (only time that ran while not paused).
    float Elapsed() const;

    bool operator==(const Tween& o) const {
        return manager_ == o.manager_ && index_ == o.index_ && generation_ == o.generation_;
    }

protected:
    friend class TweenManager;
    friend class Sequence;
    Tween(TweenManager* m, uint32_t index, uint32_t generation)
        : manager_(m), index_(index), generation_(generation) {}
    TweenManager* manager_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    // Adds a tween after everything so far. The tween must be new (not started, not in another
    // sequence, not killed); otherwise it is left alone and false is returned through ok().
    Sequence& Append(Tween tween);
    // Adds a tween starting with the last appended one.
    Sequence& Join(Tween tween);
    // Adds a tween at a time from the sequence's start.
    Sequence& Insert(float atSeconds, Tween tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
    // False once an Append/Join/Insert was refused.
    bool ok() const { return ok_; }

private:
    friend class TweenManager;
    Sequence(TweenManager* m, uint32_t index, uint32_t generation) : Tween(m, index, generation) {}
    enum class At { End, LastStart, Given };
    Sequence& Add(const Tween& tween, At where, float at);
    bool ok_ = true;
};

class TweenManager {
public:
    TweenManager();
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // Tweens from the getter's value (read at start) to `to`.
    template <Tweenable T>
    Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T to, float duration) {
        auto from = std::make_shared<T>(to);
        return Create(
            duration, [from, getter = std::move(getter)] { *from = getter(); },
            [from, to, setter = std::move(setter)](float k) {
                setter(k == 1 ? to : k == 0 ? *from : static_cast<T>(Lerp(*from, to, k)));
            });
    }
    // Tweens from a fixed start value.
    template <Tweenable T>
    Tween FromTo(T from, T to, float duration, std::function<void(const T&)> setter) {
        return Create(duration, nullptr, [from, to, setter = std::move(setter)](float k) {
            setter(k == 1 ? to : k == 0 ? from : static_cast<T>(Lerp(from, to, k)));
        });
    }
    // A tween that only waits (useful with OnComplete, or inside sequences).
    Tween Delay(float seconds);
    Sequence NewSequence();

    // Advances every tween by the frame's game and real time.
    void Update(float gameDelta, float realDelta);
    // Kills every tween tagged with target; returns how many.
    int KillTarget(const void* target, bool complete = false);
    void KillAll(bool complete = false);
    // Tweens waiting or playing (sequence members not counted).
    int ActiveCount() const;

    // Engine-wide manager, updated by the engine's tween system.
    static TweenManager& Default();

private:
    friend class Tween;
    friend class Sequence;
    struct Node;
    struct Event;
    Tween Create(float duration, std::function<void()> onStart, std::function<void(float)> apply);
    Node* Resolve(uint32_t index, uint32_t generation);
    const Node* Resolve(uint32_t index, uint32_t generation) const;
    float Span(const Node& n) const;
    void Goto(uint32_t index, float t, float frameStart, float frameDt);
    void GotoLeaf(uint32_t index, float t, float frameStart, float frameDt);
    void GotoSequence(uint32_t index, float t, float frameStart, float frameDt);
    void PlayEntries(uint32_t index, float cycleT, float cycleFrameStart, float frameDt);
    void Rewind(uint32_t index);
    void QueueComplete(uint32_t index, float at, float frameStart, float frameDt);
    void KillNode(uint32_t index, bool complete);
    void Free(uint32_t index);
    bool AddToSequence(uint32_t seq, uint32_t child, float at, bool join);
    void FlushEvents();
    void Compact();

    std::vector<std::unique_ptr<Node>> nodes_;  // stable addresses: callbacks may add tweens
    std::vector<uint32_t> free_;
    std::vector<uint32_t> roots_;
    std::vector<Event> events_;
    uint64_t eventOrder_ = 0;
    bool updating_ = false;
    bool flushing_ = false;
};

}  // namespace engine
