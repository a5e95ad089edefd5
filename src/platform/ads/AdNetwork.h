#pragma once
// The ad network as the game uses it: consent, start-up, interstitial, rewarded video, banner and
// app-open ads, and the events they send back. A real provider can replace the local one
// (LocalAdNetwork) behind this interface.
//
// - Every event arrives on the main thread, in a later frame than the call that caused it.
// - Load asks for one ad of a format (an app-open ad of the unit given); Loaded or LoadFailed
//   follows. Rewarded videos load by themselves after Init and after each show.
// - Show on an ad that is not ready answers ShowFailed; otherwise Opened, then for a rewarded
//   video Rewarded (only when watched to its end: before or after Closed, as networks differ),
//   then Closed.
// - Impressions carry the revenue of the ad shown (an empty revenue means the network did not
//   say).
//
//     network.AddListener(&me);
//     network.Init(appKey, [&] { network.Load(AdFormat::Interstitial); });

#include <functional>
#include <optional>
#include <string>

namespace engine::ads {

enum class AdFormat { Interstitial, Rewarded, Banner, AppOpen };

const char* FormatName(AdFormat format);

struct AdImpression {
    AdFormat format = AdFormat::Interstitial;
    std::string adNetwork;
    std::string adUnit;
    std::string placement;
    std::string country;
    std::string instanceName;
    std::optional<double> revenue;  // in US dollars
    std::string currency = "USD";
    // Everything above as one line of text, for the log.
    std::string allData() const;
};

// What a game component hears from the network; every method does nothing unless overridden.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnAdLoaded(AdFormat, const std::string& /*unit*/) {}
    virtual void OnAdLoadFailed(AdFormat, const std::string& /*unit*/, const std::string& /*error*/) {}
    virtual void OnAdOpened(AdFormat, const std::string& /*info*/) {}
    virtual void OnAdClosed(AdFormat, const std::string& /*info*/) {}
    virtual void OnAdShowFailed(AdFormat, const std::string& /*error*/) {}
    virtual void OnAdRewarded(const std::string& /*placement*/) {}
    virtual void OnAdClicked(AdFormat, const std::string& /*placement*/) {}
    virtual void OnImpression(const AdImpression&) {}
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    // Listeners are not owned; a listener removes itself before it goes away.
    virtual void AddListener(AdListener* listener) = 0;
    virtual void RemoveListener(AdListener* listener) = 0;

    // Whether the player agreed to personalised ads (set before Init).
    virtual void SetConsent(bool consent) = 0;
    // Starts the network; onDone runs once it is ready (a later frame).
    virtual void Init(const std::string& appKey, std::function<void()> onDone) = 0;
    virtual bool initialized() const = 0;

    // Asks for one ad of the format (unit: the app-open unit; others ignore it).
    virtual void Load(AdFormat format, const std::string& unit = {}) = 0;
    virtual bool IsReady(AdFormat format) const = 0;
    // Shows the loaded ad of the format full screen (not the banner) at that placement.
    virtual void Show(AdFormat format, const std::string& placement) = 0;

    // The loaded banner at the bottom of the screen, or hidden again.
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool bannerShown() const = 0;
    // Height of the banner in logical pixels at the bottom of the screen; 0 while none is shown.
    virtual float bannerHeight() const = 0;

    // The game went to the background or came back (a showing ad stops its clock meanwhile).
    virtual void OnApplicationPause(bool paused) = 0;
};

}  // namespace engine::ads
