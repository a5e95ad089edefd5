#pragma once
// A value holder that calls its listeners whenever the value changes (a unit's hit points, its
// authored move speed). Copying a holder copies the value only: the copy is a new holder with no
// listeners, so a listener of one unit never hears another unit's changes.
//
// Listeners run synchronously in the order they were added. A listener may add or remove
// listeners (a removed one is not called again from then on) and may set the value again, which
// notifies everyone again with the newer value. Main thread only.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace game {

template <class T>
class ObservableValue {
public:
    using Listener = std::function<void(const T&)>;

    ObservableValue() = default;
    explicit ObservableValue(T value) : value_(std::move(value)) {}
    ObservableValue(const ObservableValue& other) : value_(other.value_) {}
    ObservableValue& operator=(const ObservableValue& other) {
        // Assignment is a change of value; our own listeners stay and hear it.
        SetValue(other.value_);
        return *this;
    }

    const T& Value() const { return value_; }
    operator const T&() const { return value_; }

    // Stores the value; listeners are called when it differs from the previous one.
    void SetValue(T value) {
        if (value == value_) return;
        value_ = std::move(value);
        Notify();
    }
    ObservableValue& operator=(T value) {
        SetValue(std::move(value));
        return *this;
    }
    ObservableValue& operator+=(const T& d) {
        SetValue(value_ + d);
        return *this;
    }
    ObservableValue& operator-=(const T& d) {
        SetValue(value_ - d);
        return *this;
    }

    // Adds a listener; the id removes it again.
    int AddListener(Listener listener) {
        int id = ++lastId_;
        listeners_.push_back(std::make_shared<Entry>(Entry{id, std::move(listener), true}));
        return id;
    }
    void RemoveListener(int id) {
        for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
            if ((*it)->id == id) {
                (*it)->alive = false;
                listeners_.erase(it);
                return;
            }
    }
    void RemoveAllListeners() {
        for (auto& e : listeners_) e->alive = false;
        listeners_.clear();
    }
    size_t ListenerCount() const { return listeners_.size(); }

private:
    struct Entry {
        int id;
        Listener fn;
        bool alive;
    };

    void Notify() {
        // A snapshot, so listeners may change the list; entries removed meanwhile are skipped.
        // A listener that sets the value again starts a newer round; the older one stops there,
        // so nobody hears a stale value after a newer one.
        auto snapshot = listeners_;
        unsigned round = ++round_;
        T current = value_;
        for (auto& e : snapshot) {
            if (round != round_) return;
            if (e->alive && e->fn) e->fn(current);
        }
    }

    T value_{};
    std::vector<std::shared_ptr<Entry>> listeners_;
    int lastId_ = 0;
    unsigned round_ = 0;
};

}  // namespace game
