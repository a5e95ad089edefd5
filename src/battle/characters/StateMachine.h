#pragma once
// A labelled state machine: each label has three optional actions (start, update, stop).
// Setting the current state runs the old state's stop, then the new state's start. Main thread
// only; actions may change the state again (the innermost change wins). Labels are never
// removed, so the current state's update action is kept by address and the per-frame Update
// needs no look-up.

#include <functional>
#include <map>
#include <optional>

namespace game {

template <class Label>
class StateMachine {
public:
    using Action = std::function<void()>;

    StateMachine() = default;
    // Not copyable: the current update action is held by address.
    StateMachine(const StateMachine&) = delete;
    StateMachine& operator=(const StateMachine&) = delete;

    // Registers a label; false (and nothing changes) when it is registered already.
    bool Add(Label label, Action onStart = {}, Action onUpdate = {}, Action onStop = {}) {
        return states_.try_emplace(label, Entry{std::move(onStart), std::move(onUpdate), std::move(onStop)})
            .second;
    }
    bool Has(Label label) const { return states_.count(label) != 0; }
    // The current label; none before the first SetState.
    std::optional<Label> current() const { return current_; }

    // Makes label current (stop of the old one, then start of the new one); false when unknown.
    bool SetState(Label label) {
        auto it = states_.find(label);
        if (it == states_.end()) return false;
        if (current_) {
            auto old = states_.find(*current_);
            if (old != states_.end() && old->second.onStop) {
                Action stop = old->second.onStop;
                stop();
            }
        }
        current_ = label;
        currentUpdate_ = it->second.onUpdate ? &it->second.onUpdate : nullptr;
        if (it->second.onStart) {
            Action start = it->second.onStart;
            start();
        }
        return true;
    }

    // Runs the current state's update action.
    void Update() {
        if (currentUpdate_) {
            Action update = *currentUpdate_;
            update();
        }
    }

private:
    struct Entry {
        Action onStart, onUpdate, onStop;
    };
    std::map<Label, Entry> states_;
    std::optional<Label> current_;
    const Action* currentUpdate_ = nullptr;  // current_'s update action if any (map nodes never move)
};

}  // namespace game
