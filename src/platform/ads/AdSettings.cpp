/*
 * Turns JSON text into settings for the local ad network, and fill names into their enum values
 * and back. ReadFile gets the text from disk and hands it to Parse, which starts from the defaults
 * and checks one field after another, so an absent key keeps its default. A number outside its
 * range is clamped and kept, while a value of the wrong type or form throws, and the catch in
 * Parse then drops everything read so far.
 */
#include "platform/ads/AdSettings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/Files.h"
#include "platform/Log.h"

namespace engine::ads {

// Matches the exact lower-case names, so "Fill" gives nullopt; the caller decides what that means.
std::optional<AdFill> ParseFill(std::string_view text) {
    if (text == "fill") return AdFill::Fill;
    if (text == "nofill") return AdFill::NoFill;
    if (text == "fail") return AdFill::Fail;
    return std::nullopt;
}

const char* FillName(AdFill fill) {
    switch (fill) {
        case AdFill::Fill: return "fill";
        case AdFill::NoFill: return "nofill";
        case AdFill::Fail: return "fail";
    }
    return "nofill";
}

namespace {

// A number of the file held to [lo, hi]; a value out of range is logged and clamped.
template <class T>
void ReadNumber(const nlohmann::json& j, const char* key, T& out, T lo, T hi, std::string_view where) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_number()) throw std::runtime_error(std::string("field \"") + key + "\" is not a number");
    double v = it->get<double>();
    if (!std::isfinite(v)) throw std::runtime_error(std::string("field \"") + key + "\" is not a finite number");
    // Compared in double so that float and double fields share one path: a loadSeconds of 12
    // against 0 to 10 is held to 10, and as that differs from 12 it is logged.
    double held = std::clamp(v, static_cast<double>(lo), static_cast<double>(hi));
    if (held != v)
        Log::Error(where, ": field \"", key, "\" is ", v, ", held to ", held, " (", lo, " to ", hi, ")");
    out = static_cast<T>(held);
}

}  // namespace

AdSettings AdSettings::Parse(std::string_view text, std::string_view where) {
    AdSettings s;
    try {
        nlohmann::json j = nlohmann::json::parse(text);
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        if (auto it = j.find("fill"); it != j.end()) {
            std::optional<AdFill> fill = it->is_string() ? ParseFill(it->get<std::string>()) : std::nullopt;
            if (!fill) throw std::runtime_error("field \"fill\" is not one of \"fill\", \"nofill\", \"fail\"");
            s.fill = *fill;
        }
        ReadNumber(j, "loadSeconds", s.loadSeconds, 0.0f, 10.0f, where);
        // The lower bound is 1 because LocalAdNetwork::Tick pays when the countdown passes from
        // above zero to zero; a video starting at 0 would never pay.
        ReadNumber(j, "rewardedSeconds", s.rewardedSeconds, 1.0f, 60.0f, where);
        ReadNumber(j, "interstitialSeconds", s.interstitialSeconds, 0.0f, 60.0f, where);
        ReadNumber(j, "appOpenSeconds", s.appOpenSeconds, 0.0f, 60.0f, where);
        ReadNumber(j, "revenue", s.revenue, 0.0, 10.0, where);
        if (auto it = j.find("rewardAfterClose"); it != j.end()) {
            if (!it->is_boolean()) throw std::runtime_error("field \"rewardAfterClose\" is not true or false");
            s.rewardAfterClose = it->get<bool>();
        }
        if (auto it = j.find("country"); it != j.end()) {
            std::string c = it->is_string() ? it->get<std::string>() : std::string();
            // The casts matter: std::isupper is undefined for a negative char, which a non-ASCII
            // byte can be.
            bool ok = c.size() == 2 && std::isupper(static_cast<unsigned char>(c[0])) &&
                      std::isupper(static_cast<unsigned char>(c[1]));
            if (!ok) throw std::runtime_error("field \"country\" is not two capital letters");
            s.country = c;
        }
    } catch (const std::exception& e) {
        Log::Error(where, ": not valid ad settings (", e.what(), "); ads have no fill");
        // Returns fresh defaults, not s, which may be half filled: {"fill": "fill", "country":
        // "us"} has already set s.fill when the country throws, yet the result is NoFill.
        return AdSettings{};
    }
    return s;
}

std::optional<AdSettings> AdSettings::ReadFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error code a failed lookup does not throw; it counts as no file.
    if (!std::filesystem::exists(path, ec)) return std::nullopt;
    std::string error;
    std::optional<std::string> text = Files::ReadAll(path, &error);
    if (!text) {
        Log::Error(path.string(), ": cannot be read (", error, "); ads have no fill");
        return AdSettings{};
    }
    return Parse(*text, path.string());
}

}  // namespace engine::ads
