/*
 * Maps sorting layer names to drawing ranks and back, a rank being a position in one fixed list.
 * Resolve wraps IndexOf and keeps the names already reported behind a mutex, so it can be called
 * from several threads.
 */
#include "platform/render/SortingLayers.h"

#include <mutex>
#include <set>

#include "platform/Log.h"

namespace engine {

const std::vector<std::string>& SortingLayers::Names() {
    // kDefault is an index into this list, so "Default" must stay at position 1 when layers are
    // added.
    static const std::vector<std::string> names{"Background", "Default", "Character", "Foreground", "UI"};
    return names;
}

int SortingLayers::IndexOf(std::string_view name) {
    const auto& names = Names();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

int SortingLayers::Resolve(std::string_view name) {
    int index = IndexOf(name);
    if (index >= 0) return index;
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(std::string(name)).second) {
        Log::Error("Unknown sorting layer \"", name, "\": drawn in \"Default\"");
    }
    return kDefault;
}

const std::string& SortingLayers::NameOf(int index) {
    const auto& names = Names();
    return index >= 0 && index < static_cast<int>(names.size()) ? names[index] : names[kDefault];
}

}  // namespace engine
