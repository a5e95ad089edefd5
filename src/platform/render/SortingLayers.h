#pragma once
// Sorting layers by name, drawn in this order: "Background", "Default", "Character",
// "Foreground", "UI". Unknown names draw in "Default" after one log line.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SortingLayers {
public:
    static constexpr int kDefault = 1;
    // The layer's drawing rank, or -1 for an unknown name.
    static int IndexOf(std::string_view name);
    // The layer's drawing rank; unknown names give kDefault and are logged once.
    static int Resolve(std::string_view name);
    // The name of a rank ("Default" when out of range).
    static const std::string& NameOf(int index);
    static const std::vector<std::string>& Names();
};

}  // namespace engine
