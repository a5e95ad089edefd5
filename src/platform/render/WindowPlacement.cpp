#include "platform/render/WindowPlacement.h"

#include <algorithm>

#include "platform/Log.h"
#include "platform/Settings.h"

namespace engine {

namespace {

constexpr const char* kX = "Window X";
constexpr const char* kY = "Window Y";
constexpr const char* kWidth = "Window Width";
constexpr const char* kHeight = "Window Height";
constexpr const char* kMaximized = "Window Maximized";

// Stored values are integers; anything else (a float, a missing key) reads as absent.
std::optional<int> StoredInt(const char* key) {
    if (!Settings::HasKey(key)) return std::nullopt;
    constexpr int kAbsent = -2147483647 - 1;
    int v = Settings::GetInt(key, kAbsent);
    if (v == kAbsent) {
        Log::Error("Settings: \"", key, "\" is not a whole number; the window uses its default");
        return std::nullopt;
    }
    return v;
}

long long Overlap(long long a0, long long a1, long long b0, long long b1) {
    return std::max(0LL, std::min(a1, b1) - std::max(a0, b0));
}

}  // namespace

std::optional<WindowPlacement> WindowPlacement::Load() {
    std::optional<int> w = StoredInt(kWidth), h = StoredInt(kHeight);
    if (!w || !h) return std::nullopt;
    WindowPlacement p;
    p.width = *w;
    p.height = *h;
    std::optional<int> x = StoredInt(kX), y = StoredInt(kY);
    if (x && y) {
        p.x = x;
        p.y = y;
    }
    p.maximized = StoredInt(kMaximized).value_or(0) == 1;
    return p;
}

void WindowPlacement::Save() const {
    Settings::SetInt(kWidth, width);
    Settings::SetInt(kHeight, height);
    if (x && y) {
        Settings::SetInt(kX, *x);
        Settings::SetInt(kY, *y);
    } else {
        Settings::DeleteKey(kX);
        Settings::DeleteKey(kY);
    }
    Settings::SetInt(kMaximized, maximized ? 1 : 0);
}

WindowPlacement WindowPlacement::Fit(const std::vector<ScreenArea>& displays) const {
    std::vector<ScreenArea> usable;
    for (const ScreenArea& d : displays)
        if (d.width > 0 && d.height > 0) usable.push_back(d);

    WindowPlacement out = *this;
    out.width = std::clamp(width, kMinWidth, kMaxSide);
    out.height = std::clamp(height, kMinHeight, kMaxSide);

    // The display the window's top strip is on, when it is on one (64-bit: a damaged file may
    // hold values near the integer limits).
    const ScreenArea* on = nullptr;
    if (x && y) {
        long long left = *x, top = *y;
        for (const ScreenArea& d : usable) {
            long long ox = Overlap(left, left + out.width, d.x, static_cast<long long>(d.x) + d.width);
            long long oy = Overlap(top, top + kGripHeight, d.y, static_cast<long long>(d.y) + d.height);
            if (ox >= std::min(kGripWidth, out.width) && oy >= kGripHeight) {
                on = &d;
                break;
            }
        }
    }
    if (!on) {
        out.x.reset();
        out.y.reset();
        if (!usable.empty()) on = &usable.front();
    }
    // No larger than that display's usable area, but never below the playable minimum.
    if (on) {
        out.width = std::max(kMinWidth, std::min(out.width, on->width));
        out.height = std::max(kMinHeight, std::min(out.height, on->height));
    }
    return out;
}

}  // namespace engine
