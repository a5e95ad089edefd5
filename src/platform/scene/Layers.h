#pragma once
// Object layers 0..31 with a name table (physics masks and queries use them).
// Default names: 0 "Default", 5 "UI", 6 "Slot", 7 "Ground", 8 "Enemy", 9 "Character";
// 10 and 11 hold the units of the two board sides and are unnamed unless the game names them.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
public:
    static constexpr int kCount = 32;
    // The layer with that name, or -1.
    static int NameToLayer(std::string_view name);
    // The name of a layer ("" when unnamed or out of range).
    static const std::string& LayerToName(int layer);
    // Names (or renames) a layer; false for an index outside 0..31.
    static bool SetName(int layer, std::string name);
    // Bit mask of the named layers; unknown names are skipped.
    static uint32_t GetMask(std::initializer_list<std::string_view> names);
    static constexpr uint32_t Mask(int layer) { return layer >= 0 && layer < kCount ? (1u << layer) : 0u; }
};

}  // namespace engine
