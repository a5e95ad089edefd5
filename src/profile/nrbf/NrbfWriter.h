#pragma once
// Writes a Graph as an MS-NRBF stream the way .NET does: the header, each library record before
// its first use, a full class record the first time a class appears and ClassWithId after that,
// value objects in place, other objects by reference after their parent, runs of nulls compressed.

#include <cstdint>
#include <vector>

#include "profile/nrbf/Nrbf.h"

namespace game::nrbf {

// Throws std::invalid_argument when the graph is malformed (a value that does not fit its member
// type, a member count that does not match the class, an index outside the graph).
std::vector<uint8_t> Write(const Graph& graph);

}  // namespace game::nrbf
