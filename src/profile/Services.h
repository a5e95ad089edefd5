#pragma once
// The outside services as the layers below services/ reach them. The ads controller, the store,
// analytics and vibration live in services/, above the game flow and every screen, so the
// profile, the game flow and the screens call them through these hooks, which services/ fills at
// start-up. An empty hook is a service this run does not have (plain tests, the headless battle):
// every caller says what it does then, and none pretends the service answered.
//
//     if (services::ShowVideoReward)
//         services::ShowVideoReward(AdLocation::Spin, [] { /* grant */ }, [] { /* retry */ });
//     else
//         /* "Video Ads not available" */;

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "board/ItemID.h"
#include "core/AdLocation.h"

namespace game::services {

// ---- ads (AdsManager) ----
// Shows a rewarded video; exactly one of the two actions runs later (or failAction at once when no
// video is ready).
inline std::function<void(AdLocation loc, std::function<void()> successAction, std::function<void()> failAction)>
    ShowVideoReward;
// True when an interstitial was started; callbackSuccess runs when it closes, callbackFail at once
// when none may or can be shown, or later when showing fails.
inline std::function<bool(const std::string& adLocation, std::function<void()> callbackSuccess,
                          std::function<void()> callbackFail)>
    TryToShowInterstitial;
inline std::function<void()> ShowBanner;
inline std::function<void()> HideBanner;
// Screen pixels the banner covers at the bottom of the screen now (0 while none shows).
inline std::function<float()> BannerHeight;

// ---- store (InAppManager) ----
// Buys one pack; OnComplete(true|false) arrives later, on the main thread.
inline std::function<void(ItemID skuID, std::function<void(bool isSuccess)> OnComplete)> PurchaseProduct;
// The store's price text of a pack (the pack's default price when the store cannot say).
inline std::function<std::string(ItemID skuID)> GetPrice;

// ---- analytics (FirebaseManager) ----
using EventValue = std::variant<int64_t, double, std::string>;
using EventParams = std::vector<std::pair<std::string, EventValue>>;
inline std::function<void(const std::string& name, const EventParams& params)> LogEvent;
// The named events of the game flow and the tutorial (each with its fixed name and parameters).
// level: PlayingLevel; time: whole seconds since the battle began.
inline std::function<void(int32_t level)> LevelStart;
inline std::function<void(int32_t level, int64_t time)> LevelWin, LevelLose;
inline std::function<void()> TutorialBegin, TutorialComplete;

}  // namespace game::services
