/*
 * Maps layer numbers to names and back through one shared table, built on first use, so a rename
 * shows in the next look-up or mask.
 */
#include "platform/scene/Layers.h"

#include <array>

namespace engine {

namespace {
std::array<std::string, Layers::kCount>& Table() {
    static std::array<std::string, Layers::kCount> table = [] {
        std::array<std::string, Layers::kCount> t;
        t[0] = "Default";
        t[5] = "UI";
        t[6] = "Slot";
        t[7] = "Ground";
        t[8] = "Enemy";
        t[9] = "Character";
        return t;
    }();
    return table;
}
}  // namespace

int Layers::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings; without this test an empty name would match the first of
    // them, slot 1 in the initial table.
    if (name.empty()) return -1;
    const auto& t = Table();
    // SetName accepts duplicates, and the lowest layer with the name wins.
    for (int i = 0; i < kCount; ++i) {
        if (t[i] == name) return i;
    }
    return -1;
}

const std::string& Layers::LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kCount) return empty;
    return Table()[layer];
}

bool Layers::SetName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    Table()[layer] = std::move(name);
    return true;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) mask |= Mask(NameToLayer(n));
    return mask;
}

}  // namespace engine
