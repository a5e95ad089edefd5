/*
 * Copies the bone names out of skeleton data into a list the caller owns.
 */
#include "platform/skeleton/SpineUtils.h"

namespace engine {

std::vector<std::string> SpineUtils::GetBoneNames(const SkeletonData& data) {
    std::vector<std::string> names;
    names.reserve(data.bones().size());
    for (const BoneData& b : data.bones()) names.push_back(b.name);
    return names;
}

}  // namespace engine
