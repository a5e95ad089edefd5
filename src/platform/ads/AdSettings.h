#pragma once
// How the local ad network behaves: whether ads fill, have no fill or fail to show, how long
// loading takes and how long each ad runs. Read from "ads.json" in the data folder; the command
// line's `--ads fill|nofill|fail` overrides the fill. Every number is held to its range (a log
// line says so); a file that cannot be read as settings is ignored with one log line and the safe
// defaults (no fill) are used.
//
//     {"fill": "fill", "loadSeconds": 0.5, "rewardedSeconds": 5, "interstitialSeconds": 3,
//      "appOpenSeconds": 2, "rewardAfterClose": false, "revenue": 0.012, "country": "US"}

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::ads {

enum class AdFill {
    Fill,    // every load succeeds and every show plays
    NoFill,  // every load fails with "No Fill"
    Fail,    // loads succeed, every show fails
};

std::optional<AdFill> ParseFill(std::string_view text);
const char* FillName(AdFill fill);

struct AdSettings {
    static constexpr std::string_view kFileName = "ads.json";

    AdFill fill = AdFill::NoFill;
    float loadSeconds = 0.5f;          // 0..10: from a load request to Loaded / LoadFailed
    float rewardedSeconds = 5;         // 1..60: a rewarded video must run this long to pay
    float interstitialSeconds = 3;     // 0..60: before the close button shows
    float appOpenSeconds = 2;          // 0..60
    bool rewardAfterClose = false;     // the reward event comes after the close event
    double revenue = 0.012;            // 0..10 dollars per impression
    std::string country = "US";        // two capital letters

    // The file at path: nullopt when there is none; the defaults (no fill) with one log line
    // when it is not valid settings.
    static std::optional<AdSettings> ReadFile(const std::filesystem::path& path);
    // Settings from JSON text; `where` names the source in log lines. Unknown keys are ignored.
    static AdSettings Parse(std::string_view json, std::string_view where);
};

}  // namespace engine::ads
