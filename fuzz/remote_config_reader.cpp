// libFuzzer target for the reader of the operator's remote-settings file: the bytes are read
// against defaults of every kind (the game's own keys among them). Besides the sanitizers it
// checks that a file is taken whole or not at all, that what is taken has its default's kind
// and fits the limits, that a file past the size limit is never taken, and that reading is
// deterministic.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/remote/RemoteConfigFile.h"

namespace {

using engine::remote::Value;
using engine::remote::ValueMap;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "remote_config_reader: %s\n", what);
    std::abort();
}

void Check(bool ok, const char* what) {
    if (!ok) Broken(what);
}

const ValueMap& Defaults() {
    static const ValueMap defaults = {
        {"level_show_inter", Value{int64_t{2}}},   {"time_show_inter", Value{int64_t{10}}},
        {"show_aoa_level", Value{int64_t{-1}}},    {"wait_aoa", Value{int64_t{6}}},
        {"show_skill", Value{true}},               {"show_bonus_level", Value{true}},
        {"check_internet", Value{false}},          {"android_force_update", Value{false}},
        {"android_version", Value{std::string("0")}}, {"android_version_description", Value{std::string("Fix Bug")}},
        {"app_id_android", Value{std::string("app")}}, {"ratio", Value{0.5}},
    };
    return defaults;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::remote::ParsedConfig parsed = engine::remote::ParseRemoteConfig(text, Defaults());
    Check(parsed.ok() == parsed.error.empty(), "ok() disagrees with the error");
    if (!parsed.ok()) Check(parsed.values.empty(), "a refused file left values behind");
    if (size > engine::remote::kMaxConfigBytes) Check(!parsed.ok(), "a file past the size limit was taken");
    Check(parsed.ignored.size() <= engine::remote::kMaxIgnoredNames, "more ignored names than kept");
    for (const auto& [key, value] : parsed.values) {
        auto known = Defaults().find(key);
        Check(known != Defaults().end(), "a value for a key with no default");
        Check(known->second.index() == value.index(), "a value of another kind than its default");
        if (const auto* s = std::get_if<std::string>(&value))
            Check(s->size() <= engine::remote::kMaxTextBytes, "a text past the limit was taken");
        if (const auto* d = std::get_if<double>(&value)) Check(std::isfinite(*d), "a number that is not finite");
    }
    engine::remote::ParsedConfig again = engine::remote::ParseRemoteConfig(text, Defaults());
    Check(again.values == parsed.values && again.error == parsed.error && again.ignored == parsed.ignored,
          "two reads of one file differ");
    return 0;
}
