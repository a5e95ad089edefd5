#pragma once
// Makes the renderers of an object and its children sort as one unit by the group's layer and
// order (they sort by their own keys among themselves). The nearest group above a renderer wins.

#include <string>

#include "platform/scene/Component.h"

namespace engine {

class SortingGroup : public ComponentT<SortingGroup> {
public:
    std::string sortingLayerName = "Default";
    int sortingOrder = 0;
};

}  // namespace engine
