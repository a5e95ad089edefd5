#pragma once
// Small queries over skeleton data used by authoring checks.

#include <string>
#include <vector>

#include "platform/skeleton/SkeletonData.h"

namespace engine {

struct SpineUtils {
    // The names of all bones, in file order.
    static std::vector<std::string> GetBoneNames(const SkeletonData& data);
};

}  // namespace engine
