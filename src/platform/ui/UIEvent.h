#pragma once
// UIEvent<Args...>: the listener list of a control (a button's onClick, a toggle's
// onValueChanged).
//
// - Listeners added with AddListener are run-time listeners: RemoveAllListeners drops them, and
//   a copy of the control (Instantiate) does not take them along.
// - Persistent listeners are part of the control as authored: they survive RemoveAllListeners
//   and are copied with the control.
// - Invoke calls persistent listeners first, then run-time ones, each in the order added. The
//   list may change while it is invoked: listeners added meanwhile run from the next Invoke,
//   removed ones no longer run.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine::ui {

template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    // Identifies a listener for RemoveListener; 0 is never used.
    using Handle = uint64_t;

    UIEvent() = default;
    UIEvent(const UIEvent& other) { CopyPersistent(other); }
    UIEvent& operator=(const UIEvent& other) {
        if (this != &other) {
            RemoveAllListeners();
            for (auto& e : persistent_) *e.alive = false;
            CopyPersistent(other);
        }
        return *this;
    }

    Handle AddListener(Listener listener) { return Add(runtime_, std::move(listener)); }
    Handle AddPersistentListener(Listener listener) { return Add(persistent_, std::move(listener)); }
    // Removes one listener (run-time or persistent); false when it is not there.
    bool RemoveListener(Handle handle) {
        for (auto* list : {&persistent_, &runtime_}) {
            for (auto it = list->begin(); it != list->end(); ++it) {
                if (it->handle == handle) {
                    *it->alive = false;
                    list->erase(it);
                    return true;
                }
            }
        }
        return false;
    }
    // Removes the run-time listeners; persistent ones stay.
    void RemoveAllListeners() {
        for (auto& e : runtime_) *e.alive = false;
        runtime_.clear();
    }
    size_t listenerCount() const { return persistent_.size() + runtime_.size(); }
    size_t runtimeListenerCount() const { return runtime_.size(); }

    void Invoke(Args... args) const {
        // A snapshot, so listeners may add and remove listeners (or replace the list).
        std::vector<Entry> calls;
        calls.reserve(listenerCount());
        calls.insert(calls.end(), persistent_.begin(), persistent_.end());
        calls.insert(calls.end(), runtime_.begin(), runtime_.end());
        for (const Entry& e : calls) {
            if (*e.alive && e.listener) e.listener(args...);
        }
    }

private:
    struct Entry {
        Handle handle;
        Listener listener;
        std::shared_ptr<bool> alive;
    };
    void CopyPersistent(const UIEvent& other) {
        persistent_.clear();
        for (const Entry& e : other.persistent_) {
            persistent_.push_back({e.handle, e.listener, std::make_shared<bool>(true)});
        }
        nextHandle_ = other.nextHandle_;
    }
    Handle Add(std::vector<Entry>& list, Listener listener) {
        Handle h = ++nextHandle_;
        list.push_back({h, std::move(listener), std::make_shared<bool>(true)});
        return h;
    }
    std::vector<Entry> persistent_;
    std::vector<Entry> runtime_;
    Handle nextHandle_ = 0;
};

}  // namespace engine::ui
