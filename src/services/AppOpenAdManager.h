#pragma once
// AppOpenAdManager: the full-screen ad shown once when the game has loaded and again when the
// player comes back from the background (the ads manager decides when). It loads from three ad
// units in priority order: a failed load tries the next unit; after all three fail in a row it
// waits for the next load request. Made and owned by the AdsManager.

#include <string>

#include "platform/ads/AdNetwork.h"

namespace game {

class AdsManager;

class AppOpenAdManager : public engine::ads::AdListener {
public:
    std::string ID_TIER_1 = "gl-aoa-high", ID_TIER_2 = "gl-aoa-medium", ID_TIER_3 = "gl-aoa-all";
    bool ad = false;  // an ad is loaded
    bool isShowingAd = false;
    // The start-up attempt is over (shown and closed, failed, or not shown).
    bool closedSplashAOA = false;
    bool splashShow = false;

    explicit AppOpenAdManager(AdsManager& ads) : ads_(ads) {}

    int adsTier() const { return _adsTier; }
    void SetAdsTier(int tier) { _adsTier = ((tier % 3) + 3) % 3; }
    const std::string& adsID() const;
    bool IsAdAvailable() const { return ad; }

    // The network is up: load the first ad.
    void Init();
    void LoadAd();
    void ShowAdIfAvailable();

    void OnAdLoaded(engine::ads::AdFormat format, const std::string& unit) override;
    void OnAdLoadFailed(engine::ads::AdFormat format, const std::string& unit, const std::string& error) override;
    void OnAdOpened(engine::ads::AdFormat format, const std::string& info) override;
    void OnAdClosed(engine::ads::AdFormat format, const std::string& info) override;
    void OnAdShowFailed(engine::ads::AdFormat format, const std::string& error) override;
    void OnImpression(const engine::ads::AdImpression& impression) override;

private:
    AdsManager& ads_;
    int _adsTier = 0;
};

}  // namespace game
