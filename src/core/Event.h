#pragma once
// Typed multicast event. Listeners are called synchronously, in the order they were added; a
// listener added twice is called twice and one removal takes away its latest addition.
//
// A listener is identified for removal by
//   - a receiver and a member function:    e.AddListener(this, &Screen::OnGold)
//   - a free function:                     e.AddListener(&OnGoldChanged)
//   - a receiver and a tag, for lambdas:   e.AddListener(this, "refresh", [this](ItemID, int) {...})
//
// Raising is safe from inside a handler: listeners added during an Invoke are first called by the
// next Invoke, and listeners removed during an Invoke (including by RemoveAllListeners) are not
// called from then on, so a handler may remove the listener of an object it is about to destroy.
// Main thread only.

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace game {

namespace detail {
// One distinct address per type, the same in every translation unit.
template <class T>
inline constexpr char kTypeTag = 0;
}  // namespace detail

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    template <class R, class M>
    requires std::is_base_of_v<M, R>
    void AddListener(R* receiver, void (M::*method)(Args...)) {
        M* self = receiver;
        Add(Key::Member(self, method), [self, method](Args... args) { (self->*method)(args...); });
    }
    template <class R, class M>
    requires std::is_base_of_v<M, R>
    void AddListener(R* receiver, void (M::*method)(Args...) const) {
        const M* self = receiver;
        Add(Key::Member(self, method), [self, method](Args... args) { (self->*method)(args...); });
    }
    template <class R, class M>
    requires std::is_base_of_v<M, R>
    void RemoveListener(R* receiver, void (M::*method)(Args...)) {
        Remove(Key::Member(static_cast<M*>(receiver), method));
    }
    template <class R, class M>
    requires std::is_base_of_v<M, R>
    void RemoveListener(R* receiver, void (M::*method)(Args...) const) {
        Remove(Key::Member(static_cast<const M*>(receiver), method));
    }

    void AddListener(void (*function)(Args...)) {
        Add(Key::Member(nullptr, function), [function](Args... args) { function(args...); });
    }
    void RemoveListener(void (*function)(Args...)) { Remove(Key::Member(nullptr, function)); }

    void AddListener(const void* receiver, std::string tag, Handler handler) {
        if (handler) Add(Key::Tagged(receiver, std::move(tag)), std::move(handler));
    }
    void RemoveListener(const void* receiver, std::string_view tag) {
        Remove(Key::Tagged(receiver, std::string(tag)));
    }

    // Removes every listener of one receiver, whatever its handlers.
    void RemoveListeners(const void* receiver) {
        for (auto& l : listeners_)
            if (l->alive && l->key.receiver == receiver) Drop(*l);
        Sweep();
    }

    void RemoveAllListeners() {
        for (auto& l : listeners_)
            if (l->alive) Drop(*l);
        Sweep();
    }

    int ListenerCount() const { return alive_; }

    // Calls every listener with the arguments and returns when all have run.
    void Invoke(Args... args) {
        if (alive_ == 0) return;
        Depth guard{*this};
        const size_t n = listeners_.size();
        for (size_t i = 0; i < n; ++i) {
            Listener* l = listeners_[i].get();
            if (l->alive) l->call(args...);
        }
    }

private:
    struct Key {
        const void* receiver = nullptr;
        const void* type = nullptr;  // type of the member or function pointer; null for tagged lambdas
        std::array<unsigned char, 2 * sizeof(void*)> bytes{};
        std::string tag;

        template <class P>
        static Key Member(const void* receiver, P pointer) {
            static_assert(sizeof(P) <= sizeof(bytes), "unexpected member pointer size");
            Key k;
            k.receiver = receiver;
            k.type = &detail::kTypeTag<P>;
            std::memcpy(k.bytes.data(), &pointer, sizeof(P));
            return k;
        }
        static Key Tagged(const void* receiver, std::string tag) {
            Key k;
            k.receiver = receiver;
            k.tag = std::move(tag);
            return k;
        }
        bool operator==(const Key&) const = default;
    };

    struct Listener {
        Key key;
        Handler call;
        bool alive = true;
    };

    struct Depth {
        Event& e;
        explicit Depth(Event& ev) : e(ev) { ++e.depth_; }
        ~Depth() {
            if (--e.depth_ == 0) e.Sweep();
        }
    };

    void Add(Key key, Handler call) {
        listeners_.push_back(std::make_unique<Listener>(Listener{std::move(key), std::move(call), true}));
        ++alive_;
    }

    void Remove(const Key& key) {
        for (size_t i = listeners_.size(); i-- > 0;) {
            if (listeners_[i]->alive && listeners_[i]->key == key) {
                Drop(*listeners_[i]);
                break;
            }
        }
        Sweep();
    }

    // Marks a listener dead; it is only erased when no Invoke is running, so a running handler
    // is never freed under itself.
    void Drop(Listener& l) {
        l.alive = false;
        --alive_;
        dirty_ = true;
    }

    void Sweep() {
        if (depth_ > 0 || !dirty_) return;
        std::erase_if(listeners_, [](const std::unique_ptr<Listener>& l) { return !l->alive; });
        dirty_ = false;
    }

    std::vector<std::unique_ptr<Listener>> listeners_;
    int alive_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

}  // namespace game
