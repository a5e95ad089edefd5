#pragma once
// The stored talent-spin counters.

#include <cstdint>

namespace game {

struct UserSpinTalent {
    int32_t spinCount = 0;
    bool spinFree = false;
    bool operator==(const UserSpinTalent&) const = default;
};

}  // namespace game
