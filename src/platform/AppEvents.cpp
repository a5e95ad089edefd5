#include "platform/AppEvents.h"

#include <algorithm>
#include <vector>

#include "platform/Log.h"

namespace engine {

namespace {

struct Entry {
    int id;
    bool focus;  // a focus listener, else a pause listener
    AppEvents::Listener listener;
};

struct State {
    bool hasFocus = true;
    bool paused = false;
    int nextId = 1;
    std::vector<Entry> listeners;
};

// Never destroyed: a listener's owner may go away during the program's exit, after this state.
State& S() {
    static auto* s = new State;
    return *s;
}

int Add(bool focus, AppEvents::Listener listener) {
    State& s = S();
    int id = s.nextId++;
    s.listeners.push_back({id, focus, std::move(listener)});
    return id;
}

void Notify(bool focus, bool value) {
    // Walk a list of ids so listeners may come and go meanwhile.
    std::vector<int> ids;
    for (const Entry& e : S().listeners)
        if (e.focus == focus) ids.push_back(e.id);
    for (int id : ids) {
        auto& list = S().listeners;
        auto it = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
        if (it == list.end()) continue;
        AppEvents::Listener call = it->listener;  // a copy: the listener may remove itself
        call(value);
    }
}

}  // namespace

bool AppEvents::HasFocus() { return S().hasFocus; }
bool AppEvents::IsPaused() { return S().paused; }

int AppEvents::AddFocusListener(Listener listener) { return Add(true, std::move(listener)); }
int AppEvents::AddPauseListener(Listener listener) { return Add(false, std::move(listener)); }

void AppEvents::RemoveListener(int id) {
    auto& list = S().listeners;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; }), list.end());
}

void AppEvents::SetFocus(bool hasFocus) {
    if (S().hasFocus == hasFocus) return;
    S().hasFocus = hasFocus;
    Log::Info(hasFocus ? "The game has the focus" : "The game lost the focus");
    Notify(true, hasFocus);
}

void AppEvents::SetPaused(bool paused) {
    if (S().paused == paused) return;
    S().paused = paused;
    Log::Info(paused ? "The game went to the background" : "The game came back from the background");
    Notify(false, paused);
}

void AppEvents::ResetState() {
    S().hasFocus = true;
    S().paused = false;
}

}  // namespace engine
