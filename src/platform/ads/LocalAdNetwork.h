#pragma once
// LocalAdNetwork: an ad network on this machine that behaves like a real one, for play, tests and
// the autoplay bot. Ads are our own art on a full-screen overlay over everything else (in the
// window and in headless screenshots): a countdown, and a close button that a person or the bot
// taps. Loading takes AdSettings::loadSeconds; AdSettings::fill decides whether ads fill, have no
// fill or fail to show.
//
// - A rewarded video pays (Rewarded) only when it ran rewardedSeconds; its close button is there
//   from the start, and closing it earlier pays nothing.
// - An interstitial or app-open ad shows its close button once its countdown is over.
// - The overlay's clock is real time (the game's time stands still under an ad) and stops while
//   the game is in the background.
// - The overlay and banner live on an object kept across scene loads; they are made again if an
//   engine ends and another starts. Without an engine nothing happens (no events).
// Main thread only.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/ads/AdNetwork.h"
#include "platform/ads/AdSettings.h"
#include "platform/scene/Ref.h"

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace engine::ads {

class AdDriver;

class LocalAdNetwork : public AdNetwork {
public:
    static constexpr const char* kNetworkName = "local";
    // Over every canvas of the game; the banner under the full-screen overlay.
    static constexpr int kOverlayOrder = 1000, kBannerOrder = 900;
    static constexpr float kBannerHeight = 60;

    explicit LocalAdNetwork(AdSettings settings = {});
    ~LocalAdNetwork() override;

    const AdSettings& settings() const { return settings_; }
    void SetSettings(const AdSettings& settings) { settings_ = settings; }

    // ---- AdNetwork ----
    void AddListener(AdListener* listener) override;
    void RemoveListener(AdListener* listener) override;
    void SetConsent(bool consent) override { consent_ = consent; }
    bool consent() const { return consent_; }
    void Init(const std::string& appKey, std::function<void()> onDone) override;
    bool initialized() const override { return initialized_; }
    void Load(AdFormat format, const std::string& unit = {}) override;
    bool IsReady(AdFormat format) const override;
    void Show(AdFormat format, const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;
    bool bannerShown() const override;
    float bannerHeight() const override { return bannerShown() ? kBannerHeight : 0; }
    void OnApplicationPause(bool paused) override;

    // ---- the overlay, as a person sees it ----
    bool showing() const { return showing_.has_value(); }
    AdFormat showingFormat() const { return showing_ ? showing_->format : AdFormat::Interstitial; }
    // Seconds left on the countdown of the ad on screen (0 when none).
    float secondsLeft() const { return showing_ ? showing_->left : 0; }
    // The close button can be tapped now.
    bool canClose() const;
    // Where the close button is on the screen (logical pixels, y down); empty when not shown.
    Rect closeButtonRect() const;
    // What the close button does.
    void Close();

    // Advances the network's clock (its driver calls it once per frame).
    void Tick(float realSeconds);

private:
    struct Pending {
        float delay;
        std::function<void()> run;
    };
    struct Showing {
        AdFormat format;
        std::string placement;
        float left;
        bool paid = false;
    };

    void After(float seconds, std::function<void()> run);
    void Notify(const std::function<void(AdListener&)>& call);
    bool EnsureDriver();
    void OpenOverlay(AdFormat format);
    void CloseOverlay();
    void RefreshOverlay();
    void MakeBanner();
    AdImpression Impression(AdFormat format, const std::string& placement) const;
    bool& ready(AdFormat format) { return ready_[static_cast<int>(format)]; }
    bool ready(AdFormat format) const { return ready_[static_cast<int>(format)]; }

    AdSettings settings_;
    std::vector<AdListener*> listeners_;
    std::deque<Pending> pending_;
    bool consent_ = false;
    bool initialized_ = false;
    bool paused_ = false;
    bool ready_[4] = {false, false, false, false};
    bool loading_[4] = {false, false, false, false};
    std::string appOpenUnit_;
    bool bannerWanted_ = false;
    std::optional<Showing> showing_;

    Ref<AdDriver> driver_;
    Ref<SceneObject> overlay_, banner_;
    Ref<ui::Text> countdown_;
    Ref<ui::Button> closeButton_;
};

}  // namespace engine::ads
