/*
 * Keeps an app-open ad loaded over the ads manager's network and follows it from load to close in
 * a few flags. Init requests the first load; the first ad to arrive is offered for showing at
 * once, later ones wait for a call to ShowAdIfAvailable. A close or a failed show drops the ad and
 * requests the next.
 */
#include "services/AppOpenAdManager.h"

#include "board/ItemID.h"
#include "platform/Log.h"
#include "profile/User.h"
#include "services/AdsManager.h"

namespace game {

using engine::ads::AdFormat;

const std::string& AppOpenAdManager::adsID() const {
    return _adsTier == 0 ? ID_TIER_1 : _adsTier == 1 ? ID_TIER_2 : ID_TIER_3;
}

void AppOpenAdManager::Init() {
    engine::Log::Info("[AOA] Init AOA success");
    LoadAd();
}

void AppOpenAdManager::LoadAd() {
    if (!AdsManager::IsSpamAds()) {
        closedSplashAOA = true;
        return;
    }
    ads_.network().Load(AdFormat::AppOpen, adsID());
}

void AppOpenAdManager::ShowAdIfAvailable() {
    std::optional<AdsRemote> remote = AdsManager::Remote();
    // While the remote values are being fetched the default of -1 holds, so a player at level 0
    // already passes.
    int fromLevel = remote ? remote->show_aoa_level : AdsRemote{}.show_aoa_level;
    bool remoteShow = User::Instance().Item(ItemID::PlayingLevel) >= fromLevel;
    engine::Log::Info("[AOA] Remote show: ", remoteShow ? "True" : "False");
    if (AdsManager::IsSpamAds() && remoteShow) {
        if (IsAdAvailable() && !isShowingAd) {
            engine::Log::Info("[AOA] Show");
            ads_.network().Show(AdFormat::AppOpen, "app_open");
            return;
        }
        engine::Log::Error("[AOA] IsAdAvailable: ", IsAdAvailable() ? "True" : "False",
                           " isShowingAd: ", isShowingAd ? "True" : "False");
    }
    closedSplashAOA = true;
}

void AppOpenAdManager::OnAdLoaded(AdFormat format, const std::string&) {
    if (format != AdFormat::AppOpen) return;
    engine::Log::Info("[AOA] Loaded AOA");
    ad = true;
    // The next load starts again from the first unit, whichever unit filled this one.
    SetAdsTier(0);
    if (!splashShow) {
        // Set before the show, so that ads loaded later are only kept ready and do not show
        // themselves.
        splashShow = true;
        ShowAdIfAvailable();
    }
}

void AppOpenAdManager::OnAdLoadFailed(AdFormat format, const std::string&, const std::string& error) {
    if (format != AdFormat::AppOpen) return;
    engine::Log::Info("[AOA] Failed to load the ad. (reason: ", error, ")");
    // SetAdsTier wraps at three: failures take the tier from 0 to 1, 1 to 2, then 2 to 0. Being
    // back at 0 therefore means the last unit has failed too.
    SetAdsTier(_adsTier + 1);
    if (_adsTier != 0)
        ads_.network().Load(AdFormat::AppOpen, adsID());
    else
        closedSplashAOA = true;  // all three failed: wait for the next load request
}

void AppOpenAdManager::OnAdOpened(AdFormat format, const std::string&) {
    if (format != AdFormat::AppOpen) return;
    engine::Log::Info("[AOA] Displayed app open ad");
    isShowingAd = true;
    ads_.Pause();
}

void AppOpenAdManager::OnAdClosed(AdFormat format, const std::string&) {
    if (format != AdFormat::AppOpen) return;
    engine::Log::Info("[AOA] Closed app open ad");
    // Cleared before LoadAd, so that the new load's notice is what sets it again.
    ad = false;
    isShowingAd = false;
    closedSplashAOA = true;
    LoadAd();
    ads_.Resume();
}

void AppOpenAdManager::OnAdShowFailed(AdFormat format, const std::string& error) {
    if (format != AdFormat::AppOpen) return;
    engine::Log::Error("[AOA] Failed to present the ad (reason: ", error, ")");
    ad = false;
    closedSplashAOA = true;
    LoadAd();
}

void AppOpenAdManager::OnImpression(const engine::ads::AdImpression& i) {
    if (i.format != AdFormat::AppOpen) return;
    engine::Log::Info("[AOA] Recorded ad impression");
    // The value is logged in millionths of the currency unit: a revenue of 0.5 gives 500000, a
    // missing one 0.
    engine::Log::Info("[AOA] Received paid event. (currency: ", i.currency, ", value: ",
                      static_cast<long long>(i.revenue.value_or(0) * 1e6), ")");
}

}  // namespace game
