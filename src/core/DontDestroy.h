#pragma once
// Keeps its scene object across scene loads.

#include "platform/scene/Component.h"

namespace game {

class DontDestroy : public engine::ComponentT<DontDestroy> {
public:
    void Start() override;
};

}  // namespace game
