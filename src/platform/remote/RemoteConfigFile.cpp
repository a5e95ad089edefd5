/*
 * Turns configuration text into typed values, running the cheaper checks first: byte size, bracket
 * depth, a parse without exceptions, then the shape of the root. Each member with a registered
 * default goes through Convert, which lets the default's variant alternative decide what is
 * acceptable. The first member that cannot be converted empties the result. No state is kept
 * between calls, and a refusal travels back as a phrase in ParsedConfig::error, worded to follow a
 * subject the caller puts before it.
 */
#include "platform/remote/RemoteConfigFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

namespace engine::remote {

namespace {

// Deepest nesting of brackets outside strings, stopping once past `limit` (the JSON library
// would otherwise build and tear down arbitrarily deep trees).
int Depth(std::string_view text, int limit) {
    // One pass counts openers against closers without matching their kinds: {"a":[1]} gives 2. A
    // stray closer can take the count below zero, but the parser rejects such text at that same
    // character.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it stay uncounted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return deepest;
        } else if (c == '}' || c == ']') --depth;
    }
    return deepest;
}

std::string_view JsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::boolean: return "true or false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        case nlohmann::json::value_t::string: return "a text";
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::array: return "a list";
        case nlohmann::json::value_t::object: return "an object";
        default: return "no value";
    }
}

// The file's value in the kind of the default, or why it cannot be.
std::optional<Value> Convert(const nlohmann::json& j, const Value& like, std::string& why) {
    if (std::holds_alternative<bool>(like)) {
        if (j.is_boolean()) return Value{j.get<bool>()};
    } else if (std::holds_alternative<int64_t>(like)) {
        // The library stores non-negative integers as unsigned, and is_number_integer() is true
        // for those too, so this test must come first. 9223372036854775807 passes; one more is
        // refused instead of wrapping to a negative number.
        if (j.is_number_unsigned()) {
            uint64_t u = j.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Value{static_cast<int64_t>(u)};
            why = "is beyond 64 bits";
            return std::nullopt;
        }
        if (j.is_number_integer()) return Value{j.get<int64_t>()};
    } else if (std::holds_alternative<double>(like)) {
        // Whole numbers are accepted for a double default, so 45 becomes 45.0. The reverse does
        // not hold: 45.0 for an integer default is refused.
        if (j.is_number()) {
            double d = j.get<double>();
            if (std::isfinite(d)) return Value{d};
        }
    } else if (j.is_string()) {
        // Text is the one alternative of Value left here. Its limit counts bytes, not characters.
        const auto& s = j.get_ref<const std::string&>();
        if (s.size() <= kMaxTextBytes) return Value{s};
        why = "is a text of " + std::to_string(s.size()) + " bytes, more than " + std::to_string(kMaxTextBytes);
        return std::nullopt;
    }
    // Reached when the JSON type does not fit, for example 1 for a bool default: "should be true
    // or false, not a whole number".
    why = "should be " + std::string(KindName(like)) + ", not " + std::string(JsonKind(j));
    return std::nullopt;
}

}  // namespace

std::string_view KindName(const Value& v) {
    // The indices follow the order of alternatives in Value; reordering that variant means
    // reordering these cases.
    switch (v.index()) {
        case 0: return "true or false";
        case 1: return "a whole number";
        case 2: return "a number";
        default: return "a text";
    }
}

ParsedConfig ParseRemoteConfig(std::string_view text, const ValueMap& defaults) {
    ParsedConfig out;
    if (text.size() > kMaxConfigBytes) {
        out.error = "is more than " + std::to_string(kMaxConfigBytes) + " bytes";
        return out;
    }
    if (Depth(text, kMaxConfigDepth) > kMaxConfigDepth) {
        out.error = "is nested more than " + std::to_string(kMaxConfigDepth) + " deep";
        return out;
    }
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        out.error = "is not JSON";
        return out;
    }
    if (!doc.is_object()) {
        out.error = "should be one JSON object of key and value, not " + std::string(JsonKind(doc));
        return out;
    }
    for (const auto& [key, value] : doc.items()) {
        auto known = defaults.find(key);
        if (known == defaults.end()) {
            // Names are cut to 64 bytes and collected up to the cap; further unknown keys are
            // skipped without a trace.
            if (out.ignored.size() < kMaxIgnoredNames) out.ignored.push_back(key.substr(0, 64));
            continue;
        }
        std::string why;
        std::optional<Value> v = Convert(value, known->second, why);
        if (!v) {
            // Drops what earlier passes of the loop had already stored, which keeps the result all
            // or nothing.
            out.values.clear();
            out.error = "\"" + key + "\" " + why;
            return out;
        }
        out.values.insert_or_assign(key, std::move(*v));
    }
    return out;
}

}  // namespace engine::remote
