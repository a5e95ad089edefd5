#pragma once
// The core package's helper set under one name: the collection helpers (with URandom overloads),
// the vector helpers and the scene-tree walks. The game's own code uses CollectionUtil directly.

#include "core/CollectionUtil.h"
#include "core/GeometryUtil.h"
#include "core/SceneTreeUtil.h"

namespace game {

struct Utils : CollectionUtil, GeometryUtil, SceneTreeUtil {};

}  // namespace game
