#pragma once
// Reads an MS-NRBF stream into a Graph. Accepts what .NET writers produce: records in any order,
// references to objects defined later, any object-id numbering (including negative ids), any
// library names, metadata reused through ClassWithId, runs of nulls, and rank-1 BinaryArrays.
// Everything is bounded by Limits, so a hostile stream fails with a message instead of crashing
// or exhausting memory.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "profile/nrbf/Nrbf.h"

namespace game::nrbf {

// A record file holds a few thousand records and values; the record and value limits keep the
// graph of a hostile stream to tens of megabytes (a 5-byte run of nulls stands for 65536 values).
struct Limits {
    size_t maxBytes = 16u << 20;       // stream size
    size_t maxRecords = 1u << 18;      // records of every kind
    size_t maxValues = 1u << 18;       // member values plus array elements, nulls included
    size_t maxStringBytes = 1u << 20;  // one string, class name or member name
    size_t maxArrayLength = 1u << 16;  // elements of one array
    size_t maxMembers = 4096;          // members of one class
    size_t maxDepth = 64;              // records nested in place inside one another
};

struct ReadResult {
    std::optional<Graph> graph;
    std::string error;  // "at byte 17: ..." when reading failed
    size_t errorOffset = 0;

    bool ok() const { return graph.has_value(); }
};

ReadResult Read(std::span<const uint8_t> bytes, const Limits& limits = {});

}  // namespace game::nrbf
