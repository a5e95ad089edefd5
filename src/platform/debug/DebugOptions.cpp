/*
 * Keeps one process-wide list of debug options and looks them up by name. The Add functions each
 * fill in a DebugOption of their kind and pass it to Add, which replaces or appends. Values are
 * not stored here: ValueText and the panel call the option's getters each time they need one.
 */
#include "platform/debug/DebugOptions.h"

#include <algorithm>

#include "platform/Log.h"

namespace engine {

namespace {

// Built on first use, so options can be added even during static initialisation of other code.
std::vector<DebugOption>& Options() {
    static std::vector<DebugOption> options;
    return options;
}

}  // namespace

std::string DebugOption::ValueText() const {
    // A missing getter is tolerated: a Bool then reads "false", an Int or Choice the empty text.
    switch (kind) {
        case Kind::Button: return {};
        case Kind::Bool: return getBool && getBool() ? "true" : "false";
        case Kind::Int: return getInt ? std::to_string(getInt()) : std::string();
        case Kind::Choice: return getChoice ? getChoice() : std::string();
    }
    return {};
}

void DebugOptions::Add(DebugOption option) {
    auto& options = Options();
    // The name alone is the key, not the category. Adding "Level" under a second category
    // overwrites the first "Level", which keeps its place in the list but takes the new category.
    auto same = std::find_if(options.begin(), options.end(), [&](const DebugOption& o) { return o.name == option.name; });
    if (same != options.end()) {
        *same = std::move(option);
    } else {
        options.push_back(std::move(option));
    }
}

void DebugOptions::AddButton(std::string category, std::string name, std::function<void()> press) {
    DebugOption o;
    o.category = std::move(category);
    o.name = std::move(name);
    o.kind = DebugOption::Kind::Button;
    o.press = std::move(press);
    Add(std::move(o));
}

void DebugOptions::AddBool(std::string category, std::string name, std::function<bool()> get,
                           std::function<void(bool)> set) {
    DebugOption o;
    o.category = std::move(category);
    o.name = std::move(name);
    o.kind = DebugOption::Kind::Bool;
    o.getBool = std::move(get);
    o.setBool = std::move(set);
    Add(std::move(o));
}

void DebugOptions::AddInt(std::string category, std::string name, std::function<int32_t()> get,
                          std::function<void(int32_t)> set) {
    DebugOption o;
    o.category = std::move(category);
    o.name = std::move(name);
    o.kind = DebugOption::Kind::Int;
    o.getInt = std::move(get);
    o.setInt = std::move(set);
    Add(std::move(o));
}

void DebugOptions::AddChoice(std::string category, std::string name,
                             std::function<std::vector<std::string>()> choices, std::function<std::string()> get,
                             std::function<void(const std::string&)> set) {
    DebugOption o;
    o.category = std::move(category);
    o.name = std::move(name);
    o.kind = DebugOption::Kind::Choice;
    o.choices = std::move(choices);
    o.getChoice = std::move(get);
    o.setChoice = std::move(set);
    Add(std::move(o));
}

// This is the live list: an Add or Clear during a loop over it can invalidate the loop's
// references.
const std::vector<DebugOption>& DebugOptions::All() {
    return Options();
}

std::vector<std::string> DebugOptions::Categories() {
    std::vector<std::string> out;
    for (const DebugOption& o : Options()) {
        // A linear search keeps first-seen order, which a sorted set would lose.
        if (std::find(out.begin(), out.end(), o.category) == out.end()) out.push_back(o.category);
    }
    return out;
}

// The pointer goes into the list, so it holds only until the next Add or Clear.
const DebugOption* DebugOptions::Find(std::string_view name) {
    for (const DebugOption& o : Options()) {
        if (o.name == name) return &o;
    }
    return nullptr;
}

bool DebugOptions::Press(std::string_view name) {
    const DebugOption* o = Find(name);
    // An option of another kind, or a button without a function, counts as no button.
    if (!o || o->kind != DebugOption::Kind::Button || !o->press) {
        Log::Error("Debug options: no button '", name, "'");
        return false;
    }
    Log::Info("Debug option ", name);
    // A copy: the press may install options again and replace this one.
    std::function<void()> press = o->press;
    press();
    return true;
}

void DebugOptions::Changed(std::string_view name) {
    // An unknown name is ignored without a log line.
    if (const DebugOption* o = Find(name)) Log::Info("Debug option ", name, " = ", o->ValueText());
}

void DebugOptions::Clear() {
    Options().clear();
}

}  // namespace engine
