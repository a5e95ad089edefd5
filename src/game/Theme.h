#pragma once
// The seasonal look of a build: Noel swaps interface skins and map backgrounds.

#include "core/EnumUtil.h"

namespace game {

enum class Theme { Normal = 0, Noel = 1 };

template <>
struct EnumTraits<Theme> {
    static constexpr EnumEntry<Theme> entries[] = {{Theme::Normal, "Normal"}, {Theme::Noel, "Noel"}};
};

}  // namespace game
