#pragma once
// The operator's remote-configuration file: one JSON object of key -> value, for example
//     { "time_show_inter": 45, "show_skill": false, "android_version": "1.4" }
// Only keys with a registered default are taken, each with the kind of its default (true/false,
// a whole number, a number, a text); other keys are ignored. The file is taken whole or not at
// all: too big, not JSON, nested too deep, not an object, or one known key of the wrong kind,
// and nothing of it is used.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/remote/RemoteConfigService.h"

namespace engine::remote {

struct ParsedConfig {
    ValueMap values;                   // the known keys the file sets
    std::vector<std::string> ignored;  // unknown keys (at most kMaxIgnoredNames of them)
    std::string error;                 // empty when the file was taken
    bool ok() const { return error.empty(); }
};

inline constexpr size_t kMaxConfigBytes = 64 * 1024;
inline constexpr size_t kMaxTextBytes = 1024;
inline constexpr int kMaxConfigDepth = 8;
inline constexpr size_t kMaxIgnoredNames = 8;

// Reads text against the registered defaults; never throws.
ParsedConfig ParseRemoteConfig(std::string_view text, const ValueMap& defaults);

// The kind of a value as an operator reads it ("true or false", "a whole number", ...).
std::string_view KindName(const Value& v);

}  // namespace engine::remote
