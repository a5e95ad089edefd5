#pragma once
// The core package's helper set: the collection helpers (with URandom overloads) and the vector
// helpers under one name. The game's own code uses CollectionUtil directly.

#include "core/CollectionUtil.h"
#include "core/GeometryUtil.h"

namespace game {

struct Utils : CollectionUtil, GeometryUtil {};

}  // namespace game
